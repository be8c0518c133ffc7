#pragma once

#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "warehouse/OperationRunner.h"

#include <memory>

namespace corvelane {

class Interaction;
class WarehouseOperation;

// The command line's side of a warehouse step: the step runs as a console button runs it,
// with the memo on standard output and the messages ("Elaborazione completata" too) on
// standard error through the command line's Interaction; --yes answers its question.
namespace OperationVerb {

// 0 after Esegui; 1 for a refusal shown as a warning, a declined question or a silent abort;
// 2 for a failure shown as an error.
int exitStatus(OperationResult::Outcome outcome);

int run(Interaction& ui, std::unique_ptr<WarehouseOperation> operation,
        const OperationRunner::Prelude& prelude = {});

// The user's host context and data module, as the quick transfer console has them.
struct Session {
    Session(Interaction& ui, int user);
    // False when the user's main archive could not be opened (already reported).
    bool ready() const { return context->IBDatabase1().isConnected(); }
    std::unique_ptr<TTabXForm> context;
    TDataModuleCorvelane dataModule;
};

} // namespace OperationVerb

} // namespace corvelane
