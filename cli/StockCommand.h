#pragma once

#include <QString>
#include <QStringList>

namespace corvelane {

// The section "Magazzino" of the import console without windows, for a user:
//   load-stock-file [--yes] FILE          "Acquisisci" on FILE
//   write-stock-file --document CODE FILE "OK" of "Ottieni da Depotrix" for document CODE
//   copy-rs-parcels [--yes]               "Ottieni RS da Depotrix"
// Questions are answered Yes only with --yes. Memo lines go to standard output, messages to
// standard error; write-stock-file prints the path written.
// Exit status: 0 done (a load with failed rows included), 1 refused or declined, 2 error.
bool isStockCommand(const QString& command);
int runStockCommand(const QString& command, const QStringList& options, int userNumber);

} // namespace corvelane
