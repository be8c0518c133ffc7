/*
 * Gives each shipment of a file an exit class, written into SHIPM_TYPE. With QuickTransfer,
 * Verifica reads the depositor, shipments and pallet threshold and asks using their count. With
 * ImportConsole, Verifica only counts shipments already qualified, and Esegui reads the rest after
 * the answer. Esegui classifies each shipment against the threshold and updates it in the archive
 * database inside one write. It counts each class and each failure, then writes the totals to the
 * memo. runSection drives an ImportConsole run from start to end and turns exceptions into an
 * outcome.
 */
#include "warehouse/QualificazioneExit.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

namespace {

using Db = WarehouseOperation::Database;
using Outcome = OperationResult::Outcome;

// Passed to ui.progress by runSection on every path that finishes the section.
constexpr int kHidden = -1;

QString noShipments(const QString& fileNumber) {
    return QStringLiteral("Nessuna spedizione trovata con il File Number \"%1\"").arg(fileNumber);
}

} // namespace

TQualificazioneExit::TQualificazioneExit(TDataModuleCorvelane& dataModule, Interaction& ui, Request request)
    : WarehouseOperation(dataModule, ui), m_request(std::move(request)) {
    setFileNumber(m_request.fileNumber);
}

TQualificazioneExit::~TQualificazioneExit() = default;

ExitClass TQualificazioneExit::classify(const ExitShipment& s, qint64 threshold) {
    // A pallet class needs a positive threshold and a quantity (null read as 0) at or above it.
    // Example: threshold 10, quantity 12 and TEL_CALL 1 give PltSa. A threshold of 0 with quantity
    // 50 and no services gives Brt.
    const bool pallet = threshold > 0 && s.quantity.value_or(0) >= threshold;
    // Amounts below a cent are rounding left-overs, not cash to collect.
    const bool services = s.cod.value_or(Decimal()) > Decimal(9, 3) || s.telCall.value_or(0) > 0 ||
                          s.deliveryDate || !s.deliveryNote.isEmpty() || s.delivAppoint.value_or(0) > 0;
    if (pallet)
        return services ? ExitClass::PltSa : ExitClass::Plt;
    return services ? ExitClass::Sa : ExitClass::Brt;
}

QString TQualificazioneExit::text(ExitClass exitClass) {
    // Brt falls out of the switch to the final return, as would any value outside the four.
    switch (exitClass) {
    case ExitClass::Plt:
        return QStringLiteral("PLT");
    case ExitClass::Sa:
        return QStringLiteral("SA");
    case ExitClass::PltSa:
        return QStringLiteral("PLT-SA");
    case ExitClass::Brt:
        break;
    }
    return QStringLiteral("BRT");
}

QString TQualificazioneExit::shipmentsSql(Variant variant) {
    QString sql = QStringLiteral(
        "SELECT ID, TOT_QTY_SHIPMENT, COD, TEL_CALL, DELIVERY_TO_CUSTOMER, DELIVERY_NOTE, DELIV_APPOINT, "
        "SHIPM_TYPE FROM CORVELANE WHERE CORVELANE_NAME = :FILE_NUMBER "
        "AND STATUS_ELIMINAZ IS DISTINCT FROM 'ELIMINATA' ");
    // Only QuickTransfer also leaves out cancelled practices. ORDER BY ID fixes the order in which
    // rows are updated and reported.
    if (variant == Variant::QuickTransfer)
        sql += QStringLiteral("AND STATUS_PRATICA IS DISTINCT FROM 'ANNULLATA' ");
    return sql + QStringLiteral("ORDER BY ID");
}

// The variant is unused here, so both variants count the same rows.
QString TQualificazioneExit::qualifiedCountSql(Variant) {
    return QStringLiteral("SELECT COUNT(*) FROM CORVELANE WHERE CORVELANE_NAME = :FILE_NUMBER "
                          "AND SHIPM_TYPE IS NOT NULL AND STATUS_ELIMINAZ IS DISTINCT FROM 'ELIMINATA'");
}

QString TQualificazioneExit::thresholdSql() {
    return QStringLiteral("SELECT SOGLIAPALLET FROM CLIENTIDEP WHERE CODICE = :CODICE");
}

