/*
 * Builds the import console window and wires up its controls. The Import tab holds the Corvelane
 * file section, a column of large buttons, sections keyed by a Corvelane file number, the
 * warehouse file section, a log memo and a progress bar; an empty Impostazioni tab and a Help tab
 * follow. The state and logic of the main import live in an ImportConsole, bound both ways to the
 * file field and the option boxes through its signals, while every other button builds its
 * operation or dialog on each click from the data module and the form's Interaction. That
 * Interaction is either given by the caller or is a QtInteraction owned by the form that writes
 * into its memo and bar, and this choice also decides which child screens get their own dialogs.
 * When m_runDialog is set, dialogs run through it instead of exec().
 */
#include "console/ui/ImportFileForm.h"

#include "export/ui/ExportCorveLaneForm.h"
#include "console/AcquisitionRunner.h"
#include "console/ConsoleQuerciaExport.h"
#include "console/ConsoleReplicaImport.h"
#include "console/ConsoleWiring.h"
#include "console/ImportConsole.h"
#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "frame/ui/FileNumberPicker.h"
#include "warehouse/EntrySteps.h"
#include "frame/ui/QtInteraction.h"
#include "intake/AcquisitionCancellation.h"
#include "intake/ShipmentFields.h"
#include "intake/ui/QtPreLoadPresenter.h"
#include "platform/db/Error.h"
#include "warehouse/BarcodeAssignment.h"
#include "warehouse/RsParcelCopy.h"
#include "warehouse/StockFile.h"
#include "warehouse/StockFileLoader.h"
#include "warehouse/ui/DocSol.h"
#include "warehouse/QualificazioneExit.h"
#include "warehouse/ValorizzazioneProvvisoria.h"
#include "warehouse/ui/TrasfRapidoForm.h"
#include "replica/PassaggioACrm.h"
#include "replica/inbound/EntrateReplicaStaging.h"
#include "replica/inbound/ui/TEntrateReplicaForm.h"
#include "replica/ui/AcqDaDepEsternoForm.h"
#include "replica/ui/AcqDaQuerciaEstForm.h"
#include "replica/ui/ImportDaReplicaForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace corvelane {

namespace {

constexpr int kFileNumberFieldWidth = 110;

// A sunken horizontal rule. sectionHeader puts a fixed-width one before the title and a stretching
// one after it.
QFrame* horizontalLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A section title: its label between two horizontal lines.
QWidget* sectionHeader(const QString& name, const QString& title, QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(name);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 4, 0, 0);
    auto* left = horizontalLine(header);
    left->setFixedWidth(16);
    row->addWidget(left);
    auto* label = new QLabel(title, header);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    row->addWidget(label);
    row->addWidget(horizontalLine(header), 1);
    return header;
}

// A section: its header above one row of controls.
QVBoxLayout* section(const QString& name, const QString& title, QWidget* parent, QHBoxLayout* controls) {
    // The returned layout has no parent; the row it is added into takes ownership.
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    box->addWidget(sectionHeader(name, title, parent));
    box->addLayout(controls);
    return box;
}

} // namespace

// Without an Interaction the form builds its own; see the delegated constructor.
TImportFileForm::TImportFileForm(TDataModuleCorvelane& dataModule, const ConsoleWiring& wiring,
                                 QWidget* parent)
    : TImportFileForm(dataModule, wiring, nullptr, parent) {}

// The form keeps only the address of the given Interaction, so that Interaction must outlive the
// form.
TImportFileForm::TImportFileForm(TDataModuleCorvelane& dataModule, const ConsoleWiring& wiring,
                                 Interaction& ui, QWidget* parent)
    : TImportFileForm(dataModule, wiring, &ui, parent) {}

