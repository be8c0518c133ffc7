/*
 * Builds the quick transfer console dialog: a column of operation buttons, each with its parameter
 * widgets, next to a read-only summary memo and a hidden progress bar. Most buttons gather the
 * values of their row into a Request, wrap it in a warehouse operation and hand it to the
 * QuickTransferConsole, which runs it. A few buttons call EntrySteps or the console directly
 * instead. The result of the console's open() fills the widgets and decides which rows are
 * visible, and done() returns the current keys() to the console's close(). Messages, progress and
 * the summary reach the user through an Interaction that is either passed in or owned by the form.
 */
#include "warehouse/ui/TrasfRapidoForm.h"

#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/Installation.h"
#include "frame/TabX.h"
#include "frame/ui/FileNumberPicker.h"
#include "frame/ui/QtInteraction.h"
#include "platform/db/Error.h"
#include "warehouse/AcquisizioneOrdini.h"
#include "warehouse/UnionePDF.h"
#include "warehouse/ConfermaOrdini.h"
#include "warehouse/CreaListaPrelievo.h"
#include "warehouse/EntrySteps.h"
#include "warehouse/ImportColliSpeciali.h"
#include "warehouse/PickingOrdini.h"
#include "warehouse/PosizionaPallet.h"
#include "warehouse/QualificazioneExit.h"
#include "warehouse/UscitaColli.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvelane {

namespace {

// An empty date field shows the minimum date as blank.
const QDate kNoDate(1900, 1, 1);

// A null date is written as kNoDate. The edit shows that date blank because it is both its minimum
// and its special value.
void setDate(QDateEdit* edit, const QDate& date) {
    edit->setDate(date.isValid() ? date : kNoDate);
}
// This is the inverse of setDate(). kNoDate reads back as a null QDate, so callers use isValid()
// to tell an empty field from a real date.
QDate dateOf(const QDateEdit* edit) {
    return edit->date() == kNoDate ? QDate() : edit->date();
}

} // namespace

// This entry point passes a null Interaction, so the private constructor builds a QtInteraction
// around the memo and the progress bar.
TTrasfRapidoForm::TTrasfRapidoForm(TDataModuleCorvelane& dataModule, const QString& fileNumber,
                                   QWidget* parent)
    : TTrasfRapidoForm(dataModule, fileNumber, nullptr, parent) {}

// The caller's Interaction is used instead of an owned one, and it must outlive the form.
TTrasfRapidoForm::TTrasfRapidoForm(TDataModuleCorvelane& dataModule, const QString& fileNumber,
                                   Interaction& ui, QWidget* parent)
    : TTrasfRapidoForm(dataModule, fileNumber, &ui, parent) {}

