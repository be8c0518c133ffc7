#pragma once

#include "platform/Decimal.h"
#include "platform/odbc/Value.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace corvelane::odbc {

class Connection;
class QueryBuilder;

// A column of the current row, by position (from 0) or by name (without regard to case).
class Column {
public:
    Column(int index) : m_index(index) {}
    Column(const char* name) : m_name(QString::fromUtf8(name)) {}
    Column(QString name) : m_name(std::move(name)) {}

private:
    friend class Statement;
    int m_index = -1;
    QString m_name;
};

// A prepared statement with "?" parameters, bound by position (from 0). Prepare once, then
// bind and execute as often as needed; bound values stay until replaced.
//
// Rows: fetch() reads the whole current row, so that its columns can be read in any order and
// more than once. Text arrives as wide characters. Each getter converts what the server sent
// where that makes sense (an integer column read as text, a numeric column as a Decimal); NULL
// reads as empty text, 0 or an invalid date, and as an empty optional from the opt* getters.
// A TIMESTAMP is read as its wall-clock date and time in a UTC QDateTime, so that no
// daylight-saving change can move it.
class Statement {
public:
    Statement(Connection& connection, QString sql);
    // The builder's text, with its values bound.
    Statement(Connection& connection, const QueryBuilder& query);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& sql() const { return m_sql; }

    Statement& bind(int index, Value value);
    Statement& bindAll(std::vector<Value> values);

    // Runs the statement; a statement that returns rows opens its cursor for fetch().
    void execute();
    bool fetch();
    void closeCursor();
    // Rows inserted, updated or deleted by the last execute() (-1 when the driver cannot tell).
    std::int64_t affectedRows() const { return m_affectedRows; }

    // execute() and the first row's first column as an integer (0 when no row or NULL).
    std::int64_t scalarInt();

    int columnCount() const;
    QString columnName(int index) const;

    bool isNull(const Column& column) const;
    QString text(const Column& column) const;
    std::int64_t integer(const Column& column) const;
    double number(const Column& column) const;
    Decimal decimal(const Column& column) const;
    QDate date(const Column& column) const;
    QDateTime timestamp(const Column& column) const;
    std::optional<QString> optText(const Column& column) const;
    std::optional<std::int64_t> optInteger(const Column& column) const;
    std::optional<double> optNumber(const Column& column) const;
    std::optional<Decimal> optDecimal(const Column& column) const;
    std::optional<QDate> optDate(const Column& column) const;
    std::optional<QDateTime> optTimestamp(const Column& column) const;

private:
    friend class Connection;
    struct Impl;

    void prepare();
    void release() noexcept;
    void bindParameters();
    void describeColumns();
    void readRow();
    int resolve(const Column& column) const;
    [[noreturn]] void fail(short result) const;

    Connection* m_connection;
    QString m_sql;
    std::vector<Value> m_values;
    void* m_handle = nullptr;
    bool m_cursorOpen = false;
    std::int64_t m_affectedRows = 0;
    std::unique_ptr<Impl> m_impl;
};

} // namespace corvelane::odbc
