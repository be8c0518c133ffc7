/*
 * Writes a prepared shipment file through ShipmentWriting inside the analysis' transaction,
 * commits it, then runs up to three follow-up steps: marking Replica rows, coding new senders and
 * registering pallets. The helpers for those steps come through the constructor and setters; when
 * one is absent its step reports that it is not configured. A failure before the commit rolls back
 * and marks the pre-load session; failures after it only reach the memo or an error box. write
 * resets and then fills the totals that summary() returns.
 */
#include "intake/AcquisitionWriter.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/SettingKeys.h"
#include "frame/TabX.h"
#include "intake/AcquisitionRequest.h"
#include "intake/AnalysisFindings.h"
#include "intake/FilePallets.h"
#include "intake/PreLoadCorveLane.h"
#include "intake/PreparedFile.h"
#include "intake/ReplicaTransferMarking.h"
#include "intake/SenderCoding.h"
#include "intake/SenderMode.h"
#include "intake/ShipmentWriting.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

AcquisitionWriter::AcquisitionWriter(std::unique_ptr<FilePallets> pallets) : m_pallets(std::move(pallets)) {}
AcquisitionWriter::~AcquisitionWriter() = default;

void AcquisitionWriter::setReplicaTransferMarking(std::unique_ptr<ReplicaTransferMarking> marking) {
    m_replica = std::move(marking);
}

void AcquisitionWriter::setSenderCoding(std::unique_ptr<SenderCoding> coding) {
    m_senders = std::move(coding);
}

WritingOutcome AcquisitionWriter::write(const WritingInput& input) {
    Interaction& ui = input.ui;
    TDataModuleCorvelane& dataModule = *input.request.dataModule;
    TTabXForm& tabx = dataModule.context();
    // Cleared first so that if ShipmentWriting's constructor throws, which happens outside the
    // try, summary() shows zeros rather than the previous run's totals.
    m_summary = {};

    ShipmentWriting::Options options;
    // Only the exact text "1" forces a new client per shipment.
    options.clientPerShipment =
        tabx.ValoreTabX(QStringLiteral("ForzaCreazioneCliOgniSpediz"), false) == QLatin1String("1");
    options.startedAt = dataModule.clock().now();
    options.beforeLine = m_beforeLine;
    // The settings form writes the key under the same name.
    const bool markReplica = tabx.ValoreTabX(QLatin1String(SettingKeys::AggiornaReplicaImportCorvelane),
                                             false) == QLatin1String("1");

    QString fileNumber;
    QString failure;
    {
        ShipmentWriting writing(input, options);
        try {
            // The commit runs only if run returns; an exception from the commit itself is handled
            // like one from the writing and leads to the rollback.
            writing.run();
            // Every row of the file that went in becomes permanent at once.
            input.transaction.commitRetaining();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        } catch (...) {
            failure = QStringLiteral("Errore interno durante l'acquisizione del file");
        }
        // Read even after a failure, so the outcome still carries the last file number and the
        // partial totals.
        fileNumber = writing.lastFileNumber();
        m_summary = writing.summary();
        if (!failure.isEmpty()) {
            try {
                input.transaction.rollbackRetaining();
            } catch (const std::exception&) {
                // The transaction is gone with the connection: nothing of it was kept.
            }
        }
    }
    if (!failure.isEmpty()) {
        WritingOutcome outcome{false, fileNumber, m_summary};
        // The identifiers handed out for the file were never used.
        fb::Attachment* dispenser = input.request.dispenser;
        // A session of 0 means no pre-load session was assigned, so there is nothing to mark.
        if (dispenser && input.file.session != 0) {
            PreLoadCorveLane::markSessionError(*dispenser, input.file.session, ui);
            outcome.sessionMarked = true;
        }
        ui.progress(-1);
        ui.error(failure);
        return outcome;
    }

    // The file is committed: what follows reports its failures and undoes nothing.
    const auto afterCommit = [&ui](const auto& step) {
        try {
            step();
        } catch (const std::exception& error) {
            ui.memo(QString::fromUtf8(error.what()));
        }
    };
    // Replica rows are marked only when the setting is "1" and the orders step succeeded; zero
    // orders added still qualifies, a failed orders step does not.
    if (markReplica && m_summary.ordersAdded)
        afterCommit([&] { markReplicaRows(input, fileNumber); });
    if (input.file.depositor.senderMode() == SenderMode::CodedBySenderCode)
        afterCommit([&] { codeSenders(input); });
    // Pallets are registered only for work type 0.
    if (input.request.workType == 0)
        afterCommit([&] { registerPallets(input, fileNumber); });

    ui.progress(-1);
    // Even a fully committed file ends with a warning when any total counts a failure.
    ui.message(m_summary.hasFailures() ? MessageKind::Warning : MessageKind::Information,
               QStringLiteral("Acquisizione completata"));
    return {true, fileNumber, m_summary};
}

