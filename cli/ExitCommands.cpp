/*
 * Runs the exit-side warehouse steps from the command line, all with one parser that accepts
 * --yes, "--" and a single file number. qualify-exit and import-special-parcels build their step
 * and hand it to OperationVerb::run, which maps the outcome. provisional-valuation runs its own
 * object directly and maps its outcomes itself. Options are checked before a session is opened.
 */
#include "cli/ExitCommands.h"

#include "cli/CommandLineInteraction.h"
#include "cli/ExitStatus.h"
#include "cli/OperationVerb.h"
#include "frame/DataModule.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "warehouse/ImportColliSpeciali.h"
#include "warehouse/QualificazioneExit.h"
#include "warehouse/ValorizzazioneProvvisoria.h"

#include <cstdio>
#include <memory>

namespace corvelane {

namespace {

// --yes and one FILE_NUMBER.
struct Options {
    bool yes = false;
    QString fileNumber;
    // Empty when parsing succeeded, otherwise the first problem found.
    QString error;
};

Options parse(const QStringList& options) {
    Options parsed;
    QStringList positional;
    bool positionalOnly = false;
    for (const QString& option : options) {
        if (positionalOnly || !option.startsWith(QLatin1String("--")))
            positional << option;
        else if (option == QLatin1String("--"))
            positionalOnly = true;
        else if (option == QLatin1String("--yes"))
            parsed.yes = true;
        else if (parsed.error.isEmpty())
            parsed.error = QStringLiteral("Unknown option: %1").arg(option);
    }
    // The count of file numbers is checked only when no option error was found, so a single
    // message is reported.
    if (parsed.error.isEmpty() && positional.size() != 1)
        parsed.error = QStringLiteral("One FILE_NUMBER is needed");
    if (parsed.error.isEmpty())
        parsed.fileNumber = positional[0];
    return parsed;
}

int usageError(const QString& text, const char* verb) {
    std::fprintf(stderr, "%s\nUsage: corvelane [--home DIR] --user N %s [--yes] FILE_NUMBER\n",
                 qPrintable(text), verb);
    return kExitError;
}

using Session = OperationVerb::Session;

// Step must be constructible from the data module, the interaction and a Request built from the
// file number alone.
template <class Step> int runStep(const QStringList& options, int userNumber, const char* verb) {
    const Options parsed = parse(options);
    if (!parsed.error.isEmpty())
        return usageError(parsed.error, verb);
    CommandLineInteraction ui(parsed.yes);
    Session session(ui, userNumber);
    if (!session.ready())
        return kExitError;
    return OperationVerb::run(
        ui, std::make_unique<Step>(session.dataModule, ui, typename Step::Request{parsed.fileNumber}));
}

} // namespace

int runQualifyExitCommand(const QStringList& options, int userNumber) {
    return runStep<TQualificazioneExit>(options, userNumber, "qualify-exit");
}

int runImportSpecialParcelsCommand(const QStringList& options, int userNumber) {
    return runStep<TImportColliSpeciali>(options, userNumber, "import-special-parcels");
}

int runProvisionalValuationCommand(const QStringList& options, int userNumber) {
    const Options parsed = parse(options);
    if (!parsed.error.isEmpty())
        return usageError(parsed.error, "provisional-valuation");
    CommandLineInteraction ui(parsed.yes);
    Session session(ui, userNumber);
    if (!session.ready())
        return kExitError;
    using Outcome = ValorizzazioneProvvisoria::Result::Outcome;
    // Done gives 0. Refused, nothing needed, incomplete and declined give 1. Failed, and any value
    // not listed, falls through to 2.
    switch (ValorizzazioneProvvisoria(session.dataModule, ui).run({parsed.fileNumber}).outcome) {
    case Outcome::Done:
        return kExitDone;
    case Outcome::Refused:
    case Outcome::NothingNeeded:
    case Outcome::Incomplete:
    case Outcome::Declined:
        return kExitRefused;
    case Outcome::Failed:
        break;
    }
    return kExitError;
}

} // namespace corvelane
