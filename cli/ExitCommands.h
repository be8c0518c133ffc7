#pragma once

#include <QStringList>

namespace corvelane {

// `qualify-exit [--yes] FILE_NUMBER`: "Qualificazione Exit" of the quick transfer console.
// `import-special-parcels [--yes] FILE_NUMBER`: its "Import colli speciali".
// Both as every warehouse step: the memo on standard output, the messages on standard error;
// exit status 0 done, 1 refused or declined, 2 failed (a run that wrote its rows but logged
// failures included) or options that cannot be understood.
int runQualifyExitCommand(const QStringList& options, int userNumber);
int runImportSpecialParcelsCommand(const QStringList& options, int userNumber);

// `provisional-valuation [--yes] FILE_NUMBER`: "Valorizz. provvisoria" of the import console's
// section "Qualificazione EXIT". Exit status 0 after "Elaborazione completata"; 1 refused,
// declined, nothing to fill or cartons without their figures; 2 for "Elaborazione interrotta".
int runProvisionalValuationCommand(const QStringList& options, int userNumber);

} // namespace corvelane
