#include "cli/ExitStatus.h"

#include <gtest/gtest.h>

using namespace corvelane;

// The command line's exit status follows the acquisition's outcome, never a message text.
TEST(ExitStatus, EachAcquisitionOutcomeHasItsStatus) {
    using Outcome = AcquisitionResult::Outcome;
    const struct {
        Outcome outcome;
        int status;
    } table[] = {
        {Outcome::Acquired, 0}, {Outcome::Refused, 1}, {Outcome::Declined, 1},
        {Outcome::NotRun, 1},   {Outcome::Failed, 2},
    };
    for (const auto& row : table)
        EXPECT_EQ(exitStatus(row.outcome), row.status) << int(row.outcome);
}
