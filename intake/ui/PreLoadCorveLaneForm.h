#pragma once

#include "intake/PreLoadCorveLane.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace corvelane {

class QtInteraction;
class TDataModuleCorvelane;
namespace fb {
class Attachment;
}

// The pre-load window: it runs the pre-load into its memo, then shows the outcome. After a
// successful pre-load it asks whether to go on ("&Si" writes the integrated file and closes
// with Accepted, "&No" closes with Rejected); after a failed one it offers "Chiudi" only.
//
//     TPreLoadCorveLaneForm form(dataModule, dispenser, console);
//     const bool ok = form.PreLoadFile(input);
//     if (form.showOutcome(ok) == QDialog::Accepted) ... acquire form.preLoad().integratedFile()
class TPreLoadCorveLaneForm : public QDialog {
    Q_OBJECT
public:
    TPreLoadCorveLaneForm(TDataModuleCorvelane& dataModule, fb::Attachment& dispenser,
                          QWidget* parent = nullptr);
    ~TPreLoadCorveLaneForm() override;

    // Runs the pre-load (before the window is shown); true when the file may be acquired.
    bool PreLoadFile(const PreLoadInput& input);
    // Shows the window modally with the buttons for the outcome; Accepted only when "&Si"
    // wrote the integrated file.
    int showOutcome(bool canAcquire);
    // The buttons for the outcome, without showing the window.
    void setOutcome(bool canAcquire);

    PreLoadCorveLane& preLoad() { return *m_preLoad; }

private:
    void acceptWithIntegratedFile();

    std::unique_ptr<QtInteraction> m_interaction;
    std::unique_ptr<PreLoadCorveLane> m_preLoad;
    QLabel* m_label;
    QPlainTextEdit* m_memo;
    QProgressBar* m_progress;
    QPushButton* m_yes;
    QPushButton* m_no;
    QPushButton* m_close;
};

} // namespace corvelane
