/*
 * Runs one prepared ODBC statement and reads its result rows as typed cells. The constructor
 * prepares the text and attaches the statement to its Connection, which may later free the handle
 * through release(). execute() prepares again when needed, closes any open cursor, binds the
 * stored values into buffers held in Impl, runs the statement and describes the result columns.
 * fetch() moves to the next row and reads every column at once into Cell variants, picked by the
 * column's SQL type. The accessors then find a column by position or name and convert its cell,
 * throwing a local Error when no row is current or the value cannot be converted.
 */
#include "platform/odbc/Statement.h"

#include "platform/odbc/Connection.h"
#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/QueryBuilder.h"

#include <QLocale>

#include <sqlext.h>

#include <cmath>
#include <variant>

namespace corvelane::odbc {

namespace {

// How a column's values are read: wide text for everything without a better C type, so that
// DECIMAL and NUMERIC keep their digits and any other type still arrives as the driver writes it.
enum class Kind { Text, Integer, Double, Date, Timestamp };

// SQL_BIT is read as an integer, so a bit column gives 0 or 1. DECIMAL, NUMERIC, character and
// every unlisted type fall to the default and are read as text.
Kind kindOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
        return Kind::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Kind::Double;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return Kind::Date;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return Kind::Timestamp;
    default:
        return Kind::Text;
    }
}

using Cell = std::variant<std::monostate, QString, std::int64_t, double, QDate, QDateTime>;

// The name and read kind of one result column, filled by describeColumns and kept until the next
// execute.
struct ColumnInfo {
    QString name;
    Kind kind = Kind::Text;
};

// The storage a bound parameter points at until SQLExecute returns.
struct ParameterBuffer {
    // The byte length of text data, or SQL_NULL_DATA. The driver reads it through the pointer
    // given to SQLBindParameter, so it must not move before SQLExecute returns.
    SQLLEN indicator = 0;
    std::int64_t integer = 0;
    double number = 0;
    SQL_DATE_STRUCT date{};
    SQL_TIMESTAMP_STRUCT timestamp{};
    // Holds the Latin-1 digits of a decimal; text values are not copied here but bound straight
    // from the QString in m_values.
    QByteArray text;
};

// Milliseconds are written only when non-zero, so a value on a whole second has no .zzz part.
QString timestampText(const QDateTime& value) {
    return value.toString(value.time().msec() != 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                   : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

struct Statement::Impl {
    std::vector<ColumnInfo> columns;
    // One cell per column, overwritten by each readRow; rowValid says whether they belong to a
    // fetched row.
    std::vector<Cell> cells;
    // Reassigned by every bindParameters. It must not be resized between binding and SQLExecute,
    // since that would move the buffers the driver points at.
    std::vector<ParameterBuffer> parameters;
    // Shared by every text column of every row; readRow resizes it when a value arrives in pieces.
    std::vector<SQLWCHAR> textBuffer = std::vector<SQLWCHAR>(512);
    bool rowValid = false;
};

Statement::Statement(Connection& connection, QString sql)
    : m_connection(&connection), m_sql(std::move(sql)), m_impl(std::make_unique<Impl>()) {
    // Attached before preparing, so that a disconnect during the statement's life can release it.
    // A failed prepare detaches again, so the connection keeps no pointer to an object that never
    // finished construction.
    connection.attach(this);
    try {
        prepare();
    } catch (...) {
        connection.detach(this);
        throw;
    }
}

Statement::Statement(Connection& connection, const QueryBuilder& query) : Statement(connection, query.sql()) {
    // The builder's values are taken in placeholder order and are bound again on every execute.
    m_values = query.parameters();
}

Statement::~Statement() {
    release();
    // m_connection is null when the Connection was destroyed first, and then there is nothing to
    // detach from.
    if (m_connection)
        m_connection->detach(this);
}

// Allocates a statement handle on the open connection and prepares m_sql. Throws a local Error
// when the connection has been destroyed, and the connection's own error when it is closed.
void Statement::prepare() {
    if (!m_connection)
        throw Error::local(QStringLiteral("ODBC: la connessione dell'istruzione non esiste più"));
    SQLHDBC dbc = m_connection->requireHandle();
    SQLHSTMT statement = SQL_NULL_HSTMT;
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement), SQL_HANDLE_DBC, dbc, m_connection->secrets());
    const SQLRETURN rc = SQLPrepareW(statement, const_cast<SQLWCHAR*>(wide(m_sql)), SQL_NTS);
    // The diagnostics live on the new handle, so they are read before it is freed.
    if (!SQL_SUCCEEDED(rc)) {
        const Error error = diagnosticsError(SQL_HANDLE_STMT, statement, rc, m_connection->secrets());
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        throw error;
    }
    m_handle = statement;
}

