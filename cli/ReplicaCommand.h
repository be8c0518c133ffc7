#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace corvelane {

// The Import from Replica of the import console for a user, one verb per button:
//   replica-preview [FILTERS]      "Anteprima": the rows as the Replica file holds them (the
//                                  aliases first) to `out`, the two totals to standard error;
//   replica-assign [--file-number NUM] [FILTERS]
//                                  "Assegna FileNumber", with the proposed yyyymmddhhnn
//                                  unless a number is given;
//   replica-import [--yes] [--mode 0|1|2|3] --number NUM [FILTERS]
//                                  "Import": the file's path to `out`, then what the console
//                                  does with it (the acquisition in Replica work).
// FILTERS: --number, --from and --to (dd/mm/yyyy), --delivery-note, --consignee, --shipment,
// --list, --grouping, --read new|done|all, --include FILE and --exclude FILE (one value a
// line). Exit status as for "acquire": 0 done, 1 refused or declined, 2 error.
int runReplicaCommand(const QString& verb, const QStringList& options, int userNumber,
                      std::FILE* out = stdout);

} // namespace corvelane
