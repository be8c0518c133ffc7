/*
 * Turns the shipment file the user picked into a PreparedFile for the analysis, one step after
 * another: input preparation (workbook to text, optional conversion script), the depositor's
 * settings from the warehouse database, the sender registry, the pre-load on the dispenser
 * archive, the contact settings and the analysis switches. A step that fails shows its own warning
 * and ends prepare with an Outcome whose file is empty, so the order of the steps is also the
 * order of the checks. What must be undone later, the input preparation and a pre-load session,
 * goes to the AcquisitionCleanUp as soon as it exists.
 */
#include "intake/AcquisitionPreparation.h"

#include "frame/DataModule.h"
#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "intake/AcquisitionCleanUp.h"
#include "intake/AcquisitionRequest.h"
#include "intake/PostcodeTable.h"
#include "intake/PreLoadPresenter.h"
#include "intake/SenderRegistry.h"
#include "intake/ShipmentInputPreparation.h"
#include "platform/db/Attachment.h"

#include <QFileInfo>

#include <stdexcept>

namespace corvelane {

AcquisitionPreparation::AcquisitionPreparation(const AcquisitionRequest& request, Interaction& ui,
                                               PreLoadPresenter& presenter, ShipmentFileConverter* converter,
                                               SenderRegistry* senders)
    : m_request(request), m_ui(ui), m_presenter(presenter), m_converter(converter), m_senders(senders) {}

// Every setting this class reads comes through here, from the data module's context; callers do
// their own trimming and comparing.
QString AcquisitionPreparation::global(const QString& key) const {
    return m_request.dataModule->context().ValoreTabX(key, false);
}

AcquisitionPreparation::Outcome AcquisitionPreparation::prepare(AcquisitionCleanUp& cleanUp) {
    Outcome outcome;

    // Spreadsheets become text, a configured conversion script rewrites the file.
    auto input = std::make_unique<ShipmentInputPreparation>(m_ui, m_converter);
    // The reference is taken before ownership moves into cleanUp, because input must not be used
    // after the move; cleanUp then keeps the object so it can undo what it leaves behind.
    ShipmentInputPreparation& inputPreparation = *input;
    cleanUp.keepInput(std::move(input));
    const auto prepared = inputPreparation.prepare({m_request.file, m_request.excel,
                                                    global(QStringLiteral("CorvelaneConfConvCSV")).trimmed(),
                                                    m_request.skipFirstLine});
    // An empty result means the input could not be prepared; the Outcome goes back with neither
    // file nor shownFile.
    if (!prepared)
        return outcome;
    // The console shows the text a workbook became.
    if (m_request.excel)
        outcome.shownFile = prepared->chosenFile;

    PreparedFile file;
    // The PreparedFile keeps the user's original path; the converted path goes only into the
    // pre-load input below.
    file.chosenFile = m_request.file;
    // The short-circuit order matters: prepareSenders reads the sender mode from the depositor
    // that readDepositor has just filled in.
    if (!readDepositor(file) || !prepareSenders(file))
        return outcome;

    PreLoadInput preLoadInput;
    preLoadInput.fileToRead = prepared->fileToRead;
    preLoadInput.chosenFile = prepared->chosenFile;
    preLoadInput.depositor = file.depositor.code;
    preLoadInput.cartonSign = file.depositor.cartonSign;
    preLoadInput.skipFirstLine = prepared->skipFirstLine;
    preLoadInput.autoShipmentNo = file.depositor.autoShipmentNo();
    // Checked just before the presenter runs, so a missing dispenser is reported only once the
    // depositor and sender checks have passed.
    if (!m_request.dispenser->isConnected()) {
        m_ui.warning(QStringLiteral("Archivio dispenser non connesso: impossibile eseguire il pre-load"));
        return outcome;
    }
    const PreLoadPresenter::Result preLoad =
        m_presenter.present(*m_request.dataModule, *m_request.dispenser, preLoadInput);
    // A session whose numbers were handed out is marked at the end even when the user
    // declines.
    if (preLoad.outcome != PreLoadPresenter::Result::Outcome::Failed)
        cleanUp.setSession(preLoad.session);
    // Only an accepted pre-load goes on; after a refusal shownFile still holds the workbook's
    // text, if any, and cleanUp already has the session.
    if (preLoad.outcome != PreLoadPresenter::Result::Outcome::Accepted)
        return outcome;
    file.session = preLoad.session;
    file.integratedFile = preLoad.integratedFile;
    file.skipFirstLine = false; // the integrated file has no heading line
    outcome.shownFile = preLoad.integratedFile;

    if (!readContactSettings(file))
        return outcome;
    // Only the exact text "1" turns a switch on: the value is not trimmed, so " 1" or "true" leave
    // it off.
    file.importChecksDisabled = global(QStringLiteral("DisabilitaControlliImport")) == QLatin1String("1");
    file.extraRefOrdChecks = global(QStringLiteral("ControlliDestSuExtraRefOrd")) == QLatin1String("1");
    file.postcodes = std::make_unique<PostcodeTable>(*m_request.dispenser);
    // outcome.file is set only here, so every earlier return leaves it empty.
    outcome.file = std::move(file);
    return outcome;
}

// Requires a depositor code and an existing warehouse database before the database is touched,
// then reads the depositor and accepts it only if it has a carton sign.
bool AcquisitionPreparation::readDepositor(PreparedFile& file) {
    const QString depositor = global(QStringLiteral("DepositanteDepotrix")).trimmed();
    if (depositor.isEmpty()) {
        m_ui.warning(QStringLiteral("Manca l'impostazione del depositante Depotrix"));
        return false;
    }
    HostDatabases databases(m_request.dataModule->context());
    const QString warehousePath = databases.warehousePath();
    // Left to itself the archive connector would open, or create, a database of the default
    // name wherever the process runs: an unset warehouse database stops here.
    if (warehousePath.isEmpty()) {
        m_ui.warning(QStringLiteral("Manca l'impostazione dell'archivio Depotrix"));
        return false;
    }
    if (!QFileInfo::exists(warehousePath)) {
        m_ui.warning(QStringLiteral("Attenzione: l'archivio Depotrix impostato non esiste"));
        return false;
    }
    // Reset first so nothing from an earlier value of file.depositor survives a failed or skipped
    // read.
    file.depositor = DepositorSettings();
    file.depositor.code = depositor;
    auto warehouse = std::make_unique<fb::Attachment>();
    try {
        // If the warehouse does not open, read is skipped and the unopened attachment is dropped
        // with the local pointer, leaving file.warehouse unset.
        if (databases.openWarehouse(*warehouse)) {
            file.warehouse = std::move(warehouse);
            file.depositor.read(*file.warehouse, depositor);
        }
    } catch (const std::exception&) {
        // A depositor that cannot be read keeps the defaults; the missing carton sign below
        // stops the acquisition.
        file.depositor = DepositorSettings();
        file.depositor.code = depositor;
    }
    if (file.depositor.cartonSign.isEmpty()) {
        m_ui.warning(QStringLiteral("Attenzione: il depositante Depotrix \"%1\" non ha la sigla segnacartone")
                         .arg(depositor));
        return false;
    }
    return true;
}

// Only sender modes that need the registry go further; the registry is prepared with the depositor
// and the context, and on success the same object is shared with the file, neither copied nor
// owned.
bool AcquisitionPreparation::prepareSenders(PreparedFile& file) {
    const SenderMode mode = file.depositor.senderMode();
    if (!needsSenderRegistry(mode))
        return true;
    QString problem;
    if (!m_senders) {
        problem =
            QStringLiteral("Il registro mittenti (ZelkoDesk) non è disponibile in questa installazione");
    } else {
        try {
            m_senders->prepare(mode, file.depositor, m_request.dataModule->context());
            file.senderRegistry = m_senders;
            return true;
        } catch (const std::exception& e) {
            // The exception text becomes the second part of the warning below.
            problem = QString::fromUtf8(e.what());
        }
    }
    m_ui.warning(
        QStringLiteral("Attenzione: il depositante Depotrix ha Modalità gestione Mittente impostata su "
                       "\"%1\" ma c'è un errore di configurazione\r\r%2")
            .arg(senderModeName(mode), problem));
    return false;
}

// Contact settings matter only when contacts are generated; both values are trimmed and the line
// is checked first, so at most one warning is shown.
bool AcquisitionPreparation::readContactSettings(PreparedFile& file) {
    if (!m_request.generateContacts)
        return true;
    file.contactLine = global(QStringLiteral("LineaContCorveLane")).trimmed();
    file.contactClassification = global(QStringLiteral("ClassContCorveLane")).trimmed();
    if (file.contactLine.isEmpty()) {
        m_ui.warning(QStringLiteral("Attenzione: manca l'impostazione della linea contatti"));
        return false;
    }
    if (file.contactClassification.isEmpty()) {
        m_ui.warning(QStringLiteral("Attenzione: manca l'impostazione della classificazione contatti"));
        return false;
    }
    return true;
}

} // namespace corvelane
