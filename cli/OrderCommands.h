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

// `position-pallet [--yes] [--pallet LABEL] [--location TEXT] [--floor F]`: "Posiziona
// pallet", with the saved PalletIngresso and UbicazionePallet unless told. A position label
// without floor takes --floor; without it the floor question is cancelled (silent end, 1).
int runPositionPalletCommand(const QStringList& options, int userNumber);

// `confirm-orders [--yes] [--ref-mode 0|1|2|3] [--doc-number NUM] FILE_NUMBER`: "Conferma
// ordini", with the saved DDTDepSuNumDoc unless --ref-mode says otherwise.
int runConfirmOrdersCommand(const QStringList& options, int userNumber);

// `create-pick-lists [--yes] [--exit | --no-exit] [--ship-date 0|1|2] FILE_NUMBER`: "Collega
// ord. a lista prel.", with the saved GeneraUscita and AssDataSped unless told; without the
// exit the ship date is not assigned, and Replica work refuses --no-exit.
int runCreatePickListsCommand(const QStringList& options, int userNumber);

// `exit-parcels [--yes] FILE_NUMBER`: "Uscita massiva alla data ord.".
int runExitParcelsCommand(const QStringList& options, int userNumber);

} // namespace corvelane
