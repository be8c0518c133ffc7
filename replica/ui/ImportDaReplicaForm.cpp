/*
 * Builds the Replica import dialog and relays every action to an ImportDaReplica, which reads,
 * filters and writes the data. Each action first gathers the controls into a ReplicaFilters
 * through filters() and then calls the matching ImportDaReplica operation. The grid and the totals
 * are redrawn through a preview listener that the form registers, so any operation that refreshes
 * the preview also refreshes the screen. showPreview copies the replica's aliases and string rows
 * into a MemoryGridSource that the QMXGridModel reads, and the form owns both. Closing the dialog
 * closes the replica, and destruction drops the listener and closes the grid model.
 */
#include "replica/ui/ImportDaReplicaForm.h"

#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "frame/ui/FormButton.h"
#include "settings/FirebirdGridSource.h"
#include "settings/QMXGridModel.h"
#include "settings/ui/QMXGrid.h"

#include <QAction>
#include <QButtonGroup>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvelane {

namespace {

QLineEdit* edit(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// A radio group: its box, and the buttons numbered from 0 in the group.
QGroupBox* radioGroup(const QString& name, const QString& title, const QStringList& items,
                      QButtonGroup*& group, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        radio->setObjectName(name + QString::number(i));
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    // items must not be empty; checking the first button means checkedId always names a button,
    // and the ids follow the order of items.
    group->button(0)->setChecked(true);
    return box;
}

} // namespace

TImportDaReplicaForm::TImportDaReplicaForm(ImportDaReplica& replica, TDataModuleCorvelane& dataModule,
                                           Interaction& ui, QWidget* parent)
    : QDialog(parent), m_replica(replica), m_ui(ui) {
    setObjectName(QStringLiteral("ImportDaReplicaForm"));
    setWindowTitle(replica.caption());
    resize(1100, 700);
    TTabXForm& context = dataModule.context();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    // The filters, each beside its caption; two of them with a button that moves the focus
    // to the edit, the dates with one that fills in today.
    auto* filterGrid = new QGridLayout;
    top->addLayout(filterGrid);
    int row = 0;
    // kind 0 gives a plain caption, kind 1 a button that focuses the edit, and any other kind a
    // button that writes today's date. The button name drops the first four characters of the
    // edit's name, so "EditNumeroFile" gives "ButtonNumeroFile".
    const auto addFilter = [&](QLineEdit*& field, const char* name, const char* caption, int kind) {
        field = edit(QLatin1String(name), this);
        QWidget* label = nullptr;
        if (kind == 0) {
            label = new QLabel(QString::fromUtf8(caption), this);
        } else {
            QPushButton* b = formButton(QStringLiteral("Button") + QLatin1String(name).mid(4),
                                        QString::fromUtf8(caption), this);
            // The lambdas capture this copy of the widget pointer, not the reference to the member
            // pointer that addFilter receives. Using the edit as the connection context ends the
            // connection together with the edit.
            QLineEdit* target = field;
            if (kind == 1)
                connect(b, &QPushButton::clicked, target, [target] { target->setFocus(); });
            else
                connect(b, &QPushButton::clicked, target,
                        [target] { target->setText(Formats::date(QDate::currentDate())); });
            label = b;
        }
        filterGrid->addWidget(label, row, 0);
        filterGrid->addWidget(field, row, 1);
        ++row;
    };
    addFilter(m_numeroFile, "EditNumeroFile", "Numero file", 1);
    addFilter(m_dataInizio, "EditDataInizio", "Data inizio", 2);
    addFilter(m_dataFine, "EditDataFine", "Data fine", 2);
    addFilter(m_numeroBolla, "EditNumeroBolla", "Numero bolla", 1);
    addFilter(m_deliveryAddress, "EditDeliveryAddress", "Delivery address", 0);
    addFilter(m_shipmentNr, "EditShipmentNr", "Shipment Nr.", 0);
    addFilter(m_numLista, "EditNumListaReplica", "Num.Lista Replica", 0);
    addFilter(m_raggruppamento, "EditRaggruppamento", "Raggruppamento", 0);
    QPushButton* helpFilters = formButton(QStringLiteral("ButtonHelpFiltri"), QStringLiteral("?"), this);
    connect(helpFilters, &QPushButton::clicked, this, [this] { m_ui.information(m_replica.helpFiltri()); });
    // After the eight filters, row is 8, so the help button sits in the caption column below them.
    filterGrid->addWidget(helpFilters, row, 0);

    auto* choices = new QVBoxLayout;
    top->addLayout(choices);
    QGroupBox* readFlag =
        radioGroup(QStringLiteral("RadioFlagAvvenutaLettura"), QStringLiteral("Flag avvenuta lettura"),
                   {QStringLiteral("False: non acquisito"), QStringLiteral("True:acquisito"),
                    QStringLiteral("Tutto: acquisito e non acquisito")},
                   m_readFlag, this);
    // Clicking a read flag reruns the preview at once, while the other filters take effect only on
    // Anteprima.
    connect(m_readFlag, &QButtonGroup::idClicked, this, [this] { anteprima(); });
    choices->addWidget(readFlag);
    choices->addWidget(radioGroup(
        QStringLiteral("RadioModoDoppioClick"), QStringLiteral("Modo doppio click"),
        {QStringLiteral("Selezione file"), QStringLiteral("Inclusione"), QStringLiteral("Esclusione")},
        m_doubleClick, this));
    m_returnModeBox =
        radioGroup(QStringLiteral("RadioModoRitorno"), QStringLiteral("Modo ritorno da replica"),
                   {QStringLiteral("Standard"), QStringLiteral("Test1"), QStringLiteral("Test2"),
                    QStringLiteral("Test3")},
                   m_returnMode, this);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_returnModeBox);
    QPushButton* helpMode =
        formButton(QStringLiteral("ButtonHelpModo"), QStringLiteral("?"), m_returnModeBox);
    connect(helpMode, &QPushButton::clicked, this, [this] { m_ui.information(m_replica.helpModoRitorno()); });
    modeRow->addWidget(helpMode);
    choices->addLayout(modeRow);
    // When the box is hidden, returnMode() still reads it, and it gives id 0 ("Standard") unless
    // setView-like code changes it.
    m_returnModeBox->setVisible(replica.replicaWork());
    helpMode->setVisible(replica.replicaWork());
    choices->addStretch(1);

