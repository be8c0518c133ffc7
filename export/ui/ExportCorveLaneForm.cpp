/*
 * Runs the carton export dialog. The constructor builds the controls, restores the destination
 * folder stored under kDirectoryKey and fills the barcode range from the newest barcode log row.
 * request() and setRequest() translate between the controls and an ExportCorveLaneRequest.
 * generate() passes the request to TExportCorveLane through a FormInteraction that drives the
 * progress bar, and keeps the result. "Consulta LOG" runs TSelLogBarcodeGenForm through
 * m_runDialog and loads the chosen row's range, and done() writes the folder back.
 */
#include "export/ui/ExportCorveLaneForm.h"

#include "export/BarcodeLog.h"
#include "export/ui/SelLogBarcodeGenForm.h"
#include "frame/DataModule.h"
#include "frame/ForwardingInteraction.h"
#include "frame/TabX.h"
#include "frame/ui/QtInteraction.h"
#include "platform/db/Error.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvelane {

namespace {

// The constructor reads the folder with this key and done() writes it with the same key, so
// renaming the key loses the folder saved before.
const char* const kDirectoryKey = "DirExpCorveLane";

// The constructor and consultLog() both use this, so a failed range read reads the same either
// way; the separator is "\r".
QString rangeError(const std::exception& e) {
    return QStringLiteral("Errore durante la lettura del log generazione barcode:\r") +
           QString::fromUtf8(e.what());
}

} // namespace

// The dialog's user: what the chosen interaction does, with the progress on the dialog's
// own bar, shown only while the export runs.
class TExportCorveLaneForm::FormInteraction : public ForwardingInteraction {
public:
    FormInteraction(Interaction& ui, QProgressBar& bar) : ForwardingInteraction(ui), m_bar(bar) {}

    // A negative percent hides the bar and resets it to 0. Any other value is clamped to 0–100
    // (130 shows as 100) and the bar is shown. Either way the wrapped interaction receives the raw
    // value, such as -1 or 130.
    void progress(int percent) override {
        if (percent < 0) {
            m_bar.hide();
            m_bar.setValue(0);
        } else {
            m_bar.setValue(std::clamp(percent, 0, 100));
            m_bar.show();
        }
        ForwardingInteraction::progress(percent);
    }

private:
    QProgressBar& m_bar;
};

