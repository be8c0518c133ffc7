#pragma once

#include "platform/Decimal.h"
#include "platform/db/ColumnType.h"
#include "platform/db/NamedParameters.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace corvelane::fb {

class Attachment;
class Transaction;

// A column of the current row, by position (from 0) or by name (case-insensitive).
class Column {
public:
    Column(int index) : m_index(index) {}
    Column(const char* name) : m_name(name) {}
    Column(std::string_view name) : m_name(name) {}

private:
    friend class Statement;
    int m_index = -1;
    std::string_view m_name;
};

// A prepared statement with ":NAME" parameters bound by name. Prepare once, then set the
// parameters and execute as often as needed: the statement, its buffers and its message
// layout are reused across rows. Parameters keep their values between executions.
//
// Values: text as QString (UTF-8 on the wire), integers, Decimal for NUMERIC columns,
// QDate/QTime/QDateTime, bool, and NULL (setNull, or an empty std::optional).
// A TIMESTAMP has no time zone: a QDateTime is written as its own wall-clock date and time,
// and read back as that wall-clock time in a UTC QDateTime, so that no daylight-saving
// change can move it. The server
// converts a value to the parameter's declared type; text bound to a BLOB parameter is
// written as a blob.
class Statement {
public:
    Statement(Transaction& transaction, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const std::string& sql() const { return m_sql; }
    bool hasParameter(std::string_view name) const;

    Statement& setNull(std::string_view name);
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    Statement& set(std::string_view name, T value) {
        return setInteger(name, static_cast<std::int64_t>(value));
    }
    Statement& set(std::string_view name, double value);
    Statement& set(std::string_view name, const Decimal& value);
    Statement& set(std::string_view name, const QString& value);
    Statement& set(std::string_view name, const char* utf8) { return set(name, QString::fromUtf8(utf8)); }
    Statement& set(std::string_view name, const QDate& value);
    Statement& set(std::string_view name, const QTime& value);
    Statement& set(std::string_view name, const QDateTime& value);
    Statement& set(std::string_view name, bool value);
    template <class T>
    Statement& set(std::string_view name, const std::optional<T>& value) {
        return value ? set(name, *value) : setNull(name);
    }
    // Every parameter back to NULL.
    void clearParameters();

    // Runs the statement. A statement that returns rows (SELECT, a selectable EXECUTE
    // BLOCK) opens its cursor: read the rows with fetch(). A statement that returns one
    // row (RETURNING, EXECUTE PROCEDURE) makes it available to one fetch().
    void execute();
    bool fetch();
    void closeCursor();
    // Rows inserted, updated or deleted by the last execute().
    std::uint64_t affectedRows();

    // execute() and the first row's first column as an integer (0 when no row or NULL).
    std::int64_t scalarInt();

    int columnCount();
    QString columnName(int index);
    // The kind, size and stored name of a result column; known once prepared.
    ColumnType columnType(int index);

    // What a result column is, as the prepared statement describes it.
    struct ColumnDescription {
        enum class Kind { Text, Integer, Numeric, Float, Date, Time, Timestamp, Blob, Boolean, Other };
        QString alias;    // the column's name in the result, as the server spells it
        QString relation; // the table (or view) it comes from; empty for an expression
        QString field;    // its column in that table; empty for an expression
        Kind kind = Kind::Other;
        int scale = 0;    // digits after the decimal point of a Numeric column
    };
    ColumnDescription describeColumn(int index);

    bool isNull(Column column);
    // NULL reads as empty text, 0, an invalid date.
    QString text(Column column);
    std::int64_t integer(Column column);
    Decimal decimal(Column column);
    double number(Column column);
    QDate date(Column column);
    QTime time(Column column);
    QDateTime timestamp(Column column);
    std::optional<QString> optText(Column column);
    std::optional<std::int64_t> optInteger(Column column);
    std::optional<Decimal> optDecimal(Column column);
    std::optional<QDate> optDate(Column column);
    std::optional<QDateTime> optTimestamp(Column column);

private:
    friend class Attachment;
    friend class InsertBatch;
    using Value = std::variant<std::monostate, std::int64_t, double, Decimal, QByteArray, QDate, QTime, QDateTime,
                               bool>;
    struct WireField {
        unsigned type = 0;
        int subType = 0;
        unsigned length = 0;
        int scale = 0;
        unsigned charSet = 0;
        bool operator==(const WireField&) const = default;
    };

    void prepare();
    void release();
    Statement& assign(std::string_view name, Value value);
    Statement& setInteger(std::string_view name, std::int64_t value);
    void buildInput();
    int resolve(const Column& column);
    const unsigned char* fieldData(int index, unsigned& type, int& scale, unsigned& length);
    QByteArray readBlob(const unsigned char* quad);

    Attachment* m_attachment;
    Transaction* m_transaction;
    std::string m_sql;
    NamedParameters m_parsed;
    std::vector<Value> m_values;              // by position ("?")
    std::map<std::string, std::vector<int>> m_positions; // upper-case name -> positions

    Firebird::IStatement* m_statement = nullptr;
    Firebird::IResultSet* m_cursor = nullptr;
    Firebird::IMessageMetadata* m_declaredInput = nullptr;
    Firebird::IMessageMetadata* m_input = nullptr;
    Firebird::IMessageMetadata* m_output = nullptr;
    std::vector<WireField> m_declaredFields;
    std::vector<WireField> m_inputFields;
    std::vector<unsigned char> m_inputBuffer;
    std::vector<unsigned char> m_outputBuffer;
    std::vector<unsigned> m_outputOffsets, m_outputNullOffsets, m_outputTypes, m_outputLengths;
    std::vector<int> m_outputScales, m_outputSubTypes;
    std::vector<std::string> m_columnNames;
    std::vector<ColumnDescription> m_columnDescriptions;
    bool m_hasCursor = false;
    bool m_singletonPending = false;
    bool m_rowValid = false;
};

} // namespace corvelane::fb
