#include "intake/AcquisitionWriter.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/SettingKeys.h"
#include "frame/TabX.h"
#include "intake/FilePallets.h"
#include "intake/PreLoadCorveLane.h"
#include "intake/ReplicaTransferMarking.h"
#include "intake/SenderCoding.h"
#include "intake/SenderMode.h"
#include "intake/ShipmentWriting.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QFile>

namespace corvelane {

AcquisitionWriter::AcquisitionWriter(std::unique_ptr<FilePallets> pallets) : m_pallets(std::move(pallets)) {}
AcquisitionWriter::~AcquisitionWriter() = default;

void AcquisitionWriter::setReplicaTransferMarking(std::unique_ptr<ReplicaTransferMarking> marking) {
    m_replica = std::move(marking);
}

void AcquisitionWriter::setSenderCoding(std::unique_ptr<SenderCoding> coding) {
    m_senders = std::move(coding);
}

WritingOutcome AcquisitionWriter::write(AcquisitionState& state) {
    Interaction& ui = *state.ui;
    TTabXForm& tabx = state.dataModule->context();
    m_summary = {};

    ShipmentWriting::Options options;
    options.clientPerShipment =
        tabx.ValoreTabX(QStringLiteral("ForzaCreazioneCliOgniSpediz"), false) == QLatin1String("1");
    options.startedAt = state.dataModule->clock().now();
    options.beforeLine = m_beforeLine;
    // The settings form writes the key under the same name.
    const bool markReplica =
        tabx.ValoreTabX(QLatin1String(SettingKeys::AggiornaReplicaImportCorvelane), false) == QLatin1String("1");

    QString fileNumber;
    QString failure;
    {
        ShipmentWriting writing(state, options);
        try {
            writing.run();
            // Every row of the file that went in becomes permanent at once.
            state.transaction->commitRetaining();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        } catch (...) {
            failure = QStringLiteral("Errore interno durante l'acquisizione del file");
        }
        fileNumber = writing.lastFileNumber();
        m_summary = writing.summary();
        if (!failure.isEmpty()) {
            try {
                state.transaction->rollbackRetaining();
            } catch (const std::exception&) {
                // The transaction is gone with the connection: nothing of it was kept.
            }
        }
    }
    if (!failure.isEmpty()) {
        // The identifiers handed out for the file were never used.
        if (state.dispenser && state.session != 0) {
            PreLoadCorveLane::markSessionError(*state.dispenser, state.session, ui);
            state.session = 0; // marked: the caller's clean-up need not mark it again
        }
        cleanUp(state);
        ui.error(failure);
        return {false, fileNumber, m_summary};
    }

    // The file is committed: what follows reports its failures and undoes nothing.
    const auto afterCommit = [&ui](const auto& step) {
        try {
            step();
        } catch (const std::exception& error) {
            ui.memo(QString::fromUtf8(error.what()));
        }
    };
    if (markReplica && m_summary.ordersAdded)
        afterCommit([&] { markReplicaRows(state, fileNumber); });
    if (state.depositor.senderMode() == SenderMode::CodedBySenderCode)
        afterCommit([&] { codeSenders(state); });
    if (state.workType == 0)
        afterCommit([&] { registerPallets(state, fileNumber); });

    cleanUp(state);
    ui.message(m_summary.hasFailures() ? MessageKind::Warning : MessageKind::Information,
               QStringLiteral("Acquisizione completata"));
    return {true, fileNumber, m_summary};
}

void AcquisitionWriter::markReplicaRows(AcquisitionState& state, const QString& fileNumber) {
    Interaction& ui = *state.ui;
    QStringList values;
    try {
        fb::Statement info(*state.transaction, "SELECT DISTINCT INFO3M FROM CORVELANE WHERE CORVELANE_NAME = "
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
        m_replica->markTransferred(state.dataModule->context(), values);
    } catch (const std::exception& error) {
        ui.error(QStringLiteral("Impossibile stabilire la connessione a Replica:\r") +
                 QString::fromUtf8(error.what()));
        return;
    }
    ui.memo(QStringLiteral("Aggiornato Replica: ") + values.join(QLatin1Char(',')));
}

void AcquisitionWriter::codeSenders(AcquisitionState& state) {
    if (state.depositor.senderMode() != SenderMode::CodedBySenderCode || state.sendersToCode.empty())
        return;
    if (m_senders) {
        m_senders->codeNewSenders(state, *state.ui);
        return;
    }
    // Without the coding service no sender is coded: each is reported as not coded.
    Interaction& ui = *state.ui;
    ui.memo(QStringLiteral("Inizio codifica soggetti (depositante con Modalità gestione Mittente \"%1\")")
                .arg(senderModeName(SenderMode::CodedBySenderCode)));
    ui.memo(QStringLiteral("Codifica soggetti non configurata in questa installazione"));
    for (const AcquisitionState::SenderToCode& sender : state.sendersToCode)
        ui.memo(QStringLiteral("Fallita codifica soggetto SENDER_CODE [106] \"%1\", SENDER [50] \"%2\"")
                    .arg(sender.code, sender.name));
    ui.memo(QStringLiteral("Totale soggetti codificati: 0"));
    ui.memo(QStringLiteral("Totale codifiche soggetti fallite: %1")
                .arg(Formats::count(qint64(state.sendersToCode.size()))));
}

void AcquisitionWriter::registerPallets(AcquisitionState& state, const QString& fileNumber) {
    TTabXForm& tabx = state.dataModule->context();
    if (!state.dispenser || !state.dispenser->isConnected()) {
        state.ui->memo(QString());
        state.ui->memo(QStringLiteral("Verifica dati pallet"));
        state.ui->memo(QStringLiteral("Registrazione pallet fallita:"));
        state.ui->memo(QStringLiteral("Archivio dispenser non collegato"));
        return;
    }
    if (!m_pallets) {
        state.ui->memo(QString());
        state.ui->memo(QStringLiteral("Verifica dati pallet"));
        state.ui->memo(QStringLiteral("Registrazione pallet fallita:"));
        state.ui->memo(QStringLiteral("Registrazione pallet non configurata in questa installazione"));
        return;
    }
    FilePallets::Registration registration;
    registration.company = tabx.GetNomeDitta();
    registration.depositor = state.depositor.code;
    registration.cartonSign = state.depositor.cartonSign;
    registration.userNumber = tabx.GetNumUser();
    registration.mainArchive = &tabx.IBDatabase1();
    registration.dispenser = state.dispenser;
    registration.barcodeSource = int(
        Formats::toInteger(tabx.ValoreTabX(QStringLiteral("SorgenteBarcode"), false).trimmed()).value_or(0));
    m_pallets->registerPallets(*state.ui, registration, fileNumber);
}

// The temporary files go before the end message, and the progress bar with them.
void AcquisitionWriter::cleanUp(AcquisitionState& state) {
    for (const QString& name : state.temporaryFiles)
        if (!name.isEmpty())
            QFile::remove(name);
    state.ui->progress(-1);
}

} // namespace corvelane
