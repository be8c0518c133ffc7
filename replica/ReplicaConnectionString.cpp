/*
 * Turns the stored Replica connection setting into an ODBC connection string. toOdbc decides by
 * the text's shape: a text without "=" is a DSN name, and an ODBC string with DRIVER, DSN or
 * FILEDSN is returned untouched. OLE DB strings for SQL Server are rebuilt key by key by
 * forFreeTds for the FreeTDS driver. freeTdsDriver supplies the DRIVER value that callers pass to
 * toOdbc.
 */
#include "replica/ReplicaConnectionString.h"

#include "platform/odbc/ConnectionString.h"
#include "platform/odbc/Drivers.h"

#include <stdexcept>

namespace corvelane {

namespace {

using odbc::ConnectionString;

// Prefix match ignoring case, so a provider name with a version number after it also matches.
bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Synonyms are tried in the given order, so when both "Data Source" and "Server" are present the
// first one wins.
std::optional<QString> firstOf(const ConnectionString& from, std::initializer_list<const char16_t*> keys) {
    for (const char16_t* key : keys) {
        if (auto v = from.value(QStringView(key)))
            return v;
    }
    return std::nullopt;
}

QString forFreeTds(const ConnectionString& oleDb, const QString& driver) {
    ConnectionString odbc;
    odbc.set(QStringLiteral("DRIVER"), driver);
    if (auto source = firstOf(oleDb, {u"Data Source", u"Server", u"Address", u"Addr", u"Network Address"})) {
        QString host = source->trimmed();
        // An address written as "tcp:srv,1433" loses its scheme and is then split into host and
        // port.
        if (host.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
            host = host.mid(4);
        QString port;
        // "srv\inst,1433" gives port "1433" and host "srv"; without a comma "srv\inst" stays whole
        // and PORT is not set.
        const qsizetype comma = host.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            port = host.mid(comma + 1).trimmed();
            host = host.left(comma).trimmed();
            // With a port the instance name is not needed to find the server.
            const qsizetype backslash = host.indexOf(QLatin1Char('\\'));
            if (backslash >= 0)
                host = host.left(backslash);
        }
        // machine is the part before any backslash, so ".\inst" becomes "localhost\inst" and the
        // instance is kept.
        const QString machine = host.section(QLatin1Char('\\'), 0, 0);
        if (machine == QLatin1String(".") ||
            machine.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
            host.replace(0, machine.size(), QStringLiteral("localhost"));
        odbc.set(QStringLiteral("SERVER"), host);
        if (!port.isEmpty())
            odbc.set(QStringLiteral("PORT"), port);
    }
    if (auto database = firstOf(oleDb, {u"Initial Catalog", u"Database"}))
        odbc.set(QStringLiteral("DATABASE"), *database);
    if (auto user = firstOf(oleDb, {u"User ID", u"UID", u"User"}))
        odbc.set(QStringLiteral("UID"), *user);
    if (auto password = firstOf(oleDb, {u"Password", u"PWD"}))
        odbc.set(QStringLiteral("PWD"), *password);
    // A missing key gives an empty string, which matches none of the accepted values, so
    // Trusted_Connection is left out.
    const QString integrated =
        firstOf(oleDb, {u"Integrated Security", u"Trusted_Connection"}).value_or(QString());
    if (integrated.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0 ||
        integrated.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        integrated.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        odbc.set(QStringLiteral("Trusted_Connection"), QStringLiteral("Yes"));
    if (auto application = oleDb.value(u"Application Name"))
        odbc.set(QStringLiteral("APP"), *application);
    if (auto workstation = oleDb.value(u"Workstation ID"))
        odbc.set(QStringLiteral("WSID"), *workstation);
    return odbc.toOdbc();
}

} // namespace

// Key lookups go through ConnectionString, which the OLE DB parse at the next steps builds.
QString ReplicaConnectionString::toOdbc(const QString& setting, const QString& freeTdsDriver) {
    const QString text = setting.trimmed();
    // "Replica" becomes "DSN=Replica".
    if (!text.contains(QLatin1Char('=')))
        return QStringLiteral("DSN=") + text;
    ConnectionString oleDb = ConnectionString::parse(text, ConnectionString::Syntax::OleDb);
    const std::optional<QString> provider = oleDb.value(u"Provider");
    if (!provider) {
        // Parsed a second time in ODBC syntax, only to see whether it already names a driver or
        // data source.
        const ConnectionString asOdbc = ConnectionString::parse(text);
        if (asOdbc.contains(u"DRIVER") || asOdbc.contains(u"DSN") || asOdbc.contains(u"FILEDSN"))
            return setting;
        // A SqlClient string has Data Source without Provider and is translated; any other text
        // without a provider is returned as written.
        return oleDb.contains(u"Data Source") ? forFreeTds(oleDb, freeTdsDriver) : setting;
    }
    if (startsWithAny(*provider, {"SQLOLEDB", "SQLNCLI", "MSOLEDBSQL"}))
        return forFreeTds(oleDb, freeTdsDriver);
    // Extended Properties holds the inner ODBC string and is preferred whole; otherwise the
    // remaining keys are written out in ODBC syntax.
    if (startsWithAny(*provider, {"MSDASQL"})) {
        if (auto inner = oleDb.value(u"Extended Properties"))
            return *inner;
        oleDb.remove(u"Provider");
        return oleDb.toOdbc();
    }
    // The message is the text shown to the user, with the provider's name in it.
    throw std::runtime_error(
        QStringLiteral("Provider \"%1\" non supportato nel parametro di connessione a Replica")
            .arg(*provider)
            .toStdString());
}

// When odbc::installedDriver finds no library path, the driver is named by the registered name
// "FreeTDS" instead.
QString ReplicaConnectionString::freeTdsDriver() {
    const QString path = odbc::installedDriver(QStringLiteral("libtdsodbc.so"));
    return path.isEmpty() ? QStringLiteral("FreeTDS") : path;
}

} // namespace corvelane