// Frees only the server side and keeps the text and values, so the next execute prepares the same
// statement again.
void Statement::release() noexcept {
    if (m_handle)
        SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
    m_handle = nullptr;
    m_cursorOpen = false;
    m_impl->rowValid = false;
}

// Throws the diagnostics of the statement handle; secrets are scrubbed only while the connection
// still exists.
void Statement::fail(short result) const {
    throw diagnosticsError(SQL_HANDLE_STMT, m_handle, result,
                           m_connection ? m_connection->secrets() : QStringList());
}

// Index 0 is the first '?'. Binding index 3 on an empty list grows it to four values, the first
// three default-constructed.
Statement& Statement::bind(int index, Value value) {
    if (index < 0)
        throw Error::local(QStringLiteral("ODBC: parametro %1 inesistente").arg(index));
    if (static_cast<std::size_t>(index) >= m_values.size())
        m_values.resize(static_cast<std::size_t>(index) + 1);
    m_values[static_cast<std::size_t>(index)] = std::move(value);
    return *this;
}

Statement& Statement::bindAll(std::vector<Value> values) {
    m_values = std::move(values);
    return *this;
}

void Statement::bindParameters() {
    // Drops the previous run's bindings before the buffers they point at are replaced.
    SQLFreeStmt(m_handle, SQL_RESET_PARAMS);
    auto& buffers = m_impl->parameters;
    buffers.assign(m_values.size(), ParameterBuffer{});
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const Value& value = m_values[i];
        ParameterBuffer& buffer = buffers[i];
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        SQLULEN size = 1;
        SQLSMALLINT digits = 0;
        SQLPOINTER data = nullptr;
        SQLLEN bufferLength = 0;
        switch (value.type()) {
        case ValueType::Text: {
            const QString& text = value.text();
            data = const_cast<SQLWCHAR*>(wide(text));
            // Bound as UTF-16, two bytes per code unit, so a 5-character text gives a length and
            // indicator of 10.
            bufferLength = static_cast<SQLLEN>(text.size() * 2);
            buffer.indicator = bufferLength;
            // The column size must be at least 1, so an empty text is declared as one character
            // while its indicator stays 0.
            size = static_cast<SQLULEN>(std::max<qsizetype>(text.size(), 1));
            // Longer texts need the server's unbounded type (NVARCHAR(MAX) on SQL Server).
            sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            break;
        }
        case ValueType::Integer:
            buffer.integer = value.integer();
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            size = 19;
            data = &buffer.integer;
            break;
        case ValueType::Double:
            buffer.number = value.number();
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            size = 15;
            data = &buffer.number;
            break;
        case ValueType::Decimal: {
            // Trace for -12.345: the text holds five digits, three of them after the point, so it
            // is bound as DECIMAL(5, 3); the sign is not counted.
            buffer.text = value.decimal().toString(QLatin1Char('.')).toLatin1();
            const qsizetype point = buffer.text.indexOf('.');
            const qsizetype scale = point < 0 ? 0 : buffer.text.size() - point - 1;
            qsizetype precision = 0;
            for (char c : buffer.text)
                precision += (c >= '0' && c <= '9') ? 1 : 0;
            cType = SQL_C_CHAR;
            sqlType = SQL_DECIMAL;
            size = static_cast<SQLULEN>(std::max<qsizetype>(precision, 1));
            digits = static_cast<SQLSMALLINT>(scale);
            data = buffer.text.data();
            bufferLength = buffer.text.size();
            buffer.indicator = bufferLength;
            break;
        }
        case ValueType::Date: {
            const QDate& date = value.date();
            // An invalid date leaves the zeroed struct; whether the driver sees NULL is decided
            // only by isNull below.
            if (date.isValid())
                buffer.date = {static_cast<SQLSMALLINT>(date.year()), static_cast<SQLUSMALLINT>(date.month()),
                               static_cast<SQLUSMALLINT>(date.day())};
            cType = SQL_C_TYPE_DATE;
            sqlType = SQL_TYPE_DATE;
            size = 10;
            data = &buffer.date;
            break;
        }
        case ValueType::Timestamp: {
            const QDateTime& stamp = value.timestamp();
            if (stamp.isValid()) {
                const QDate d = stamp.date();
                const QTime t = stamp.time();
                // The ODBC fraction is in nanoseconds, so 250 ms becomes 250000000.
                buffer.timestamp = {
                    static_cast<SQLSMALLINT>(d.year()),           static_cast<SQLUSMALLINT>(d.month()),
                    static_cast<SQLUSMALLINT>(d.day()),           static_cast<SQLUSMALLINT>(t.hour()),
                    static_cast<SQLUSMALLINT>(t.minute()),        static_cast<SQLUSMALLINT>(t.second()),
                    static_cast<SQLUINTEGER>(t.msec()) * 1000000u};
            }
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            size = 23;
            // Three fractional digits, the millisecond precision the read side keeps as well.
            digits = 3;
            data = &buffer.timestamp;
            break;
        }
        }
        // For every type, a null value overrides whatever indicator the switch set.
        if (value.isNull())
            buffer.indicator = SQL_NULL_DATA;
        const SQLRETURN rc =
            SQLBindParameter(m_handle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType, sqlType,
                             size, digits, data, bufferLength, &buffer.indicator);
        if (!SQL_SUCCEEDED(rc))
            fail(rc);
    }
}

