/*
 * Keeps the ZelkoDesk sender archive for one acquisition: prepare connects a
 * TDAOMittenteZelkoDesk, and the analysis queries and the subject coding go through it afterwards.
 * Calls made before a successful prepare throw from dao(). The exception is shipments, which needs
 * only the context and gives nullopt until prepare has stored one. codeSubjects runs the whole
 * coding as one batch and reports it to the memo.
 */
#include "services/ZelkoDeskSenders.h"

#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "intake/DepositorSettings.h"
#include "services/TContaSpedizMitt.h"
#include "services/TDAOMittenteZelkoDesk.h"
#include "services/TMittInfo.h"

#include <stdexcept>

namespace corvelane {

ZelkoDeskSenders::ZelkoDeskSenders(RestEndpoint endpoint) : m_endpoint(endpoint) {}

ZelkoDeskSenders::~ZelkoDeskSenders() = default;

void ZelkoDeskSenders::prepare(SenderMode mode, const DepositorSettings& depositor, TTabXForm& context) {
    // The old connection is dropped first and the new one is stored only after every step
    // succeeds, so a failed prepare leaves dao() throwing rather than a half-prepared archive.
    m_dao.reset();
    m_context = &context;
    auto dao = std::make_unique<TDAOMittenteZelkoDesk>(context);
    dao->setCodiceCommittente(depositor.codiceCommittenteOrbitra);
    dao->setRestEndpoint(m_endpoint.port, m_endpoint.connectMs, m_endpoint.readMs);
    dao->connect();
    // Only the fixed mode checks the depositor's sender, and only the coded mode loads the REST
    // settings and the operator address; any other mode just connects.
    if (mode == SenderMode::FixedFromDepositor)
        dao->checkFixedSender(depositor.codiceMittOrbitra);
    if (mode == SenderMode::CodedBySenderCode) {
        dao->loadRestSettings();
        dao->loadOperatorAddress();
    }
    m_dao = std::move(dao);
}

TDAOMittenteZelkoDesk& ZelkoDeskSenders::dao() {
    if (!m_dao)
        throw std::runtime_error("Archivio ZelkoDesk non collegato");
    return *m_dao;
}

bool ZelkoDeskSenders::knowsSender(const QString& name) {
    return dao().knownByName(name);
}

std::optional<QString> ZelkoDeskSenders::codedName(const QString& senderCode) {
    return dao().nameByExternalCode(senderCode);
}

std::optional<SenderRegistry::Shipments>
ZelkoDeskSenders::shipments(qint64 session, const QStringList& recognised, const QStringList& unrecognised) {
    if (!m_context)
        return std::nullopt;
    TContaSpedizMitt counter(*m_context, session);
    for (const QString& name : recognised)
        counter.addRecognised(name);
    for (const QString& name : unrecognised)
        counter.addUnrecognised(name);
    return Shipments{counter.recognisedShipments(), counter.unrecognisedShipments()};
}

SubjectCodingResult ZelkoDeskSenders::codeSubjects(const TMittInfoList& senders, Interaction& ui) {
    SubjectCodingResult result;
    ui.memo(QString());
    ui.memo(QStringLiteral("Inizio codifica soggetti (depositante con Modalità gestione Mittente \"%1\")")
                .arg(senderModeName(SenderMode::CodedBySenderCode)));
    const auto failed = [&](const TMittInfo& sender, const QString& error) {
        ++result.failed;
        ui.memo(QStringLiteral("Fallita codifica soggetto SENDER_CODE [106] \"%1\", SENDER [50] \"%2\"")
                    .arg(sender.code, sender.name));
        ui.memo(error);
    };
    QString unusable; // why no sender can be coded
    // A failed batch start is recorded, not thrown: every sender then fails with its message, and
    // endBatch is skipped.
    try {
        dao().beginBatch();
    } catch (const std::exception& error) {
        unusable = QString::fromUtf8(error.what());
    }
    for (const TMittInfo& sender : senders) {
        if (!unusable.isEmpty()) {
            failed(sender, unusable);
            continue;
        }
        try {
            // dao() has already succeeded above, so m_dao is set. For example, three senders with
            // the second throwing give coded 2, failed 1.
            m_dao->codeSubject(sender.code, sender.name);
            ++result.coded;
        } catch (const std::exception& error) {
            failed(sender, QString::fromUtf8(error.what()));
        }
    }
    if (unusable.isEmpty()) {
        try {
            m_dao->endBatch();
        } catch (const std::exception& error) {
            // An error closing the batch is only written to the memo; it does not change the
            // counts.
            ui.memo(QString::fromUtf8(error.what()));
        }
    }
    ui.memo(QStringLiteral("Totale soggetti codificati: %1").arg(Formats::count(qint64(result.coded))));
    if (result.failed > 0)
        ui.memo(QStringLiteral("Totale codifiche soggetti fallite: %1")
                    .arg(Formats::count(qint64(result.failed))));
    return result;
}

} // namespace corvelane
