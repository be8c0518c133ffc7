#pragma once

#include "intake/PreLoadCorveLane.h"

#include <QString>

namespace corvelane {

class TDataModuleCorvelane;
namespace fb {
class Attachment;
}

// How the acquisition runs the pre-load of a file and hears the user's answer. The console
// screen shows the pre-load window (TPreLoadCorveLaneForm); the command line and the tests
// show the outcome through an Interaction.
class PreLoadPresenter {
public:
    struct Result {
        enum class Outcome {
            Failed,   // the pre-load refused the file; nothing of the session was kept
            Declined, // the file could be acquired but the user answered "&No" (or the
                      // integrated file could not be written): the session's numbers are
                      // handed out and must be marked 'ERRORE'
            Accepted  // "&Si": the integrated file is written
        };
        Outcome outcome = Outcome::Failed;
        qint64 session = 0;     // the session, once the pre-load succeeded
        QString integratedFile; // written when Accepted
    };

    virtual ~PreLoadPresenter() = default;

    // Runs the pre-load of `input` for the data module's user on the main archive and the
    // dispenser archive, shows its outcome and asks whether to go on.
    virtual Result present(TDataModuleCorvelane& dataModule, fb::Attachment& dispenser,
                           const PreLoadInput& input) = 0;
};

} // namespace corvelane
