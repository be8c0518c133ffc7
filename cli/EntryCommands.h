#pragma once

#include <QStringList>

namespace corvelane {

// `import-products [--yes] [--force] FILE_NUMBER`: product acquisition as the quick transfer
// console's "Import prodotti collo" runs it.
int runImportProductsCommand(const QStringList& options, int userNumber);

// `enter-parcels [--yes] [--sample-doc CODE] [--pallet LABEL] [--doc-number NUM | --auto-number]
// [--doc-date DD/MM/YYYY | --auto-date] [--arrival-date DD/MM/YYYY] [--truck-ref TEXT]
// FILE_NUMBER`: parcel entry as "Crea doc. in. + In. colli" runs it, with the inputs the quick
// transfer console saved unless the options name others (for this run only, nothing is
// stored). The truck-reference warning goes to standard error when raised.
int runEnterParcelsCommand(const QStringList& options, int userNumber);

} // namespace corvelane
