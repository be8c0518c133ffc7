/*
 * Turns the values of a statement's current row into text, choosing the format from each column's
 * kind. The kinds are cached when the object is built. The statement is held by reference, so a
 * ValueText must not outlive it, and it always reads whatever row the last fetch left current.
 */
#include "frame/ValueText.h"

#include "frame/Formats.h"

namespace corvelane {

ValueText::ValueText(fb::Statement& statement) : m_statement(statement) {
    const int n = statement.columnCount();
    // The kinds vector is indexed by column number, and its size is what columnCount reports.
    m_kinds.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        m_kinds.push_back(statement.describeColumn(i).kind);
}

QString ValueText::decimal(const Decimal& value) { return value.toString(Formats::decimalSeparator()); }

// Fifteen significant digits, as many as a double holds exactly.
QString ValueText::number(double value) {
    // With 'g' and 15 significant digits, 0.1 gives "0.1" and 1e20 gives "1e+20". The separator is
    // then swapped, so "0.1" becomes "0,1" when the module's separator is a comma.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), Formats::decimalSeparator());
    return text;
}

QString ValueText::operator()(int column) const {
    using Kind = fb::Statement::ColumnDescription::Kind;
    // NULL is tested before the kind, so a NULL of any kind is an empty string.
    if (m_statement.isNull(column))
        return QString();
    // at() throws std::out_of_range for a column number outside the described columns.
    switch (m_kinds.at(size_t(column))) {
    case Kind::Integer:
        return QString::number(m_statement.integer(column));
    case Kind::Numeric:
        return decimal(m_statement.decimal(column));
    case Kind::Float:
        return number(m_statement.number(column));
    case Kind::Date:
        return m_statement.date(column).toString(QStringLiteral("dd/MM/yyyy"));
    case Kind::Time:
        return m_statement.time(column).toString(QStringLiteral("HH:mm:ss"));
    case Kind::Timestamp:
        return m_statement.timestamp(column).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // Text, blob, boolean and unclassified columns fall through to the statement's own text
    // conversion.
    case Kind::Text:
    case Kind::Blob:
    case Kind::Boolean:
    case Kind::Other:
        break;
    }
    return m_statement.text(column);
}

} // namespace corvelane
