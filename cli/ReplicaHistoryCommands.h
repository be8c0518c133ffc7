#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace corvelane {

// The Replica history of the import console for a user:
//   acquire-replica [--yes] [--mode 0|2|3] FILE
//                  what "Acquisisci" runs on a file the Import from Replica generated: the
//                  file into the history, then, in the modes 0 (Standard, the default) and 3,
//                  the return into the shipments;
//   replica-return "Agg. ritorno Replica": the ready history into the shipments.
// Exit status 0 after "Import completato" (and the return, when it runs) or "Aggiornamento
// completato"; 1 for header differences, a declined question, "Nessuna pratica da
// aggiornare" and settings warnings; 2 for load, connection and return failures.
int runReplicaHistoryCommand(const QString& verb, const QStringList& options, int userNumber,
                             std::FILE* out = stdout);

} // namespace corvelane
