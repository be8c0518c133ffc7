/*
 * Builds a host context for one user. It selects the user, copies the user's archive parameter
 * into a context row and connects the main archive from that row. It can also add rows for the
 * console folders. The order matters: the rows take the selected user number, and
 * ConnettiDatabase1 reads the "Archivio" row written just before it.
 */
#include "frame/HostContextFactory.h"

#include "frame/Installation.h"
#include "frame/TabX.h"

namespace corvelane {

namespace {

// Rows are typed "SFT" and tied to the context's current user, so an existing row with the same
// name is overwritten rather than duplicated.
void addContextRow(TTabXForm& context, const QString& name, const QString& value) {
    ContextRow row;
    row.Tipo = QStringLiteral("SFT");
    row.Nome = name;
    row.Utente = context.GetNumUser();
    row.Testo = value;
    context.Inserisci(row);
}

} // namespace

std::unique_ptr<TTabXForm> createHostContext(Interaction& ui, int userNumber, bool withConsoleFolders) {
    auto context = std::make_unique<TTabXForm>(ui, installationFolder());
    context->SetUserPerNum(userNumber);
    addContextRow(*context, QStringLiteral("Archivio"), context->CaricaParametro(QStringLiteral("Archivio")));
    context->ConnettiDatabase1(QStringLiteral("Archivio"));
    if (withConsoleFolders) {
        addContextRow(*context, QStringLiteral("BinDir"), context->CaricaParametro(QStringLiteral("Directory bin")));
        addContextRow(*context, QStringLiteral("TempDir"),
                      context->CaricaParametro(QStringLiteral("Directory tabelle temporanee")));
    }
    return context;
}

} // namespace corvelane
