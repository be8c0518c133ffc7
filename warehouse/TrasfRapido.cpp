/*
 * Backs the quick-transfer console. open reads the console's unprefixed global keys and
 * configuration flags into a QuickTransferOpening, and close writes the editable keys back through
 * writeGlobalKeys. The other methods show help texts or pass work on to OperationRunner and
 * PackingListLauncher. Replica work, read from TipoLavCorveLane, forces exit generation and
 * chooses the picker column. The PDF pairing configuration is read again on each open, and any
 * warning from it is shown at once.
 */
#include "warehouse/TrasfRapido.h"

#include "frame/DataModule.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "warehouse/TrasfDepotrixParams.h"
#include "warehouse/WarehouseOperation.h"
#include "warehouse/WarehouseSettings.h"

namespace corvelane {

namespace {

// Any out-of-range or unreadable number gives item 0: "5" with 3 items gives 0. This differs from
// TrasfDepotrixParams::load, where each choice has its own default.
int radioIndex(const QString& text, int count) {
    const int index = WarehouseSettings::toInteger(text);
    return index >= 0 && index < count ? index : 0;
}

QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QuickTransferConsole::QuickTransferConsole(TDataModuleCorvelane& dataModule, Interaction& ui)
    : m_dataModule(dataModule), m_ui(ui) {}

// Asked of the data module on every call rather than kept.
TTabXForm& QuickTransferConsole::context() const {
    return m_dataModule.context();
}

QuickTransferOpening QuickTransferConsole::open() {
    TTabXForm& c = context();
    auto text = [&](const char* key) { return c.ValoreTabX(QLatin1String(key), false); };
    auto isSet = [&](const char* key) { return text(key) == QLatin1String("1"); };

    QuickTransferOpening o;
    o.keys.codiceDocCampione = text("CodiceDocCampione");
    o.keys.palletIngresso = text("PalletIngresso");
    o.keys.ubicazionePallet = text("UbicazionePallet");
    o.keys.riferimentoDoc = radioIndex(text("DDTDepSuNumDoc"), kRiferimentoDoc);
    o.keys.numDocAutomatico = isSet("AssNumDocDaSegnaDoc");
    o.keys.dataDocAutomatica = isSet("DataDocInAuto");
    o.keys.dataOrdAutomatica = isSet("DataOrdAuto");
    o.keys.modoGenCartone = radioIndex(text("ModoGenCartone"), kModoGenCartone);
    o.keys.assDataSped = radioIndex(text("AssDataSped"), kAssDataSped);
    // Today comes from the data module's clock. Each date is filled in only when its automatic
    // setting is off; otherwise it is left as the opening's default.
    const QDate today = m_dataModule.clock().now().date();
    if (!o.keys.dataDocAutomatica)
        o.dataDoc = today;
    if (!o.keys.dataOrdAutomatica)
        o.dataOrd = today;

    const bool replica = text("TipoLavCorveLane") == QLatin1String("1");
    o.uscitaForzata = replica;
    // In replica work the stored GeneraUscita is ignored and the exit is on; uscitaForzata records
    // that it was forced.
    o.keys.generaUscita = replica || isSet("GeneraUscita");
    // kReplicaWork is passed for replica work and 0 otherwise.
    o.pickerColumn = WarehouseSettings::shipmentNameColumn(replica ? WarehouseSettings::kReplicaWork : 0);

    o.showQualificaExit = isSet("ConfigQualificaExit");
    o.showArrivoMerceMan = isSet("ConfigArrMerceMan");
    o.showPackingListMassivo = isSet("ConfigPackListMass");
    o.pdf = PdfPairingConfiguration::read(c);
    // The warning is shown during open, before the opening is returned.
    if (!o.pdf.warning.isEmpty())
        m_ui.warning(o.pdf.warning);
    // PDF merging is offered only when the mass packing list is enabled and the PDF configuration
    // is complete.
    o.showUnionePdf = o.showPackingListMassivo && o.pdf.complete;
    return o;
}

// The ten keys are written together through writeGlobalKeys. A database error is shown to the user
// and gives false instead of propagating.
bool QuickTransferConsole::close(const QuickTransferKeys& keys) {
    try {
        writeGlobalKeys(context(),
                        {
                            {QStringLiteral("CodiceDocCampione"), keys.codiceDocCampione},
                            {QStringLiteral("PalletIngresso"), keys.palletIngresso},
                            {QStringLiteral("UbicazionePallet"), keys.ubicazionePallet},
                            {QStringLiteral("DDTDepSuNumDoc"), QString::number(keys.riferimentoDoc)},
                            {QStringLiteral("ModoGenCartone"), QString::number(keys.modoGenCartone)},
                            {QStringLiteral("AssDataSped"), QString::number(keys.assDataSped)},
                            {QStringLiteral("AssNumDocDaSegnaDoc"), flag(keys.numDocAutomatico)},
                            {QStringLiteral("DataDocInAuto"), flag(keys.dataDocAutomatica)},
                            {QStringLiteral("DataOrdAuto"), flag(keys.dataOrdAutomatica)},
                            {QStringLiteral("GeneraUscita"), flag(keys.generaUscita)},
                        });
    } catch (const fb::Error& e) {
        m_ui.error(QStringLiteral("Errore durante il salvataggio dei parametri:\r%1").arg(e.text()));
        return false;
    }
    return true;
}

// Help texts only: no key is read or changed.
void QuickTransferConsole::helpDataDocAutomatica() {
    m_ui.information(
        QStringLiteral("Implementazione fatta per Palvo_Dep.\rLa data automatica di entrata viene letta "
                       "dal campo CORVELANE_COLLI.INFO2D"));
}

void QuickTransferConsole::helpDataOrdAutomatica() {
    m_ui.information(
        QStringLiteral("Implementazione fatta per Palvo_Dep.\rLa data automatica di uscita viene letta "
                       "dal campo CORVELANE.INFO4M"));
}

void QuickTransferConsole::helpModoGenCartone() {
    m_ui.information(QStringLiteral("La funzionalità di picking virtuale è sempre stata usata in contesti "
                                    "operativi dove ogni collo corrisponde ad "
                                    "un cartone ed i seriali coincidono.\rQuesto scenario in modalità "
                                    "Palvo_Dep non è possibile in quanto i "
                                    "seriali colli superano i 15 caratteri ammessi per il segna-cartone"));
}

// A new OperationRunner is built for each call with the console's interaction, and ownership of
// the operation passes to it.
OperationResult QuickTransferConsole::run(std::unique_ptr<WarehouseOperation> operation,
                                          const OperationRunner::Prelude& prelude,
                                          const OperationRunner::AfterChecks& afterChecks) {
    return OperationRunner(m_ui).run(std::move(operation), prelude, afterChecks);
}

// A new launcher is built on the context for each call; the enabling callback is passed through
// unchanged.
PackingListLauncher::Result
QuickTransferConsole::packingListMassivo(const std::function<void(bool)>& setConsoleEnabled) {
    return PackingListLauncher(context(), m_ui).run(setConsoleEnabled);
}

} // namespace corvelane
