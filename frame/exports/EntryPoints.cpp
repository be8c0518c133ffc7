/*
 * openScreen creates everything a single opening of a screen needs and hands ownership of it to
 * the form. It builds, in dependency order, the Qt interaction, then the host context that uses
 * it, then the data module that uses the context, and only then the form. Once the form has
 * adopted the opening, the host is told the form's window handle and the form is shown. createForm
 * picks the concrete form class and wires any extra behaviour.
 */
#include "frame/exports/EntryPoints.h"

#include "export/ui/ElabConversioneForm.h"
#include "frame/console/ImportFileForm.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "frame/ui/QtInteraction.h"
#include "orbitransit/ui/ExportOrbitransitForm.h"
#include "settings/ui/ImpoForm.h"
#include "warehouse/ui/TrasfDepotrixParamsForm.h"

namespace corvelane {

namespace {

CorvelaneForm* createForm(Screen screen, TDataModuleCorvelane& dataModule) {
    switch (screen) {
    case Screen::ImportFile:
        return new TImportFileForm(dataModule);
    case Screen::Impo: {
        auto* form = new TImpoForm(dataModule);
        // "Configurazione trasferimento automatico" opens the transfer parameters modally.
        form->setTransferParametersOpener([data = &dataModule](QWidget* parent) {
            TTrasfDepotrixParamsForm parameters(*data, parent);
            parameters.exec();
        });
        return form;
    }
    case Screen::ExportOrbitransit:
        return new TExportOrbitransitForm(dataModule);
    case Screen::ElabConversione:
        return new TElabConversioneForm(dataModule);
    }
    return nullptr;
}

} // namespace

QWidget* openScreen(Screen screen, qint32 userNumber, qint32 openingId) {
    // Module formats are applied before anything is created, so every text produced afterwards
    // uses them.
    Formats::applyModuleFormats();

    Opening opening;
    opening.contextInteraction = std::make_unique<QtInteraction>();
    opening.context =
        createHostContext(*opening.contextInteraction, userNumber, screen == Screen::ImportFile);
    opening.dataModule = std::make_unique<TDataModuleCorvelane>(*opening.context);
    CorvelaneForm* form = createForm(screen, *opening.dataModule);
    // From here on the form owns the interaction, context and data module.
    form->adopt(std::move(opening));

    // The host receives the opening id and the form's native window id, both as decimal text.
    form->context().ScritturaHandleDiApertura(QString::number(openingId), QString::number(form->winId()));
    // Every screen except ElabConversione is marked as opened by the host, which decides whether
    // closing frees it.
    form->setOpenByHost(screen != Screen::ElabConversione);
    form->show();
    return form;
}

} // namespace corvelane
