/*
 * Gives each test a database of its own behind ODBC. SQLite needs only a file name inside the
 * test's own folder. For PostgreSQL the server keys come from CORVELANE_TEST_PG: the constructor
 * connects to the server's "postgres" database and creates a uniquely named database, and the
 * destructor drops it with FORCE, swallowing any error. Every connection string names its driver
 * by the full path that installedDriver returns, and building one throws when that driver is not
 * found.
 */
#include "tests/support/OdbcDatabase.h"

#include "platform/odbc/Connection.h"
#include "platform/odbc/ConnectionString.h"
#include "platform/odbc/Drivers.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <stdexcept>

namespace corvelane::test {

namespace {

QString driver(const QString& library) {
    const QString path = odbc::installedDriver(library);
    // An empty path means the driver library was not found; the message names the library.
    if (path.isEmpty())
        throw std::runtime_error(("ODBC driver not installed: " + library).toStdString());
    return path;
}

QString serverKeys() {
    return qEnvironmentVariable("CORVELANE_TEST_PG");
}

QString postgresString(const QString& database, const QString& password) {
    // The environment keys are parsed again on every call, then Pwd and Database are set on top of
    // them before the DRIVER entry is put in front.
    odbc::ConnectionString keys = odbc::ConnectionString::parse(serverKeys());
    keys.set(QStringLiteral("Pwd"), password);
    keys.set(QStringLiteral("Database"), database);
    return QStringLiteral("DRIVER=") + driver(QStringLiteral("psqlodbcw.so")) + QLatin1Char(';') +
           keys.toOdbc();
}

QString rolePassword() {
    // Empty when the environment holds no Pwd key.
    return odbc::ConnectionString::parse(serverKeys()).value(u"Pwd").value_or(QString());
}

} // namespace

QString peerName(OdbcPeer peer) {
    return peer == OdbcPeer::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

bool OdbcDatabase::available(OdbcPeer peer) {
    // SQLite is always available; PostgreSQL only when the variable is non-empty.
    return peer == OdbcPeer::Sqlite || !serverKeys().isEmpty();
}

OdbcDatabase::OdbcDatabase(OdbcPeer peer) : m_peer(peer) {
    if (peer == OdbcPeer::Sqlite) {
        m_name = m_folder.file(QStringLiteral("replica.db"));
        return;
    }
    // The process id plus a random 64-bit number in base 36 gives digits and lower-case letters
    // only, so the name can go unquoted into the CREATE and DROP statements.
    m_name = QStringLiteral("corvelane_test_%1_%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QRandomGenerator::global()->generate64(), 0, 36);
    odbc::Connection server;
    server.connect(postgresString(QStringLiteral("postgres"), rolePassword()));
    server.execute(QStringLiteral("CREATE DATABASE ") + m_name + QStringLiteral(" ENCODING 'UTF8'"));
}

OdbcDatabase::~OdbcDatabase() {
    // Only PostgreSQL has created anything that needs dropping.
    if (m_peer != OdbcPeer::PostgreSql)
        return;
    try {
        odbc::Connection server;
        server.connect(postgresString(QStringLiteral("postgres"), rolePassword()));
        server.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name + QStringLiteral(" WITH (FORCE)"));
    } catch (...) {
        // A database left behind on the test server harms no later test: each has its own name.
    }
}

QString OdbcDatabase::password() const {
    return rolePassword();
}

QString OdbcDatabase::connectionString() const {
    return connectionString(rolePassword());
}

QString OdbcDatabase::connectionString(const QString& password) const {
    // SQLite ignores the password.
    if (m_peer == OdbcPeer::Sqlite)
        return QStringLiteral("DRIVER=") + driver(QStringLiteral("libsqlite3odbc.so")) +
               QStringLiteral(";Database=") + m_name;
    return postgresString(m_name, password);
}

} // namespace corvelane::test