// The order of steps matters. The pages come first because the form's own QtInteraction needs
// m_memo and m_progress. The console comes next because the wiring's runner needs the Interaction.
// bindConsole precedes start() so that the options loaded there reach the check boxes through
// optionChanged.
TImportFileForm::TImportFileForm(TDataModuleCorvelane& dataModule, const ConsoleWiring& wiring,
                                 Interaction* ui, QWidget* parent)
    : CorvelaneForm(dataModule, QStringLiteral("Import file"), parent) {
    setObjectName(QStringLiteral("ImportFileForm"));
    // The default size, replaced by the saved geometry when start() returns one.
    resize(1046, 676);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(buildImportPage(), QStringLiteral("Import"));
    auto* settings = new QWidget(m_pages);
    settings->setObjectName(QStringLiteral("TabImpostazioni"));
    // The Impostazioni tab is added empty.
    m_pages->addTab(settings, QStringLiteral("Impostazioni"));
    m_pages->addTab(buildHelpPage(), QStringLiteral("Help"));
    layout->addWidget(m_pages);

    if (ui) {
        m_ui = ui;
    } else {
        // The form's own QtInteraction writes into the memo and progress bar created by
        // buildImportPage above.
        m_ownInteraction = std::make_unique<QtInteraction>(this, m_memo, m_progress);
        m_ui = m_ownInteraction.get();
    }
    m_console = std::make_unique<ImportConsole>(dataModule, *m_ui);
    // The pallets are taken once here and used by every click of "Annulla acquisiz.".
    m_pallets = wiring.filePallets();
    // The pre-load shows its own window; a console that talks to the user through an
    // Interaction of its own shows the pre-load's outcome through it as well.
    m_console->setAcquisitionRunner(
        wiring.acquisitionRunner(*m_ui, ui ? nullptr : std::make_unique<QtPreLoadPresenter>(this)));
    // The clipboard is looked up at click time. When there is none the text is skipped, and
    // exportDemo still shows the time.
    m_console->setClipboard([](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    });
    bindConsole();

    // The entry point marks the console as opened by the host once it is built.
    setOpenByHost(false);
    const std::optional<QRect> position = m_console->start();
    // The consolidation box is shown or hidden only after a complete start; otherwise it keeps the
    // visibility it was built with. Example: TipoLavCorveLane 1 shows it, and any other work type
    // hides it.
    if (m_console->startUp() == ImportConsole::StartUp::Complete)
        m_options[3]->setVisible(m_console->consolidationVisible());
    // The saved geometry is applied after the default resize, so a stored size wins.
    if (position) {
        move(position->topLeft());
        resize(position->size());
    }
}

TImportFileForm::~TImportFileForm() = default;

// Auto-default is turned off so that a focused button does not become the one Return presses in a
// dialog.
QPushButton* TImportFileForm::button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Accepts 20 characters, the same length ImportConsole::setLastFileNumber keeps. The three file
// number fields share the width kFileNumberFieldWidth.
QLineEdit* TImportFileForm::fileNumberField(const QString& name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(20);
    field->setFixedWidth(kFileNumberFieldWidth);
    return field;
}

