/*
 * Wraps product acquisition and parcel entry in an OperationRunner for the screens and the command
 * line, and rebuilds a parcel entry request from the values the quick transfer console saved in
 * the context's TabX settings.
 */
#include "warehouse/EntrySteps.h"

#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/TabX.h"

namespace corvelane::EntrySteps {

OperationResult importProducts(TDataModuleCorvelane& dataModule, Interaction& ui,
                               const TAcquisizioneProdCol::Request& request) {
    return OperationRunner(ui).run(std::make_unique<TAcquisizioneProdCol>(dataModule, ui, request));
}

ParcelEntryResult enterParcels(TDataModuleCorvelane& dataModule, Interaction& ui,
                               const TIngressoColli::Request& request) {
    ParcelEntryResult entry;
    // The callback is handed the operation given to run, which is a TIngressoColli here, so the
    // downcast matches it.
    entry.result = OperationRunner(ui).run(std::make_unique<TIngressoColli>(dataModule, ui, request), {},
                                           [&entry](WarehouseOperation& operation) {
                                               entry.truckWarning =
                                                   static_cast<TIngressoColli&>(operation).truckWarning();
                                           });
    return entry;
}

TIngressoColli::Request savedParcelEntry(TDataModuleCorvelane& dataModule, const QString& fileNumber) {
    TTabXForm& context = dataModule.context();
    auto text = [&](const char* key) { return context.ValoreTabX(QLatin1String(key), false); };
    TIngressoColli::Request r;
    r.fileNumber = fileNumber;
    r.sampleDocument = text("CodiceDocCampione");
    r.palletLabel = text("PalletIngresso");
    // A saved flag counts as on only when its text is exactly "1"; empty or any other text is off.
    r.automaticNumber = text("AssNumDocDaSegnaDoc") == QLatin1String("1");
    r.automaticDates = text("DataDocInAuto") == QLatin1String("1");
    // With automatic dates the document date stays empty, and so does an arrival date copied from
    // it below.
    if (!r.automaticDates)
        r.documentDate = dataModule.clock().now().date().toString(QStringLiteral("dd/MM/yyyy"));
    if (text("ConfigArrMerceMan") == QLatin1String("1"))
        r.arrivalDate = r.documentDate;
    return r;
}

} // namespace corvelane::EntrySteps