void Statement::execute() {
    if (!m_handle)
        prepare();
    // A cursor left open by an earlier run must be closed before the handle can execute again.
    closeCursor();
    bindParameters();
    SQLRETURN rc = SQLExecute(m_handle);
    // A searched UPDATE or DELETE that touches no row answers "no data".
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc))
        fail(rc);
    SQLLEN rows = 0;
    rc = SQLRowCount(m_handle, &rows);
    // -1 when the driver cannot report a count.
    m_affectedRows = SQL_SUCCEEDED(rc) ? static_cast<std::int64_t>(rows) : -1;
    describeColumns();
    // Only a statement that returns columns opens a cursor; after an UPDATE, fetch() returns false
    // at once.
    m_cursorOpen = !m_impl->columns.empty();
}

void Statement::describeColumns() {
    SQLSMALLINT count = 0;
    const SQLRETURN rc = SQLNumResultCols(m_handle, &count);
    if (!SQL_SUCCEEDED(rc))
        fail(rc);
    auto& columns = m_impl->columns;
    columns.resize(static_cast<std::size_t>(count));
    for (SQLSMALLINT i = 0; i < count; ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        const SQLRETURN d = SQLDescribeColW(m_handle, static_cast<SQLUSMALLINT>(i + 1), name, 256,
                                            &nameLength, &type, &size, &digits, &nullable);
        if (!SQL_SUCCEEDED(d))
            fail(d);
        // A name longer than 255 characters is cut to what fits the buffer.
        columns[static_cast<std::size_t>(i)] = {fromWide(name, std::min<SQLSMALLINT>(nameLength, 255)),
                                                kindOf(type)};
    }
    m_impl->cells.assign(columns.size(), Cell{});
    // The new cells belong to no row until the first fetch.
    m_impl->rowValid = false;
}

bool Statement::fetch() {
    if (!m_cursorOpen)
        return false;
    const SQLRETURN rc = SQLFetch(m_handle);
    if (rc == SQL_NO_DATA) {
        // End of data closes the cursor, so further calls return false without reaching the
        // driver.
        closeCursor();
        return false;
    }
    if (!SQL_SUCCEEDED(rc))
        fail(rc);
    readRow();
    return true;
}

