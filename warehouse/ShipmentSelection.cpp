/*
 * Builds the SQL for one file's live shipments and runs it in its own concurrency no-wait
 * transaction. The count wraps the same SELECT as a derived table, so both see identical filters
 * and parameters. OrderLookup looks up a warehouse order by shipment number and prefers the given
 * depositor's order over any other.
 */
#include "warehouse/ShipmentSelection.h"

#include "frame/DbHelpers.h"
#include "platform/db/Identifier.h"

namespace corvelane {

// Only nameColumn passes through fb::identifier. The columns and orderBy values are inserted as
// raw SQL text.
QString ShipmentSelection::sql(const Request& request) {
    QString text = QStringLiteral("SELECT %1 FROM CORVELANE WHERE %2 = :FILENUMBER AND PROG_NR > 0 "
                                  "AND STATUS_ELIMINAZ IS DISTINCT FROM 'ELIMINATA' "
                                  "AND STATUS_PRATICA IS DISTINCT FROM 'ANNULLATA'")
                       .arg(request.columns, fb::identifier(request.nameColumn));
    if (request.onlyBrtAndPlt)
        text += QStringLiteral(" AND SHIPM_TYPE IN ('BRT', 'PLT')");
    return text + QStringLiteral(" ORDER BY ") + request.orderBy;
}

// The inner ORDER BY stays inside the derived table; it does not affect the count.
QString ShipmentSelection::countSql(const Request& request) {
    return QStringLiteral("SELECT COUNT(*) AS TOT FROM (%1)").arg(sql(request));
}

ShipmentSelection::ShipmentSelection(fb::Attachment& archive, Request request)
    : m_request(std::move(request)), m_transaction(archive, fb::TransactionOptions::concurrencyNoWait()) {}

ShipmentSelection::~ShipmentSelection() = default;

void ShipmentSelection::bind(fb::Statement& statement) const {
    statement.set("FILENUMBER", withAcuteAccents(m_request.fileNumber));
}

qint64 ShipmentSelection::count() {
    fb::Statement query(m_transaction, countSql(m_request).toStdString());
    bind(query);
    return query.scalarInt();
}

// The statement is prepared on the first call only, then rebound and re-executed on every call.
fb::Statement& ShipmentSelection::open() {
    if (!m_rows)
        m_rows = std::make_unique<fb::Statement>(m_transaction, sql(m_request).toStdString());
    bind(*m_rows);
    m_rows->execute();
    return *m_rows;
}

QString OrderLookup::sql(const QString& columns) {
    return QStringLiteral(
               "SELECT FIRST 1 %1 FROM ORDINI A WHERE A.NUMEROORDINEDEP = :NUMEROORDINEDEP "
               "ORDER BY CASE WHEN A.CLIENTEDEPOSITANTE = :DEPOSITANTE THEN 0 ELSE 1 END, A.CODICE")
        .arg(columns);
}

// The depositor is bound once here; find() rebinds only the order number.
OrderLookup::OrderLookup(fb::Transaction& warehouse, const QString& depositor, const QString& columns)
    : m_statement(warehouse, sql(columns).toStdString()) {
    m_statement.set("DEPOSITANTE", depositor);
}

// Re-executes on each call, so row() holds the columns of the latest lookup only.
bool OrderLookup::find(const QString& shipmentNo) {
    m_statement.set("NUMEROORDINEDEP", shipmentNo);
    m_statement.execute();
    const bool found = m_statement.fetch();
    return found;
}

} // namespace corvelane