QString TQualificazioneExit::updateSql() {
    return QStringLiteral("UPDATE CORVELANE SET SHIPM_TYPE = :SHIPM_TYPE WHERE ID = :ID");
}

void TQualificazioneExit::readShipments() {
    // The host context's shared transaction, restarted so that it sees the file as it is now.
    fb::Transaction& shared = context().IBTransaction1();
    shared.restart();
    fb::Statement query(shared, shipmentsSql(m_request.variant).toStdString());
    query.set("FILE_NUMBER", withAcuteAccents(fileNumber()));
    query.execute();
    m_shipments.clear();
    // The qualified count is rebuilt from the rows actually read, replacing any count from an
    // earlier read.
    m_qualifiedCount = 0;
    while (query.fetch()) {
        ExitShipment s;
        s.id = query.integer("ID");
        s.quantity = query.optInteger("TOT_QTY_SHIPMENT");
        s.cod = query.optDecimal("COD");
        s.telCall = query.optInteger("TEL_CALL");
        // deliveryDate records only that the column is not null; its value is not kept.
        s.deliveryDate = !query.isNull("DELIVERY_TO_CUSTOMER");
        s.deliveryNote = query.text("DELIVERY_NOTE");
        s.delivAppoint = query.optInteger("DELIV_APPOINT");
        if (!query.isNull("SHIPM_TYPE"))
            ++m_qualifiedCount;
        m_shipments.push_back(std::move(s));
    }
    m_counters.total = qint64(m_shipments.size());
}

void TQualificazioneExit::readThreshold() {
    fb::Statement query(transaction(Db::Warehouse), thresholdSql().toStdString());
    query.set("CODICE", depositor());
    query.execute();
    // A missing depositor row or a null SOGLIAPALLET gives 0, so classify never picks a pallet
    // class.
    m_threshold = query.fetch() ? query.optInteger(0).value_or(0) : 0;
}

bool TQualificazioneExit::Verifica() {
    checkFileNumber();
    if (m_request.variant == Variant::ImportConsole) {
        // The section asks first; the depositor and the shipments are read once answered.
        fb::Transaction& shared = context().IBTransaction1();
        shared.restart();
        fb::Statement count(shared, qualifiedCountSql(m_request.variant).toStdString());
        count.set("FILE_NUMBER", withAcuteAccents(fileNumber()));
        m_qualifiedCount = count.scalarInt();
        m_alreadyQualified = m_qualifiedCount > 0;
        return true;
    }
    readDepositor();
    openWarehouse();
    readShipments();
    // The threshold is read before the empty-file error, so both reads happen even for a file with
    // no shipments.
    m_alreadyQualified = m_counters.total > 0 && m_qualifiedCount > 0;
    readThreshold();
    if (m_counters.total == 0)
        throw OperationError(noShipments(fileNumber()));
    return true;
}

bool TQualificazioneExit::ChiediConferma() {
    if (m_request.variant == Variant::ImportConsole)
        return interaction().ask(
            m_alreadyQualified
                ? QStringLiteral(
                      "Attenzione: sono stati rilevati dei valori nel campo SHIPM_TYPE delle spedizioni "
                      "collegate a questo File Number\rEseguire comunque la qualifica?")
                : QStringLiteral("Eseguire la qualifica delle spedizioni collegate a questo File Number?"));
    const QString total = Formats::count(m_counters.total);
    return interaction().ask(
        m_alreadyQualified
            ? QStringLiteral(
                  "Attenzione: sono stati rilevati dei valori nel campo SHIPM_TYPE delle spedizioni.\r"
                  "Eseguire comunque la qualifica di tutte le %1 spedizioni?")
                  .arg(total)
            : QStringLiteral("Eseguire la qualifica di %1 spedizioni?").arg(total));
}

