/*
 * Runs the two forms of "senders" through SenderOperations, built with the ZelkoDesk REST endpoint
 * from the wiring. "check" prints the mode's name when the registry is ready. "code" codes one
 * subject from its CODE and NAME. Any other shape of arguments prints the usage line and returns
 * 2.
 */
#include "cli/SendersCommand.h"

#include "app/CorvelaneWiring.h"
#include "cli/ExitStatus.h"
#include "services/SenderOperations.h"

namespace corvelane {

int runSendersCommand(TTabXForm& context, Interaction& ui, const QStringList& arguments, std::FILE* out) {
    SenderOperations operations(context, ui, CorvelaneWiring::zelkoDeskRestEndpoint());
    // Only exact shapes are accepted: "check" alone, or "code" followed by exactly two values.
    // "code X" and "check extra" both fall to the usage message at the end.
    if (arguments.size() == 1 && arguments[0] == QLatin1String("check")) {
        const SenderCheckResult result = operations.check();
        switch (result.outcome) {
        case SenderCheckResult::Outcome::Ready:
            std::fprintf(out, "%s\n", qPrintable(senderModeName(result.mode)));
            return kExitDone;
        case SenderCheckResult::Outcome::Refused:
            return kExitRefused;
        case SenderCheckResult::Outcome::Failed:
            break;
        }
        return kExitError;
    }
    if (arguments.size() == 3 && arguments[0] == QLatin1String("code")) {
        using Outcome = SubjectCodingOutcome::Outcome;
        switch (operations.code({arguments[1], arguments[2]}).outcome) {
        case Outcome::Coded:
        // A subject already coded counts as done, so running the same coding again still returns
        // 0.
        case Outcome::AlreadyCoded:
            return kExitDone;
        case Outcome::Refused:
            return kExitRefused;
        case Outcome::Failed:
            break;
        }
        return kExitError;
    }
    std::fprintf(stderr, "senders needs \"check\" or \"code CODE NAME\"\n");
    return kExitError;
}

} // namespace corvelane
