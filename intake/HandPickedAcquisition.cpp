#include "intake/HandPickedAcquisition.h"

#include "frame/DataModule.h"
#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "intake/FileAnalysis.h"
#include "intake/InteractionPreLoadPresenter.h"
#include "intake/PostcodeTable.h"
#include "intake/PreLoadPresenter.h"
#include "intake/SenderRegistry.h"
#include "intake/ShipmentInputPreparation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace corvelane {

namespace {

constexpr int kLongestFileName = 50;

// Runs the clean-up when the run leaves its scope, however it leaves.
template <typename CleanUp> class ScopeExit {
public:
    explicit ScopeExit(CleanUp cleanUp) : m_cleanUp(std::move(cleanUp)) {}
    ~ScopeExit() { m_cleanUp(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    CleanUp m_cleanUp;
};

} // namespace

HandPickedAcquisition::HandPickedAcquisition(const AcquisitionRequest& request, PreLoadPresenter* presenter,
                                             ShipmentFileConverter* converter, SenderRegistry* senders,
                                             WritingStage* writing)
    : m_request(request), m_ui(*request.ui),
      m_plainPresenter(presenter ? nullptr : std::make_unique<InteractionPreLoadPresenter>(m_ui)),
      m_presenter(presenter ? *presenter : *m_plainPresenter), m_converter(converter), m_senders(senders),
      m_writing(writing) {
    m_state.dataModule = request.dataModule;
    m_state.ui = &m_ui;
    m_state.dispenser = request.dispenser;
    m_state.chosenFile = request.file;
    m_state.addressErrorsNonBlocking = request.addressErrorsNonBlocking;
    m_state.generateContacts = request.generateContacts;
    m_state.cashCollectionType = request.cashCollectionType;
    m_state.codCollectionType = request.codCollectionType;
    m_state.workType = request.workType;
}

HandPickedAcquisition::~HandPickedAcquisition() = default;

QString HandPickedAcquisition::global(const QString& key) const {
    return m_request.dataModule->context().ValoreTabX(key, false);
}

AcquisitionResult HandPickedAcquisition::run() {
    m_result = {};
    Stop stop = Stop::Refused;
    // The file checks come before anything that would need cleaning up.
    if (m_state.chosenFile.trimmed().isEmpty()) {
        m_ui.warning(QStringLiteral("Selezionare un file"));
    } else if (!QFileInfo::exists(m_state.chosenFile)) {
        m_ui.warning(QStringLiteral("Il file impostato non esiste"));
    } else if (QFileInfo(m_state.chosenFile).fileName().size() <= kLongestFileName ||
               m_ui.ask(
                   QStringLiteral("Attenzione: il nome file è troppo lungo (max 50 car.).\rDurante la "
                                  "creazione dei contatti il nome verrà troncato.\rContinuare lo stesso?"),
                   MessageKind::Warning)) {
        // From here on one clean-up runs on every way out, errors included.
        const ScopeExit cleanUp([this, &stop] { this->cleanUp(stop == Stop::Acquired); });
        try {
            stop = walk();
        } catch (const fb::Error& e) {
            m_ui.error(e.text());
        } catch (const std::exception& e) {
            m_ui.error(QString::fromUtf8(e.what()));
        }
    }
    switch (stop) {
    case Stop::Acquired:
        m_result.outcome = AcquisitionResult::Outcome::Acquired;
        break;
    case Stop::Declined:
        m_result.outcome = AcquisitionResult::Outcome::Declined;
        break;
    case Stop::Refused:
        m_result.outcome =
            m_ui.errorShown() ? AcquisitionResult::Outcome::Failed : AcquisitionResult::Outcome::Refused;
        break;
    }
    m_result.fileNumber = m_state.fileNumber;
    m_result.messages = m_ui.shown();
    return m_result;
}

HandPickedAcquisition::Stop HandPickedAcquisition::walk() {
    if (!prepare())
        return Stop::Refused;
    m_transaction = std::make_unique<fb::Transaction>(m_request.dataModule->context().IBDatabase1(),
                                                      fb::TransactionOptions::concurrencyNoWait());
    m_transaction->start();
    m_state.transaction = m_transaction.get();
    if (!FileAnalysis(m_state, m_senders).run()) {
        m_ui.warning(QStringLiteral("Acquisizione non consentita"));
        return Stop::Refused;
    }
    m_ui.memo(QStringLiteral("Analisi file terminata"));
    const QString question =
        m_state.barcodeMissing
            ? QStringLiteral(
                  "Attenzione\rSono stati rilevati dei dati mancanti:\r\r- Barcode [09]\r\rConfermare "
                  "comunque l'acquisizione?")
            : QStringLiteral("Acquisire il file?");
    if (!m_ui.ask(question, MessageKind::Question))
        return Stop::Declined;
    if (!m_writing) {
        m_ui.memo(
            QStringLiteral("Scrittura delle spedizioni non disponibile in questa installazione: il file "
                           "non è stato acquisito"));
        return Stop::Refused;
    }
    const WritingOutcome written = m_writing->write(m_state);
    m_result.summary = written.summary;
    if (!written)
        return Stop::Refused;
    m_result.fileNumbersWritten << written.fileNumber;
    return Stop::Acquired;
}

bool HandPickedAcquisition::prepare() {
    Interaction& ui = m_ui;

    // Spreadsheets become text, a configured conversion script rewrites the file.
    m_preparation = std::make_unique<ShipmentInputPreparation>(ui, m_converter);
    const auto prepared = m_preparation->prepare({m_state.chosenFile, m_request.excel,
                                                  global(QStringLiteral("CorvelaneConfConvCSV")).trimmed(),
                                                  m_request.skipFirstLine});
    if (!prepared)
        return false;
    m_state.temporaryFiles = m_preparation->temporaryFiles();
    // The console shows the text a workbook became.
    if (m_request.excel)
        m_result.shownFile = prepared->chosenFile;

    if (!readDepositor() || !prepareSenders())
        return false;

    PreLoadInput input;
    input.fileToRead = prepared->fileToRead;
    input.chosenFile = prepared->chosenFile;
    input.depositor = m_state.depositor.code;
    input.cartonSign = m_state.depositor.cartonSign;
    input.skipFirstLine = prepared->skipFirstLine;
    input.autoShipmentNo = m_state.depositor.autoShipmentNo();
    if (!m_state.dispenser->isConnected()) {
        ui.warning(QStringLiteral("Archivio dispenser non connesso: impossibile eseguire il pre-load"));
        return false;
    }
    const PreLoadPresenter::Result preLoad =
        m_presenter.present(*m_request.dataModule, *m_state.dispenser, input);
    // A session whose numbers were handed out is remembered even when the user declines, so
    // that the clean-up marks them.
    m_state.session = preLoad.outcome == PreLoadPresenter::Result::Outcome::Failed ? 0 : preLoad.session;
    if (preLoad.outcome != PreLoadPresenter::Result::Outcome::Accepted)
        return false;
    m_state.integratedFile = preLoad.integratedFile;
    m_state.skipFirstLine = false; // the integrated file has no heading line
    m_result.shownFile = preLoad.integratedFile;

    if (!readContactSettings())
        return false;
    m_state.importChecksDisabled = global(QStringLiteral("DisabilitaControlliImport")) == QLatin1String("1");
    m_state.extraRefOrdChecks = global(QStringLiteral("ControlliDestSuExtraRefOrd")) == QLatin1String("1");
    m_postcodes = std::make_unique<PostcodeTable>(*m_state.dispenser);
    m_state.postcodes = m_postcodes.get();
    return true;
}

bool HandPickedAcquisition::readDepositor() {
    Interaction& ui = *m_state.ui;
    const QString depositor = global(QStringLiteral("DepositanteDepotrix")).trimmed();
    if (depositor.isEmpty()) {
        ui.warning(QStringLiteral("Manca l'impostazione del depositante Depotrix"));
        return false;
    }
    HostDatabases databases(m_request.dataModule->context());
    const QString warehousePath = databases.warehousePath();
    // Left to itself the archive connector would open, or create, a database of the default
    // name wherever the process runs: an unset warehouse database stops here.
    if (warehousePath.isEmpty()) {
        ui.warning(QStringLiteral("Manca l'impostazione dell'archivio Depotrix"));
        return false;
    }
    if (!QFileInfo::exists(warehousePath)) {
        ui.warning(QStringLiteral("Attenzione: l'archivio Depotrix impostato non esiste"));
        return false;
    }
    m_state.depositor = DepositorSettings();
    m_state.depositor.code = depositor;
    m_warehouse = std::make_unique<fb::Attachment>();
    try {
        if (databases.openWarehouse(*m_warehouse)) {
            m_state.warehouse = m_warehouse.get();
            m_state.depositor.read(*m_warehouse, depositor);
        }
    } catch (const std::exception&) {
        // A depositor that cannot be read keeps the defaults; the missing carton sign below
        // stops the acquisition.
        m_state.depositor = DepositorSettings();
        m_state.depositor.code = depositor;
    }
    if (m_state.depositor.cartonSign.isEmpty()) {
        ui.warning(QStringLiteral("Attenzione: il depositante Depotrix \"%1\" non ha la sigla segnacartone")
                       .arg(depositor));
        return false;
    }
    return true;
}

bool HandPickedAcquisition::prepareSenders() {
    const SenderMode mode = m_state.depositor.senderMode();
    if (!needsSenderRegistry(mode))
        return true;
    QString problem;
    if (!m_senders) {
        problem =
            QStringLiteral("Il registro mittenti (ZelkoDesk) non è disponibile in questa installazione");
    } else {
        try {
            m_senders->prepare(mode, m_state.depositor, m_state.dataModule->context());
            m_state.senderRegistry = m_senders;
            return true;
        } catch (const std::exception& e) {
            problem = QString::fromUtf8(e.what());
        }
    }
    m_state.ui->warning(
        QStringLiteral("Attenzione: il depositante Depotrix ha Modalità gestione Mittente impostata su "
                       "\"%1\" ma c'è un errore di configurazione\r\r%2")
            .arg(senderModeName(mode), problem));
    return false;
}

bool HandPickedAcquisition::readContactSettings() {
    if (!m_state.generateContacts)
        return true;
    m_state.contactLine = global(QStringLiteral("LineaContCorveLane")).trimmed();
    m_state.contactClassification = global(QStringLiteral("ClassContCorveLane")).trimmed();
    if (m_state.contactLine.isEmpty()) {
        m_state.ui->warning(QStringLiteral("Attenzione: manca l'impostazione della linea contatti"));
        return false;
    }
    if (m_state.contactClassification.isEmpty()) {
        m_state.ui->warning(
            QStringLiteral("Attenzione: manca l'impostazione della classificazione contatti"));
        return false;
    }
    return true;
}

// What every run leaves behind once the preparation began: an acquired file keeps its
// transaction's work and its identifiers; any other stop rolls back the analysis'
// transaction and marks the pre-load session's identifiers 'ERRORE'. The temporary files
// go in both cases.
void HandPickedAcquisition::cleanUp(bool acquired) noexcept {
    try {
        if (!acquired && m_transaction && m_transaction->isActive())
            m_transaction->rollback();
    } catch (const std::exception&) {
        // The transaction goes with its connection; nothing was written in it.
    }
    m_state.transaction = nullptr;
    for (const QString& name : m_state.temporaryFiles)
        if (!name.isEmpty())
            QFile::remove(name);
    m_preparation.reset(); // the private folder of the conversions goes with it
    if (!acquired && m_state.dispenser) {
        try {
            PreLoadCorveLane::markSessionError(*m_state.dispenser, m_state.session, m_ui);
        } catch (const std::exception&) {
            // Reported by the marking itself; the stop it follows is already shown.
        }
    }
}

} // namespace corvelane
