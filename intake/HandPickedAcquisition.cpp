#include "intake/HandPickedAcquisition.h"

#include "console/ImportConsole.h"
#include "frame/DataModule.h"
#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "intake/FileAnalysis.h"
#include "intake/PostcodeTable.h"
#include "intake/PreLoadPresenter.h"
#include "intake/SenderRegistry.h"
#include "intake/ShipmentInputPreparation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

#include <stdexcept>

namespace corvelane {

namespace {

constexpr int kLongestFileName = 50;

} // namespace

HandPickedAcquisition::HandPickedAcquisition(ImportConsole& console, PreLoadPresenter& presenter,
                                             ShipmentFileConverter* converter, SenderRegistry* senders,
                                             WritingStage* writing)
    : m_console(console), m_presenter(presenter), m_converter(converter), m_senders(senders),
      m_writing(writing) {
    m_state.dataModule = &console.dataModule();
    m_state.ui = &console.interaction();
    m_state.console = &console;
    m_state.dispenser = &console.DatabaseDispenser();
    m_state.chosenFile = console.fileName();
    m_state.skipFirstLineAtStart = console.option(ImportConsole::Option::SaltaPrimaRiga);
    m_state.addressErrorsNonBlocking = console.option(ImportConsole::Option::ErroriIndirizzoNonBloccanti);
    m_state.generateContacts = console.generateContacts();
    m_state.cashCollectionType = console.cashCollectionType();
    m_state.codCollectionType = console.codCollectionType();
    m_state.workType = console.workType();
}

HandPickedAcquisition::~HandPickedAcquisition() = default;

QString HandPickedAcquisition::global(const QString& key) const {
    return m_console.context().ValoreTabX(key, false);
}

HandPickedAcquisition::Outcome HandPickedAcquisition::run() {
    Interaction& ui = *m_state.ui;
    // The file checks come before anything that would need cleaning up.
    if (m_state.chosenFile.trimmed().isEmpty()) {
        ui.warning(QStringLiteral("Selezionare un file"));
        return Outcome::Stopped;
    }
    if (!QFileInfo::exists(m_state.chosenFile)) {
        ui.warning(QStringLiteral("Il file impostato non esiste"));
        return Outcome::Stopped;
    }
    if (QFileInfo(m_state.chosenFile).fileName().size() > kLongestFileName &&
        !ui.ask(
            QStringLiteral("Attenzione: il nome file è troppo lungo (max 50 car.).\rDurante la creazione dei "
                           "contatti il nome verrà troncato.\rContinuare lo stesso?"),
            MessageKind::Warning))
        return Outcome::Stopped;

    try {
        if (!prepare()) {
            cleanUp();
            return Outcome::Refused;
        }
        m_transaction = std::make_unique<fb::Transaction>(m_console.context().IBDatabase1(),
                                                          fb::TransactionOptions::concurrencyNoWait());
        m_transaction->start();
        m_state.transaction = m_transaction.get();
        if (!FileAnalysis(m_state, m_senders).run()) {
            ui.warning(QStringLiteral("Acquisizione non consentita"));
            cleanUp();
            return Outcome::Refused;
        }
        ui.memo(QStringLiteral("Analisi file terminata"));
        const QString question =
            m_state.barcodeMissing
                ? QStringLiteral(
                      "Attenzione\rSono stati rilevati dei dati mancanti:\r\r- Barcode [09]\r\rConfermare "
                      "comunque l'acquisizione?")
                : QStringLiteral("Acquisire il file?");
        if (!ui.ask(question, MessageKind::Question)) {
            cleanUp();
            return Outcome::Declined;
        }
        if (!m_writing) {
            ui.memo(QStringLiteral(
                "Scrittura delle spedizioni non disponibile in questa installazione: il file non è "
                "stato acquisito"));
            cleanUp();
            return Outcome::NotWritten;
        }
        const bool written = m_writing->write(m_state);
        // The writing stage cleans up after itself; what is left of it here costs nothing.
        if (!written) {
            cleanUp();
            return Outcome::NotWritten;
        }
        m_console.deleteTemporaryFiles(m_state.temporaryFiles);
        m_preparation.reset();
        m_console.setOption(ImportConsole::Option::SaltaPrimaRiga, m_state.skipFirstLineAtStart);
        return Outcome::Handed;
    } catch (const fb::Error& e) {
        ui.error(e.text());
    } catch (const std::exception& e) {
        ui.error(QString::fromUtf8(e.what()));
    }
    cleanUp();
    return Outcome::Refused;
}

bool HandPickedAcquisition::prepare() {
    Interaction& ui = *m_state.ui;

    // Spreadsheets become text, a configured conversion script rewrites the file.
    m_preparation = std::make_unique<ShipmentInputPreparation>(ui, m_converter);
    const bool excel = m_console.fileType() == ImportConsole::FileType::Excel;
    const auto prepared = m_preparation->prepare({m_state.chosenFile, excel,
                                                  global(QStringLiteral("CorvelaneConfConvCSV")).trimmed(),
                                                  m_console.option(ImportConsole::Option::SaltaPrimaRiga)});
    if (!prepared)
        return false;
    m_state.temporaryFiles = m_preparation->temporaryFiles();
    if (excel)
        m_console.setFileName(prepared->chosenFile);
    // A converted file has no heading line.
    m_console.setOption(ImportConsole::Option::SaltaPrimaRiga, prepared->skipFirstLine);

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
        m_presenter.present(m_console.dataModule(), *m_state.dispenser, input);
    // A session whose numbers were handed out is remembered even when the user declines, so
    // that the clean-up marks them.
    m_state.session = preLoad.outcome == PreLoadPresenter::Result::Outcome::Failed ? 0 : preLoad.session;
    if (preLoad.outcome != PreLoadPresenter::Result::Outcome::Accepted)
        return false;
    m_state.integratedFile = preLoad.integratedFile;
    m_state.skipFirstLine = false; // the integrated file has no heading line
    m_console.setFileName(preLoad.integratedFile);
    m_console.setOption(ImportConsole::Option::SaltaPrimaRiga, false);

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
    HostDatabases databases(m_console.context());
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
    const int mode = SenderRegistry::mode(m_state.depositor.modoGestioneMittente);
    if (!SenderRegistry::needsRegistry(mode))
        return true;
    QString problem;
    if (!m_senders) {
        problem =
            QStringLiteral("Il registro mittenti (ZelkoDesk) non è disponibile in questa installazione");
    } else {
        try {
            m_senders->prepare(mode, m_state.depositor);
            m_state.senderRegistry = m_senders;
            return true;
        } catch (const std::exception& e) {
            problem = QString::fromUtf8(e.what());
        }
    }
    m_state.ui->warning(
        QStringLiteral("Attenzione: il depositante Depotrix ha Modalità gestione Mittente impostata su "
                       "\"%1\" ma c'è un errore di configurazione\r\r%2")
            .arg(SenderRegistry::modeName(mode), problem));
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

void HandPickedAcquisition::cleanUp() {
    if (m_transaction && m_transaction->isActive()) {
        try {
            m_transaction->rollback();
        } catch (const std::exception&) {
            // The transaction goes with its connection; nothing was written in it.
        }
    }
    m_state.transaction = nullptr;
    m_console.deleteTemporaryFiles(m_state.temporaryFiles);
    m_preparation.reset(); // the private folder of the conversions goes with it
    PreLoadCorveLane::markSessionError(*m_state.dispenser, m_state.session, *m_state.ui);
    m_console.setOption(ImportConsole::Option::SaltaPrimaRiga, m_state.skipFirstLineAtStart);
}

} // namespace corvelane