TTrasfRapidoForm::TTrasfRapidoForm(TDataModuleCorvelane& dataModule, const QString& fileNumber,
                                   Interaction* ui, QWidget* parent)
    : QDialog(parent), m_dataModule(dataModule) {
    setObjectName(QStringLiteral("TrasfRapidoForm"));
    setModal(true);
    TTabXForm& context = dataModule.context();
    setWindowTitle(QStringLiteral("Trasferimento rapido - Utente: %1 - Ditta: %2")
                       .arg(context.GetNomeUser(), context.GetNomeDitta()));
    // The icon path is joined without adding a separator. If the file does not exist, the window
    // keeps its default icon.
    const QString icon = context.installationFolder() + QStringLiteral("Grafica/Corvelane.ICO");
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    // buildOperations() creates m_fileNumber and every other operation widget, so it must run
    // before the code below uses them.
    body->addWidget(buildOperations());
    auto* summary = new QVBoxLayout;
    summary->addWidget(new QLabel(QStringLiteral("Riepilogo:"), this));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoRiepilogo"));
    m_memo->setReadOnly(true);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    summary->addWidget(m_memo, 1);
    // The bar runs from 0 to 100 and starts hidden. When no Interaction is given, it is handed to
    // the owned QtInteraction together with the memo.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("BarraProgresso"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    summary->addWidget(m_progress);
    body->addLayout(summary, 1);
    layout->addLayout(body, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    QPushButton* close = button(QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    // Chiudi accepts the dialog. Like Esc or the window close, this goes through done(), which
    // returns the keys to the console.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(1100, 640);

    // The Interaction is chosen only now because an owned QtInteraction needs the memo and the
    // progress bar, which exist only from this point.
    if (ui) {
        m_ui = ui;
    } else {
        m_ownInteraction = std::make_unique<QtInteraction>(this, m_memo, m_progress);
        m_ui = m_ownInteraction.get();
    }
    // The console needs m_ui, so it is created after m_ui is set. open() is called after the file
    // number is set, and its result stays in m_opening for the picker column and the PDF merge
    // request.
    m_console = std::make_unique<QuickTransferConsole>(dataModule, *m_ui);
    m_fileNumber->setText(fileNumber);
    m_opening = m_console->open();
    apply(m_opening);
}

TTrasfRapidoForm::~TTrasfRapidoForm() = default;

// Each button has auto-default turned off, so pressing Enter in a field does not start an
// operation.
QPushButton* TTrasfRapidoForm::button(const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// A caption button that only moves focus to its field. The field is the connection's context, so
// the connection ends if the field is destroyed.
QPushButton* TTrasfRapidoForm::focusButton(const QString& name, const QString& caption, QWidget* field) {
    QPushButton* b = button(name, caption);
    connect(b, &QPushButton::clicked, field, [field] { field->setFocus(); });
    return b;
}

// Stores a pointer to a QuickTransferConsole help member and calls it on m_console at click time.
// The console therefore has to exist when the button is clicked, but not when the button is
// created.
QPushButton* TTrasfRapidoForm::helpButton(const QString& name, void (QuickTransferConsole::*help)()) {
    QPushButton* b = button(name, QStringLiteral("?"));
    b->setFixedWidth(24);
    connect(b, &QPushButton::clicked, this, [this, help] { (m_console.get()->*help)(); });
    return b;
}

// A maxLength of 0 or less leaves Qt's default limit in place.
QLineEdit* TTrasfRapidoForm::edit(const QString& name, int maxLength) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Date edits fall back to dd/MM/yyyy when Formats gives no short date format. Setting kNoDate as
// the minimum, with a single space as special value text, makes that date display blank. This is
// how setDate() and dateOf() encode "no date".
QDateEdit* TTrasfRapidoForm::dateEdit(const QString& name) {
    auto* e = new QDateEdit(this);
    e->setObjectName(name);
    e->setDisplayFormat(Formats::shortDateFormat().isEmpty() ? QStringLiteral("dd/MM/yyyy")
                                                             : Formats::shortDateFormat());
    e->setCalendarPopup(true);
    e->setMinimumDate(kNoDate);
    e->setSpecialValueText(QStringLiteral(" "));
    return e;
}

QCheckBox* TTrasfRapidoForm::check(const QString& name, const QString& caption) {
    auto* c = new QCheckBox(caption, this);
    c->setObjectName(name);
    return c;
}

// Builds a titled row of radio buttons whose ids are their item indexes, starting at 0, and
// returns the QButtonGroup through `group`. Object names get an _index suffix, for example
// RadioAssDataSped_2 for "Assegna data ordine". No button is checked here; apply() checks one.
QGroupBox* TTrasfRapidoForm::radioGroup(const QString& name, const QString& title, const QStringList& items,
                                        QButtonGroup*& group) {
    auto* box = new QGroupBox(title, this);
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 0, 4, 2);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        radio->setObjectName(name + QLatin1Char('_') + QString::number(i));
        group->addButton(radio, i);
        row->addWidget(radio);
    }
    return box;
}

// Lays out one grid row per operation, with the button in column 0 and its parameter layout, if
// any, in column 1. It creates every widget member that apply(), keys() and the slots use.
QWidget* TTrasfRapidoForm::buildOperations() {
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Uses the row counter shared by all calls. Each call fills one row, advances the counter and
    // returns the button so the caller can connect it or keep it.
    auto addRow = [&](QPushButton* operation, QLayout* parameters) {
        operation->setMinimumWidth(170);
        grid->addWidget(operation, row, 0, Qt::AlignTop);
        if (parameters)
            grid->addLayout(parameters, row, 1);
        ++row;
        return operation;
    };
    auto line = [] {
        auto* l = new QHBoxLayout;
        l->setSpacing(4);
        return l;
    };

    // File Number.
    auto* fileRow = line();
    m_fileNumber = edit(QStringLiteral("EditCorveLaneFileNum"), 20);
    fileRow->addWidget(m_fileNumber);
    fileRow->addStretch(1);
    QPushButton* pick = addRow(
        button(QStringLiteral("ButtonCorveLaneFileNum"), QStringLiteral("Corvelane File Num.")), fileRow);
    connect(pick, &QPushButton::clicked, this, &TTrasfRapidoForm::pickFileNumber);

    // Parcel products.
    auto* productsRow = line();
    productsRow->addWidget(check(QStringLiteral("CheckForzaAggProdCol"),
                                 QStringLiteral("Forza aggiornamento barcode già acquisiti")));
    productsRow->addStretch(1);
    connect(
        addRow(button(QStringLiteral("ButtonImportProdottiCollo"), QStringLiteral("Import prodotti collo")),
               productsRow),
        &QPushButton::clicked, this, &TTrasfRapidoForm::importProdottiCollo);

    // Kept as a member so apply() can hide it; its click handler is connected further down.
    m_qualificaExit = addRow(
        button(QStringLiteral("ButtonQualificazioneExit"), QStringLiteral("Qualificazione Exit")), nullptr);

    // Inbound document and parcel entry.
    auto* entry = new QVBoxLayout;
    auto* entryFirst = line();
    m_codiceDocCampione = edit(QStringLiteral("EditCodiceDocCampione"));
    m_palletIngresso = edit(QStringLiteral("EditPalletIngresso"));
    m_arrivoMerceMan = edit(QStringLiteral("EditArrivoMerceMan"));
    entryFirst->addWidget(focusButton(QStringLiteral("ButtonFocusCodiceDocCampione"),
                                      QStringLiteral("Codice doc. Campione"), m_codiceDocCampione));
    entryFirst->addWidget(m_codiceDocCampione);
    entryFirst->addWidget(focusButton(QStringLiteral("ButtonFocusPalletIngresso"),
                                      QStringLiteral("Pallet per ingresso"), m_palletIngresso));
    entryFirst->addWidget(m_palletIngresso);
    // The manual arrival caption button and its field are members so that apply() can show or hide
    // them together.
    m_arrivoMerceManButton = focusButton(QStringLiteral("ButtonFocusArrivoMerceMan"),
                                         QStringLiteral("Arrivo merce man."), m_arrivoMerceMan);
    entryFirst->addWidget(m_arrivoMerceManButton);
    entryFirst->addWidget(m_arrivoMerceMan);
    entry->addLayout(entryFirst);
    auto* entrySecond = line();
    m_dataDoc = dateEdit(QStringLiteral("EditDataDoc"));
    m_numeroDoc = edit(QStringLiteral("EditNumeroDoc"), 30);
    m_refTruckMan = edit(QStringLiteral("EditRefTruckMan"), 20);
    m_dataDocButton =
        focusButton(QStringLiteral("ButtonFocusDataDoc"), QStringLiteral("Data doc."), m_dataDoc);
    entrySecond->addWidget(m_dataDocButton);
    entrySecond->addWidget(m_dataDoc);
    m_numeroDocButton =
        focusButton(QStringLiteral("ButtonFocusNumeroDoc"), QStringLiteral("Numero doc."), m_numeroDoc);
    entrySecond->addWidget(m_numeroDocButton);
    entrySecond->addWidget(m_numeroDoc);
    entrySecond->addWidget(focusButton(QStringLiteral("ButtonFocusRefTruckMan"),
                                       QStringLiteral("Ref. Truck Man."), m_refTruckMan));
    entrySecond->addWidget(m_refTruckMan);
    entry->addLayout(entrySecond);
    auto* entryThird = line();
    m_numDocAutomatico = check(QStringLiteral("CheckAssNumDocDaSegnaDoc"),
                               QStringLiteral("Ass. automatica del num. doc. in. da SegnaDoc"));
    entryThird->addWidget(m_numDocAutomatico);
    m_dataDocAutomatica =
        check(QStringLiteral("CheckDataDocInAuto"), QStringLiteral("Data doc. ingresso automatica"));
    entryThird->addWidget(m_dataDocAutomatica);
    entryThird->addWidget(
        helpButton(QStringLiteral("ButtonHelpDataDocInAuto"), &QuickTransferConsole::helpDataDocAutomatica));
    m_avvisoCreaDocIn = new QLabel(this);
    m_avvisoCreaDocIn->setObjectName(QStringLiteral("LabelAvvisoCreaDocIn"));
    m_avvisoCreaDocIn->setStyleSheet(QStringLiteral("color: red"));
    m_avvisoCreaDocIn->hide();
    entryThird->addWidget(m_avvisoCreaDocIn);
    entryThird->addStretch(1);
    entry->addLayout(entryThird);
    connect(
        addRow(button(QStringLiteral("ButtonCreaDocIn"), QStringLiteral("Crea doc. in. + In. colli")), entry),
        &QPushButton::clicked, this, &TTrasfRapidoForm::creaDocIn);

    // Pallet positioning (the pallet is the entry pallet).
    auto* palletRow = line();
    m_ubicazionePallet = edit(QStringLiteral("EditUbicazionePallet"));
    palletRow->addWidget(focusButton(QStringLiteral("ButtonFocusUbicazionePallet"),
                                     QStringLiteral("Ubicazione pallet"), m_ubicazionePallet));
    palletRow->addWidget(m_ubicazionePallet);
    palletRow->addStretch(1);
    // No handler is connected here. connectDispatchRows() finds this button by its object name, so
    // the two names must stay equal.
    addRow(button(QStringLiteral("ButtonPosizionaPallet"), QStringLiteral("Posiziona pallet")), palletRow);

    // Orders.
    auto* ordersRow = line();
    m_dataOrd = dateEdit(QStringLiteral("EditDataOrd"));
    m_dataOrdButton =
        focusButton(QStringLiteral("ButtonFocusDataOrd"), QStringLiteral("Data ord."), m_dataOrd);
    ordersRow->addWidget(m_dataOrdButton);
    ordersRow->addWidget(m_dataOrd);
    m_dataOrdAutomatica = check(QStringLiteral("CheckDataOrdAuto"), QStringLiteral("Data ordine automatica"));
    ordersRow->addWidget(m_dataOrdAutomatica);
    ordersRow->addWidget(
        helpButton(QStringLiteral("ButtonHelpDataOrdAuto"), &QuickTransferConsole::helpDataOrdAutomatica));
    ordersRow->addStretch(1);
    QPushButton* importOrdini =
        addRow(button(QStringLiteral("ButtonImportOrdini"), QStringLiteral("Import ordini")), ordersRow);
    connect(importOrdini, &QPushButton::clicked, this, &TTrasfRapidoForm::importOrdini);

    // This button is connected further down by looking up its object name.
    addRow(button(QStringLiteral("ButtonImportColliSpeciali"), QStringLiteral("Import colli speciali")),
           nullptr);

    auto* pickingRow = line();
    pickingRow->addWidget(
        radioGroup(QStringLiteral("RadioModoGenCartone"), QStringLiteral("Modo generazione codice cartone"),
                   {QStringLiteral("Uguale al codice collo"), QStringLiteral("Codice KTW + progr. cart.")},
                   m_modoGenCartone));
    pickingRow->addWidget(
        helpButton(QStringLiteral("ButtonHelpModoGenCartone"), &QuickTransferConsole::helpModoGenCartone));
    pickingRow->addStretch(1);
    QPushButton* picking = addRow(
        button(QStringLiteral("ButtonPickingVirtuale"), QStringLiteral("Picking virtuale")), pickingRow);
    connect(picking, &QPushButton::clicked, this, &TTrasfRapidoForm::pickingVirtuale);

    auto* confirmRow = line();
    m_numDoc = edit(QStringLiteral("EditNumDoc"));
    confirmRow->addWidget(
        focusButton(QStringLiteral("ButtonFocusNumDoc"), QStringLiteral("Num. fatt./doc."), m_numDoc));
    confirmRow->addWidget(m_numDoc);
    confirmRow->addWidget(radioGroup(
        QStringLiteral("RadioDDTDepSuNumDoc"), QStringLiteral("Modo acquisizione riferimento Doc"),
        {QStringLiteral("Manuale"),
         QStringLiteral("DDT dep. (Corvelane 30) al posto di Num. fatt./doc. - (Palvo)"),
         QStringLiteral("Data e numero ordine depositante"), QStringLiteral("Corvelane 2, 3 - (Exit)")},
        m_riferimentoDoc));
    confirmRow->addStretch(1);
    addRow(button(QStringLiteral("ButtonConfermaOrdini"), QStringLiteral("Conferma ordini")), confirmRow);

    m_unionePdf =
        addRow(button(QStringLiteral("ButtonUnionePDF"), QStringLiteral("Unione doppi PDF")), nullptr);
    // The merge tool is waited for while events go on: the console stays disabled meanwhile.
    connect(m_unionePdf, &QPushButton::clicked, this, [this] {
        setEnabled(false);
        // The request takes the file number as it is at click time, together with the PDF setting
        // that open() returned.
        m_console->run(std::make_unique<TUnionePDF>(
            m_dataModule, *m_ui, TUnionePDF::Request{fileNumber(), m_opening.pdf, {}, {}}));
        setEnabled(true);
    });
    m_packingListMassivo = addRow(
        button(QStringLiteral("ButtonPackingListMassivo"), QStringLiteral("Packing list massivo")), nullptr);
    connect(m_packingListMassivo, &QPushButton::clicked, this, &TTrasfRapidoForm::packingListMassivo);

    // Tthe outbound list row: generating the exit controls whether a ship date choice can be made.
    auto* listRow = line();
    m_generaUscita = check(QStringLiteral("CheckGeneraUscita"), QStringLiteral("Genera uscita colli"));
    listRow->addWidget(m_generaUscita);
    m_assDataSpedBox =
        radioGroup(QStringLiteral("RadioAssDataSped"), QStringLiteral("Assegnazione data spedizione"),
                   {QStringLiteral("Non assegnare"), QStringLiteral("Assegna data odierna"),
                    QStringLiteral("Assegna data ordine")},
                   m_assDataSped);
    listRow->addWidget(m_assDataSpedBox);
    listRow->addStretch(1);
    addRow(button(QStringLiteral("ButtonCollegaOrdListaPrel"), QStringLiteral("Collega ord. a lista prel.")),
           listRow);

    // This row is created but hidden. connectDispatchRows() still connects its button.
    addRow(button(QStringLiteral("ButtonUscitaMassiva"), QStringLiteral("Uscita massiva alla data ord.")),
           nullptr)
        ->hide();
    // A stretch row after the last operation keeps all the rows packed at the top.
    grid->setRowStretch(row, 1);

    // The check boxes' rules.
    connect(m_numDocAutomatico, &QCheckBox::toggled, this, [this](bool checked) {
        // Automatic numbering disables and clears the manual document number, so creaDocIn() then
        // sends an empty number.
        m_numeroDocButton->setEnabled(!checked);
        m_numeroDoc->setEnabled(!checked);
        if (checked)
            m_numeroDoc->clear();
    });
    // Checking the automatic date blanks the date field. dataDoc() then returns a null date, and
    // creaDocIn() sends an empty string.
    connect(m_dataDocAutomatica, &QCheckBox::toggled, this, [this](bool checked) {
        m_dataDocButton->setEnabled(!checked);
        m_dataDoc->setEnabled(!checked);
        if (checked)
            setDate(m_dataDoc, {});
    });
    connect(m_dataOrdAutomatica, &QCheckBox::toggled, this, [this](bool checked) {
        m_dataOrdButton->setEnabled(!checked);
        m_dataOrd->setEnabled(!checked);
        if (checked)
            setDate(m_dataOrd, {});
    });
    // If no exit is generated, the ship date choice is disabled and reset to id 0, "Non
    // assegnare".
    connect(m_generaUscita, &QCheckBox::toggled, this, [this](bool checked) {
        m_assDataSpedBox->setEnabled(checked);
        if (!checked)
            m_assDataSped->button(0)->setChecked(true);
    });

    // Exit qualification and the special parcels take the file number alone.
    connect(m_qualificaExit, &QPushButton::clicked, this, [this] {
        m_console->run(std::make_unique<TQualificazioneExit>(m_dataModule, *m_ui,
                                                             TQualificazioneExit::Request{fileNumber()}));
    });
    // This lookup by object name relies on the name given when the button was created above.
    connect(findChild<QPushButton*>(QStringLiteral("ButtonImportColliSpeciali")), &QPushButton::clicked, this,
            [this] {
                m_console->run(std::make_unique<TImportColliSpeciali>(
                    m_dataModule, *m_ui, TImportColliSpeciali::Request{fileNumber()}));
            });
    connectDispatchRows();
    return panel;
}

// Copies the console's opening state into the widgets. The radio ids in keys are dereferenced
// through button(id), so they must be valid ids of their groups: 0 to 3, 0 to 1 and 0 to 2.
void TTrasfRapidoForm::apply(const QuickTransferOpening& o) {
    m_codiceDocCampione->setText(o.keys.codiceDocCampione);
    m_palletIngresso->setText(o.keys.palletIngresso);
    m_ubicazionePallet->setText(o.keys.ubicazionePallet);
    m_riferimentoDoc->button(o.keys.riferimentoDoc)->setChecked(true);
    m_modoGenCartone->button(o.keys.modoGenCartone)->setChecked(true);
    m_assDataSped->button(o.keys.assDataSped)->setChecked(true);
    // Set twice so that the rules run whatever the check box held.
    for (auto [box, value] : {std::pair{m_numDocAutomatico, o.keys.numDocAutomatico},
                              std::pair{m_dataDocAutomatica, o.keys.dataDocAutomatica},
                              std::pair{m_dataOrdAutomatica, o.keys.dataOrdAutomatica},
                              std::pair{m_generaUscita, o.keys.generaUscita}}) {
        // toggled fires only when the state changes. For example, with a value of true and a box
        // that is already checked, the first call unchecks it and the rule re-enables the fields.
        // The second call checks it again, and the rule disables and clears them.
        box->setChecked(!value);
        box->setChecked(value);
    }
    // The dates are set after the rules have run. An opening date therefore survives the blanking
    // done when an automatic box is checked.
    setDate(m_dataDoc, o.dataDoc);
    setDate(m_dataOrd, o.dataOrd);
    // When the exit is forced, the generate box is locked at the value it got from the keys above.
    m_generaUscita->setEnabled(!o.uscitaForzata);

    m_qualificaExit->setVisible(o.showQualificaExit);
    m_arrivoMerceManButton->setVisible(o.showArrivoMerceMan);
    m_arrivoMerceMan->setVisible(o.showArrivoMerceMan);
    // The field starts with the document date as displayed. A blank date shows as the one-space
    // special text, which trimmed() turns into an empty string.
    if (o.showArrivoMerceMan)
        m_arrivoMerceMan->setText(m_dataDoc->text().trimmed());
    m_unionePdf->setVisible(o.showUnionePdf);
    m_packingListMassivo->setVisible(o.showPackingListMassivo);
}

// Reads the widgets back for the console's close(). checkedId() is -1 when no radio button is
// checked, and that is clamped to 0.
QuickTransferKeys TTrasfRapidoForm::keys() const {
    QuickTransferKeys k;
    k.codiceDocCampione = m_codiceDocCampione->text();
    k.palletIngresso = m_palletIngresso->text();
    k.ubicazionePallet = m_ubicazionePallet->text();
    k.riferimentoDoc = std::max(0, m_riferimentoDoc->checkedId());
    k.numDocAutomatico = m_numDocAutomatico->isChecked();
    k.dataDocAutomatica = m_dataDocAutomatica->isChecked();
    k.dataOrdAutomatica = m_dataOrdAutomatica->isChecked();
    k.modoGenCartone = std::max(0, m_modoGenCartone->checkedId());
    k.assDataSped = std::max(0, m_assDataSped->checkedId());
    k.generaUscita = m_generaUscita->isChecked();
    return k;
}

QString TTrasfRapidoForm::fileNumber() const {
    return m_fileNumber->text();
}

// Returns a null QDate when the field shows blank.
QDate TTrasfRapidoForm::dataDoc() const {
    return dateOf(m_dataDoc);
}

QDate TTrasfRapidoForm::dataOrd() const {
    return dateOf(m_dataOrd);
}

// Opens the file number picker. Cancelling the picker leaves the field unchanged. A database error
// raised while building or running it is shown as an error and also leaves the field unchanged.
void TTrasfRapidoForm::pickFileNumber() {
    std::optional<QString> chosen;
    try {
        FileNumberPicker picker(m_dataModule.context(), FileNumberMode::All, m_opening.pickerColumn, this);
        if (picker.exec() == QDialog::Accepted)
            chosen = picker.selectedFileNumber();
    } catch (const fb::Error& e) {
        m_ui->error(e.text());
        return;
    }
    if (!chosen)
        return;
    m_fileNumber->setText(*chosen);
    m_fileNumber->setFocus();
}

void TTrasfRapidoForm::importOrdini() {
    // A blank order date becomes an empty string in the request; any other date is formatted by
    // Formats::date.
    const QDate date = dataOrd();
    m_console->run(std::make_unique<TAcquisizioneOrdini>(
        m_dataModule, *m_ui,
        TAcquisizioneOrdini::Request{fileNumber(), date.isValid() ? Formats::date(date) : QString(),
                                     m_dataOrdAutomatica->isChecked()}));
}

// The carton mode id is clamped to 0 when no radio button is checked.
void TTrasfRapidoForm::pickingVirtuale() {
    m_console->run(std::make_unique<TPickingOrdini>(
        m_dataModule, *m_ui,
        TPickingOrdini::Request{fileNumber(), std::max(0, m_modoGenCartone->checkedId())}));
}

// Connects the buttons that buildOperations() created without a handler by looking them up by
// object name, so these names must match the ones used there.
void TTrasfRapidoForm::connectDispatchRows() {
    auto onClick = [this](const char* name, auto slot) {
        connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this, slot);
    };
    // The entry pallet onto the location; the location is normalised inside the button's run.
    onClick("ButtonPosizionaPallet", [this] {
        // The static_cast in the callback holds because the step passed to run() was created here
        // as a TPosizionaPallet.
        m_console->run(std::make_unique<TPosizionaPallet>(
                           m_dataModule, *m_ui,
                           TPosizionaPallet::Request{m_palletIngresso->text(), m_ubicazionePallet->text()}),
                       [](WarehouseOperation& step) {
                           return static_cast<TPosizionaPallet&>(step).NormalizzaUbicazione();
                       });
    });
    onClick("ButtonConfermaOrdini", [this] {
        m_console->run(std::make_unique<TConfermaOrdini>(
            m_dataModule, *m_ui,
            TConfermaOrdini::Request{fileNumber(), m_numDoc->text(),
                                     std::max(0, m_riferimentoDoc->checkedId())}));
    });
    onClick("ButtonCollegaOrdListaPrel", [this] {
        m_console->run(std::make_unique<TCreaListaPrelievo>(
            m_dataModule, *m_ui,
            TCreaListaPrelievo::Request{fileNumber(), m_generaUscita->isChecked(),
                                        std::max(0, m_assDataSped->checkedId())}));
    });
    onClick("ButtonUscitaMassiva", [this] {
        m_console->run(
            std::make_unique<TUscitaColli>(m_dataModule, *m_ui, TUscitaColli::Request{fileNumber()}));
    });
}

