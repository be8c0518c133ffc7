/*
 * Supplies the tests' databases: a temporary folder for each test, and embedded database files
 * created or opened with the installation's default user and password. It also gives the settings
 * for an optional separate Firebird server, whose presence and password come from the environment.
 */
#include "tests/support/Databases.h"

#include "frame/Installation.h"
#include "platform/db/Attachment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace corvelane::test {

// QTemporaryDir creates the folder when constructed; a failure becomes an exception, so no test
// goes on without its folder.
TestFolder::TestFolder() {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TestFolder::path() const { return m_dir.path() + QLatin1Char('/'); }

void createDatabase(const QString& path, SchemaKind kind) {
    // The attachment is local, so it goes away once createOrUpgrade returns.
    fb::Attachment database;
    createOrUpgrade(database, path, kind, defaultDatabaseUser(), defaultDatabasePassword());
}

std::unique_ptr<fb::Attachment> openDatabase(const QString& path) {
    auto database = std::make_unique<fb::Attachment>();
    database->connect(path.toStdString(),
                      {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()});
    return database;
}

// Any non-empty value of CORVELANE_TEST_SERVER counts as required.
bool FirebirdServer::required() { return !qEnvironmentVariableIsEmpty("CORVELANE_TEST_SERVER"); }

QString FirebirdServer::password() {
    // The environment variable comes first, then the ISC_PASSWORD line of the SYSDBA.password
    // file, then a fixed default.
    const QString configured = qEnvironmentVariable("CORVELANE_TEST_SERVER_PASSWORD");
    if (!configured.isEmpty())
        return configured;
    QFile file(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (file.open(QIODevice::ReadOnly)) {
        // The optional quotes are left out of the capture, so ISC_PASSWORD="abc" and
        // ISC_PASSWORD=abc both give abc; the expression is static, so it is compiled once.
        static const QRegularExpression line(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?"),
                                             QRegularExpression::MultilineOption);
        const auto match = line.match(QString::fromLatin1(file.readAll()));
        if (match.hasMatch())
            return match.captured(1);
    }
    return QStringLiteral("masterkey");
}

QString FirebirdServer::dataFolder() {
    // The server runs as its own user: it needs a folder it can write.
    const QString folder = QStringLiteral("/tmp/corvelane-fbserver/");
    QDir().mkpath(folder);
    // Everyone gets read, write and search rights so that the server, running under another user,
    // can create files there; mkpath also succeeds when the folder already exists.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    return folder;
}

} // namespace corvelane::test
