#pragma once

#include "export/ExportCorveLane.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace corvelane {

class Interaction;
class QtInteraction;
class TDataModuleCorvelane;
class TTabXForm;

// The carton export dialog, opened modally by "Export Corvelane" of the import console: the
// file type, the export type, the destination folder (kept per user in DirExpCorveLane), the
// barcode range (by default the newest range of the barcode assignments, or one picked with
// "Consulta LOG"), the base name and the split options. "Genera Export" hands them to
// TExportCorveLane; the progress bar shows only while it runs.
class TExportCorveLaneForm : public QDialog {
    Q_OBJECT
public:
    TExportCorveLaneForm(TDataModuleCorvelane& dataModule, QWidget* parent = nullptr);
    ~TExportCorveLaneForm() override;

    // Messages, questions and the folder choice go through this instead of the dialog's own
    // message boxes (a test that answers for the user).
    void setInteraction(Interaction& ui);
    // How "Consulta LOG" runs the log selection (by default modally); the function returns
    // the dialog's result.
    using DialogRunner = std::function<int(QDialog&)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // How the label layout is opened for "Edita report" (by default the desktop's way).
    void setDocumentOpener(print::PrintServer::DocumentOpener opener) { m_opener = std::move(opener); }

    // The controls as a request, and the other way round.
    ExportCorveLaneRequest request() const;
    void setRequest(const ExportCorveLaneRequest& request);
    // The range of a log row (or of the newest when none is given) into the barcode edits;
    // false when there is no such row (the edits stay as they are).
    bool loadRange(std::optional<qint64> id = std::nullopt);

    // "Genera Export".
    ExportCorveLaneResult generate();
    const std::optional<ExportCorveLaneResult>& lastResult() const { return m_lastResult; }

    void done(int result) override;

private:
    class FormInteraction;

    void chooseFolder();
    void consultLog();
    void fileTypeChanged();

    TDataModuleCorvelane& m_dataModule;
    TTabXForm& m_context;
    std::unique_ptr<QtInteraction> m_ownUi;
    Interaction* m_ui;
    DialogRunner m_runDialog;
    print::PrintServer::DocumentOpener m_opener;
    std::optional<ExportCorveLaneResult> m_lastResult;

    QButtonGroup* m_fileType;
    QButtonGroup* m_exportType;
    QRadioButton* m_exportText;
    QRadioButton* m_exportBoth;
    QLineEdit* m_directory;
    QLineEdit* m_first;
    QLineEdit* m_last;
    QLineEdit* m_name;
    QCheckBox* m_splitText;
    QCheckBox* m_splitLabels;
    QCheckBox* m_editLayout;
    QProgressBar* m_progress;
    QPushButton* m_generate;
};

} // namespace corvelane
