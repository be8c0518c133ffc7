/*
 * Drives one warehouse step through its three phases and turns each way out into an
 * OperationResult. The prelude, if any, runs before Verifica. Then comes ChiediConferma, then
 * Esegui. The finish lambda is shared by every exit: it destroys the step, hides the bar and shows
 * the message only when there is one.
 */
#include "warehouse/OperationRunner.h"

#include "frame/Interaction.h"
#include "platform/db/Error.h"
#include "warehouse/WarehouseOperation.h"

namespace corvelane {

namespace {

// The progress value that hides the bar.
constexpr int kHidden = -1;

} // namespace

OperationResult OperationRunner::run(std::unique_ptr<WarehouseOperation> operation, const Prelude& prelude,
                                     const AfterChecks& afterChecks) {
    using Outcome = OperationResult::Outcome;
    const bool memo = operation->usesMemo();
    auto finish = [&](Outcome outcome, const QString& message, MessageKind kind) {
        // The step is destroyed before any message is shown, so the user reads the outcome only
        // after the step is gone.
        operation.reset();
        m_ui.progress(kHidden);
        if (!message.isEmpty())
            m_ui.message(kind, message);
        return OperationResult{outcome, message};
    };

    m_ui.clearMemo();
    if (memo)
        m_ui.progress(0);
    try {
        // A prelude that returns false means Verifica is never called and the run ends as Aborted.
        bool go = !prelude || prelude(*operation);
        go = go && operation->Verifica();
        if (!go)
            return finish(Outcome::Aborted, {}, MessageKind::Information);
    } catch (const OperationError& e) {
        return finish(Outcome::Refused, e.message(), e.kind(MessageKind::Warning));
    } catch (const fb::Error& e) {
        // A database error the step did not wrap is still only a refusal: nothing was written.
        return finish(Outcome::Refused, e.text(), MessageKind::Warning);
    }
    if (afterChecks)
        afterChecks(*operation);

    // The bar is hidden while the user is asked to confirm.
    m_ui.progress(kHidden);
    bool confirmed = false;
    try {
        confirmed = operation->ChiediConferma();
    } catch (const OperationError& e) {
        return finish(Outcome::Refused, e.message(), MessageKind::Warning);
    }
    if (!confirmed)
        return finish(Outcome::Declined, {}, MessageKind::Information);

    // The memo is cleared again so that Esegui's log does not follow the checks' log.
    m_ui.clearMemo();
    if (memo)
        m_ui.progress(0);
    try {
        operation->Esegui();
    } catch (const OperationError& e) {
        return finish(Outcome::Failed, e.message(), MessageKind::Error);
    } catch (const fb::Error& e) {
        return finish(Outcome::Failed, e.text(), MessageKind::Error);
    }
    return finish(Outcome::Done, QString::fromLatin1(kCompleted), MessageKind::Information);
}

} // namespace corvelane
