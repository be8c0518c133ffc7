/*
 * Reads the Replica company code from the settings and sets cu2_fltrasfhost from 0 to 1 on rows of
 * the Replica shipment view, found by shipment ID or by file number. mark() first drops empty and
 * repeated values, then sends one UPDATE per group of kGroup values, all inside one transaction
 * that is committed after the last group. ReplicaRowMarking chains these steps: the company code,
 * the open connection, mark() by shipment ID, and the close.
 */
#include "replica/ReplicaMarking.h"

#include "frame/TabX.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/QueryBuilder.h"
#include "platform/odbc/Transaction.h"
#include "replica/ReplicaConnection.h"

#include <QSet>

#include <stdexcept>

namespace corvelane {

QString ReplicaMarking::companyCode(TTabXForm& context) {
    const QString code = context.ValoreTabX(QStringLiteral("CodiceReplicaReplica"), false);
    if (code.isEmpty())
        throw std::runtime_error("Errore: Impostare campi Codice replica nelle impostazioni");
    return code;
}

qint64 ReplicaMarking::mark(ReplicaConnection& replica, const QString& companyCode, Key key,
                            const QStringList& values) {
    if (companyCode.isEmpty())
        throw std::runtime_error("Errore: Impostare campi Codice replica nelle impostazioni");
    // The list keeps the first-seen order while the set drops repeats: {"A", "", "B", "A"} becomes
    // {"A", "B"}, and a list with only empty values returns 0 before any statement runs.
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& value : values)
        if (!value.isEmpty() && !seen.contains(value)) {
            seen.insert(value);
            distinct << value;
        }
    if (distinct.isEmpty())
        return 0;

    const QString view = replica.view(QString::fromLatin1(ReplicaConnection::kShipmentView));
    const QString column =
        key == Key::ShipmentId ? QStringLiteral("cu2_idspedizione") : QStringLiteral("cu2_IdDateTime");
    odbc::Connection& connection = replica.connection();
    qint64 marked = 0;
    odbc::Transaction transaction(connection);
    // With 1,200 distinct values the groups start at 0, 500 and 1000 and hold 500, 500 and 200
    // values, because mid() clips the last group to what remains.
    for (qsizetype from = 0; from < distinct.size(); from += kGroup) {
        odbc::QueryBuilder update;
        update << "UPDATE " << odbc::sqlText(view)
               << " SET cu2_fltrasfhost = 1 WHERE cu2_fltrasfhost = 0 AND " << odbc::sqlText(column)
               << " IN (" << odbc::values(distinct.mid(from, kGroup))
               << ") AND cu2_codsoc = " << odbc::value(companyCode);
        // Only rows still at 0 match the WHERE clause, so a row that was already marked adds
        // nothing to the returned count.
        marked += connection.execute(update);
    }
    transaction.commit();
    return marked;
}

void ReplicaRowMarking::markTransferred(TTabXForm& context, const QStringList& info3mValues) {
    const QString company = ReplicaMarking::companyCode(context);
    ReplicaConnection replica;
    replica.open(context);
    ReplicaMarking::mark(replica, company, ReplicaMarking::Key::ShipmentId, info3mValues);
    replica.close();
}

} // namespace corvelane
