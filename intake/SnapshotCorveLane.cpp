/*
 * Each Snapshot call draws a snapshot number, copies the shipment's CORVELANE row into
 * CORVELANE_ORIG stamped with that number, TIPO, time and user, then copies its CORVELANE_COLLI
 * rows into CORVELANE_COLLI_ORIG under the same number. The two INSERT ... SELECT statements are
 * built on first use, each from the columns its pair of tables shares, and then reused. A failure
 * in either copy is rethrown with the name of the part that failed.
 */
#include "intake/SnapshotCorveLane.h"

#include "frame/DbHelpers.h"
#include "frame/GeneratorSource.h"
#include "frame/TableDefinition.h"
#include "platform/db/Identifier.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <stdexcept>

namespace corvelane {

namespace {

// Keeps the database's text after a line break, so the caller still sees the original cause
// alongside "master" or "detail".
std::runtime_error snapshotError(const char* part, const std::exception& e) {
    return std::runtime_error(std::string("Errore durante lo snapshot (") + part + ")\n" + e.what());
}

// The names are spliced into SQL text rather than bound, so each one goes through
// fb::storedIdentifier before the list is joined with ", ".
QString quotedList(const QStringList& columns) {
    QStringList quoted;
    for (const QString& column : columns)
        quoted << fb::storedIdentifier(column);
    return quoted.join(QStringLiteral(", "));
}

// ", C1, C2" or nothing: the copied columns follow the snapshot's own ones.
QString tail(const QStringList& columns) {
    return columns.isEmpty() ? QString() : QStringLiteral(", ") + quotedList(columns);
}

} // namespace

TSnapshotCorveLaneComponent::TSnapshotCorveLaneComponent(fb::Attachment& database,
                                                         fb::Transaction& transaction, const Clock& clock)
    : m_database(database), m_transaction(transaction), m_clock(clock) {}

TSnapshotCorveLaneComponent::~TSnapshotCorveLaneComponent() = default;

// The final return is reached only for a value outside the four enumerators, such as one cast from
// an integer; it yields an empty name, as None does.
QString TSnapshotCorveLaneComponent::kindName(SnapshotKind kind) {
    switch (kind) {
    case SnapshotKind::None:
        return {};
    case SnapshotKind::Orig:
        return QStringLiteral("ORIG");
    case SnapshotKind::AReplica:
        return QStringLiteral("A_REPL");
    case SnapshotKind::DaReplica:
        return QStringLiteral("DA_REPL");
    }
    return {};
}

// "yyMMdd-hhmm" is 11 characters; with the dash and at most 7 for "DA_REPL" TIPO is at most 19,
// which fits the VARCHAR(20) cast in the master statement. For None the text ends in a bare "-".
QString TSnapshotCorveLaneComponent::tipo(const QDateTime& at, SnapshotKind kind) {
    return at.toString(QStringLiteral("yyMMdd-hhmm")) + QLatin1Char('-') + kindName(kind);
}

// Both definitions are read inside the writing transaction. If either table cannot be read, the
// list is empty and the statements copy only the snapshot's own columns. The order follows the
// source's fields.
QStringList TSnapshotCorveLaneComponent::commonColumns(const QString& source, const QString& snapshot) {
    const auto from = TIBTableDef::read(m_database, source, m_transaction);
    const auto to = TIBTableDef::read(m_database, snapshot, m_transaction);
    QStringList columns;
    if (!from || !to)
        return columns;
    for (const auto& field : from->fields)
        if (to->field(field->name))
            columns << field->name;
    return columns;
}

void TSnapshotCorveLaneComponent::prepareMaster() {
    const QStringList columns = commonColumns(QStringLiteral("CORVELANE"), QStringLiteral("CORVELANE_ORIG"));
    // The snapshot's own values are cast: a parameter in a select list has no type of its own.
    const QString sql = QStringLiteral("INSERT INTO CORVELANE_ORIG (ID_SNAPSHOT, TIPO, DATAORA, OPERATORE%1) "
                                       "SELECT CAST(:ID_SNAPSHOT AS INTEGER), CAST(:TIPO AS VARCHAR(20)), "
                                       "CAST(:DATAORA AS TIMESTAMP), CAST(:OPERATORE AS INTEGER)%1 "
                                       "FROM CORVELANE WHERE ID = :ID")
                            .arg(tail(columns));
    m_master = std::make_unique<fb::Statement>(m_transaction, sql.toStdString());
}

void TSnapshotCorveLaneComponent::prepareDetail() {
    const QStringList columns =
        commonColumns(QStringLiteral("CORVELANE_COLLI"), QStringLiteral("CORVELANE_COLLI_ORIG"));
    const QString sql = QStringLiteral("INSERT INTO CORVELANE_COLLI_ORIG (ID_SNAPSHOT%1) "
                                       "SELECT CAST(:ID_SNAPSHOT AS INTEGER)%1 "
                                       "FROM CORVELANE_COLLI WHERE ID_PRATICA = :ID_PRATICA")
                            .arg(tail(columns));
    m_detail = std::make_unique<fb::Statement>(m_transaction, sql.toStdString());
}

// The number is drawn before anything is copied, so a snapshot whose master or detail copy fails
// still uses up its number.
void TSnapshotCorveLaneComponent::Snapshot(qint64 shipmentId, SnapshotKind kind) {
    // Drawn in a transaction of its own: the number is used up even when the caller's
    // unit of work is rolled back.
    const qint64 number = m_numbers
                              ? m_numbers->next(QStringLiteral("ID_SNAPSHOT_COUNTER"))
                              : generatorValueWithStep(m_database, QStringLiteral("ID_SNAPSHOT_COUNTER"), 1);
    // The choice is made on every call, so changing the flag between snapshots takes effect at
    // once.
    const QDateTime at = m_currentTime ? m_clock.now() : m_timestamp;

    try {
        // Preparing inside the try means that a statement which fails to prepare is also reported
        // as a master failure.
        if (!m_master)
            prepareMaster();
        m_master->set("ID_SNAPSHOT", number)
            .set("TIPO", tipo(at, kind))
            .set("DATAORA", at)
            .set("OPERATORE", m_user)
            .set("ID", shipmentId);
        m_master->execute();
    } catch (const std::exception& e) {
        throw snapshotError("master", e);
    }

    try {
        if (!m_detail)
            prepareDetail();
        // The shared number is what ties these carton rows to the master row written above. A
        // shipment with no cartons selects no rows and adds nothing here.
        m_detail->set("ID_SNAPSHOT", number).set("ID_PRATICA", shipmentId);
        m_detail->execute();
    } catch (const std::exception& e) {
        throw snapshotError("detail", e);
    }
    // Updated only after both copies succeed; after a failure lastSnapshot still gives the
    // previous number.
    m_lastSnapshot = number;
}

void TSnapshotCorveLaneComponent::Snapshot(const QString& shipmentId, SnapshotKind kind) {
    bool ok = false;
    // Surrounding spaces are dropped, so " 42 " gives 42; an empty string, "4.2" or "abc" fail,
    // and the message quotes the text as it was given.
    const qint64 id = shipmentId.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' non è un valore intero valido").arg(shipmentId).toUtf8().toStdString());
    Snapshot(id, kind);
}

} // namespace corvelane