QCheckBox* TImportFileForm::optionBox(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// The file field is read-only and changes only through the console's fileNameChanged, so the path
// shown is the one acquire() uses.
QLayout* TImportFileForm::buildCorvelaneSection(QWidget* page) {
    auto* box = new QVBoxLayout;
    box->setSpacing(3);
    box->addWidget(
        sectionHeader(QStringLiteral("Import_Corvelane_Sezione"), QStringLiteral("Corvelane"), page));

    auto* fileRow = new QHBoxLayout;
    QPushButton* file = button(QStringLiteral("Import_Corvelane_ButtonFile"), QStringLiteral("File"), page);
    connect(file, &QPushButton::clicked, this, [this] { m_console->chooseFile(); });
    fileRow->addWidget(file);
    // The field table of the shipment file on the Help page.
    QPushButton* format =
        button(QStringLiteral("Import_Corvelane_ButtonHelpTracciato"), QStringLiteral("?"), page);
    format->setFixedWidth(28);
    connect(format, &QPushButton::clicked, this, &TImportFileForm::showFileFormat);
    fileRow->addWidget(format);
    m_fileField = new QLineEdit(page);
    m_fileField->setObjectName(QStringLiteral("Import_Corvelane_EditFile"));
    m_fileField->setReadOnly(true);
    fileRow->addWidget(m_fileField, 1);
    auto* fileType = new QGroupBox(QStringLiteral("Tipo file"), page);
    fileType->setObjectName(QStringLiteral("RadioTipoFile"));
    auto* typeRow = new QHBoxLayout(fileType);
    typeRow->setContentsMargins(6, 0, 6, 2);
    m_csv = new QRadioButton(QStringLiteral("CSV"), fileType);
    m_csv->setObjectName(QStringLiteral("RadioTipoFile_CSV"));
    m_excel = new QRadioButton(QStringLiteral("Excel"), fileType);
    m_excel->setObjectName(QStringLiteral("RadioTipoFile_Excel"));
    // CSV is checked before the idToggled connection exists. At build time m_console is not
    // created yet, so the console keeps the type it was constructed with until the user switches.
    m_csv->setChecked(true);
    auto* types = new QButtonGroup(fileType);
    types->addButton(m_csv, int(ImportConsole::FileType::Csv));
    types->addButton(m_excel, int(ImportConsole::FileType::Excel));
    // The button ids are the FileType values, so the slot casts the id straight back. idToggled
    // fires for the button turned off as well as the one turned on; only the checked one is passed
    // on, so each switch calls setFileType once.
    connect(types, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            m_console->setFileType(static_cast<ImportConsole::FileType>(id));
    });
    typeRow->addWidget(m_csv);
    typeRow->addWidget(m_excel);
    fileRow->addWidget(fileType);
    box->addLayout(fileRow);

    // bindConsole and the optionChanged slot address the boxes as m_options[int(option)], so each
    // slot must hold the box of the option with that enum value.
    m_options[0] = optionBox(
        QStringLiteral("Import_Corvelane_CheckSaltaPrimaRiga"),
        QStringLiteral("Salta prima riga (opzione necessaria se nel file è presente l'intestazione)"), page);
    m_options[1] = optionBox(QStringLiteral("Import_Corvelane_CheckErroriIndirizzoNonBloccanti"),
                             QStringLiteral("Rendi non bloccanti errori Cap - Loc. - Prov. - Paese"), page);
    m_options[2] = optionBox(QStringLiteral("Import_Corvelane_CheckRegolarizzaProvince"),
                             QStringLiteral("Regolarizza province dopo import file"), page);
    m_options[3] = optionBox(
        QStringLiteral("Import_Corvelane_CheckConsolidamentoQta31"),
        QStringLiteral("Import corvelane con consolidamento quantità su 31_ TOT_QTY_SHIPMENT"), page);
    // The long captions are paired with the short ones so that the section keeps its width.
    auto* firstOptions = new QHBoxLayout;
    firstOptions->addWidget(m_options[0]);
    firstOptions->addWidget(m_options[2]);
    firstOptions->addStretch(1);
    box->addLayout(firstOptions);
    auto* secondOptions = new QHBoxLayout;
    secondOptions->addWidget(m_options[1]);
    secondOptions->addWidget(m_options[3]);
    secondOptions->addStretch(1);
    box->addLayout(secondOptions);

    auto* actions = new QHBoxLayout;
    QPushButton* acquire =
        button(QStringLiteral("Import_Corvelane_ButtonAcquisisci"), QStringLiteral("Acquisisci"), page);
    // The result of acquire() is dropped here; the console has already taken the shown file and
    // the file number from it.
    connect(acquire, &QPushButton::clicked, this, [this] { m_console->acquire(); });
    actions->addWidget(acquire);
    QPushButton* editor =
        button(QStringLiteral("Import_Corvelane_ButtonApriEditor"), QStringLiteral("Apri editor"), page);
    connect(editor, &QPushButton::clicked, this, [this] { m_console->openEditor(); });
    actions->addWidget(editor);
    QPushButton* resetEditor =
        button(QStringLiteral("Import_Corvelane_ButtonResetEditor"), QStringLiteral("Reset editor"), page);
    connect(resetEditor, &QPushButton::clicked, this, [this] { m_console->resetEditor(); });
    actions->addWidget(resetEditor);
    QPushButton* demo =
        button(QStringLiteral("Import_Corvelane_ButtonExportDemo"), QStringLiteral("Export Demo"), page);
    connect(demo, &QPushButton::clicked, this, [this] { m_console->exportDemo(); });
    actions->addWidget(demo);
    QPushButton* demoHelp =
        button(QStringLiteral("Import_Corvelane_ButtonHelpExportDemo"), QStringLiteral("?"), page);
    demoHelp->setFixedWidth(28);
    connect(demoHelp, &QPushButton::clicked, this, [this] { m_console->exportDemoHelp(); });
    actions->addWidget(demoHelp);
    actions->addStretch(1);
    QPushButton* inbound = button(QStringLiteral("Import_Corvelane_ButtonImportEntrateReplica"),
                                  QStringLiteral("Import entrate Replica"), page);
    connect(inbound, &QPushButton::clicked, this, &TImportFileForm::importInboundDocuments);
    actions->addWidget(inbound);
    QPushButton* replicaReturn = button(QStringLiteral("Import_Corvelane_ButtonAggRitornoReplica"),
                                        QStringLiteral("Agg. ritorno Replica"), page);
    // A PassaggioACrm is built on each click from the console's context, dispenser database,
    // Interaction and clock, and runs at once.
    connect(replicaReturn, &QPushButton::clicked, this, [this] {
        PassaggioACrm(m_console->context(), m_console->DatabaseDispenser(), m_console->interaction(),
                      m_console->dataModule().clock())
            .run();
    });
    actions->addWidget(replicaReturn);
    box->addLayout(actions);
    box->addStretch(1);
    return box;
}