// Collects the distinct, non-null INFO3M values of the file's rows in sorted order and hands them
// to the Replica marking. A failing query or no values only write a memo; a missing or failing
// marking shows an error box. Example: values "A" and "B" end in the memo "Aggiornato Replica:
// A,B".
void AcquisitionWriter::markReplicaRows(const WritingInput& input, const QString& fileNumber) {
    Interaction& ui = input.ui;
    QStringList values;
    try {
        fb::Statement info(input.transaction, "SELECT DISTINCT INFO3M FROM CORVELANE WHERE CORVELANE_NAME = "
                                              ":CORVELANE_NAME AND INFO3M IS NOT NULL ORDER BY 1");
        info.set("CORVELANE_NAME", fileNumber);
        info.execute();
        while (info.fetch())
            values << info.text(0);
    } catch (const std::exception& error) {
        ui.memo(QString::fromUtf8(error.what()));
        return;
    }
    if (values.isEmpty()) {
        ui.memo(QStringLiteral("Replica nessun record trovato da aggiornare"));
        return;
    }
    try {
        if (!m_replica)
            throw std::runtime_error("Collegamento a Replica non configurato in questa installazione");
        m_replica->markTransferred(input.request.dataModule->context(), values);
    } catch (const std::exception& error) {
        ui.error(QStringLiteral("Impossibile stabilire la connessione a Replica:\r") +
                 QString::fromUtf8(error.what()));
        return;
    }
    ui.memo(QStringLiteral("Aggiornato Replica: ") + values.join(QLatin1Char(',')));
}

void AcquisitionWriter::codeSenders(const WritingInput& input) {
    const std::vector<SenderToCode>& senders = input.findings.sendersToCode;
    // The mode and the list are checked again, so nothing happens for other depositors or when no
    // new sender was found.
    if (input.file.depositor.senderMode() != SenderMode::CodedBySenderCode || senders.empty())
        return;
    Interaction& ui = input.ui;
    if (m_senders) {
        m_senders->codeNewSenders(input.file, senders, ui);
        return;
    }
    // Without the coding service no sender is coded: each is reported as not coded.
    ui.memo(QStringLiteral("Inizio codifica soggetti (depositante con Modalità gestione Mittente \"%1\")")
                .arg(senderModeName(SenderMode::CodedBySenderCode)));
    ui.memo(QStringLiteral("Codifica soggetti non configurata in questa installazione"));
    for (const SenderToCode& sender : senders)
        ui.memo(QStringLiteral("Fallita codifica soggetto SENDER_CODE [106] \"%1\", SENDER [50] \"%2\"")
                    .arg(sender.code, sender.name));
    ui.memo(QStringLiteral("Totale soggetti codificati: 0"));
    ui.memo(
        QStringLiteral("Totale codifiche soggetti fallite: %1").arg(Formats::count(qint64(senders.size()))));
}

// Registration needs a connected dispenser and the pallets helper; when either is missing, the
// same memo lines are written with only the last one differing.
void AcquisitionWriter::registerPallets(const WritingInput& input, const QString& fileNumber) {
    Interaction& ui = input.ui;
    TTabXForm& tabx = input.request.dataModule->context();
    fb::Attachment* dispenser = input.request.dispenser;
    if (!dispenser || !dispenser->isConnected()) {
        ui.memo(QString());
        ui.memo(QStringLiteral("Verifica dati pallet"));
        ui.memo(QStringLiteral("Registrazione pallet fallita:"));
        ui.memo(QStringLiteral("Archivio dispenser non collegato"));
        return;
    }
    if (!m_pallets) {
        ui.memo(QString());
        ui.memo(QStringLiteral("Verifica dati pallet"));
        ui.memo(QStringLiteral("Registrazione pallet fallita:"));
        ui.memo(QStringLiteral("Registrazione pallet non configurata in questa installazione"));
        return;
    }
    FilePallets::Registration registration;
    registration.company = tabx.GetNomeDitta();
    registration.depositor = input.file.depositor.code;
    registration.cartonSign = input.file.depositor.cartonSign;
    registration.userNumber = tabx.GetNumUser();
    registration.mainArchive = &tabx.IBDatabase1();
    registration.dispenser = dispenser;
    // The trimmed SorgenteBarcode setting becomes an integer, and 0 is used when no integer
    // results.
    registration.barcodeSource = int(
        Formats::toInteger(tabx.ValoreTabX(QStringLiteral("SorgenteBarcode"), false).trimmed()).value_or(0));
    m_pallets->registerPallets(ui, registration, fileNumber);
}

} // namespace corvelane