    // Inclusions and exclusions: one "71_Info3M" value a line.
    const QString memoHelp =
        QStringLiteral("Elenco valori separati da ritorno a capo per filtro su campo 71_Info3M");
    // Each memo sits under its own button, and every such button shows the same memoHelp. memoHelp
    // is captured by value because the connection outlives the constructor.
    const auto addMemo = [&](QPlainTextEdit*& memo, const char* name, const char* buttonName,
                             const char* caption) {
        auto* column = new QVBoxLayout;
        QPushButton* b = formButton(QLatin1String(buttonName), QLatin1String(caption), this);
        connect(b, &QPushButton::clicked, this, [this, memoHelp] { m_ui.information(memoHelp); });
        column->addWidget(b);
        memo = new QPlainTextEdit(this);
        memo->setObjectName(QLatin1String(name));
        column->addWidget(memo, 1);
        top->addLayout(column);
    };
    addMemo(m_inclusioni, "MemoInclusioni", "ButtonInclusioni", "Inclusioni");
    addMemo(m_esclusioni, "MemoEsclusioni", "ButtonEsclusioni", "Eslusioni");

    auto* totals = new QHBoxLayout;
    m_totalRecords = new QLabel(QStringLiteral("Totale record:"), this);
    m_totalRecords->setObjectName(QStringLiteral("LabelTotaleRecord"));
    m_totalShipments = new QLabel(QStringLiteral("Totale spedizioni:"), this);
    m_totalShipments->setObjectName(QStringLiteral("LabelTotaleSpedizioni"));
    auto* prefix = new QLabel(QStringLiteral("Codice Ktw depositante: ") + replica.cartonPrefix(), this);
    prefix->setObjectName(QStringLiteral("LabelCodiceKtw"));
    totals->addWidget(m_totalRecords);
    totals->addWidget(m_totalShipments);
    totals->addStretch(1);
    totals->addWidget(prefix);
    layout->addLayout(totals);

