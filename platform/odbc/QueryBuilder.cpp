/*
 * Appends SQL text and placeholders while keeping the parameter list in the same order as the '?'
 * marks, so parameter i always binds to the i-th placeholder.
 */
#include "platform/odbc/QueryBuilder.h"

#include "platform/odbc/Error.h"

namespace corvelane::odbc {

BoundList values(const QStringList& texts) {
    BoundList list;
    list.values.reserve(static_cast<std::size_t>(texts.size()));
    // Each text becomes one text Value, in list order.
    for (const QString& text : texts)
        list.values.emplace_back(text);
    return list;
}

QueryBuilder& QueryBuilder::operator<<(const SqlText& text) {
    m_sql += text.text;
    return *this;
}

QueryBuilder& QueryBuilder::operator<<(const Bound& bound) {
    m_sql += QLatin1Char('?');
    m_values.push_back(bound.value);
    return *this;
}

QueryBuilder& QueryBuilder::operator<<(const BoundList& list) {
    if (list.values.empty())
        throw Error::local(QStringLiteral("QueryBuilder: an empty list of values"));
    for (std::size_t i = 0; i < list.values.size(); ++i) {
        // Three values write "?, ?, ?" and append three parameters.
        m_sql += i == 0 ? QLatin1String("?") : QLatin1String(", ?");
        m_values.push_back(list.values[i]);
    }
    return *this;
}

QueryBuilder& QueryBuilder::operator<<(const QueryBuilder& other) {
    m_sql += other.m_sql;
    // Its placeholders follow the ones already written, and its values follow the same way, so the
    // order still matches.
    m_values.insert(m_values.end(), other.m_values.begin(), other.m_values.end());
    return *this;
}

} // namespace corvelane::odbc
