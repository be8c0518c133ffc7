#pragma once

#include "warehouse/AcquisizioneProdCol.h"
#include "warehouse/IngressoColli.h"
#include "warehouse/OperationRunner.h"

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;
class TTabXForm;

// The entry steps as the screens and the command line run them: product acquisition (quick
// transfer console, import console section) and parcel entry.
namespace EntrySteps {

OperationResult importProducts(TDataModuleCorvelane& dataModule, Interaction& ui,
                               const TAcquisizioneProdCol::Request& request);

struct ParcelEntryResult {
    OperationResult result;
    // Raised after checks that did not refuse: the file's truck reference is missing or mixed.
    bool truckWarning = false;
};
ParcelEntryResult enterParcels(TDataModuleCorvelane& dataModule, Interaction& ui,
                               const TIngressoColli::Request& request);

// Parcel entry's inputs as the quick transfer console opens with them: the sample document,
// the entry pallet and the automatic numbering and dates it saved, today's document date
// (none with automatic dates) and, where the console shows the manual arrival date, that
// date too.
TIngressoColli::Request savedParcelEntry(TDataModuleCorvelane& dataModule, const QString& fileNumber);

} // namespace EntrySteps

} // namespace corvelane