    // The preview: a persisted grid over the rows the last preview read, in the order the
    // query gave them.
    m_grid = std::make_unique<QMXGridModel>(context.IBDatabase1());
    m_grid->setCodiceProgetto(TDataModuleCorvelane::CodiceProgetto);
    m_grid->setCodiceSituazione(TDataModuleCorvelane::CodiceSituazione4);
    m_grid->setUtente(context.GetNumUser());
    m_grid->setOrderBy(false);
    m_grid->setPrimaryKeyOrder(false);
    m_grid->setBinDir(context.GetV(QStringLiteral("BinDir")));
    m_grid->setDitta(context.GetNomeDitta());
    m_view = new TQMXGrid(*m_grid, ui, this);
    m_view->setObjectName(QStringLiteral("GridAnteprima"));
    auto* reset = new QAction(QStringLiteral("Reimposta aspetto base"), m_view);
    reset->setObjectName(QStringLiteral("ActionReimpostaAspettoBase"));
    connect(reset, &QAction::triggered, this, &TImportDaReplicaForm::reimpostaAspettoBase);
    m_view->addAction(reset);
    // The view's model row is passed as it is, and doppioClick ignores rows outside the replica's
    // current rows.
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { doppioClick(index.row()); });
    layout->addWidget(m_view, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* preview = formButton(QStringLiteral("ButtonAnteprima"), QStringLiteral("Anteprima"), this);
    connect(preview, &QPushButton::clicked, this, &TImportDaReplicaForm::anteprima);
    QPushButton* assign =
        formButton(QStringLiteral("ButtonAssegnaFileNumber"), QStringLiteral("Assegna FileNumber"), this);
    connect(assign, &QPushButton::clicked, this, &TImportDaReplicaForm::assegnaFileNumber);
    QPushButton* import = formButton(QStringLiteral("ButtonImport"), QStringLiteral("Import"), this);
    connect(import, &QPushButton::clicked, this, &TImportDaReplicaForm::importa);
    QPushButton* close = formButton(QStringLiteral("ButtonChiudi"), QStringLiteral("Chiudi"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(preview);
    buttons->addWidget(assign);
    buttons->addWidget(import);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // This is the default input box. It returns nullopt when the user cancels, otherwise the text
    // as typed, which may be empty. proposal pre-fills the box, and setFileNumberInput replaces
    // this function.
    m_input = [this](const QString& proposal) -> std::optional<QString> {
        bool ok = false;
        const QString number =
            QInputDialog::getText(this, QStringLiteral("Assegna FileNumber"),
                                  QStringLiteral("Inserisci FileNumber:"), QLineEdit::Normal, proposal, &ok);
        return ok ? std::optional<QString>(number) : std::nullopt;
    };
    // The listener is registered only once every widget it redraws exists. The first showPreview
    // then shows whatever preview the replica already holds.
    m_replica.setPreviewListener([this] { showPreview(); });
    showPreview();
}

TImportDaReplicaForm::~TImportDaReplicaForm() {
    // The listener is dropped first, so the replica cannot call showPreview on a form that is
    // being destroyed.
    m_replica.setPreviewListener(nullptr);
    try {
        m_grid->close();
    } catch (const std::exception&) {
        // The layout is only a convenience: a failure to keep it loses nothing else.
    }
}

// The double-click mode and the return mode are not part of the filters; they are read separately.
ReplicaFilters TImportDaReplicaForm::filters() const {
    ReplicaFilters f;
    f.numeroFile = m_numeroFile->text();
    f.dataInizio = m_dataInizio->text();
    f.dataFine = m_dataFine->text();
    f.numeroBolla = m_numeroBolla->text();
    f.deliveryAddress = m_deliveryAddress->text();
    f.shipmentNr = m_shipmentNr->text();
    f.numLista = m_numLista->text();
    f.raggruppamento = m_raggruppamento->text();
    // The read-flag ids 0 to 2 are cast directly, so the caption order must match
    // ReplicaReadFlag's values.
    f.readFlag = static_cast<ReplicaReadFlag>(m_readFlag->checkedId());
    f.inclusioni = m_inclusioni->toPlainText();
    f.esclusioni = m_esclusioni->toPlainText();
    return f;
}

// Only the file number and the two memos are written back; the other controls keep what they show.
void TImportDaReplicaForm::setFilters(const ReplicaFilters& f) {
    m_numeroFile->setText(f.numeroFile);
    m_inclusioni->setPlainText(f.inclusioni);
    m_esclusioni->setPlainText(f.esclusioni);
}

ReplicaReturnMode TImportDaReplicaForm::returnMode() const {
    return static_cast<ReplicaReturnMode>(m_returnMode->checkedId());
}

void TImportDaReplicaForm::showPreview() {
    const ReplicaPreviewResult& preview = m_replica.lastPreview();
    m_totalRecords->setText(QStringLiteral("Totale record: ") + Formats::count(preview.records));
    m_totalShipments->setText(QStringLiteral("Totale spedizioni: ") + Formats::count(preview.shipments));
    try {
        // The model is closed before its source is replaced. The new source is installed before
        // moving it into m_source destroys the old one, so the model never reads a destroyed
        // source.
        m_grid->close();
        std::vector<GridRowSource::Column> columns;
        for (const QString& alias : m_replica.aliases())
            columns.push_back({{alias, QString()}, GridRowSource::ValueKind::Text});
        std::vector<QVariantList> rows;
        rows.reserve(m_replica.rows().size());
        for (const QStringList& values : m_replica.rows()) {
            QVariantList row;
            row.reserve(values.size());
            // Each cell is stored as a QString inside the QVariant, so every value stays text in
            // the grid.
            for (const QString& value : values)
                row << value;
            rows.push_back(std::move(row));
        }
        auto source = std::make_unique<MemoryGridSource>(std::move(columns), std::move(rows));
        m_grid->setSorgenteDati(source.get());
        m_source = std::move(source);
        m_grid->open();
    } catch (const std::exception& e) {
        m_ui.error(QStringLiteral("Errore interno durante l'operazione:\r") + QString::fromUtf8(e.what()));
    }
}

void TImportDaReplicaForm::anteprima() {
    // This only asks for a new preview; the grid changes only when the replica calls the listener.
    m_replica.AggiornaAnteprima(filters());
}

void TImportDaReplicaForm::assegnaFileNumber() {
    m_replica.ButtonAssegnaFileNumberClick(filters(), m_input);
}

void TImportDaReplicaForm::importa() {
    // Only the Written outcome closes the dialog; any other outcome leaves it open with its
    // filters as they are.
    if (m_replica.ButtonImportClick(filters()).outcome == ReplicaImportResult::Outcome::Written)
        accept();
}

void TImportDaReplicaForm::doppioClick(int row) {
    ReplicaFilters f = filters();
    // The mode ids follow the caption order: 0 is file selection, 1 inclusion, 2 exclusion.
    const auto mode = static_cast<ReplicaDoubleClick>(m_doubleClick->checkedId());
    // The preview runs again with the changed filter: the controls show it first.
    if (row >= 0 && size_t(row) < m_replica.rows().size()) {
        ReplicaFilters changed = f;
        // The listener is removed while doppioClick runs, so a preview it triggers does not redraw
        // the screen before setFilters puts the changed filter in the controls. The listener is
        // then restored, and a single showPreview redraws.
        m_replica.setPreviewListener(nullptr);
        m_replica.doppioClick(mode, row, changed);
        m_replica.setPreviewListener([this] { showPreview(); });
        setFilters(changed);
        showPreview();
    }
}

void TImportDaReplicaForm::reimpostaAspettoBase() {
    // If the user answers no, nothing changes.
    if (!m_ui.ask(QStringLiteral("Reimpostare l'aspetto base della griglia?")))
        return;
    try {
        m_grid->resetLayout();
        // After the base layout is restored, a new preview refills the grid; an error from either
        // step is reported the same way.
        anteprima();
    } catch (const std::exception& e) {
        m_ui.error(QStringLiteral("Errore interno durante l'operazione:\r") + QString::fromUtf8(e.what()));
    }
}

void TImportDaReplicaForm::done(int result) {
    // QDialog's accept and reject both end here, including Chiudi and a written Import, so the
    // replica is closed on every exit that goes through done.
    m_replica.close();
    QDialog::done(result);
}

} // namespace corvelane