void Statement::readRow() {
    Impl& impl = *m_impl;
    // Cleared first, so a failure halfway through leaves no current row rather than a mix of two
    // rows.
    impl.rowValid = false;
    for (std::size_t i = 0; i < impl.columns.size(); ++i) {
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        Cell& cell = impl.cells[i];
        SQLLEN indicator = 0;
        SQLRETURN rc = SQL_SUCCESS;
        switch (impl.columns[i].kind) {
        case Kind::Integer: {
            std::int64_t v = 0;
            rc = SQLGetData(m_handle, number, SQL_C_SBIGINT, &v, sizeof v, &indicator);
            cell = v;
            break;
        }
        case Kind::Double: {
            double v = 0;
            rc = SQLGetData(m_handle, number, SQL_C_DOUBLE, &v, sizeof v, &indicator);
            cell = v;
            break;
        }
        case Kind::Date: {
            SQL_DATE_STRUCT v{};
            rc = SQLGetData(m_handle, number, SQL_C_TYPE_DATE, &v, sizeof v, &indicator);
            // A NULL date leaves the struct zeroed and gives an invalid QDate here, replaced by
            // monostate below.
            cell = QDate(v.year, v.month, v.day);
            break;
        }
        case Kind::Timestamp: {
            SQL_TIMESTAMP_STRUCT v{};
            rc = SQLGetData(m_handle, number, SQL_C_TYPE_TIMESTAMP, &v, sizeof v, &indicator);
            // Timestamps are labelled UTC, and the nanosecond fraction is cut down to
            // milliseconds.
            cell = QDateTime(QDate(v.year, v.month, v.day),
                             QTime(v.hour, v.minute, v.second, static_cast<int>(v.fraction / 1000000u)),
                             Qt::UTC);
            break;
        }
        case Kind::Text: {
            // Long values arrive in pieces: each call continues where the last one stopped.
            QString text;
            auto& buffer = impl.textBuffer;
            for (;;) {
                const qsizetype room = static_cast<qsizetype>(buffer.size()) - 1; // less the terminator
                rc = SQLGetData(m_handle, number, SQL_C_WCHAR, buffer.data(),
                                static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR)), &indicator);
                // SQL_NO_DATA means nothing remains of this column, so the text gathered so far is
                // the whole value.
                if (rc == SQL_NO_DATA) {
                    rc = SQL_SUCCESS;
                    break;
                }
                if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA)
                    break;
                // More is pending when the driver cannot tell the total or the value is longer
                // than the room. With a 512-unit buffer, a 1000-character value reports 2000
                // bytes, so 511 characters are taken first.
                const bool more =
                    indicator == SQL_NO_TOTAL ||
                    indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR)) > static_cast<SQLLEN>(room);
                if (!more) {
                    text += fromWide(buffer.data(), indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR)));
                    break;
                }
                text += fromWide(buffer.data(), room);
                // The buffer becomes what is left plus the terminator, 1000 - 511 + 1 = 490 units,
                // so the next call ends the value with the remaining 489; without a total it
                // doubles instead. The buffer keeps its new size for later cells.
                if (indicator != SQL_NO_TOTAL)
                    buffer.resize(
                        static_cast<std::size_t>(indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR)) - room) +
                        1);
                else
                    buffer.resize(buffer.size() * 2);
            }
            cell = std::move(text);
            break;
        }
        }
        if (!SQL_SUCCEEDED(rc))
            fail(rc);
        // A NULL replaces whatever the switch stored, so a null column of any kind reads as
        // monostate.
        if (indicator == SQL_NULL_DATA)
            cell = std::monostate{};
    }
    impl.rowValid = true;
}

void Statement::closeCursor() {
    if (m_handle)
        SQLFreeStmt(m_handle, SQL_CLOSE);
    // Also reached with no handle, after release, so the flags are reset either way.
    m_cursorOpen = false;
    m_impl->rowValid = false;
}

