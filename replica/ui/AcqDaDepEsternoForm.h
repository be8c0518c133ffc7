#pragma once

#include "replica/DepotImport.h"
#include "replica/DepotTransfer.h"

#include <QDialog>

#include <memory>

class QPlainTextEdit;
class QProgressBar;

namespace corvelane {

class Interaction;
class QtInteraction;
class TDataModuleCorvelane;

// "Acquisizione da deposito esterno", opened from the import console: "Importa" records a
// depot stock report (DepotImport), "Riversa da STO_COLLI_VIRT a CORVELANE" turns what is
// recorded into shipments (DepotTransfer). The screen only wires the buttons; the log memo
// shows what the import writes.
class TAcqDaDepEsternoForm : public QDialog {
    Q_OBJECT
public:
    // With `ui` the form talks to the user through it (tests, a console answered by a
    // script); without, through message boxes and its own log memo and progress bar.
    explicit TAcqDaDepEsternoForm(TDataModuleCorvelane& dataModule, Interaction* ui = nullptr,
                                  QWidget* parent = nullptr);
    ~TAcqDaDepEsternoForm() override;

    // "Importa": the user picks the file.
    DepotImportResult importa();
    // "Riversa da STO_COLLI_VIRT a CORVELANE".
    DepotTransferResult riversa();

private:
    TDataModuleCorvelane& m_dataModule;
    std::unique_ptr<QtInteraction> m_ownInteraction;
    Interaction* m_ui = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QProgressBar* m_progress = nullptr;
};

} // namespace corvelane
