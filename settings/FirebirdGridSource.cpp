/*
 * Serves grid rows, either from a Firebird query or from rows already in memory, through the same
 * open, fetch and close cycle. The Firebird source holds a read-only transaction and a statement
 * from open to close. It caches each column's kind at open and converts each fetched value to a
 * QVariant by that kind. describe, primaryKey and indexedColumns each use a short transaction of
 * their own.
 */
#include "settings/FirebirdGridSource.h"

#include "frame/Formats.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

namespace {

using Kind = fb::Statement::ColumnDescription::Kind;

fb::TransactionOptions readOnly() {
    // Concurrency isolation reads one snapshot, so rows fetched in several batches stay consistent
    // with each other.
    return fb::TransactionOptions{fb::TransactionOptions::Isolation::Concurrency, false, true};
}

GridRowSource::ValueKind valueKind(Kind kind) {
    switch (kind) {
    case Kind::Text:
        return GridRowSource::ValueKind::Text;
    case Kind::Integer:
    case Kind::Numeric:
    case Kind::Float:
        return GridRowSource::ValueKind::Number;
    case Kind::Date:
        return GridRowSource::ValueKind::Date;
    case Kind::Timestamp:
        return GridRowSource::ValueKind::DateTime;
    case Kind::Time:
        return GridRowSource::ValueKind::Time;
    default:
        return GridRowSource::ValueKind::Other;
    }
}

QVariant read(fb::Statement& s, int i, Kind kind) {
    // A NULL gives an invalid QVariant whatever the column's kind.
    if (s.isNull(i))
        return {};
    switch (kind) {
    case Kind::Integer:
        return QVariant::fromValue<qint64>(s.integer(i));
    case Kind::Numeric: // exact: shown as its digits
        // A string keeps every digit a double could round, written with the separator Formats
        // gives.
        return s.decimal(i).toString(Formats::decimalSeparator());
    case Kind::Float:
        return s.number(i);
    case Kind::Date:
        return s.date(i);
    case Kind::Time:
        return s.time(i);
    case Kind::Timestamp:
        return s.timestamp(i);
    case Kind::Boolean:
        return s.integer(i) != 0;
    case Kind::Blob:
        // Only a placeholder text; the blob's content is not read.
        return QStringLiteral("(BLOB)");
    default:
        return s.text(i);
    }
}

} // namespace

FirebirdGridSource::FirebirdGridSource(fb::Attachment& database) : m_database(database) {}
FirebirdGridSource::~FirebirdGridSource() = default;

std::vector<GridRowSource::Column> FirebirdGridSource::describe(const QString& statement) {
    fb::Transaction transaction(m_database, readOnly());
    fb::Statement prepared(transaction, statement.toStdString());
    std::vector<Column> columns;
    for (int i = 0; i < prepared.columnCount(); ++i) {
        const auto d = prepared.describeColumn(i);
        Column c;
        c.query.name = d.alias;
        // Expressions have no source relation or field and keep an empty origin; a column codice
        // of clienti gives "CLIENTI.CODICE".
        if (!d.relation.isEmpty() && !d.field.isEmpty())
            c.query.origin = (d.relation + QLatin1Char('.') + d.field).toUpper();
        c.kind = valueKind(d.kind);
        columns.push_back(c);
    }
    return columns;
}

void FirebirdGridSource::open(const Query& query) {
    // A source already open is closed first, so its transaction is committed before the new one
    // starts.
    close();
    m_transaction = std::make_unique<fb::Transaction>(m_database, readOnly());
    m_statement = std::make_unique<fb::Statement>(*m_transaction, query.sql.toStdString());
    if (query.searchValue) {
        const QVariant& v = *query.searchValue;
        // The search value is bound as :RICERCA by its QVariant type; any other type is bound as
        // its text.
        switch (v.typeId()) {
        case QMetaType::QDate:
            m_statement->set("RICERCA", v.toDate());
            break;
        case QMetaType::QDateTime:
            m_statement->set("RICERCA", v.toDateTime());
            break;
        case QMetaType::QTime:
            m_statement->set("RICERCA", v.toTime());
            break;
        case QMetaType::Double:
            m_statement->set("RICERCA", v.toDouble());
            break;
        case QMetaType::LongLong:
            m_statement->set("RICERCA", v.toLongLong());
            break;
        default:
            m_statement->set("RICERCA", v.toString());
        }
    }
    m_kinds.clear();
    for (int i = 0; i < m_statement->columnCount(); ++i)
        m_kinds.push_back(int(m_statement->describeColumn(i).kind));
    m_statement->execute();
    m_exhausted = false;
}

std::vector<QVariantList> FirebirdGridSource::fetch(int max) {
    std::vector<QVariantList> rows;
    // Once the end is reached every call returns an empty batch, and a max of 0 or less does too.
    while (!m_exhausted && int(rows.size()) < max) {
        if (!m_statement->fetch()) {
            m_exhausted = true;
            break;
        }
        QVariantList row;
        row.reserve(qsizetype(m_kinds.size()));
        for (size_t i = 0; i < m_kinds.size(); ++i)
            row << read(*m_statement, int(i), Kind(m_kinds[i]));
        rows.push_back(std::move(row));
    }
    return rows;
}

void FirebirdGridSource::close() {
    m_statement.reset();
    if (m_transaction && m_transaction->isActive())
        m_transaction->commit();
    m_transaction.reset();
    // Marking the source exhausted, as it also is when constructed, makes a fetch after close
    // return nothing rather than touch the released statement.
    m_exhausted = true;
}

QStringList FirebirdGridSource::primaryKey(const QString& table) {
    fb::Transaction transaction(m_database, readOnly());
    return primaryKeyOrder(transaction, table);
}

QStringList FirebirdGridSource::indexedColumns(const QString& table) {
    fb::Transaction transaction(m_database, readOnly());
    // The qualification calls the free function; an unqualified name would find this member.
    return corvelane::indexedColumns(transaction, table);
}

std::vector<QVariantList> MemoryGridSource::fetch(int max) {
    std::vector<QVariantList> rows;
    // open sets the cursor back to the start, so the same rows can be fetched again.
    while (m_next < m_rows.size() && int(rows.size()) < max)
        rows.push_back(m_rows[m_next++]);
    return rows;
}

} // namespace corvelane
