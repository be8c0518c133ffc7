/*
 * Carries the differences between servers: forDbms picks the server from the name it reports, and
 * each instance then qualifies view names and quotes aliases in that server's way. The three
 * static conditions build predicates with bound values that are the same on every server.
 */
#include "replica/ReplicaDialect.h"

namespace corvelane {

// Only the start of the name is compared, ignoring case; anything else, an empty name too, falls
// to SQL Server.
ReplicaDialect ReplicaDialect::forDbms(const QString& dbmsName) {
    const QString name = dbmsName.trimmed();
    if (name.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return ReplicaDialect(Server::PostgreSql);
    if (name.startsWith(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return ReplicaDialect(Server::Sqlite);
    return ReplicaDialect(Server::SqlServer);
}

QString ReplicaDialect::view(const QString& name) const {
    switch (m_server) {
    case Server::SqlServer:
        // The double dot names the view in that database under its default schema.
        return QLatin1String(kDatabase) + QLatin1String("..") + name;
    case Server::PostgreSql:
        return QLatin1String(kDatabase) + QLatin1Char('.') + name;
    case Server::Sqlite:
        break;
    }
    return name;
}

QString ReplicaDialect::alias(const QString& name) const {
    QString quoted = name;
    if (m_server == Server::SqlServer) {
        // A closing bracket is doubled: "a]b" becomes "[a]]b]".
        quoted.replace(QLatin1Char(']'), QLatin1String("]]"));
        return QLatin1Char('[') + quoted + QLatin1Char(']');
    }
    // Same rule for double quotes: "a"b" becomes "a""b" in quotes.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

odbc::QueryBuilder ReplicaDialect::onOrAfter(const QString& column, const QDate& day) {
    odbc::QueryBuilder condition;
    condition << odbc::sqlText(column) << " >= " << odbc::value(day);
    return condition;
}

odbc::QueryBuilder ReplicaDialect::onOrBefore(const QString& column, const QDate& day) {
    odbc::QueryBuilder condition;
    // Comparing with "<" the next day keeps every time on the last day: for the 31st the bound is
    // the 1st of the next month.
    condition << odbc::sqlText(column) << " < " << odbc::value(day.addDays(1));
    return condition;
}

odbc::QueryBuilder ReplicaDialect::startsWith(const QString& column, const QString& prefix) {
    odbc::QueryBuilder condition;
    // Prefix "AB" binds the value "AB%".
    condition << odbc::sqlText(column) << " LIKE " << odbc::value(prefix + QLatin1Char('%'));
    return condition;
}

} // namespace corvelane
