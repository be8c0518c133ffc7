#pragma once

#include "intake/SenderMode.h"
#include "services/ZelkoDeskSenders.h"

#include <QString>

namespace corvelane {

class Interaction;
class TTabXForm;

// What getting the sender registry ready for the depositor gave.
struct SenderCheckResult {
    enum class Outcome {
        Ready,   // the registry is ready for the depositor's mode (or the mode needs none)
        Refused, // a setting is missing or wrong: the warning was shown
        Failed,  // a database error: shown
    };
    Outcome outcome = Outcome::Failed;
    SenderMode mode = SenderMode::Implicit;
    QString message; // the warning or the error shown
};

// One subject to code again by hand, after its coding failed during an acquisition.
struct SubjectCodingRequest {
    QString code; // SENDER_CODE [106]
    QString name; // SENDER [50]
};

struct SubjectCodingOutcome {
    enum class Outcome {
        Coded,        // the REST server coded it
        AlreadyCoded, // the registry has the code under the same name: nothing sent
        Refused,      // not a mode-4 depositor, the registry not ready, or the code taken by another name
        Failed,       // the coding failed (its lines are in the memo)
    };
    Outcome outcome = Outcome::Failed;
    QString message;
};

// The sender registry's operations outside an acquisition: the command line's check of the
// configuration and its coding of one subject. Both read the depositor and prepare the
// registry exactly as the acquisition's preparation does.
class SenderOperations {
public:
    SenderOperations(TTabXForm& context, Interaction& ui, RestEndpoint endpoint = {});

    SenderCheckResult check();
    // With the writing stage's memo lines.
    SubjectCodingOutcome code(const SubjectCodingRequest& request);

private:
    TTabXForm& m_context;
    Interaction& m_ui;
    ZelkoDeskSenders m_senders;
};

} // namespace corvelane