void TTrasfRapidoForm::packingListMassivo() {
    // The console drives the dialog's enabled state through this callback while the massive
    // packing list runs.
    m_console->packingListMassivo([this](bool enabled) { setEnabled(enabled); });
}

void TTrasfRapidoForm::importProdottiCollo() {
    TAcquisizioneProdCol::Request request;
    request.fileNumber = fileNumber();
    // This check box has no member, so it is found by its object name.
    request.forceUpdate = findChild<QCheckBox*>(QStringLiteral("CheckForzaAggProdCol"))->isChecked();
    EntrySteps::importProducts(m_dataModule, *m_ui, request);
}

// Collects the entry fields into a TIngressoColli request and runs the parcel entry. The document
// date is always sent as dd/MM/yyyy, whatever the display format, or as an empty string when it is
// blank.
void TTrasfRapidoForm::creaDocIn() {
    TIngressoColli::Request request;
    request.fileNumber = fileNumber();
    request.sampleDocument = m_codiceDocCampione->text();
    request.palletLabel = m_palletIngresso->text();
    request.documentNumber = m_numeroDoc->text();
    request.automaticNumber = m_numDocAutomatico->isChecked();
    request.documentDate = dataDoc().isValid() ? dataDoc().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    request.automaticDates = m_dataDocAutomatica->isChecked();
    // isVisibleTo(this) follows the setVisible() call in apply() even while the dialog itself is
    // not shown. The arrival date is therefore sent only when the opening enabled that field.
    if (m_arrivoMerceMan->isVisibleTo(this))
        request.arrivalDate = m_arrivoMerceMan->text();
    request.truckReference = m_refTruckMan->text();
    const EntrySteps::ParcelEntryResult entry = EntrySteps::enterParcels(m_dataModule, *m_ui, request);
    // The label follows the checks; a refusal leaves it as it was.
    if (entry.result.outcome != OperationResult::Outcome::Refused) {
        m_avvisoCreaDocIn->setText(QString::fromUtf8(TIngressoColli::kTruckWarning));
        m_avvisoCreaDocIn->setVisible(entry.truckWarning);
    }
}

// Every way of closing reaches done(). Only the first call hands keys() to the console's close(),
// and m_closed stops later calls from closing it again.
void TTrasfRapidoForm::done(int result) {
    if (!m_closed) {
        m_closed = true;
        m_console->close(keys());
    }
    QDialog::done(result);
}

} // namespace corvelane
