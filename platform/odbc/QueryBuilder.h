#pragma once

#include "platform/odbc/Value.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace corvelane::odbc {

// A value to be bound where the builder writes "?".
struct Bound {
    Value value;
};
// Values to be bound where the builder writes "?, ?, ?" (for IN lists).
struct BoundList {
    std::vector<Value> values;
};
// SQL text made at run time that the caller vouches for (a view name from the dialect, a
// select list from the settings): never user input, which goes through value().
struct SqlText {
    QString text;
};

inline Bound value(Value v) {
    return Bound{std::move(v)};
}
BoundList values(const QStringList& texts);
inline BoundList values(std::vector<Value> list) {
    return BoundList{std::move(list)};
}
inline SqlText sqlText(QString text) {
    return SqlText{std::move(text)};
}

// Builds a statement's text and its parameters together, so that every value stands where its
// "?" is and none is ever pasted into the text:
//
//     QueryBuilder q;
//     q << "SELECT a FROM t WHERE b = " << value(x) << " AND c IN (" << values(list) << ")";
//     Statement s(connection, q);
//
// Literal text goes in as string literals; text made at run time only through sqlText().
class QueryBuilder {
public:
    QueryBuilder() = default;
    template <std::size_t N> QueryBuilder(const char (&literal)[N]) { *this << literal; }

    template <std::size_t N> QueryBuilder& operator<<(const char (&literal)[N]) {
        m_sql += QString::fromUtf8(literal, static_cast<qsizetype>(N) - 1);
        return *this;
    }
    QueryBuilder& operator<<(const SqlText& text);
    QueryBuilder& operator<<(const Bound& bound);
    // An empty list is refused: "IN ()" is not SQL, and no placeholder value could stand for
    // an empty list in both IN and NOT IN. Leave the condition out instead.
    QueryBuilder& operator<<(const BoundList& list);
    QueryBuilder& operator<<(const QueryBuilder& other);

    const QString& sql() const { return m_sql; }
    const std::vector<Value>& parameters() const { return m_values; }
    bool isEmpty() const { return m_sql.isEmpty(); }

private:
    QString m_sql;
    std::vector<Value> m_values;
};

} // namespace corvelane::odbc
