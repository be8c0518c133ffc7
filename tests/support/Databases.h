#pragma once

#include "platform/db/Attachment.h"
#include "schema/Schema.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace corvelane::test {

// A folder of its own for one test, removed afterwards (with the database files in it).
class TestFolder {
public:
    TestFolder();
    // The folder with a trailing "/".
    QString path() const;
    QString file(const QString& name) const { return path() + name; }

private:
    QTemporaryDir m_dir;
};

// A new database file at `path` with the layout of `kind`.
void createDatabase(const QString& path, SchemaKind kind);
// An attachment to an existing database file (embedded).
std::unique_ptr<fb::Attachment> openDatabase(const QString& path);

// The Firebird server on 127.0.0.1 that the test command starts. Tests that need it skip
// when CORVELANE_TEST_SERVER is not set, and fail when it is set but the server is not there.
struct FirebirdServer {
    static bool required();
    // The SYSDBA password of the server (CORVELANE_TEST_SERVER_PASSWORD, else the one
    // Debian's package stores in /etc/firebird/3.0/SYSDBA.password).
    static QString password();
    // A folder the server process may create databases in.
    static QString dataFolder();
};

} // namespace corvelane::test
