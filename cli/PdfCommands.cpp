/*
 * Runs the PDF pairing step and a single two-file merge from the command line. pdf-pairing parses
 * flags itself, opens a session, reads the pairing configuration and runs TUnionePDF through
 * OperationVerb::run. pdf-merge bypasses the step: it builds a merge facade from the same
 * configuration, checks it, then runs it on three given paths. In both verbs the configuration is
 * read only after the session is ready, and an incomplete one shows a warning and stops the
 * command.
 */
#include "cli/PdfCommands.h"

#include "cli/CommandLineInteraction.h"
#include "cli/ExitStatus.h"
#include "cli/OperationVerb.h"
#include "services/PdfMergeFacade.h"
#include "warehouse/PdfPairingConfiguration.h"
#include "warehouse/UnionePDF.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <optional>

namespace corvelane {

namespace {

const char* const kPairingUsage = "Usage: corvelane [--home DIR] --user N pdf-pairing [--yes] "
                                  "[--keep-existing] [--no-single] FILE_NUMBER\n";
const char* const kMergeUsage = "Usage: corvelane [--home DIR] --user N pdf-merge IN1 IN2 OUT\n";

// Returns kExitError, so a command line that cannot be understood exits with 2.
int usageError(const QString& text, const char* usage) {
    std::fprintf(stderr, "%s\n%s", qPrintable(text), usage);
    return kExitError;
}

// The configuration as the console reads it when it opens; empty with the warning shown when
// the pairing is not usable.
std::optional<PdfPairingConfiguration> configuration(TTabXForm& context, Interaction& ui) {
    PdfPairingConfiguration c = PdfPairingConfiguration::read(context);
    if (c.complete)
        return c;
    // The configuration's own warning takes priority, and the fixed text is used only when it gave
    // none.
    ui.warning(!c.warning.isEmpty()
                   ? c.warning
                   : QStringLiteral("La gestione doppio pdf da unire da procedura esterna non è abilitata in "
                                    "Depotrix"));
    return std::nullopt;
}

} // namespace

int runPdfPairingCommand(const QStringList& options, int userNumber) {
    TUnionePDF::Request request;
    bool yes = false;
    QStringList positional;
    bool positionalOnly = false;
    // Every option is a plain flag, so nothing consumes a following value. The Request's defaults
    // stand unless --keep-existing or --no-single clears them.
    for (const QString& option : options) {
        if (positionalOnly || !option.startsWith(QLatin1String("--")))
            positional << option;
        else if (option == QLatin1String("--"))
            positionalOnly = true;
        else if (option == QLatin1String("--yes"))
            yes = true;
        else if (option == QLatin1String("--keep-existing"))
            request.overwrite = false;
        else if (option == QLatin1String("--no-single"))
            request.acceptSingle = false;
        else
            return usageError(QStringLiteral("Unknown option: %1").arg(option), kPairingUsage);
    }
    if (positional.size() != 1)
        return usageError(QStringLiteral("One FILE_NUMBER is needed"), kPairingUsage);
    request.fileNumber = positional[0];

    CommandLineInteraction ui(yes);
    OperationVerb::Session session(ui, userNumber);
    if (!session.ready())
        return kExitError;
    const std::optional<PdfPairingConfiguration> c = configuration(*session.context, ui);
    // An unusable configuration ends pdf-pairing with 1 but pdf-merge with 2.
    if (!c)
        return kExitRefused;
    request.configuration = *c;
    return OperationVerb::run(ui, std::make_unique<TUnionePDF>(session.dataModule, ui, std::move(request)));
}

int runPdfMergeCommand(const QStringList& options, int userNumber) {
    QStringList files;
    for (const QString& option : options) {
        // "--" is dropped wherever it appears but does not end option parsing, so a later "--x" is
        // still refused.
        if (option.startsWith(QLatin1String("--")) && option != QLatin1String("--"))
            return usageError(QStringLiteral("Unknown option: %1").arg(option), kMergeUsage);
        if (option != QLatin1String("--"))
            files << option;
    }
    if (files.size() != 3)
        return usageError(QStringLiteral("IN1, IN2 and OUT are needed"), kMergeUsage);

    // pdf-merge has no --yes, so the interaction is built with false.
    CommandLineInteraction ui(false);
    OperationVerb::Session session(ui, userNumber);
    if (!session.ready())
        return kExitError;
    const std::optional<PdfPairingConfiguration> c = configuration(*session.context, ui);
    if (!c)
        return kExitError;
    // A null facade means the configured toolMode has no implementation.
    const std::unique_ptr<PdfMergeFacade> facade = TUnionePDF::createFacade(*c);
    if (!facade) {
        ui.error(QStringLiteral("Modalità unione PDF %1 non prevista").arg(c->toolMode));
        return kExitError;
    }
    // Full paths: the tools (and a REST server) get no working folder of ours, and no path
    // can read as an option.
    const QString output = QFileInfo(files[2]).absoluteFilePath();
    facade->setInputFile1(QFileInfo(files[0]).absoluteFilePath());
    facade->setInputFile2(QFileInfo(files[1]).absoluteFilePath());
    facade->setOutputFile(output);
    try {
        // check runs before run, and a PdfMergeError from either step gives 2 with its message.
        // Other exception types are not caught here.
        facade->check();
        facade->run();
    } catch (const PdfMergeError& e) {
        ui.error(e.message());
        return kExitError;
    }
    // The output path goes to standard output only on success.
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(output)));
    return kExitDone;
}

} // namespace corvelane