// The buttons are created from the name table, and each one is connected by matching its object
// name; each of the five names matches exactly one of the comparisons below.
QLayout* TImportFileForm::buildLargeButtons(QWidget* page) {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    const std::pair<const char*, const char*> buttons[] = {
        {"Import_ButtonImportDaReplica", "Import da Replica"},
        {"Import_ButtonTrasfRapido", "Trasf. rapido in griglia"},
        {"Import_ButtonAcqDaDepositoEst", "Acq. da deposito est."},
        {"Import_ButtonAcqDaQuerciaEst", "Acq. da Quercia est."},
        {"Import_ButtonRegolarizzaProvincie", "Regolarizza provincie"},
    };
    for (const auto& [name, caption] : buttons) {
        QPushButton* b = button(QLatin1String(name), QString::fromUtf8(caption), page);
        b->setMinimumSize(170, 32);
        column->addWidget(b);
        if (QLatin1String(name) == QLatin1String("Import_ButtonRegolarizzaProvincie"))
            connect(b, &QPushButton::clicked, this, [this] { m_console->regulariseProvinces(); });
        if (QLatin1String(name) == QLatin1String("Import_ButtonTrasfRapido"))
            connect(b, &QPushButton::clicked, this, &TImportFileForm::openQuickTransfer);
        if (QLatin1String(name) == QLatin1String("Import_ButtonAcqDaDepositoEst"))
            connect(b, &QPushButton::clicked, this, &TImportFileForm::openDepotAcquisition);
        if (QLatin1String(name) == QLatin1String("Import_ButtonImportDaReplica"))
            connect(b, &QPushButton::clicked, this, &TImportFileForm::openReplicaImport);
        if (QLatin1String(name) == QLatin1String("Import_ButtonAcqDaQuerciaEst"))
            connect(b, &QPushButton::clicked, this, &TImportFileForm::openQuerciaExport);
    }
    column->addStretch(1);
    return column;
}

