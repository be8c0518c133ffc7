/*
 * Builds the Quercia export dialog around a QuerciaExport member, which holds the preview rows and
 * writes the file. The three radio buttons get ids 0 to 2 in m_options, and view() casts the
 * checked id straight to QuerciaView, so the order of the captions must match that enum's values.
 * anteprima refreshes the QuerciaExport for the chosen view and copies its rows into the grid.
 * esporta hands the grid's current row to the export and accepts the dialog when a file was
 * written.
 */
#include "replica/ui/AcqDaQuerciaEstForm.h"

#include "frame/DataModule.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "frame/ui/FormButton.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvelane {

TAcqDaQuerciaEstForm::TAcqDaQuerciaEstForm(TDataModuleCorvelane& dataModule, Interaction& ui, QWidget* parent)
    : QDialog(parent), m_ui(ui), m_quercia(dataModule, ui) {
    setObjectName(QStringLiteral("AcqDaQuerciaEstForm"));
    TTabXForm& context = dataModule.context();
    setWindowTitle(QStringLiteral("Acquisizione da Quercia esterno - Utente: %1 - Ditta: %2")
                       .arg(context.GetNomeUser(), context.GetNomeDitta()));
    resize(700, 500);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral("Opzioni"), this);
    box->setObjectName(QStringLiteral("RadioGroupOpzioni"));
    auto* boxLayout = new QVBoxLayout(box);
    m_options = new QButtonGroup(this);
    const char* captions[] = {"Mostra solo file non elaborati", "Mostra tutti i file",
                              "Mostra solo file elaborati"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(captions[i]), box);
        radio->setObjectName(QStringLiteral("Opzione%1").arg(i));
        m_options->addButton(radio, i);
        boxLayout->addWidget(radio);
    }
    // This checks the button whose id equals NotProcessed's value, which is the first caption only
    // while the enum order matches.
    m_options->button(int(QuerciaView::NotProcessed))->setChecked(true);
    top->addWidget(box);

    auto* buttons = new QVBoxLayout;
    QPushButton* preview = formButton(QStringLiteral("ButtonAnteprima"), QStringLiteral("Anteprima"), this);
    connect(preview, &QPushButton::clicked, this, [this] { anteprima(); });
    buttons->addWidget(preview);
    QPushButton* exportButton = formButton(QStringLiteral("ButtonEsporta"), QStringLiteral("Esporta"), this);
    connect(exportButton, &QPushButton::clicked, this, [this] { esporta(); });
    buttons->addWidget(exportButton);
    QPushButton* close = formButton(QStringLiteral("ButtonChiudi"), QStringLiteral("Chiudi"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    buttons->addStretch(1);
    top->addLayout(buttons);
    top->addStretch(1);
    layout->addLayout(top);

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("GridAnteprima"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("IDENTIFICATIVO_EXPORT"), QStringLiteral("DATA_EXPORT"),
                                       QStringLiteral("SOGGETTO_EXPORT")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    // The grid is filled once at construction; if the refresh fails, its error goes through m_ui
    // and the dialog still opens.
    anteprima();
}

TAcqDaQuerciaEstForm::~TAcqDaQuerciaEstForm() = default;

QuerciaView TAcqDaQuerciaEstForm::view() const {
    // The group is exclusive and one button is checked in the constructor, so there is always a
    // checked id to cast.
    return static_cast<QuerciaView>(m_options->checkedId());
}

void TAcqDaQuerciaEstForm::setView(QuerciaView view) {
    // view must be 0, 1 or 2, the only ids the group holds.
    m_options->button(int(view))->setChecked(true);
}

bool TAcqDaQuerciaEstForm::anteprima() {
    bool shown = true;
    try {
        m_quercia.refresh(view());
    } catch (const std::exception& e) {
        m_ui.error(QString::fromUtf8(e.what()));
        shown = false;
    }
    // showPreview runs even after a failed refresh, so the grid always shows m_quercia.rows().
    showPreview();
    return shown;
}

void TAcqDaQuerciaEstForm::showPreview() {
    const auto& rows = m_quercia.rows();
    m_grid->clearContents();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QuerciaPreviewRow& row = rows[size_t(r)];
        // A row with no identifier shows an empty cell.
        const QString values[] = {row.identifier.value_or(QString()), row.date, row.subject};
        for (int c = 0; c < 3; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(values[c]));
    }
    if (!rows.empty())
        m_grid->selectRow(0);
}

QuerciaExportResult TAcqDaQuerciaEstForm::esporta() {
    // An empty grid always passes -1, whatever currentRow reports.
    const int row = m_grid->rowCount() > 0 ? m_grid->currentRow() : -1;
    const QuerciaExportResult result = m_quercia.esporta(row);
    if (result.fileWritten()) {
        m_writtenFile = result.path;
        // When no file is written, the dialog stays open and the caller still gets the result.
        accept();
    }
    return result;
}

} // namespace corvelane
