/*
 * A dialog for converting one file with a script. The user picks the origin and destination files
 * and sets the options. convert() then builds a FileConversionRequest, taking the script path from
 * the origin's name, and checks its precondition. It asks for confirmation, runs the conversion
 * with the dialog's progress bar, and lists the anomalies. composeScript() either runs the guided
 * editor or makes sure an empty script exists, then opens the script with the system's handler.
 * Dialogs are shown through m_runDialog and scripts opened through m_openScript, both set in the
 * constructor.
 */
#include "export/ui/ConvFileForm.h"

#include "export/FileConversion.h"
#include "export/ScriptFile.h"
#include "export/ui/ConvFileHelpForm.h"
#include "export/ui/SceltaWizardForm.h"
#include "export/ui/ScriptEditorForm.h"
#include "frame/TabX.h"
#include "frame/ui/QtInteraction.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace corvelane {

namespace {

// With auto-default off, pressing Enter in the dialog does not click the focused button. The
// object name lets each button be found by name.
QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// m_ui points at the dialog's own QtInteraction. m_runDialog runs a dialog modally with exec(),
// and m_openScript opens a local path with the system's handler. With no context, the title shows
// no company name.
TConvFileForm::TConvFileForm(TTabXForm* context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ownUi(std::make_unique<QtInteraction>(this)),
      m_ui(m_ownUi.get()), m_runDialog([](QDialog& dialog) { return dialog.exec(); }),
      m_openScript([](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }) {
    setObjectName(QStringLiteral("ConvFileForm"));
    setWindowTitle(QStringLiteral("Conversione file - Ditta: ") +
                   (m_context ? m_context->GetNomeDitta() : QString()));
    resize(640, 480);

    auto* layout = new QVBoxLayout(this);
    auto* files = new QGridLayout;
    m_origin = new QLineEdit(this);
    m_origin->setObjectName(QStringLiteral("EditFileOrigine"));
    // The path fields are read-only, so they change only through the choose buttons or setOrigin()
    // and setDestination().
    m_origin->setReadOnly(true);
    QPushButton* originButton = button(this, QStringLiteral("File &Origine"), "ButtonFileOrigine");
    m_destination = new QLineEdit(this);
    m_destination->setObjectName(QStringLiteral("EditFileDestinazione"));
    m_destination->setReadOnly(true);
    QPushButton* destinationButton =
        button(this, QStringLiteral("File &Destinazione"), "ButtonFileDestinazione");
    files->addWidget(originButton, 0, 0);
    files->addWidget(m_origin, 0, 1);
    files->addWidget(destinationButton, 1, 0);
    files->addWidget(m_destination, 1, 1);
    layout->addLayout(files);

    m_skipFirstLine = new QCheckBox(
        QStringLiteral("Salta prima riga su file origine (perchè presenti le intestazioni)"), this);
    m_skipFirstLine->setObjectName(QStringLiteral("CheckSaltaRiga"));
    layout->addWidget(m_skipFirstLine);
    m_insertHeader = new QCheckBox(QStringLiteral("Inserisci intestazione campi su destinazione"), this);
    m_insertHeader->setObjectName(QStringLiteral("CheckIntestazione"));
    layout->addWidget(m_insertHeader);

    auto* replacementRow = new QHBoxLayout;
    replacementRow->addWidget(new QLabel(QStringLiteral("Sostituisci eventuali caratteri \";\" con:"), this));
    // Starts with ":", the same default as FileConversionRequest::replacement.
    m_replacement = new QLineEdit(QStringLiteral(":"), this);
    m_replacement->setObjectName(QStringLiteral("EditCarattere"));
    m_replacement->setMaximumWidth(60);
    replacementRow->addWidget(m_replacement);
    replacementRow->addStretch();
    layout->addLayout(replacementRow);

    layout->addWidget(new QLabel(QStringLiteral("Anomalie:"), this));
    m_anomalies = new QPlainTextEdit(this);
    m_anomalies->setObjectName(QStringLiteral("MemoAnomalie"));
    m_anomalies->setReadOnly(true);
    m_anomalies->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_anomalies, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressElab"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    layout->addWidget(m_progress);
    // The progress bar starts hidden. It is handed to the dialog's own interaction, which is what
    // FileConversion::run() reports progress through.
    m_ownUi->setProgressBar(m_progress);

    auto* buttons = new QHBoxLayout;
    m_convert = button(this, QStringLiteral("&Converti"), "ButtonConverti");
    QPushButton* compose = button(this, QStringLiteral("Componi script"), "ButtonComponiScript");
    QPushButton* help = button(this, QStringLiteral("&Help"), "ButtonHelp");
    QPushButton* close = button(this, QStringLiteral("Ch&iudi"), "ButtonChiudi");
    buttons->addWidget(m_convert);
    buttons->addWidget(compose);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(originButton, &QPushButton::clicked, this, &TConvFileForm::chooseOrigin);
    connect(destinationButton, &QPushButton::clicked, this, &TConvFileForm::chooseDestination);
    connect(m_convert, &QPushButton::clicked, this, &TConvFileForm::convert);
    connect(compose, &QPushButton::clicked, this, &TConvFileForm::composeScript);
    connect(help, &QPushButton::clicked, this, &TConvFileForm::showHelp);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

TConvFileForm::~TConvFileForm() = default;

void TConvFileForm::setOrigin(const QString& path) {
    m_origin->setText(path);
}
void TConvFileForm::setDestination(const QString& path) {
    m_destination->setText(path);
}

// Only the last extension is replaced, in the origin's own folder: "dati/bolle.v2.txt" gives
// "dati/bolle.v2.conf", and "dati/bolle" gives "dati/bolle.conf".
QString TConvFileForm::scriptFor(const QString& origin) {
    const QFileInfo info(origin);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    return info.dir().filePath(base + QStringLiteral(".conf"));
}

// Only the file name is examined, so a dot in a folder name does not count. "out" and "out." both
// become "out.dat", while "out.csv" stays as it is.
QString TConvFileForm::withDefaultExtension(const QString& destination) {
    const QString name = QFileInfo(destination).fileName();
    if (name.endsWith(QLatin1Char('.')))
        return destination + QStringLiteral("dat");
    if (!name.contains(QLatin1Char('.')))
        return destination + QStringLiteral(".dat");
    return destination;
}

void TConvFileForm::chooseOrigin() {
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.title = QStringLiteral("File origine");
    request.filter = QStringLiteral("Tutti i file|*.*");
    // The chooser opens in the folder of the current file, with a trailing "/". When nothing is
    // chosen, the field is left unchanged.
    if (!m_origin->text().isEmpty())
        request.initialFolder = QFileInfo(m_origin->text()).absolutePath() + QLatin1Char('/');
    if (const auto chosen = m_ui->chooseFile(request))
        m_origin->setText(*chosen);
}

void TConvFileForm::chooseDestination() {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.title = QStringLiteral("File destinazione");
    request.filter = QStringLiteral("File dat|*.dat|Tutti i file|*.*");
    if (!m_destination->text().isEmpty())
        request.initialFolder = QFileInfo(m_destination->text()).absolutePath() + QLatin1Char('/');
    if (const auto chosen = m_ui->chooseFile(request))
        m_destination->setText(withDefaultExtension(*chosen));
}

void TConvFileForm::convert() {
    FileConversionRequest request;
    request.origin = m_origin->text();
    request.destination = m_destination->text();
    request.script = scriptFor(request.origin);
    request.skipFirstLine = m_skipFirstLine->isChecked();
    request.insertHeader = m_insertHeader->isChecked();
    request.replacement = m_replacement->text();

    // The precondition is checked before asking, so the user is not asked to confirm a conversion
    // that cannot start.
    const QString warning = FileConversion::precondition(request);
    if (!warning.isEmpty()) {
        m_ui->warning(warning);
        return;
    }
    if (!m_ui->ask(QStringLiteral("Avviare la conversione?")))
        return;

    // The old anomaly list is cleared before the run, and the button is disabled so a second click
    // cannot start another conversion during this one.
    m_anomalies->clear();
    m_convert->setEnabled(false);
    m_outcome = FileConversion::run(request, m_ui);
    m_convert->setEnabled(true);
    // The anomaly lines are shown whether the run failed or not. The outcome is kept in m_outcome
    // after the run.
    m_anomalies->setPlainText(m_outcome.memoLines().join(QLatin1Char('\n')));
    if (m_outcome.failed())
        m_ui->error(m_outcome.message);
    else
        m_ui->information(QStringLiteral("Elaborazione Completata"));
}

void TConvFileForm::composeScript() {
    const QString origin = m_origin->text();
    // The origin is checked before the choice dialog opens, because the script path comes from it
    // and the guided editor reads it.
    if (origin.isEmpty()) {
        m_ui->warning(QStringLiteral("Attenzione: File Origine mancante"));
        return;
    }
    if (!QFileInfo(origin).isFile()) {
        m_ui->warning(QStringLiteral("Attenzione: File Origine inesistente"));
        return;
    }
    TSceltaWizardForm choice(this);
    if (m_runDialog(choice) != QDialog::Accepted)
        return;
    const QString script = scriptFor(origin);
    // The guided composition reads the tables of the main archive: without one the script
    // is edited freely.
    const bool guided = choice.guided() && m_context && m_context->IBDatabase1().isConnected();
    if (guided) {
        TScriptEditorForm editor(*m_ui, m_context->IBDatabase1(), origin, m_skipFirstLine->isChecked(), script,
                                 this);
        // A load that fails or an editor that is not accepted ends here without opening the
        // script.
        if (!editor.load() || m_runDialog(editor) != QDialog::Accepted)
            return;
    } else {
        // An existing script is kept as it is. A new empty one gives the external editor a file to
        // open.
        const QString error = ScriptFile::createIfMissing(script);
        if (!error.isEmpty()) {
            m_ui->error(QStringLiteral("Impossibile creare lo script %1:\r%2").arg(script, error));
            return;
        }
    }
    // Reached after either path, so the script is opened in the user's editor once it exists.
    if (!m_openScript(script))
        m_ui->warning(QStringLiteral("Impossibile aprire lo script %1").arg(script));
}

void TConvFileForm::showHelp() {
    // Not modal and deleted when closed, so each click opens a separate help window that does not
    // block the dialog.
    auto* help = new TConvFileHelpForm(this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->show();
}

} // namespace corvelane