// Returns 0 when the query gives no row or a NULL; closing the cursor drops any further rows.
std::int64_t Statement::scalarInt() {
    execute();
    std::int64_t result = 0;
    if (fetch() && !isNull(0))
        result = integer(0);
    closeCursor();
    return result;
}

int Statement::columnCount() const {
    return static_cast<int>(m_impl->columns.size());
}

QString Statement::columnName(int index) const {
    if (index < 0 || index >= columnCount())
        throw Error::local(QStringLiteral("ODBC: colonna %1 inesistente").arg(index));
    return m_impl->columns[static_cast<std::size_t>(index)].name;
}

// Every accessor goes through here, so reading before the first fetch or after the last row
// throws. A non-negative index is taken by position; otherwise the first column whose name matches
// without regard to case is used.
int Statement::resolve(const Column& column) const {
    if (!m_impl->rowValid)
        throw Error::local(QStringLiteral("ODBC: nessuna riga corrente"));
    if (column.m_index >= 0) {
        if (column.m_index >= columnCount())
            throw Error::local(QStringLiteral("ODBC: colonna %1 inesistente").arg(column.m_index));
        return column.m_index;
    }
    for (int i = 0; i < columnCount(); ++i) {
        if (m_impl->columns[static_cast<std::size_t>(i)].name.compare(column.m_name, Qt::CaseInsensitive) ==
            0)
            return i;
    }
    throw Error::local(QStringLiteral("ODBC: colonna \"%1\" inesistente").arg(column.m_name));
}

namespace {

[[noreturn]] void conversionError(const QString& shown, const QString& wanted) {
    throw Error::local(QStringLiteral("ODBC: il valore \"%1\" non è %2").arg(shown, wanted));
}

// NULL gives an empty string, doubles their shortest exact form, dates ISO text and timestamps the
// timestampText form.
QString cellText(const Cell& cell) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QString();
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', QLocale::FloatingPointShortest);
            else if constexpr (std::is_same_v<T, QDate>)
                return v.toString(Qt::ISODate);
            else
                return timestampText(v);
        },
        cell);
}

// Integers and texts convert; a date or timestamp cell always ends in the conversion error.
std::optional<Decimal> cellDecimal(const Cell& cell) {
    if (std::holds_alternative<std::monostate>(cell))
        return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(&cell))
        return Decimal(*i);
    if (const auto* d = std::get_if<double>(&cell)) {
        // Nine decimals, less the trailing zeros: a double read from a FLOAT column.
        if (auto parsed = Decimal::parse(QString::number(*d, 'f', 9))) {
            // Trace for 1.5: the text 1.500000000 parses to 1500000000 at scale 9, and stripping
            // the zeros leaves 15 at scale 1.
            while (parsed->scale > 0 && parsed->units % 10 == 0)
                *parsed = Decimal(parsed->units / 10, parsed->scale - 1);
            return parsed;
        }
        conversionError(cellText(cell), QStringLiteral("un numero decimale"));
    }
    if (const auto* s = std::get_if<QString>(&cell)) {
        if (auto parsed = Decimal::parse(s->trimmed()))
            return parsed;
    }
    conversionError(cellText(cell), QStringLiteral("un numero decimale"));
}

std::optional<QDateTime> cellTimestamp(const Cell& cell) {
    if (std::holds_alternative<std::monostate>(cell))
        return std::nullopt;
    if (const auto* t = std::get_if<QDateTime>(&cell))
        return *t;
    if (const auto* d = std::get_if<QDate>(&cell))
        return QDateTime(*d, QTime(0, 0), Qt::UTC);
    if (const auto* s = std::get_if<QString>(&cell)) {
        QString text = s->trimmed();
        // A ten-character text is taken as a date alone and gets midnight; a space between date
        // and time becomes the ISO T.
        if (text.size() == 10)
            text += QStringLiteral("T00:00:00");
        text.replace(QLatin1Char(' '), QLatin1Char('T'));
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (parsed.isValid()) {
            // The parsed date and clock time are kept but labelled UTC, so any offset in the text
            // is dropped.
            parsed = QDateTime(parsed.date(), parsed.time(), Qt::UTC);
            return parsed;
        }
    }
    // Integer and double cells, and texts that do not parse, end here.
    conversionError(cellText(cell), QStringLiteral("una data e ora"));
}

} // namespace

