#pragma once

#include "export/ConversionOutcome.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace corvelane {

class Interaction;
class QtInteraction;
class TTabXForm;

// The conversion dialog: the user picks an origin and a destination file and converts the
// origin with the script that sits beside it (the origin's name with the extension ".conf").
// The anomalies of the run fill the list; the conversion itself is FileConversion's.
// "Componi script" composes that script in the guided editor (which needs the host context's
// main archive) or creates it for free editing, and then opens it.
class TConvFileForm : public QDialog {
    Q_OBJECT
public:
    // `context` names the company in the caption; it may be null.
    explicit TConvFileForm(TTabXForm* context, QWidget* parent = nullptr);
    ~TConvFileForm() override;

    // The user's answers and file choices come through this interaction (by default the
    // dialog's own, bound to its progress bar).
    void setInteraction(Interaction& ui) { m_ui = &ui; }

    // How the dialogs of "Componi script" (the wizard choice, the script editor) are run
    // (by default modally); the function returns the dialog's result.
    using DialogRunner = std::function<int(QDialog&)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // How a script is opened in the user's own application for its kind of file (by default the
    // desktop's, without any shell); false when it could not be opened.
    using ScriptOpener = std::function<bool(const QString& path)>;
    void setScriptOpener(ScriptOpener opener) { m_openScript = std::move(opener); }

    void setOrigin(const QString& path);
    void setDestination(const QString& path);
    const ConversionOutcome& lastOutcome() const { return m_outcome; }

    // The script used for an origin file: its path with the extension replaced by ".conf".
    static QString scriptFor(const QString& origin);
    // A destination name without extension gets ".dat"; one ending in "." gets "dat".
    static QString withDefaultExtension(const QString& destination);

private:
    void chooseOrigin();
    void chooseDestination();
    void convert();
    void showHelp();
    void composeScript();

    TTabXForm* m_context;
    std::unique_ptr<QtInteraction> m_ownUi;
    Interaction* m_ui;
    ConversionOutcome m_outcome;
    DialogRunner m_runDialog;
    ScriptOpener m_openScript;

    QLineEdit* m_origin;
    QLineEdit* m_destination;
    QCheckBox* m_skipFirstLine;
    QCheckBox* m_insertHeader;
    QLineEdit* m_replacement;
    QPlainTextEdit* m_anomalies;
    QProgressBar* m_progress;
    QPushButton* m_convert;
};

} // namespace corvelane
