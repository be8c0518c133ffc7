#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace corvelane {

class Interaction;
class WarehouseOperation;

// How one press of a warehouse step's button ended.
struct OperationResult {
    enum class Outcome {
        Done,     // Esegui went through: "Elaborazione completata"
        Refused,  // Verifica raised: shown as a warning, nothing written
        Aborted,  // Verifica returned false: nothing shown
        Declined, // the user answered No to ChiediConferma
        Failed,   // Esegui raised: shown as an error, nothing of the run kept (a step that logs
                  // failing rows and goes on commits the rest, then raises its error count)
    };
    Outcome outcome = Outcome::Aborted;
    QString message; // the text shown, if any
};

// Runs a warehouse step the way the quick transfer console runs each of its buttons: the
// memo cleared, Verifica with the bar shown, the question with the bar hidden, Esegui with the
// memo cleared again, "Elaborazione completata"; a refusal is a warning, a failure an error.
// The step is destroyed on every path before run() returns.
class OperationRunner {
public:
    explicit OperationRunner(Interaction& ui) : m_ui(ui) {}

    // Work a button does before Verifica inside the same guard (pallet positioning
    // normalises its location there); it may raise OperationError or return false to abort.
    using Prelude = std::function<bool(WarehouseOperation&)>;
    // Work a button does after a Verifica that did not raise.
    using AfterChecks = std::function<void(WarehouseOperation&)>;

    OperationResult run(std::unique_ptr<WarehouseOperation> operation, const Prelude& prelude = {},
                        const AfterChecks& afterChecks = {});

    static constexpr const char* kCompleted = "Elaborazione completata";

private:
    Interaction& m_ui;
};

} // namespace corvelane
