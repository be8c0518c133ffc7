#pragma once

#include <QStringList>

namespace corvelane {

// `import-orders [--yes] [--order-date DD/MM/YYYY | --auto-date] FILE_NUMBER`: the quick
// transfer console's "Import ordini" for a user. Without a date option the console's saved
// choice holds: DataOrdAuto "1" for the automatic date, else today.
int runImportOrdersCommand(const QStringList& options, int userNumber);

// `virtual-picking [--yes] [--carton-code 0|1] FILE_NUMBER`: "Picking virtuale", with the
// console's saved ModoGenCartone unless --carton-code says otherwise.
//
// Both print the memo on standard output and the messages on standard error; the options
// hold for the run and are not stored. Exit status as every warehouse step: 0 done, 1 refused
// or declined, 2 failed (or options that cannot be understood).
int runVirtualPickingCommand(const QStringList& options, int userNumber);

} // namespace corvelane