QWidget* TImportFileForm::buildImportPage() {
    // Every control is created as a child of this page, and the section layouts are added into its
    // layout, so the page owns everything it shows.
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TabImport"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->addLayout(buildCorvelaneSection(page), 1);
    top->addSpacing(8);
    top->addLayout(buildLargeButtons(page));
    layout->addLayout(top);

    // Two sections side by side on each row, the wider ones paired with the narrower.
    auto* firstRow = new QHBoxLayout;
    // The stretch factors divide each row between its two sections: 4 to 5 for cancellation and
    // exit qualification, and 6 to 3 for parcel products and barcodes.
    firstRow->setSpacing(16);
    auto* secondRow = new QHBoxLayout;
    secondRow->setSpacing(16);

    // Cancelling an acquisition.
    auto* cancelRow = new QHBoxLayout;
    QLineEdit* cancelField = fileNumberField(QStringLiteral("Annulla_Corvelane_EditCorvelaneName"), page);
    cancelRow->addWidget(cancelField);
    QPushButton* cancelPick = button(QStringLiteral("Annulla_Corvelane_ButtonCorvelaneFileNum"),
                                     QStringLiteral("Corvelane File Num."), page);
    // Each "Corvelane File Num." button opens the picker with a filter of its own: All for
    // cancelling, NotQualified for exit qualification and ProductsNotTransferred for parcel
    // products. The chosen number lands in its own section's field.
    connect(cancelPick, &QPushButton::clicked, this,
            [this, cancelField] { pickFileNumber(cancelField, FileNumberMode::All); });
    cancelRow->addWidget(cancelPick);
    QPushButton* cancel = button(QStringLiteral("Annulla_Corvelane_ButtonAnnullaAcquisizione"),
                                 QStringLiteral("Annulla acquisiz."), page);
    connect(cancel, &QPushButton::clicked, this, [this, cancelField] { cancelAcquisition(cancelField); });
    cancelRow->addWidget(cancel);
    cancelRow->addStretch(1);
    firstRow->addLayout(section(QStringLiteral("Annulla_Corvelane_Sezione"),
                                QStringLiteral("Annullamento acquisizione file Corvelane"), page, cancelRow),
                        4);

    // Exit qualification.
    auto* exitRow = new QHBoxLayout;
    QLineEdit* exitField = fileNumberField(QStringLiteral("Qualifica_Exit_EditCorvelaneName"), page);
    exitRow->addWidget(exitField);
    QPushButton* exitPick = button(QStringLiteral("Qualifica_Exit_ButtonCorvelaneFileNum"),
                                   QStringLiteral("Corvelane File Num."), page);
    connect(exitPick, &QPushButton::clicked, this,
            [this, exitField] { pickFileNumber(exitField, FileNumberMode::NotQualified); });
    exitRow->addWidget(exitPick);
    QPushButton* qualify =
        button(QStringLiteral("Qualifica_Exit_ButtonQualifica"), QStringLiteral("Qualifica"), page);
    connect(qualify, &QPushButton::clicked, this, [this, exitField] { qualifyExit(exitField); });
    exitRow->addWidget(qualify);
    QPushButton* value = button(QStringLiteral("Qualifica_Exit_ButtonValorizzProvvisoria"),
                                QStringLiteral("Valorizz. provvisoria"), page);
    connect(value, &QPushButton::clicked, this, [this, exitField] { provisionalValuation(exitField); });
    exitRow->addWidget(value);
    exitRow->addStretch(1);
    firstRow->addLayout(section(QStringLiteral("Qualifica_Exit_Sezione"),
                                QStringLiteral("Qualificazione EXIT"), page, exitRow),
                        5);

    // Parcel products to the warehouse.
    auto* productsRow = new QHBoxLayout;
    QLineEdit* productsField = fileNumberField(QStringLiteral("Import_ProdCol_EditCorvelaneName"), page);
    productsRow->addWidget(productsField);
    QPushButton* productsPick =
        button(QStringLiteral("Import_ProdCol_ButtonFileNum"), QStringLiteral("Corvelane File Num."), page);
    connect(productsPick, &QPushButton::clicked, this,
            [this, productsField] { pickFileNumber(productsField, FileNumberMode::ProductsNotTransferred); });
    productsRow->addWidget(productsPick);
    QCheckBox* productsForce = optionBox(QStringLiteral("Import_ProdCol_ForzaAgg"),
                                         QStringLiteral("Forza aggiornamento barcode già acquisiti"), page);
    productsRow->addWidget(productsForce);
    QPushButton* productsRun =
        button(QStringLiteral("Import_ProdCol_ButtonAcquisisci"), QStringLiteral("Acquisisci"), page);
    // The force box is read at click time and is not kept in any state.
    connect(productsRun, &QPushButton::clicked, this,
            [this, productsField, productsForce] { importProducts(productsField, productsForce->isChecked()); });
    productsRow->addWidget(productsRun);
    productsRow->addStretch(1);
    secondRow->addLayout(section(QStringLiteral("Import_ProdCol_Sezione"),
                                 QStringLiteral("Import prodotti collo su depotrix"), page, productsRow),
                         6);

    // Zelko barcodes and the export.
    auto* barcodeRow = new QHBoxLayout;
    QPushButton* assignButton = button(QStringLiteral("Barcode_Zelko_ButtonMettiBarcodeZelko"),
                                       QStringLiteral("Metti barcode Zelko dove manca"), page);
    connect(assignButton, &QPushButton::clicked, this, &TImportFileForm::assignBarcodes);
    barcodeRow->addWidget(assignButton);
    QPushButton* exportButton =
        button(QStringLiteral("Barcode_Zelko_ButtonExportCorvelane"), QStringLiteral("Export Corvelane"), page);
    connect(exportButton, &QPushButton::clicked, this, &TImportFileForm::openExport);
    barcodeRow->addWidget(exportButton);
    barcodeRow->addStretch(1);
    secondRow->addLayout(section(QStringLiteral("Barcode_Zelko_Sezione"),
                                 QStringLiteral("Popola barcode Zelko ed Export"), page, barcodeRow),
                         3);
    layout->addLayout(firstRow);
    layout->addLayout(secondRow);

    // The warehouse file.
    auto* warehouseRow = new QHBoxLayout;
    QPushButton* stockFile = button(QStringLiteral("Magazzino_File_ButtonFile"), QStringLiteral("File"), page);
    connect(stockFile, &QPushButton::clicked, this, &TImportFileForm::chooseStockFile);
    warehouseRow->addWidget(stockFile);
    QPushButton* warehouseHelp =
        button(QStringLiteral("Magazzino_File_ButtonHelp"), QStringLiteral("?"), page);
    warehouseHelp->setFixedWidth(28);
    connect(warehouseHelp, &QPushButton::clicked, this, &TImportFileForm::showStockFileFormat);
    warehouseRow->addWidget(warehouseHelp);
    m_stockFileField = new QLineEdit(page);
    m_stockFileField->setObjectName(QStringLiteral("Import_Magazzino_EditFile"));
    m_stockFileField->setReadOnly(true);
    warehouseRow->addWidget(m_stockFileField, 1);
    QPushButton* loadStock =
        button(QStringLiteral("Magazzino_File_ButtonAcquisisci"), QStringLiteral("Acquisisci"), page);
    // A loader is built on each click from the field's current text, which may be empty.
    connect(loadStock, &QPushButton::clicked, this,
            [this] { StockFileLoader(context(), *m_ui).run({m_stockFileField->text()}); });
    warehouseRow->addWidget(loadStock);
    QPushButton* fromDocument = button(QStringLiteral("Magazzino_File_ButtonOttieniDaDepotrix"),
                                       QStringLiteral("Ottieni da Depotrix"), page);
    connect(fromDocument, &QPushButton::clicked, this, &TImportFileForm::openDocumentSelection);
    warehouseRow->addWidget(fromDocument);
    QPushButton* rsParcels = button(QStringLiteral("Magazzino_File_ButtonOttieniRSDaDepotrix"),
                                    QStringLiteral("Ottieni RS da Depotrix"), page);
    // An RsParcelCopy is built on each click and runs at once.
    connect(rsParcels, &QPushButton::clicked, this, [this] { RsParcelCopy(context(), *m_ui).run(); });
    warehouseRow->addWidget(rsParcels);
    layout->addLayout(
        section(QStringLiteral("Magazzino_File_Sezione"), QStringLiteral("Magazzino"), page, warehouseRow));

    // The log memo always shows its vertical scroll bar and takes the page's remaining height.
    m_memo = new QPlainTextEdit(page);
    m_memo->setObjectName(QStringLiteral("Import_MemoRiepilogo"));
    m_memo->setReadOnly(true);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_memo, 1);

    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("Import_BarraProgresso"));
    // The bar starts hidden at 0 of 100. Only the form's own QtInteraction is given it.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->hide();
    layout->addWidget(m_progress);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    QPushButton* close = button(QStringLiteral("ButtonChiudi"), QStringLiteral("Chiudi"), page);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    return page;
}

