/*
 * Runs the two Replica history verbs from the command line: both parse their arguments, open a
 * console session for the user and turn the outcome into the exit status. "replica-return" takes
 * no arguments and hands the console's context, dispenser and clock to one PassaggioACrm run.
 * "acquire-replica" places the given file in the console as a generated file, sets the return
 * mode, then runs the console's acquisition runner on the console's own request.
 */
#include "cli/ReplicaHistoryCommands.h"

#include "cli/CommandLineInteraction.h"
#include "cli/ConsoleSession.h"
#include "cli/ExitStatus.h"
#include "console/AcquisitionRunner.h"
#include "console/ImportConsole.h"
#include "frame/DataModule.h"
#include "replica/ImportDaReplica.h"
#include "replica/PassaggioACrm.h"

#include <QFileInfo>

namespace corvelane {

namespace {

// Updated is the only success. NoneReady goes with Refused as status 1, and Failed gives 2, as
// does any value outside the switch.
int returnStatus(PassaggioACrmResult::Outcome outcome) {
    using Outcome = PassaggioACrmResult::Outcome;
    switch (outcome) {
    case Outcome::Updated:
        return kExitDone;
    case Outcome::NoneReady:
    case Outcome::Refused:
        return kExitRefused;
    case Outcome::Failed:
        break;
    }
    return kExitError;
}

} // namespace

int runReplicaHistoryCommand(const QString& verb, const QStringList& args, int userNumber, std::FILE* out) {
    bool yes = false;
    ReplicaReturnMode mode = ReplicaReturnMode::Standard;
    QStringList files;
    // Only acquire-replica takes options, so for replica-return every argument falls to the
    // unknown-option branch and ends with status 2.
    const bool acquire = verb == QLatin1String("acquire-replica");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (acquire && arg == QLatin1String("--yes")) {
            yes = true;
        } else if (acquire && arg == QLatin1String("--mode") && i + 1 < args.size() &&
                   QStringList({"0", "2", "3"}).contains(args[i + 1])) {
            // Only 0, 2 and 3 pass the check above: "--mode 1" leaves the mode alone and reports
            // "--mode" as an unknown option. The text is cast straight to ReplicaReturnMode, so
            // these numbers must match that enum's values.
            mode = static_cast<ReplicaReturnMode>(args[++i].toInt());
        } else if (acquire && !arg.startsWith(QLatin1String("--"))) {
            files << arg;
        } else {
            std::fprintf(stderr, "Unknown option for %s: %s\n", qPrintable(verb), qPrintable(arg));
            return kExitError;
        }
    }
    // Example: "acquire-replica a.txt b.txt" collects two files and stops here with status 2,
    // before any session is opened.
    if (acquire && files.size() != 1) {
        std::fprintf(stderr, "acquire-replica needs one FILE\n");
        return kExitError;
    }

    CommandLineInteraction ui(yes, out);
    ConsoleSession session(ui, userNumber);
    if (!session.ready())
        return kExitError;
    ImportConsole& console = session.console();
    if (!acquire)
        return returnStatus(
            PassaggioACrm(console.context(), console.DatabaseDispenser(), ui, console.dataModule().clock())
                .run()
                .outcome);

    // The file is in the console as the Import from Replica leaves it: not chosen by hand,
    // with the return mode of its dialog.
    console.placeGeneratedFile(QFileInfo(files.first()).absoluteFilePath());
    console.setReplicaReturnMode(int(mode));
    // Without an acquisition runner the command ends with status 2, after the file and the mode
    // were already placed in the console.
    if (!console.acquisitionRunner())
        return kExitError;
    const AcquisitionResult result =
        console.acquisitionRunner()->runReplicaGenerated(console.acquisitionRequest());
    console.takeResult(result);
    return exitStatus(result.outcome);
}

} // namespace corvelane
