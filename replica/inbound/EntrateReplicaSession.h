#pragma once

#include "replica/inbound/EntrataModel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;
class TEntrataImporter;

// What "Acquisisci" came to.
struct EntrateAcquisitionResult {
    enum class Outcome {
        Done,       // every selected document imported: "Operazione completata"
        NotAllowed, // "Operazione non consentita": no selection or a clash between documents
        Declined,   // the question was answered No
        Failed,     // "Operazione fallita" or an import error: the documents before it stay
    };
    Outcome outcome = Outcome::Failed;
    int imported = 0;
    QString message;
};

// Stage 2 of "Import entrate Replica" without its screen: the start-up, the preview of the
// open staged rows grouped into documents, the selection and the acquisition. The form
// `TEntrateReplicaForm` and the command line drive it alike; everything the user reads goes
// through the Interaction (the summary memo included), the wait panel through `waitPanel`.
class EntrateReplicaSession {
public:
    EntrateReplicaSession(TDataModuleCorvelane& dataModule, Interaction& ui);
    ~EntrateReplicaSession();
    EntrateReplicaSession(const EntrateReplicaSession&) = delete;
    EntrateReplicaSession& operator=(const EntrateReplicaSession&) = delete;

    // "Import entrate da Replica - Utente: {user} - Ditta: {company}".
    QString caption() const;

    // The start-up: the host databases and the depositor's settings, then the preview with
    // every acquirable document selected. A failure is written into the memo and leaves the
    // acquisition disabled (false).
    bool start();
    bool canAcquire() const { return m_canAcquire; }

    // Reloads the preview, with or without every acquirable document selected.
    void load(bool preselect);

    const TEntrataList& documents() const { return m_documents; }
    const TEntrata* document(int progressivo) const;
    // The selected progressive numbers (as text), in the order they were selected.
    const QStringList& selection() const { return m_selection; }
    bool isSelected(int progressivo) const;

    // F3 on a document: "Entrata non selezionabile" for one in error, otherwise it joins or
    // leaves the selection.
    void toggle(int progressivo);
    // Every document not in error; "Nessuna entrata selezionabile" when there is none.
    void selectAll();
    void deselectAll();

    EntrateAcquisitionResult acquire();

    // Called on every change of the selection (the documents grid repaints).
    void setSelectionChanged(std::function<void()> callback) { m_selectionChanged = std::move(callback); }
    // Shows the wait panel with its text; an empty text hides it.
    void setWaitPanel(std::function<void(const QString&)> callback) { m_wait = std::move(callback); }

private:
    std::vector<TCorvelaneEntrateReplicaDBData> readStagedRows();
    void selectionChanged();
    void wait(const QString& text);

    TDataModuleCorvelane& m_dataModule;
    Interaction& m_ui;
    std::unique_ptr<TEntrataImporter> m_importer;
    bool m_canAcquire = false;
    TEntrataList m_documents;
    QStringList m_selection;
    std::function<void()> m_selectionChanged;
    std::function<void(const QString&)> m_wait;
};

} // namespace corvelane
