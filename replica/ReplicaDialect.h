#pragma once

#include "platform/odbc/QueryBuilder.h"

#include <QDate>
#include <QString>

namespace corvelane {

// How the Replica server wants its SQL, chosen from the name the server gives itself
// (SQL_DBMS_NAME). The Replica views live in the database ZR_STOCKSYSTEM of a SQL Server; a
// PostgreSQL server keeps them in the schema ZR_STOCKSYSTEM and an SQLite file as bare names.
// The rest is written once for all: dates are bound values compared with ">=" and "<" (the
// day after the last one, so that a date-time column keeps the whole last day), and a text's
// start is matched with LIKE rather than LEFT().
class ReplicaDialect {
public:
    enum class Server { SqlServer, PostgreSql, Sqlite };
    static constexpr const char* kDatabase = "ZR_STOCKSYSTEM";

    explicit ReplicaDialect(Server server = Server::SqlServer) : m_server(server) {}
    // A name the dialect does not know is taken for SQL Server, the Replica's own server.
    static ReplicaDialect forDbms(const QString& dbmsName);

    Server server() const { return m_server; }

    // "ZR_STOCKSYSTEM..{view}", "ZR_STOCKSYSTEM.{view}" or "{view}".
    QString view(const QString& name) const;
    // An alias quoted so that names such as "01_FileNumber" stand: [..] or "..".
    QString alias(const QString& name) const;

    // "{column} >= ?" with the day.
    static odbc::QueryBuilder onOrAfter(const QString& column, const QDate& day);
    // "{column} < ?" with the day after `day`.
    static odbc::QueryBuilder onOrBefore(const QString& column, const QDate& day);
    // "{column} LIKE ?" with the prefix and "%".
    static odbc::QueryBuilder startsWith(const QString& column, const QString& prefix);

private:
    Server m_server;
};

} // namespace corvelane
