/*
 * Maps an acquisition outcome to an exit status: Acquired 0; NotRun, Refused and Declined 1;
 * Failed, or any value not listed, 2.
 */
#include "cli/ExitStatus.h"

namespace corvelane {

int exitStatus(AcquisitionResult::Outcome outcome) {
    using Outcome = AcquisitionResult::Outcome;
    switch (outcome) {
    case Outcome::Acquired:
        return kExitDone;
    case Outcome::NotRun:
    case Outcome::Refused:
    case Outcome::Declined:
        return kExitRefused;
    case Outcome::Failed:
        return kExitError;
    }
    return kExitError;
}

} // namespace corvelane
