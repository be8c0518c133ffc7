/*
 * Turns warehouse operation outcomes into exit statuses and opens the user's session that the
 * warehouse verbs run on.
 */
#include "cli/OperationVerb.h"

#include "frame/HostContextFactory.h"
#include "warehouse/WarehouseOperation.h"

namespace corvelane::OperationVerb {

// Done gives 0; Refused, Aborted and Declined give 1; Failed and any value not listed give 2.
int exitStatus(OperationResult::Outcome outcome) {
    switch (outcome) {
    case OperationResult::Outcome::Done:
        return 0;
    case OperationResult::Outcome::Refused:
    case OperationResult::Outcome::Aborted:
    case OperationResult::Outcome::Declined:
        return 1;
    case OperationResult::Outcome::Failed:
        break;
    }
    return 2;
}

int run(Interaction& ui, std::unique_ptr<WarehouseOperation> operation,
        const OperationRunner::Prelude& prelude) {
    return exitStatus(OperationRunner(ui).run(std::move(operation), prelude).outcome);
}

// The context must exist before the data module, which is built on it; createHostContext gets
// false here, where ConsoleSession passes true.
Session::Session(Interaction& ui, int user)
    : context(createHostContext(ui, user, false)), dataModule(*context) {}

} // namespace corvelane::OperationVerb