TExportCorveLaneForm::TExportCorveLaneForm(TDataModuleCorvelane& dataModule, QWidget* parent)
    : QDialog(parent), m_dataModule(dataModule), m_context(dataModule.context()),
      m_ownUi(std::make_unique<QtInteraction>(this)), m_ui(m_ownUi.get()),
      m_runDialog([](QDialog& dialog) { return dialog.exec(); }) {
    setObjectName(QStringLiteral("ExportCorveLaneForm"));
    setWindowTitle(QStringLiteral("Export CorveLane - Utente: %1 - Ditta: %2")
                       .arg(m_context.GetNomeUser(), m_context.GetNomeDitta()));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    // The buttons lose autoDefault so that pressing Enter in an edit does not click a focused
    // button such as Genera Export.
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };

    // The two choices side by side.
    auto* choices = new QHBoxLayout;
    auto* fileBox = new QGroupBox(QStringLiteral("Tipo file"), this);
    fileBox->setObjectName(QStringLiteral("RadioTipoFile"));
    auto* fileColumn = new QVBoxLayout(fileBox);
    // The button ids are the list indices 0 and 1. request() casts the checked id to FileType and
    // fileTypeChanged() compares it with FileType::Excel, so this order must follow that enum's
    // values.
    m_fileType = new QButtonGroup(this);
    const QStringList fileItems{QStringLiteral("CSV"), QStringLiteral("Excel")};
    for (int i = 0; i < fileItems.size(); ++i) {
        auto* radio = new QRadioButton(fileItems[i], fileBox);
        radio->setObjectName(QStringLiteral("RadioTipoFile%1").arg(i));
        m_fileType->addButton(radio, i);
        fileColumn->addWidget(radio);
    }
    m_fileType->button(0)->setChecked(true);
    choices->addWidget(fileBox);

    auto* exportBox = new QGroupBox(QStringLiteral("Tipo export"), this);
    exportBox->setObjectName(QStringLiteral("RadioTipoExport"));
    auto* exportColumn = new QVBoxLayout(exportBox);
    m_exportType = new QButtonGroup(this);
    // The export buttons get ids 0–2, which request() likewise casts to Kind. fileTypeChanged()
    // supplies the texts of buttons 0 and 2, while button 1 keeps a fixed text.
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(exportBox);
        radio->setObjectName(QStringLiteral("RadioTipoExport%1").arg(i));
        m_exportType->addButton(radio, i);
        exportColumn->addWidget(radio);
    }
    m_exportText = static_cast<QRadioButton*>(m_exportType->button(0));
    m_exportType->button(1)->setText(QStringLiteral("Solo PDF etic."));
    m_exportBoth = static_cast<QRadioButton*>(m_exportType->button(2));
    m_exportBoth->setChecked(true);
    choices->addWidget(exportBox);
    layout->addLayout(choices);

    auto* fields = new QGridLayout;
    QPushButton* folderButton = button("ButtonDirDest", QStringLiteral("Directory destinazione"));
    m_directory = edit("EditDirDest");
    fields->addWidget(folderButton, 0, 0);
    fields->addWidget(m_directory, 0, 1, 1, 3);
    QPushButton* firstButton = button("ButtonBarcodeInizio", QStringLiteral("Barcode inizio"));
    m_first = edit("EditBarcodeInizio");
    QPushButton* lastButton = button("ButtonBarcodeFine", QStringLiteral("Barcode fine"));
    m_last = edit("EditBarcodeFine");
    fields->addWidget(firstButton, 1, 0);
    fields->addWidget(m_first, 1, 1);
    fields->addWidget(lastButton, 1, 2);
    fields->addWidget(m_last, 1, 3);
    QPushButton* nameButton = button("ButtonNomeFile", QStringLiteral("Nome file"));
    m_name = edit("EditNomeFile");
    // Typing stops at the exporter's kMaxNameLength characters, and setRequest's setText truncates
    // a longer name to that length too.
    m_name->setMaxLength(TExportCorveLane::kMaxNameLength);
    fields->addWidget(nameButton, 2, 0);
    fields->addWidget(m_name, 2, 1, 1, 3);
    layout->addLayout(fields);
    connect(folderButton, &QPushButton::clicked, this, &TExportCorveLaneForm::chooseFolder);
    // These buttons only move the focus to their edit. Because the edit is the connection's
    // context object, the connection ends when the edit is destroyed.
    connect(firstButton, &QPushButton::clicked, m_first, [this] { m_first->setFocus(); });
    connect(lastButton, &QPushButton::clicked, m_last, [this] { m_last->setFocus(); });
    connect(nameButton, &QPushButton::clicked, m_name, [this] { m_name->setFocus(); });

    m_splitText = new QCheckBox(this);
    m_splitText->setObjectName(QStringLiteral("CheckSplitCSV"));
    m_splitText->setChecked(true);
    m_splitLabels =
        new QCheckBox(QStringLiteral("Opzione SPLIT in base a campo 30 EXTRA REF ORD per PDF"), this);
    m_splitLabels->setObjectName(QStringLiteral("CheckSplitPDF"));
    m_splitLabels->setChecked(true);
    m_editLayout = new QCheckBox(QStringLiteral("Edita report"), this);
    m_editLayout->setObjectName(QStringLiteral("CheckEditaReport"));
    layout->addWidget(m_splitText);
    layout->addWidget(m_splitLabels);
    layout->addWidget(m_editLayout);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("BarraProgresso"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->hide();
    layout->addWidget(m_progress);

    auto* bottom = new QHBoxLayout;
    QPushButton* log = button("ButtonConsultaLog", QStringLiteral("Consulta LOG"));
    m_generate = button("ButtonGeneraExport", QStringLiteral("Genera Export"));
    QPushButton* close = button("ButtonChiudi", QStringLiteral("Chiudi"));
    bottom->addWidget(log);
    bottom->addStretch(1);
    bottom->addWidget(m_generate);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    connect(log, &QPushButton::clicked, this, &TExportCorveLaneForm::consultLog);
    connect(m_generate, &QPushButton::clicked, this, [this] { generate(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // idToggled fires for the button losing the check as well as for the one gaining it; reacting
    // only to checked == true updates the texts once per change.
    connect(m_fileType, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            fileTypeChanged();
    });
    // The CSV button was checked before this connection existed, so a direct call is needed to
    // give the initial texts "Solo CSV" and "CSV e PDF".
    fileTypeChanged();

    // If the range read fails, the error is reported but the dialog still opens, with both barcode
    // edits empty.
    m_directory->setText(m_context.ValoreTabX(QLatin1String(kDirectoryKey), true));
    try {
        loadRange();
    } catch (const std::exception& e) {
        m_ui->error(rangeError(e));
    }
}

TExportCorveLaneForm::~TExportCorveLaneForm() = default;

void TExportCorveLaneForm::setInteraction(Interaction& ui) {
    m_ui = &ui;
}

// The items name the text format chosen: CSV or XLS; the selected item stays.
void TExportCorveLaneForm::fileTypeChanged() {
    // With Excel checked the texts become "Solo XLS" and "XLS e PDF", and the split option ends in
    // "per XLS". Which item is checked does not change.
    const bool excel = m_fileType->checkedId() == int(ExportCorveLaneRequest::FileType::Excel);
    const QString format = excel ? QStringLiteral("XLS") : QStringLiteral("CSV");
    m_exportText->setText(QStringLiteral("Solo ") + format);
    m_exportBoth->setText(format + QStringLiteral(" e PDF"));
    m_splitText->setText(QStringLiteral("Opzione SPLIT in base a campo 30 EXTRA REF ORD per ") + format);
}

ExportCorveLaneRequest TExportCorveLaneForm::request() const {
    ExportCorveLaneRequest r;
    r.directory = m_directory->text();
    r.barcodeFrom = m_first->text();
    r.barcodeTo = m_last->text();
    r.name = m_name->text();
    // checkedId() is -1 when no button is checked; std::max turns that into id 0, which is CSV for
    // the file type and the first kind for the export.
    r.fileType = ExportCorveLaneRequest::FileType(std::max(0, m_fileType->checkedId()));
    r.kind = ExportCorveLaneRequest::Kind(std::max(0, m_exportType->checkedId()));
    r.splitText = m_splitText->isChecked();
    r.splitLabels = m_splitLabels->isChecked();
    r.editLayout = m_editLayout->isChecked();
    return r;
}

void TExportCorveLaneForm::setRequest(const ExportCorveLaneRequest& r) {
    m_directory->setText(r.directory);
    m_first->setText(r.barcodeFrom);
    m_last->setText(r.barcodeTo);
    m_name->setText(r.name);
    // button() has no button for an id that was not created above, so r.fileType must be 0 or 1
    // and r.kind 0 to 2.
    m_fileType->button(int(r.fileType))->setChecked(true);
    m_exportType->button(int(r.kind))->setChecked(true);
    m_splitText->setChecked(r.splitText);
    m_splitLabels->setChecked(r.splitLabels);
    m_editLayout->setChecked(r.editLayout);
}

bool TExportCorveLaneForm::loadRange(std::optional<qint64> id) {
    // With an id the range comes from that log row, without one from the newest row. An empty
    // result leaves both edits untouched and returns false. Exceptions from BarcodeLog are not
    // caught here; the constructor and consultLog() catch them.
    const auto range =
        id ? BarcodeLog::byId(m_context.IBDatabase1(), *id) : BarcodeLog::newest(m_context.IBDatabase1());
    if (!range)
        return false;
    m_first->setText(range->first);
    m_last->setText(range->last);
    return true;
}

void TExportCorveLaneForm::chooseFolder() {
    FileRequest choice;
    choice.mode = FileRequest::Mode::Folder;
    choice.title = QStringLiteral("Selezione percorso");
    const QString current = m_directory->text();
    // The current text is the starting folder only when it is non-blank and names an existing
    // directory; otherwise the installation folder is offered. A cancelled choice returns an empty
    // optional and leaves the edit as it was.
    choice.initialFolder =
        !current.trimmed().isEmpty() && QFileInfo(current).isDir() ? current : m_context.installationFolder();
    if (const auto folder = m_ui->chooseFile(choice))
        m_directory->setText(*folder);
}

void TExportCorveLaneForm::consultLog() {
    try {
        // The log dialog is built on the stack for each click and run through m_runDialog. Any
        // result but Accepted, or an accepted dialog with no selected id, leaves the range
        // unchanged.
        TSelLogBarcodeGenForm log(m_context, *m_ui, this);
        if (m_runDialog(log) != QDialog::Accepted)
            return;
        if (const auto id = log.selectedId())
            loadRange(*id);
    } catch (const std::exception& e) {
        m_ui->error(rangeError(e));
    }
}

ExportCorveLaneResult TExportCorveLaneForm::generate() {
    // The wrapper lives only for this run and forwards to the current m_ui, so an interaction set
    // with setInteraction before a run is the one used. The opener is passed only when one was
    // set; otherwise the exporter keeps its own.
    FormInteraction ui(*m_ui, *m_progress);
    TExportCorveLane exporter(m_context, ui, m_dataModule.clock());
    if (m_opener)
        exporter.setDocumentOpener(m_opener);
    // The button stays disabled while run() executes, so it cannot start a second export until
    // run() returns.
    m_generate->setEnabled(false);
    m_lastResult = exporter.run(request());
    m_generate->setEnabled(true);
    // The result is kept for lastResult() and also returned; the clicked() connection ignores the
    // return value.
    return *m_lastResult;
}

// accept(), reject() and the Chiudi button all end here. The text is saved as it stands, even when
// blank or not an existing folder; only chooseFolder() checks whether it exists.
void TExportCorveLaneForm::done(int result) {
    // The folder is the user's for the next time, however the dialog closes.
    m_context.SettaValoreTabX(QLatin1String(kDirectoryKey), m_directory->text(), true);
    QDialog::done(result);
}

} // namespace corvelane