bool TQualificazioneExit::Esegui() {
    const bool section = m_request.variant == Variant::ImportConsole;
    if (section) {
        readDepositor();
        openWarehouse();
        readThreshold();
        readShipments();
        if (m_counters.total == 0)
            throw OperationError(noShipments(fileNumber()));
    } else {
        memo(QStringLiteral("Inizio qualifica"));
    }
    // In the section, failure lines carry no leading dash.
    const QString failurePrefix = section ? QString() : QStringLiteral("- ");

    // Counts are gathered in a local and reset at the start of the write body, so m_counters
    // changes only after write returns.
    Counters counters;
    counters.total = m_counters.total;
    // Set before writing, so runSection reports any later OperationError from Esegui as Failed
    // rather than Refused.
    m_writeStarted = true;
    write(QStringLiteral("Errore interno durante la qualifica"), [&] {
        counters = Counters{};
        counters.total = m_counters.total;
        fb::Statement& update = prepare(Db::Archive, updateSql());
        progressStart();
        qint64 i = 0;
        for (const ExitShipment& shipment : m_shipments) {
            const ExitClass exitClass = classify(shipment, m_threshold);
            try {
                update.set("SHIPM_TYPE", text(exitClass)).set("ID", shipment.id).execute();
                // A row that no longer exists counts as neither updated nor failed. Example: 10
                // shipments, one gone and one failing, give 8 updated and 1 failed.
                if (update.affectedRows() > 0) {
                    ++counters.updated;
                    ++counters.perClass[static_cast<std::size_t>(exitClass)];
                }
            } catch (const fb::Error& e) {
                // The failing shipment keeps its value; the others are still qualified.
                ++counters.failed;
                memo(failurePrefix +
                     QStringLiteral("Errore interno durante la qualifica della spedizione ID %1")
                         .arg(shipment.id));
                memo(e.text());
            }
            progressStep(++i, qint64(m_shipments.size()));
        }
    });
    m_counters = counters;

    memo(QStringLiteral("Qualificate %1 spedizioni").arg(Formats::count(m_counters.updated)));
    memo(QStringLiteral("- Tot. PLT: %1").arg(Formats::count(m_counters.of(ExitClass::Plt))));
    memo(QStringLiteral("- Tot. SA: %1").arg(Formats::count(m_counters.of(ExitClass::Sa))));
    memo(QStringLiteral("- Tot. PLT-SA: %1").arg(Formats::count(m_counters.of(ExitClass::PltSa))));
    memo(QStringLiteral("- Tot. BRT: %1").arg(Formats::count(m_counters.of(ExitClass::Brt))));
    if (m_counters.failed > 0)
        memo(QStringLiteral("- Spedizioni non qualificate: %1").arg(Formats::count(m_counters.failed)));
    progressStart();
    // The totals reach the memo before the failure count is raised as an error.
    if (m_counters.failed > 0)
        throw OperationError(
            QStringLiteral("Qualifica terminata con %1 errori").arg(Formats::count(m_counters.failed)));
    return true;
}

TQualificazioneExit::SectionResult TQualificazioneExit::runSection(TDataModuleCorvelane& dataModule,
                                                                   Interaction& ui,
                                                                   const QString& fileNumber) {
    TQualificazioneExit operation(dataModule, ui, {fileNumber, Variant::ImportConsole});
    // Every path ends here. It shows the message when there is one and returns the counters as
    // they stand.
    auto finish = [&](Outcome outcome, const QString& message, MessageKind kind) {
        ui.progress(kHidden);
        if (!message.isEmpty())
            ui.message(kind, message);
        return SectionResult{outcome, message, operation.counters()};
    };
    try {
        // Any error from Verifica refuses the section before anything is written.
        operation.Verifica();
    } catch (const OperationError& e) {
        return finish(Outcome::Refused, e.message(), MessageKind::Warning);
    } catch (const fb::Error& e) {
        return finish(Outcome::Refused, e.text(), MessageKind::Error);
    }
    if (!operation.ChiediConferma())
        return finish(Outcome::Declined, {}, MessageKind::Information);
    ui.progress(0);
    try {
        operation.Esegui();
    } catch (const OperationError& e) {
        // An OperationError raised before writing began, such as an empty file, refuses the
        // section. One raised after writing began, such as failed shipments, marks it Failed.
        return finish(operation.m_writeStarted ? Outcome::Failed : Outcome::Refused, e.message(),
                      MessageKind::Error);
    } catch (const fb::Error& e) {
        return finish(Outcome::Refused, e.text(), MessageKind::Error);
    }
    return finish(Outcome::Done, QString::fromLatin1(OperationRunner::kCompleted), MessageKind::Information);
}

} // namespace corvelane