bool Statement::isNull(const Column& column) const {
    return std::holds_alternative<std::monostate>(m_impl->cells[static_cast<std::size_t>(resolve(column))]);
}

std::optional<QString> Statement::optText(const Column& column) const {
    const Cell& cell = m_impl->cells[static_cast<std::size_t>(resolve(column))];
    if (std::holds_alternative<std::monostate>(cell))
        return std::nullopt;
    return cellText(cell);
}

std::optional<std::int64_t> Statement::optInteger(const Column& column) const {
    const Cell& cell = m_impl->cells[static_cast<std::size_t>(resolve(column))];
    if (std::holds_alternative<std::monostate>(cell))
        return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(&cell))
        return *i;
    // A double is rounded to the nearest integer, halves away from zero, so 2.5 gives 3.
    if (const auto* d = std::get_if<double>(&cell))
        return static_cast<std::int64_t>(std::llround(*d));
    if (const auto* s = std::get_if<QString>(&cell)) {
        // Text, which is how DECIMAL and NUMERIC columns arrive, goes through Decimal parsing
        // before rounding.
        if (auto parsed = Decimal::parse(s->trimmed()))
            return parsed->rounded();
    }
    conversionError(cellText(cell), QStringLiteral("un numero intero"));
}

std::optional<double> Statement::optNumber(const Column& column) const {
    const Cell& cell = m_impl->cells[static_cast<std::size_t>(resolve(column))];
    if (std::holds_alternative<std::monostate>(cell))
        return std::nullopt;
    if (const auto* d = std::get_if<double>(&cell))
        return *d;
    if (const auto* i = std::get_if<std::int64_t>(&cell))
        return static_cast<double>(*i);
    if (const auto* s = std::get_if<QString>(&cell)) {
        bool ok = false;
        const double v = s->trimmed().toDouble(&ok);
        if (ok)
            return v;
    }
    conversionError(cellText(cell), QStringLiteral("un numero"));
}

std::optional<Decimal> Statement::optDecimal(const Column& column) const {
    return cellDecimal(m_impl->cells[static_cast<std::size_t>(resolve(column))]);
}

std::optional<QDate> Statement::optDate(const Column& column) const {
    const Cell& cell = m_impl->cells[static_cast<std::size_t>(resolve(column))];
    // A date cell is returned directly. Other kinds go through cellTimestamp, so NULL gives
    // nullopt, a timestamp keeps only its date, and numbers throw.
    if (const auto* d = std::get_if<QDate>(&cell))
        return *d;
    if (auto stamp = cellTimestamp(cell))
        return stamp->date();
    return std::nullopt;
}

std::optional<QDateTime> Statement::optTimestamp(const Column& column) const {
    return cellTimestamp(m_impl->cells[static_cast<std::size_t>(resolve(column))]);
}

QString Statement::text(const Column& column) const {
    // Read for every cell of a file being written: the common case without detours.
    const Cell& cell = m_impl->cells[static_cast<std::size_t>(resolve(column))];
    // Text needs no conversion. Any other cell goes through cellText, so NULL gives an empty
    // string.
    if (const auto* s = std::get_if<QString>(&cell))
        return *s;
    return cellText(cell);
}
std::int64_t Statement::integer(const Column& column) const {
    // The plain accessors turn NULL into the type's default: 0, 0.0, a default Decimal, or an
    // invalid date or timestamp. A value that cannot be converted still throws.
    return optInteger(column).value_or(0);
}
double Statement::number(const Column& column) const {
    return optNumber(column).value_or(0.0);
}
Decimal Statement::decimal(const Column& column) const {
    return optDecimal(column).value_or(Decimal());
}
QDate Statement::date(const Column& column) const {
    return optDate(column).value_or(QDate());
}
QDateTime Statement::timestamp(const Column& column) const {
    return optTimestamp(column).value_or(QDateTime());
}

} // namespace corvelane::odbc