QWidget* TImportFileForm::buildHelpPage() {
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TabHelp"));
    auto* layout = new QVBoxLayout(page);
    m_helpMemo = new QPlainTextEdit(page);
    m_helpMemo->setObjectName(QStringLiteral("Help_MemoHelp"));
    m_helpMemo->setReadOnly(true);
    // No wrapping and a typewriter font keep the columns of the help pages' field tables aligned;
    // the style hint falls back to a monospaced family when Courier New is missing.
    m_helpMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    m_helpMemo->setFont(courier);
    layout->addWidget(m_helpMemo, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    // The ampersand makes C the button's mnemonic.
    QPushButton* close = button(QStringLiteral("Help_ButtonChiudi"), QStringLiteral("&Chiudi"), page);
    // The Help page's Chiudi returns to the first tab, Import, and leaves the window open.
    connect(close, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(0); });
    bottom->addWidget(close);
    layout->addLayout(bottom);
    return page;
}

// "Export Corvelane": the carton export, modal.
void TImportFileForm::openExport() {
    // With an Interaction from outside, the export form is given that one; with the form's own,
    // the export form keeps its default.
    TExportCorveLaneForm form(dataModule(), this);
    if (!m_ownInteraction)
        form.setInteraction(*m_ui);
    form.exec();
}

