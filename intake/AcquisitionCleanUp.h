#pragma once

#include <QtGlobal>

#include <memory>

namespace corvelane {

class Interaction;
class ShipmentInputPreparation;
namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// What one run of an acquisition leaves behind, undone once when the run leaves its scope,
// however it leaves: the temporary files the input preparation made go; unless the file was
// acquired, the analysis' transaction is rolled back and the pre-load session's identifiers
// are marked 'ERRORE' (an acquired file keeps both).
//
//     AcquisitionCleanUp cleanUp(request.dispenser, ui);
//     ... cleanUp.keepInput(...), cleanUp.setSession(...), cleanUp.beginTransaction(...)
//     cleanUp.setAcquired(); // only once the writing stage committed the file
class AcquisitionCleanUp {
public:
    // `dispenser` may be null: no session is then marked.
    AcquisitionCleanUp(fb::Attachment* dispenser, Interaction& ui);
    ~AcquisitionCleanUp();
    AcquisitionCleanUp(const AcquisitionCleanUp&) = delete;
    AcquisitionCleanUp& operator=(const AcquisitionCleanUp&) = delete;

    // The input preparation whose temporary files go at the end.
    void keepInput(std::unique_ptr<ShipmentInputPreparation> input);
    // The session whose identifiers were handed out (0 for none).
    void setSession(qint64 session) { m_session = session; }
    // Its identifiers are marked already: the end leaves them alone.
    void sessionMarked() { m_session = 0; }
    // Starts the analysis' transaction on the main archive (concurrency, no wait).
    fb::Transaction& beginTransaction(fb::Attachment& mainArchive);
    // The file went in: its transaction's work and its identifiers stay.
    void setAcquired() { m_acquired = true; }

private:
    fb::Attachment* m_dispenser;
    Interaction& m_ui;
    std::unique_ptr<ShipmentInputPreparation> m_input;
    std::unique_ptr<fb::Transaction> m_transaction;
    qint64 m_session = 0;
    bool m_acquired = false;
};

} // namespace corvelane
