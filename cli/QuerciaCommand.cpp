/*
 * Lists or exports Quercia items for a user. Both verbs parse flags, open the host context
 * directly, build a data module and a QuerciaExport, and refresh its preview for the chosen view.
 * quercia-list prints each preview row. quercia-export first requires a ready export folder, then
 * finds the identifier among the refreshed rows, exports that row and maps the outcome to the exit
 * status.
 */
#include "cli/QuerciaCommand.h"

#include "cli/CommandLineInteraction.h"
#include "cli/ExitStatus.h"
#include "frame/DataModule.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "replica/QuerciaExport.h"

#include <QDir>

#include <memory>

namespace corvelane {

namespace {

// Writes the UTF-8 bytes with an explicit length, followed by a newline.
void print(std::FILE* out, const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fputc('\n', out);
}

} // namespace

int runQuerciaCommand(const QString& verb, const QStringList& options, int userNumber, std::FILE* out) {
    const bool exporting = verb == QLatin1String("quercia-export");
    bool yes = false;
    QuerciaView view = QuerciaView::NotProcessed;
    QStringList positional;
    // The last of --all and --processed wins, and NotProcessed stays when neither is given. --yes
    // and positional arguments are accepted only by quercia-export, so quercia-list refuses any of
    // them.
    for (const QString& arg : options) {
        if (arg == QLatin1String("--all"))
            view = QuerciaView::All;
        else if (arg == QLatin1String("--processed"))
            view = QuerciaView::Processed;
        else if (exporting && arg == QLatin1String("--yes"))
            yes = true;
        else if (exporting && !arg.startsWith(QLatin1String("--")))
            positional << arg;
        else {
            std::fprintf(stderr, "Unknown option for %s: %s\n", qPrintable(verb), qPrintable(arg));
            return kExitError;
        }
    }
    if (exporting && positional.size() != 1) {
        std::fprintf(stderr, "quercia-export needs one IDENTIFIER\n");
        return kExitError;
    }

    CommandLineInteraction ui(yes, out);
    const std::unique_ptr<TTabXForm> context = createHostContext(ui, userNumber, true);
    // No message is printed here when the database is not connected.
    if (!context->IBDatabase1().isConnected())
        return kExitError;
    TDataModuleCorvelane dataModule(*context);
    QuerciaExport quercia(dataModule, ui);

    if (exporting) {
        const QuerciaFolder folder = QuerciaExport::folder(*context);
        // The folder is checked before the refresh, so an export without a folder never loads the
        // preview.
        if (folder.state != QuerciaFolder::State::Ready) {
            ui.warning(folder.message);
            return kExitRefused;
        }
    }
    quercia.refresh(view);
    if (!exporting) {
        for (const QuerciaPreviewRow& row : quercia.rows())
            print(out, QStringList{row.identifier.value_or(QString()), row.date, row.subject}.join(
                           QLatin1Char(';')));
        return kExitDone;
    }

    // rowOf looks only in the rows just refreshed, so the identifier must belong to the view
    // chosen by --all or --processed.
    const int row = quercia.rowOf(positional[0]);
    if (row < 0) {
        ui.warning(QStringLiteral("L'identificativo export \"%1\" non è nell'elenco").arg(positional[0]));
        return kExitRefused;
    }
    const QuerciaExportResult result = quercia.esporta(row);
    // The path is printed whenever a file was written, before the outcome is mapped, so a status
    // of 2 can follow a printed path.
    if (result.fileWritten())
        print(out, QDir::toNativeSeparators(result.path));
    using Outcome = QuerciaExportResult::Outcome;
    switch (result.outcome) {
    case Outcome::Written:
        return kExitDone;
    case Outcome::Refused:
    case Outcome::Declined:
        return kExitRefused;
    case Outcome::Failed:
    case Outcome::StatusFailed:
        break;
    }
    // Failed and StatusFailed end here with 2.
    return kExitError;
}

} // namespace corvelane
