/*
 * Runs the three warehouse verbs of the console's section "Magazzino". One option parser serves
 * all three. Each runner opens its own host context and turns its operation's outcome into the
 * exit status. runStockCommand decides which options the verb accepts, reports parse errors and
 * then dispatches by name.
 */
#include "cli/StockCommand.h"

#include "cli/CommandLineInteraction.h"
#include "cli/ExitStatus.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "warehouse/RsParcelCopy.h"
#include "warehouse/StockFileLoader.h"
#include "warehouse/StockFileWriter.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace corvelane {

namespace {

// The parsed options: `yes` from --yes, `document` from --document, every other argument in
// `positional` in order, and a non-empty `error` when an option was not accepted.
struct Options {
    bool yes = false;
    QString document;
    QStringList positional;
    QString error;
};

// Everything after "--" is positional. Each option that is not accepted overwrites `error`, so the
// message names the last one, and parsing still runs to the end. takesYes and takesDocument decide
// whether --yes and --document are recognised; a --document with no value after it is also an
// error.
Options parse(const QString& command, const QStringList& options, bool takesYes, bool takesDocument) {
    Options parsed;
    bool positionalOnly = false;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& arg = options[i];
        if (positionalOnly || !arg.startsWith(QLatin1String("--")))
            parsed.positional << arg;
        else if (arg == QLatin1String("--"))
            positionalOnly = true;
        else if (takesYes && arg == QLatin1String("--yes"))
            parsed.yes = true;
        else if (takesDocument && arg == QLatin1String("--document") && i + 1 < options.size())
            parsed.document = options[++i];
        else
            parsed.error = QStringLiteral("Unknown option for %1: %2").arg(command, arg);
    }
    return parsed;
}

// Returns null when the user's main database is not connected, so each caller ends with status 2.
std::unique_ptr<TTabXForm> session(Interaction& ui, int userNumber) {
    std::unique_ptr<TTabXForm> context = createHostContext(ui, userNumber, true);
    if (!context->IBDatabase1().isConnected())
        return nullptr;
    return context;
}

int loadStockFile(const Options& options, int userNumber) {
    if (options.positional.size() != 1) {
        std::fprintf(stderr, "load-stock-file needs one FILE\n");
        return kExitError;
    }
    // Questions are answered Yes only when --yes was given.
    CommandLineInteraction ui(options.yes);
    const auto context = session(ui, userNumber);
    if (!context)
        return kExitError;
    using Outcome = StockFileLoadResult::Outcome;
    switch (
        StockFileLoader(*context, ui).run({QFileInfo(options.positional[0]).absoluteFilePath()}).outcome) {
    case Outcome::Loaded:
        return kExitDone;
    case Outcome::Refused:
    case Outcome::Declined:
        return kExitRefused;
    case Outcome::Failed:
        break;
    }
    return kExitError;
}

int writeStockFile(const Options& options, int userNumber) {
    bool ok = false;
    // The document code must be a whole number: "--document 12a", or no --document at all, fails
    // here with status 2.
    const qint64 document = options.document.toLongLong(&ok);
    if (!ok || options.positional.size() != 1) {
        std::fprintf(stderr, "write-stock-file needs --document CODE (a number) and one FILE\n");
        return kExitError;
    }
    // write-stock-file does not accept --yes, so any question it asks is answered No.
    CommandLineInteraction ui(false);
    const auto context = session(ui, userNumber);
    if (!context)
        return kExitError;
    const QString path = QFileInfo(options.positional[0]).absoluteFilePath();
    using Outcome = StockFileWriteResult::Outcome;
    const StockFileWriteResult result = StockFileWriter(ui).write(*context, {document, path});
    switch (result.outcome) {
    case Outcome::Written:
        // The path written goes to standard output with the platform's separators.
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(result.path)));
        return kExitDone;
    case Outcome::Refused:
        return kExitRefused;
    case Outcome::Failed:
        break;
    }
    return kExitError;
}

int copyRsParcels(const Options& options, int userNumber) {
    // Any positional argument is an error; copy-rs-parcels accepts only --yes.
    if (!options.positional.isEmpty()) {
        std::fprintf(stderr, "copy-rs-parcels takes only --yes\n");
        return kExitError;
    }
    CommandLineInteraction ui(options.yes);
    const auto context = session(ui, userNumber);
    if (!context)
        return kExitError;
    using Outcome = RsParcelCopyResult::Outcome;
    switch (RsParcelCopy(*context, ui).run().outcome) {
    case Outcome::Copied:
        return kExitDone;
    // When nothing is found, the run counts as refused (1), not done.
    case Outcome::NothingFound:
    case Outcome::Refused:
    case Outcome::Declined:
        return kExitRefused;
    case Outcome::Failed:
        break;
    }
    return kExitError;
}

} // namespace

bool isStockCommand(const QString& command) {
    return command == QLatin1String("load-stock-file") || command == QLatin1String("write-stock-file") ||
           command == QLatin1String("copy-rs-parcels");
}

int runStockCommand(const QString& command, const QStringList& arguments, int userNumber) {
    const bool write = command == QLatin1String("write-stock-file");
    const Options options = parse(command, arguments, !write, write);
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(options.error));
        return kExitError;
    }
    if (command == QLatin1String("load-stock-file"))
        return loadStockFile(options, userNumber);
    if (write)
        return writeStockFile(options, userNumber);
    // Any name other than the two above runs copy-rs-parcels, so callers pass only names that
    // isStockCommand accepts.
    return copyRsParcels(options, userNumber);
}

} // namespace corvelane
