#pragma once

#include "frame/ui/CorvelaneForm.h"

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace corvelane {

class Interaction;
class QtInteraction;

// The Orbitransit export: "File" chooses the shipment file, "Export" writes it with its
// picking file, contacts and statuses, "Chiudi" closes; the progress panel shows while the
// export runs.
class TExportOrbitransitForm : public CorvelaneForm {
    Q_OBJECT
public:
    explicit TExportOrbitransitForm(TDataModuleCorvelane& dataModule, QWidget* parent = nullptr);
    ~TExportOrbitransitForm() override;

    // Dialogs go through this instead of the screen's own (a test that answers for the user).
    void setInteraction(Interaction& ui) { m_ui = &ui; }

private:
    void chooseFile();
    void runExport();

    QLineEdit* m_editFile;
    QPushButton* m_buttonFile;
    QPushButton* m_buttonExport;
    QPushButton* m_buttonChiudi;
    QWidget* m_panel;
    QLabel* m_labelElab;
    QProgressBar* m_bar;
    std::unique_ptr<QtInteraction> m_screenUi;
    Interaction* m_ui;
};

} // namespace corvelane
