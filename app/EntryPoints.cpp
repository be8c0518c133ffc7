/*
 * Opens the module's screens for the host. createScreen maps a Screen to its form. openScreen
 * builds the interaction, host context and data module that make up an opening, each referring to
 * the one built before it, and hands them to the form. enterScreen turns any exception into an
 * error shown to the user, so the host always gets 0.
 */
#include "app/EntryPoints.h"

#include "app/CorvelaneWiring.h"
#include "console/ui/ImportFileForm.h"
#include "export/ui/ElabConversioneForm.h"
#include "orbitransit/ui/ExportOrbitransitForm.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "frame/ui/QtInteraction.h"
#include "platform/db/Error.h"
#include "settings/ui/ImpoForm.h"
#include "warehouse/ui/TrasfDepotrixParamsForm.h"

#include <exception>
#include <memory>
#include <stdexcept>

namespace corvelane {

CorvelaneForm* createScreen(Screen screen, TDataModuleCorvelane& dataModule) {
    switch (screen) {
    case Screen::ImportFile:
        return new TImportFileForm(dataModule, CorvelaneWiring());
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
    // Reached only when screen holds a value outside the enumerators; openScreen turns the null
    // into an error.
    return nullptr;
}

QWidget* openScreen(Screen screen, qint32 userNumber, qint32 openingId, const ScreenFactory& factory) {
    Formats::applyModuleFormats();

    Opening opening;
    opening.contextInteraction = std::make_unique<QtInteraction>();
    opening.context =
        createHostContext(*opening.contextInteraction, userNumber, screen == Screen::ImportFile);
    opening.dataModule = std::make_unique<TDataModuleCorvelane>(*opening.context);
    // Until it is shown the screen is ours to free, with the opening it adopted.
    std::unique_ptr<CorvelaneForm> form(factory(screen, *opening.dataModule));
    // On this throw the opening has not been adopted yet, so its parts are destroyed with the
    // local and nothing is left behind.
    if (!form)
        throw std::runtime_error("Maschera sconosciuta");
    // From here the form owns the opening, so a failure in the steps below frees both through
    // form.
    form->adopt(std::move(opening));

    form->context().ScritturaHandleDiApertura(QString::number(openingId), QString::number(form->winId()));
    form->setOpenByHost(screen != Screen::ElabConversione);
    form->show();
    // Released only after show() succeeded; from then the screen is responsible for freeing
    // itself.
    return form.release();
}

std::int32_t enterScreen(Screen screen, qint32 userNumber, qint32 openingId, Interaction& ui,
                         const ScreenFactory& factory) {
    // Nothing may cross into the host: it called a plain function and expects 0.
    QString failure;
    try {
        openScreen(screen, userNumber, openingId, factory);
        return 0;
    } catch (const fb::Error& e) {
        failure = e.text();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Errore interno durante l'apertura della maschera");
    }
    // Reporting the error can itself throw, and that must not reach the host either.
    try {
        ui.error(failure);
    } catch (...) {
        // The user could not be told either; the host goes on all the same.
    }
    return 0;
}

std::int32_t enterScreen(Screen screen, qint32 userNumber, qint32 openingId) noexcept {
    // Even building the QtInteraction may throw; inside a noexcept function an escaping exception
    // would terminate the host.
    try {
        QtInteraction ui;
        return enterScreen(screen, userNumber, openingId, ui);
    } catch (...) {
        return 0;
    }
}

} // namespace corvelane
