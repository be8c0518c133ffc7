#pragma once

#include "export/ElabConversione.h"
#include "frame/ui/CorvelaneForm.h"

#include <memory>

class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace corvelane {

class Interaction;
class QtInteraction;

// The one-time upgrade of the snapshot tables: an explanation, the choice of the server's
// Firebird version (preselected from the server itself), "Converti" and "Chiudi", and the
// log of the run. Closing it frees its opening whoever opened it.
class TElabConversioneForm : public CorvelaneForm {
    Q_OBJECT
public:
    explicit TElabConversioneForm(TDataModuleCorvelane& dataModule, QWidget* parent = nullptr);
    ~TElabConversioneForm() override;

    // Dialogs and log lines go through this instead of the screen's own message boxes and
    // MemoLog (a front end or a test that answers for the user).
    void setInteraction(Interaction& ui) { m_ui = &ui; }

    FirebirdVersion selectedVersion() const;

protected:
    bool alwaysFreesOnClose() const override { return true; }

private:
    void converti();

    QRadioButton* m_version25;
    QRadioButton* m_version3;
    QPushButton* m_converti;
    QPushButton* m_chiudi;
    QPlainTextEdit* m_memoLog;
    std::unique_ptr<QtInteraction> m_screenUi;
    Interaction* m_ui;
};

} // namespace corvelane
