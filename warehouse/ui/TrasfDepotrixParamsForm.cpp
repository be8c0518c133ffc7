/*
 * Builds the modal dialog that edits the automatic quick transfer parameters and moves them
 * between its widgets and a TransferParameters value. The constructor lays out five groups of
 * check boxes, combo boxes and line edits, then fills them from TrasfDepotrixParams::load for the
 * data module's context. parameters() reads the widgets back and setParameters() writes them.
 * confirm() passes parameters() to TrasfDepotrixParams::save and closes the dialog only when the
 * save reports Saved. Messages go through an Interaction, which is either the one passed in or a
 * QtInteraction the form owns.
 */
#include "warehouse/ui/TrasfDepotrixParamsForm.h"

#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "frame/ui/QtInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvelane {

namespace {

// Every enable check box has the same "Abilita" caption, so only the object name given here tells
// them apart when they are looked up by name.
QCheckBox* enableBox(const QString& name, QWidget* parent) {
    auto* box = new QCheckBox(QStringLiteral("Abilita"), parent);
    box->setObjectName(name);
    return box;
}

// A plain line edit with no length limit; the object name is its only identity for lookup by name.
QLineEdit* field(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

// This public entry point has no Interaction. It passes a null pointer, so the private constructor
// creates and owns a QtInteraction.
TTrasfDepotrixParamsForm::TTrasfDepotrixParamsForm(TDataModuleCorvelane& dataModule, QWidget* parent)
    : TTrasfDepotrixParamsForm(dataModule, nullptr, parent) {}

// This constructor passes the address of the given Interaction, so the form uses it and does not
// create one. The caller must keep it alive for as long as the form exists.
TTrasfDepotrixParamsForm::TTrasfDepotrixParamsForm(TDataModuleCorvelane& dataModule, Interaction& ui,
                                                   QWidget* parent)
    : TTrasfDepotrixParamsForm(dataModule, &ui, parent) {}

TTrasfDepotrixParamsForm::TTrasfDepotrixParamsForm(TDataModuleCorvelane& dataModule, Interaction* ui,
                                                   QWidget* parent)
    : QDialog(parent), m_dataModule(dataModule) {
    setObjectName(QStringLiteral("TrasfDepotrixParamsForm"));
    setModal(true);
    TTabXForm& context = dataModule.context();
    setWindowTitle(QStringLiteral("Configurazione trasferimento rapido automatico - Utente: %1 - Ditta: %2")
                       .arg(context.GetNomeUser(), context.GetNomeDitta()));
    // After this branch m_ui is never null. It is either the caller's Interaction or a
    // QtInteraction parented to the dialog and held in m_ownInteraction.
    if (ui) {
        m_ui = ui;
    } else {
        m_ownInteraction = std::make_unique<QtInteraction>(this);
        m_ui = m_ownInteraction.get();
    }
    // This is the shared item list for the yes/no combos. Index 0 is No and index 1 is Si, which
    // parameters() and setParameters() map to false and true.
    const QStringList siNo = {QStringLiteral("No"), QStringLiteral("Si")};
    auto* layout = new QVBoxLayout(this);

    auto* ingresso = new QGroupBox(QStringLiteral("Ingresso"), this);
    ingresso->setObjectName(QStringLiteral("GroupIngresso"));
    auto* ingressoForm = new QFormLayout(ingresso);
    m_ingresso = enableBox(QStringLiteral("CheckIngresso"), ingresso);
    ingressoForm->addRow(m_ingresso);
    // combo() creates the box with the dialog as parent, and addRow then places it inside the
    // group box's form layout.
    m_importProdotti = combo(QStringLiteral("ComboImportProd"), siNo);
    ingressoForm->addRow(QStringLiteral("Import prodotti collo:"), m_importProdotti);
    m_codDocCampione = field(QStringLiteral("EditCodDocCampione"), ingresso);
    ingressoForm->addRow(QStringLiteral("Codice doc. Campione:"), m_codDocCampione);
    m_palletIngresso = field(QStringLiteral("EditPalletIngresso"), ingresso);
    ingressoForm->addRow(QStringLiteral("Pallet per ingresso:"), m_palletIngresso);
    m_ubicazionePallet = field(QStringLiteral("EditUbicazionePallet"), ingresso);
    ingressoForm->addRow(QStringLiteral("Ubicazione:"), m_ubicazionePallet);
    // The chosen index, 0 or 1, is stored as tipoDataIngresso as it is, so the order of the items
    // is the meaning of the saved value.
    m_tipoDataIngresso = combo(QStringLiteral("ComboTipoDataIngresso"),
                               {QStringLiteral("Odierna"), QStringLiteral("Info2D [70]")});
    ingressoForm->addRow(QStringLiteral("Data ingresso:"), m_tipoDataIngresso);
    layout->addWidget(ingresso);

    auto* qualificazione = new QGroupBox(QStringLiteral("Qualificazione Exit"), this);
    qualificazione->setObjectName(QStringLiteral("GroupQualificazione"));
    auto* qualificazioneForm = new QFormLayout(qualificazione);
    m_qualificazione = enableBox(QStringLiteral("CheckQualificazione"), qualificazione);
    qualificazioneForm->addRow(m_qualificazione);
    layout->addWidget(qualificazione);

    auto* ordini = new QGroupBox(QStringLiteral("Import ordini"), this);
    ordini->setObjectName(QStringLiteral("GroupImportOrdini"));
    auto* ordiniForm = new QFormLayout(ordini);
    // Order import has no enable check box, only a fixed label, so parameters() produces no on/off
    // flag for this group.
    auto* always = new QLabel(QStringLiteral("Abilitato"), ordini);
    always->setObjectName(QStringLiteral("LabelImportOrdiniAbilitato"));
    ordiniForm->addRow(always);
    m_tipoDataOrdine = combo(QStringLiteral("ComboTipoDataOrdine"),
                             {QStringLiteral("Odierna"), QStringLiteral("Info4M [72]")});
    ordiniForm->addRow(QStringLiteral("Data ordine:"), m_tipoDataOrdine);
    m_tipoCodCartone = combo(QStringLiteral("ComboTipoCodCartone"),
                             {QStringLiteral("Uguale a segnacollo"), QStringLiteral("KTW + Progr.")});
    ordiniForm->addRow(QStringLiteral("Cod. cartone picking:"), m_tipoCodCartone);
    // The four choices are stored by index, 0 to 3, in tipoRifDocConf. Reordering these items
    // would change what already saved values mean.
    m_tipoRifDocConf =
        combo(QStringLiteral("ComboTipoRifDocConf"),
              {QStringLiteral("Nessuno"), QStringLiteral("Extra Ref. Ord. [30]"),
               QStringLiteral("Data e num. ord. dep."), QStringLiteral("Date [02] e Shipment No [03]")});
    ordiniForm->addRow(QStringLiteral("Rif. doc. conferma:"), m_tipoRifDocConf);
    layout->addWidget(ordini);

    auto* packing = new QGroupBox(QStringLiteral("Packing list"), this);
    packing->setObjectName(QStringLiteral("GroupPacking"));
    auto* packingForm = new QFormLayout(packing);
    m_packing = enableBox(QStringLiteral("CheckPacking"), packing);
    packingForm->addRow(m_packing);
    // The PDF merge option is shown as a fixed "Si" label rather than an editable widget, so
    // parameters() reads nothing for it.
    packingForm->addRow(QStringLiteral("Unione doppi PDF:"), new QLabel(QStringLiteral("Si"), packing));
    layout->addWidget(packing);

    auto* lisPrel = new QGroupBox(QStringLiteral("Liste Prelievo"), this);
    lisPrel->setObjectName(QStringLiteral("GroupLisPrel"));
    auto* lisPrelForm = new QFormLayout(lisPrel);
    m_lisPrel = enableBox(QStringLiteral("CheckLisPrel"), lisPrel);
    lisPrelForm->addRow(m_lisPrel);
    m_uscitaColli = combo(QStringLiteral("ComboUscitaColli"), siNo);
    lisPrelForm->addRow(QStringLiteral("Uscita colli:"), m_uscitaColli);
    m_tipoDataSpediz =
        combo(QStringLiteral("ComboTipoDataSpediz"),
              {QStringLiteral("Non ass."), QStringLiteral("Odierna"), QStringLiteral("Data ordine")});
    lisPrelForm->addRow(QStringLiteral("Data spedizione:"), m_tipoDataSpediz);
    layout->addWidget(lisPrel);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Ok is wired to confirm() and not to accept(), so a refused or failed save leaves the dialog
    // open.
    connect(ok, &QPushButton::clicked, this, &TTrasfDepotrixParamsForm::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The widgets are filled only after every one of them exists, because setParameters()
    // dereferences all the widget members.
    setParameters(TrasfDepotrixParams::load(context));
}

TTrasfDepotrixParamsForm::~TTrasfDepotrixParamsForm() = default;

QComboBox* TTrasfDepotrixParamsForm::combo(const QString& name, const QStringList& items) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

// Turns the widget state into a TransferParameters. Check boxes become bools, yes/no combos become
// currentIndex() == 1, and the other combos keep their raw index. For example, Si in Uscita colli
// gives uscitaColli true, and an index of -1 with nothing selected reads as false.
TransferParameters TTrasfDepotrixParamsForm::parameters() const {
    TransferParameters p;
    p.ingresso = m_ingresso->isChecked();
    p.importProdotti = m_importProdotti->currentIndex() == 1;
    p.codDocCampione = m_codDocCampione->text();
    p.palletIngresso = m_palletIngresso->text();
    p.ubicazionePallet = m_ubicazionePallet->text();
    p.tipoDataIngresso = m_tipoDataIngresso->currentIndex();
    p.qualificazione = m_qualificazione->isChecked();
    p.tipoDataOrdine = m_tipoDataOrdine->currentIndex();
    p.tipoCodCartone = m_tipoCodCartone->currentIndex();
    p.tipoRifDocConf = m_tipoRifDocConf->currentIndex();
    p.packing = m_packing->isChecked();
    p.lisPrel = m_lisPrel->isChecked();
    p.uscitaColli = m_uscitaColli->currentIndex() == 1;
    p.tipoDataSpediz = m_tipoDataSpediz->currentIndex();
    return p;
}

// This is the inverse of parameters(). Yes/no flags select index 1 or 0, and the other integers
// select the combo index directly.
void TTrasfDepotrixParamsForm::setParameters(const TransferParameters& p) {
    m_ingresso->setChecked(p.ingresso);
    m_importProdotti->setCurrentIndex(p.importProdotti ? 1 : 0);
    m_codDocCampione->setText(p.codDocCampione);
    m_palletIngresso->setText(p.palletIngresso);
    m_ubicazionePallet->setText(p.ubicazionePallet);
    m_tipoDataIngresso->setCurrentIndex(p.tipoDataIngresso);
    m_qualificazione->setChecked(p.qualificazione);
    m_tipoDataOrdine->setCurrentIndex(p.tipoDataOrdine);
    m_tipoCodCartone->setCurrentIndex(p.tipoCodCartone);
    m_tipoRifDocConf->setCurrentIndex(p.tipoRifDocConf);
    m_packing->setChecked(p.packing);
    m_lisPrel->setChecked(p.lisPrel);
    m_uscitaColli->setCurrentIndex(p.uscitaColli ? 1 : 0);
    m_tipoDataSpediz->setCurrentIndex(p.tipoDataSpediz);
}

// Saves the current widget values and acts on the outcome. Saved accepts the dialog. Refused shows
// the message as a warning and Failed shows it as an error, and in both cases the dialog stays
// open so the user can correct the values and retry.
void TTrasfDepotrixParamsForm::confirm() {
    const TrasfDepotrixParams::Result result =
        TrasfDepotrixParams::save(m_dataModule.context(), parameters());
    switch (result.outcome) {
    case TrasfDepotrixParams::Result::Outcome::Saved:
        accept();
        return;
    case TrasfDepotrixParams::Result::Outcome::Refused:
        m_ui->warning(result.message);
        return;
    case TrasfDepotrixParams::Result::Outcome::Failed:
        m_ui->error(result.message);
        return;
    }
}

// Uses the two-argument constructor, so the form creates its own QtInteraction. The stack form is
// destroyed when this function returns.
bool openTransferParameters(TDataModuleCorvelane& dataModule, QWidget* parent) {
    TTrasfDepotrixParamsForm form(dataModule, parent);
    return form.exec() == QDialog::Accepted;
}

} // namespace corvelane