// "Metti barcode Zelko dove manca": every carton of the archive without barcode gets one.
void TImportFileForm::assignBarcodes() {
    BarcodeAssignment(dataModule(), *m_ui).run();
}

// "Qualifica" of the section "Qualificazione EXIT".
void TImportFileForm::qualifyExit(QLineEdit* field) {
    // The focus returns to the field only when the run was refused and the field is blank or only
    // whitespace.
    const auto result = TQualificazioneExit::runSection(dataModule(), *m_ui, field->text());
    if (result.outcome == OperationResult::Outcome::Refused && field->text().trimmed().isEmpty())
        field->setFocus();
}

// "Valorizz. provvisoria": the shipments' missing totals from their cartons.
void TImportFileForm::provisionalValuation(QLineEdit* field) {
    using Outcome = ValorizzazioneProvvisoria::Result::Outcome;
    // Unlike qualifyExit, any refusal puts the focus back, whatever the field holds.
    if (ValorizzazioneProvvisoria(dataModule(), *m_ui).run({field->text()}).outcome == Outcome::Refused)
        field->setFocus();
}

void TImportFileForm::showFileFormat() {
    m_helpMemo->clear();
    // The Help tab is found through the memo's parent, the page built by buildHelpPage, so the
    // order of the tabs does not matter.
    m_helpMemo->setPlainText(ShipmentFields::helpPage().join(QLatin1Char('\n')));
    m_pages->setCurrentIndex(m_pages->indexOf(m_helpMemo->parentWidget()));
}

// "File" of the section "Magazzino".
void TImportFileForm::chooseStockFile() {
    // The current text is passed as the starting point. A cancelled choice gives nothing and
    // leaves the field as it was.
    if (const std::optional<QString> path = StockFileLoader(context(), *m_ui).chooseFile(m_stockFileField->text()))
        m_stockFileField->setText(*path);
}

// "?" of the section "Magazzino": the warehouse file's fields on the Help page.
void TImportFileForm::showStockFileFormat() {
    m_helpMemo->clear();
    m_helpMemo->setPlainText(StockFile::helpPage().join(QLatin1Char('\n')));
    m_pages->setCurrentIndex(m_pages->indexOf(m_helpMemo->parentWidget()));
}

// "Ottieni da Depotrix": the file written from a document becomes the section's file.
void TImportFileForm::openDocumentSelection() {
    DocSol dialog(context(), *m_ui, this);
    // When set, m_runDialog runs the dialog and returns its result code in place of exec(). The
    // path is taken only from an accepted dialog that wrote one.
    const int result = m_runDialog ? m_runDialog(dialog) : dialog.exec();
    if (result == QDialog::Accepted && !dialog.writtenPath().isEmpty())
        m_stockFileField->setText(dialog.writtenPath());
}

// Binds console and screen both ways: the file name goes to the field, the caption to the window
// title, options to the boxes, and box toggles back to setOption. setOption's check for an
// unchanged value ends each round trip after one pass.
void TImportFileForm::bindConsole() {
    connect(m_console.get(), &ImportConsole::fileNameChanged, m_fileField, &QLineEdit::setText);
    connect(m_console.get(), &ImportConsole::captionChanged, this, &QWidget::setWindowTitle);
    connect(m_console.get(), &ImportConsole::optionChanged, this,
            [this](ImportConsole::Option option, bool value) {
                m_options[static_cast<int>(option)]->setChecked(value);
            });
    for (ImportConsole::Option option : ImportConsole::kOptions)
        connect(m_options[static_cast<int>(option)], &QCheckBox::toggled, this,
                [this, option](bool checked) { m_console->setOption(option, checked); });
}

// A database error from the picker is shown and leaves the field untouched, and so does a
// cancelled picker. A chosen number fills the field, and the field takes the focus.
void TImportFileForm::pickFileNumber(QLineEdit* field, FileNumberMode mode) {
    std::optional<QString> chosen;
    try {
        FileNumberPicker picker(context(), mode, QLatin1String(FileNumberQuery::kDefaultNameColumn), this);
        if (picker.exec() == QDialog::Accepted)
            chosen = picker.selectedFileNumber();
    } catch (const fb::Error& e) {
        m_ui->error(e.text());
        return;
    }
    if (!chosen)
        return;
    field->setText(*chosen);
    field->setFocus();
}

