#include "frame/exports/EntryPoints.h"

#include "export/ui/ElabConversioneForm.h"
#include "export/ui/ExportOrbitransitForm.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/Installation.h"
#include "frame/TabX.h"
#include "frame/console/ImportFileForm.h"
#include "frame/ui/QtInteraction.h"
#include "settings/ui/ImpoForm.h"

namespace corvelane {

namespace {

void addContextRow(TTabXForm& context, const QString& name, const QString& value) {
    ContextRow row;
    row.Tipo = QStringLiteral("SFT");
    row.Nome = name;
    row.Utente = context.GetNumUser();
    row.Testo = value;
    context.Inserisci(row);
}

CorvelaneForm* createForm(Screen screen, TDataModuleCorvelane& dataModule) {
    switch (screen) {
    case Screen::ImportFile:
        return new TImportFileForm(dataModule);
    case Screen::Impo:
        return new TImpoForm(dataModule);
    case Screen::ExportOrbitransit:
        return new TExportOrbitransitForm(dataModule);
    case Screen::ElabConversione:
        return new TElabConversioneForm(dataModule);
    }
    return nullptr;
}

} // namespace

QWidget* openScreen(Screen screen, qint32 userNumber, qint32 openingId) {
    Formats::applyModuleFormats();

    Opening opening;
    opening.contextInteraction = std::make_unique<QtInteraction>();
    opening.context = std::make_unique<TTabXForm>(*opening.contextInteraction, installationFolder());
    TTabXForm& context = *opening.context;
    context.SetUserPerNum(userNumber);

    addContextRow(context, QStringLiteral("Archivio"), context.CaricaParametro(QStringLiteral("Archivio")));
    context.ConnettiDatabase1(QStringLiteral("Archivio"));

    if (screen == Screen::ImportFile) {
        addContextRow(context, QStringLiteral("BinDir"), context.CaricaParametro(QStringLiteral("Directory bin")));
        addContextRow(context, QStringLiteral("TempDir"),
                      context.CaricaParametro(QStringLiteral("Directory tabelle temporanee")));
    }

    opening.dataModule = std::make_unique<TDataModuleCorvelane>(context);
    CorvelaneForm* form = createForm(screen, *opening.dataModule);
    form->adopt(std::move(opening));

    form->context().ScritturaHandleDiApertura(QString::number(openingId), QString::number(form->winId()));
    form->setOpenByHost(screen != Screen::ElabConversione);
    form->show();
    return form;
}

} // namespace corvelane
