#pragma once

#include <QStringList>

#include <cstdio>

namespace corvelane {

// "Import entrate Replica" of the import console for a user:
//   replica-inbound [--yes] [--list | --acquire all|P[,P...]]
// Stage 1 stages the new Replica receipts (its question answered Yes only with --yes; a No
// still goes on), then stage 2 runs without its screen: --list (the default) prints one line
// per document, "{progr};{RptInNr};{dd/MM/yyyy};{S};{error}", each followed by its cartons'
// errors ("  {BcZelko};{error}"); --acquire selects the documents by progressive number
// ("all": every acquirable one), asks the acquisition's question and imports them. The memo
// and the messages go to standard error. Exit status 0 done, 1 for a declined question or
// "Operazione non consentita", 2 for "Operazione fallita" and errors.
int runReplicaInboundCommand(const QStringList& options, int userNumber, std::FILE* out = stdout);

} // namespace corvelane
