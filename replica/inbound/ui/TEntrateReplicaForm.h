#pragma once

#include "replica/inbound/EntrateReplicaSession.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace corvelane {

class Interaction;
class QtInteraction;
class TDataModuleCorvelane;

// "Import entrate da Replica": the staged receipts grouped into inbound documents (left), the
// cartons of the current document (right), the summary memo " Riepilogo" (bottom) and the
// buttons "Selez. tutto", "Deselez. tutto", "Acquisisci" and "Chiudi". F3 or a double click
// on a document selects or deselects it. Documents in error are red and cannot be selected;
// selected ones are highlighted; cartons in error are red. The work is EntrateReplicaSession's.
class TEntrateReplicaForm : public QDialog {
    Q_OBJECT
public:
    // With `ui` the form talks to the user through it (tests); without, through message boxes
    // and its own memo and progress bar.
    explicit TEntrateReplicaForm(TDataModuleCorvelane& dataModule, Interaction* ui = nullptr,
                                 QWidget* parent = nullptr);
    ~TEntrateReplicaForm() override;

    // The start-up (run once, when the form is first shown).
    void start();
    EntrateReplicaSession& session() { return *m_session; }

    QTableWidget* documentsGrid() const { return m_documents; }
    QTableWidget* cartonsGrid() const { return m_cartons; }
    QPushButton* acquireButton() const { return m_acquire; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDocuments();
    void paintDocuments();
    void fillCartons();
    int currentProgressivo() const;
    void toggleCurrent();
    void showWait(const QString& text);

    std::unique_ptr<QtInteraction> m_ownInteraction;
    Interaction* m_ui = nullptr;
    std::unique_ptr<EntrateReplicaSession> m_session;
    bool m_started = false;
    QTableWidget* m_documents = nullptr;
    QTableWidget* m_cartons = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_wait = nullptr;
    QPushButton* m_acquire = nullptr;
};

} // namespace corvelane
