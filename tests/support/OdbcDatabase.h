#pragma once

#include "tests/support/Databases.h"

#include <QString>

namespace corvelane::test {

// The ODBC peers the tests run against.
enum class OdbcPeer { Sqlite, PostgreSql };

QString peerName(OdbcPeer peer);

// A database of the test's own, reached through ODBC with the driver named by its full path
// (nothing registered in odbcinst.ini): an SQLite file in a folder of its own, or a database
// created on the PostgreSQL server that scripts/start-postgresql starts and dropped afterwards.
// That server is used only when CORVELANE_TEST_PG holds its keys (Server, Port, Uid, Pwd);
// tests skip the PostgreSQL peer otherwise.
class OdbcDatabase {
public:
    explicit OdbcDatabase(OdbcPeer peer);
    ~OdbcDatabase();
    OdbcDatabase(const OdbcDatabase&) = delete;
    OdbcDatabase& operator=(const OdbcDatabase&) = delete;

    static bool available(OdbcPeer peer);

    OdbcPeer peer() const { return m_peer; }
    QString connectionString() const;
    // The same with another password (PostgreSQL).
    QString connectionString(const QString& password) const;
    // The test role's password on PostgreSQL.
    QString password() const;
    QString name() const { return m_name; }

private:
    OdbcPeer m_peer;
    TestFolder m_folder;
    QString m_name;
};

} // namespace corvelane::test
