#pragma once

#include "platform/odbc/Environment.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace corvelane::odbc {

class QueryBuilder;
class Statement;
class Transaction;

// One ODBC connection, opened from a connection string without ever prompting (a missing
// key is the driver's error, not a dialog). It starts in autocommit mode: each statement is
// its own unit of work until a Transaction is opened on it. Like a database component it can
// be closed and opened again; its statements prepare themselves again when next used.
//
// Every text this connection puts into an Error is scrubbed of the password given in its
// connection string (PWD or Password), whatever the driver wrote.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Closes an open connection first. Waits at most `loginTimeoutSeconds` for the server
    // where the driver honours it (the OLE DB default is 15 s).
    void connect(const QString& connectionString, int loginTimeoutSeconds = 15);
    // Rolls back an open transaction and releases the statements' server resources.
    void disconnect() noexcept;
    bool isConnected() const { return m_handle != nullptr; }

    // SQL_DBMS_NAME: "Microsoft SQL Server", "PostgreSQL", "SQLite"...
    QString dbmsName();
    QString driverName();

    // Runs one statement without parameters (DDL included); returns the rows it changed.
    std::int64_t execute(const QString& sql);
    // Runs the builder's statement with its values; returns the rows it changed.
    std::int64_t execute(const QueryBuilder& query);

    bool inTransaction() const { return m_transaction != nullptr; }
    // `text` with this connection's secrets masked.
    QString scrub(const QString& text) const;
    const QStringList& secrets() const { return m_secrets; }
    void* handle() const { return m_handle; }

private:
    friend class Statement;
    friend class Transaction;
    void* requireHandle() const;
    QString info(unsigned short infoType);
    void setAutocommit(bool on);
    void attach(Statement* statement);
    void detach(Statement* statement);

    Environment m_environment;
    void* m_handle = nullptr;
    QStringList m_secrets;
    std::vector<Statement*> m_statements;
    Transaction* m_transaction = nullptr;
};

} // namespace corvelane::odbc
