#pragma once

#include "intake/AcquisitionResult.h"

namespace corvelane {

// The command line's exit statuses.
enum ExitStatus : int {
    kExitDone = 0,    // the command did what it was asked
    kExitRefused = 1, // refused by a check or declined by the answers
    kExitError = 2,   // stopped by an error, or the command was not understood
};

// The exit status of "acquire" for the outcome of the acquisition.
int exitStatus(AcquisitionResult::Outcome outcome);

} // namespace corvelane
