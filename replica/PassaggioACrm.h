#pragma once

#include <QString>

namespace corvelane {

class Clock;
class Interaction;
class TTabXForm;
namespace fb {
class Attachment;
}

// What "Agg. ritorno Replica" came to.
struct PassaggioACrmResult {
    enum class Outcome {
        Updated,   // "Aggiornamento completato": `shipments` headers carried back
        NoneReady, // "Nessuna pratica da aggiornare"
        Refused,   // a setting or the depositor is missing: its warning was shown
        Failed,    // "Aggiornamento fallito": nothing of the run remains
    };
    Outcome outcome = Outcome::Failed;
    int shipments = 0;
    QString message;
};

// The console's "Agg. ritorno Replica" (Passaggio_a_Crm): checks the host warehouse settings
// and the depositor's carton-mark prefix, then carries the ready Replica history back into
// the shipments with TRitornoReplicaComponent, on the console's dispenser archive. The
// outcome is shown to the user and returned.
class PassaggioACrm {
public:
    PassaggioACrm(TTabXForm& context, fb::Attachment& dispenser, Interaction& ui, const Clock& clock);
    PassaggioACrmResult run();

private:
    PassaggioACrmResult refuse(const QString& text);

    TTabXForm& m_context;
    fb::Attachment& m_dispenser;
    Interaction& m_ui;
    const Clock& m_clock;
};

} // namespace corvelane