void TImportFileForm::cancelAcquisition(QLineEdit* field) {
    using Outcome = AcquisitionCancellation::Outcome;
    // Built on each click with the dispenser connection the console opened in start() and the
    // pallets taken from the wiring at construction.
    const Outcome outcome =
        AcquisitionCancellation(context(), m_console->DatabaseDispenser(), *m_ui, *m_pallets)
            .run(field->text());
    // The focus returns to the field only for an empty or too long number; other outcomes leave it
    // where it is.
    if (outcome == Outcome::Empty || outcome == Outcome::TooLong)
        field->setFocus();
}

void TImportFileForm::importProducts(QLineEdit* field, bool force) {
    TAcquisizioneProdCol::Request request;
    request.fileNumber = field->text();
    request.forceUpdate = force;
    // The request names the import console as its caller through the ImportConsole variant.
    request.variant = TAcquisizioneProdCol::Variant::ImportConsole;
    const OperationResult result = EntrySteps::importProducts(dataModule(), *m_ui, request);
    // The same focus rule as qualifyExit: a refusal with a blank field.
    if (result.outcome == OperationResult::Outcome::Refused && field->text().trimmed().isEmpty())
        field->setFocus();
}

// The quick transfer starts from the last file number the console kept from an acquisition; that
// number is empty before any acquisition has set one.
void TImportFileForm::openQuickTransfer() {
    // A console answered by its own dialogs gives the quick transfer console its own too, with
    // its own memo and bar.
    std::unique_ptr<TTrasfRapidoForm> form =
        m_ownInteraction
            ? std::make_unique<TTrasfRapidoForm>(dataModule(), m_console->lastFileNumber(), this)
            : std::make_unique<TTrasfRapidoForm>(dataModule(), m_console->lastFileNumber(), *m_ui, this);
    if (m_runDialog)
        m_runDialog(*form);
    else
        form->exec();
}

void TImportFileForm::openDepotAcquisition() {
    // A console answered by its own message boxes gives the screen its own log memo.
    TAcqDaDepEsternoForm form(dataModule(), m_ownInteraction ? nullptr : m_ui, this);
    form.exec();
}

void TImportFileForm::openQuerciaExport() {
    // open() stops the click when its checks fail. finish() receives the written file only from an
    // accepted dialog.
    ConsoleQuerciaExport step(*m_console);
    if (!step.open())
        return;
    TAcqDaQuerciaEstForm form(dataModule(), *m_ui, this);
    const int result = m_runDialog ? m_runDialog(form) : form.exec();
    if (result == QDialog::Accepted)
        step.finish(form.writtenFile());
}

void TImportFileForm::importInboundDocuments() {
    // The staging always runs first; declining its question still opens the review, an
    // error ends the click.
    try {
        // Any outcome except Failed falls through to the review form, a declined question
        // included.
        if (EntrateReplicaStaging(dataModule(), *m_ui).run().outcome == EntrateStagingResult::Outcome::Failed)
            return;
    } catch (const std::exception& e) {
        m_ui->error(QString::fromUtf8(e.what()));
        return;
    }
    TEntrateReplicaForm form(dataModule(), m_ownInteraction ? nullptr : m_ui, this);
    if (m_runDialog)
        m_runDialog(form);
    else
        form.exec();
}

void TImportFileForm::openReplicaImport() {
    // open(true) connects and runs the preview, and a null result means a check stopped it after
    // showing its message. finish() runs only on OK, with the return mode chosen in the dialog.
    ConsoleReplicaImport step(*m_console);
    const std::unique_ptr<ImportDaReplica> replica = step.open(true);
    if (!replica)
        return;
    TImportDaReplicaForm form(*replica, dataModule(), *m_ui, this);
    const int result = m_runDialog ? m_runDialog(form) : form.exec();
    if (result == QDialog::Accepted)
        step.finish(*replica, form.returnMode());
}

void TImportFileForm::beforeClose() {
    // Saves the option states and the current window position and size through the console.
    m_console->close(QRect(pos(), size()));
}

} // namespace corvelane
