/*
 * Runs the carton export from the command line. Options are parsed and cross-checked first. Then a
 * console session is opened for the user, and a request is built from the dialog's defaults with
 * the options laid over them. The default barcode range comes from the barcode log, either the row
 * named by --log or the newest row; --from/--to replace it. Each file in the result is printed to
 * standard output, and the outcome becomes 0, 1 or 2.
 */
#include "cli/ExportCommand.h"

#include "cli/CommandLineInteraction.h"
#include "cli/ConsoleSession.h"
#include "export/BarcodeLog.h"
#include "export/ExportCorveLane.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace corvelane {

namespace {

const char* const kExportUsage =
    "Usage: corvelane [--home DIR] --user N export [--yes] [--from BARCODE --to BARCODE | --log ID]\n"
    "       [--dir DIR] [--name NAME] [--excel] [--text-only | --labels-only] [--no-split-text]\n"
    "       [--no-split-labels]\n";

// The same values as kExitDone, kExitRefused and kExitError in cli/ExitStatus.h.
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kError = 2;

int usageError(const QString& text) {
    std::fprintf(stderr, "%s\n%s", qPrintable(text), kExportUsage);
    return kError;
}

// One table from outcomes to exit statuses.
int exitStatus(ExportCorveLaneResult::Outcome outcome) {
    // Failed and any value not listed give 2.
    switch (outcome) {
    case ExportCorveLaneResult::Outcome::Done:
        return kDone;
    case ExportCorveLaneResult::Outcome::Refused:
    case ExportCorveLaneResult::Outcome::Declined:
        return kRefused;
    case ExportCorveLaneResult::Outcome::Failed:
        break;
    }
    return kError;
}

} // namespace

int runExportCommand(const QStringList& options, int userNumber) {
    bool yes = false, excel = false, textOnly = false, labelsOnly = false;
    bool noSplitText = false, noSplitLabels = false;
    std::optional<QString> from, to, directory, name;
    std::optional<qint64> logId;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& option = options[i];
        // Advances i to take the following argument as the value; when none is left it returns
        // false, and the caller prints the option's own message.
        const auto value = [&](std::optional<QString>& target) {
            if (i + 1 >= options.size())
                return false;
            target = options[++i];
            return true;
        };
        if (option == QLatin1String("--yes")) {
            yes = true;
        } else if (option == QLatin1String("--excel")) {
            excel = true;
        } else if (option == QLatin1String("--text-only")) {
            textOnly = true;
        } else if (option == QLatin1String("--labels-only")) {
            labelsOnly = true;
        } else if (option == QLatin1String("--no-split-text")) {
            noSplitText = true;
        } else if (option == QLatin1String("--no-split-labels")) {
            noSplitLabels = true;
        } else if (option == QLatin1String("--from")) {
            if (!value(from))
                return usageError(QStringLiteral("--from needs a barcode"));
        } else if (option == QLatin1String("--to")) {
            if (!value(to))
                return usageError(QStringLiteral("--to needs a barcode"));
        } else if (option == QLatin1String("--dir")) {
            if (!value(directory))
                return usageError(QStringLiteral("--dir needs a folder"));
        } else if (option == QLatin1String("--name")) {
            if (!value(name))
                return usageError(QStringLiteral("--name needs a name"));
        } else if (option == QLatin1String("--log")) {
            std::optional<QString> text;
            bool ok = false;
            // A missing value, or one that is not a whole number (e.g. "--log abc"), leaves ok
            // false; "--log 0" is accepted as ID 0.
            const qint64 id = value(text) ? text->toLongLong(&ok) : 0;
            if (!ok)
                return usageError(QStringLiteral("--log needs the ID of a row of the barcode log"));
            logId = id;
        } else {
            return usageError(QStringLiteral("Unknown option for export: %1").arg(option));
        }
    }
    if (textOnly && labelsOnly)
        return usageError(QStringLiteral("--text-only and --labels-only exclude each other"));
    // Giving only one of the pair fails; both or neither pass.
    if (from.has_value() != to.has_value())
        return usageError(QStringLiteral("--from and --to go together"));
    if (from && logId)
        return usageError(QStringLiteral("--from/--to and --log exclude each other"));
    // A name that is too long is rejected before any session opens.
    if (name && name->size() > TExportCorveLane::kMaxNameLength)
        return usageError(
            QStringLiteral("--name takes at most %1 characters").arg(TExportCorveLane::kMaxNameLength));

    CommandLineInteraction ui(yes);
    ConsoleSession session(ui, userNumber);
    if (!session.ready())
        return kError;
    TTabXForm& context = session.context();

    // The dialog's state when it opens, then what the options change.
    ExportCorveLaneRequest request;
    request.directory = context.ValoreTabX(QStringLiteral("DirExpCorveLane"), true);
    try {
        // When the log has no matching row, the barcode fields keep the request's defaults. A
        // database error while reading the log stops the command with status 2.
        const auto range = logId ? BarcodeLog::byId(context.IBDatabase1(), *logId)
                                 : BarcodeLog::newest(context.IBDatabase1());
        if (range) {
            request.barcodeFrom = range->first;
            request.barcodeTo = range->last;
        }
    } catch (const fb::Error& e) {
        ui.error(QStringLiteral("Errore durante la lettura del log generazione barcode:\r") + e.text());
        return kError;
    }
    // With --from the newest range is still read from the log and then replaced, so a log read
    // error also stops an explicit-range run.
    if (from) {
        request.barcodeFrom = *from;
        request.barcodeTo = *to;
    }
    if (directory)
        request.directory = QFileInfo(*directory).absoluteFilePath();
    if (name)
        request.name = *name;
    request.fileType =
        excel ? ExportCorveLaneRequest::FileType::Excel : ExportCorveLaneRequest::FileType::Csv;
    // With neither flag both text and labels are exported.
    request.kind = textOnly     ? ExportCorveLaneRequest::Kind::Text
                   : labelsOnly ? ExportCorveLaneRequest::Kind::Labels
                                : ExportCorveLaneRequest::Kind::TextAndLabels;
    request.splitText = !noSplitText;
    request.splitLabels = !noSplitLabels;

    const ExportCorveLaneResult result = TExportCorveLane(context, ui).run(request);
    // Every file the result lists is printed, whatever the outcome.
    for (const QString& file : result.files)
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(file)));
    std::fflush(stdout);
    return exitStatus(result.outcome);
}

} // namespace corvelane
