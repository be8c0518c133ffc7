/*
 * Owns one ODBC connection handle and its environment, together with the statements made on it and
 * the transaction open on it. connect takes the secrets from the connection string first, so every
 * later error is scrubbed. disconnect frees the statements' handles, rolls back an open
 * transaction and closes the handle. The statements stay attached and prepare again when next
 * used. Statement and Transaction reach the private members as friends, and statements attach and
 * detach themselves through them.
 */
#include "platform/odbc/Connection.h"

#include "platform/odbc/ConnectionString.h"
#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/QueryBuilder.h"
#include "platform/odbc/Statement.h"
#include "platform/odbc/Transaction.h"

#include <sqlext.h>

#include <algorithm>

namespace corvelane::odbc {

Connection::Connection() = default;

Connection::~Connection() {
    disconnect();
    // Statements that outlive the connection are told it is gone, so their destructors do not call
    // back into a destroyed object.
    for (Statement* statement : m_statements)
        statement->m_connection = nullptr;
}

void Connection::connect(const QString& connectionString, int loginTimeoutSeconds) {
    disconnect();
    // Secrets are taken before anything can fail, so even the allocation error below is scrubbed.
    m_secrets = ConnectionString::parse(connectionString).secrets();
    SQLHDBC dbc = SQL_NULL_HDBC;
    // No connection handle exists yet, so allocation diagnostics are read from the environment
    // handle.
    check(SQLAllocHandle(SQL_HANDLE_DBC, m_environment.handle(), &dbc), SQL_HANDLE_ENV,
          m_environment.handle(), m_secrets);
    if (loginTimeoutSeconds > 0) {
        // Not every driver knows the attribute; one that does not simply waits its own time.
        SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSeconds)), 0);
    }
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(wide(connectionString)),
                                           SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // Diagnostics are read while the handle still exists; it is then freed, so a failed
        // connect leaves the object disconnected.
        const Error error = diagnosticsError(SQL_HANDLE_DBC, dbc, rc, m_secrets);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        throw error;
    }
    m_handle = dbc;
}

void Connection::disconnect() noexcept {
    if (!m_handle)
        return;
    // Statement handles are freed first; their objects stay attached and prepare again on their
    // next execute.
    for (Statement* statement : m_statements)
        statement->release();
    if (m_transaction) {
        // The rollback comes before SQLDisconnect, which refuses to close a connection with a
        // transaction still open, and the Transaction object is then told through abandon().
        SQLEndTran(SQL_HANDLE_DBC, m_handle, SQL_ROLLBACK);
        m_transaction->abandon();
        m_transaction = nullptr;
    }
    SQLDisconnect(m_handle);
    SQLFreeHandle(SQL_HANDLE_DBC, m_handle);
    m_handle = nullptr;
}

void* Connection::requireHandle() const {
    if (!m_handle)
        throw Error::local(QStringLiteral("ODBC: la connessione non è aperta"));
    return m_handle;
}

QString Connection::info(unsigned short infoType) {
    SQLHDBC dbc = requireHandle();
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT bytes = 0;
    check(SQLGetInfoW(dbc, infoType, buffer, sizeof buffer, &bytes), SQL_HANDLE_DBC, dbc, m_secrets);
    // The byte count is halved into UTF-16 units and capped at 255, so a name cut short by the
    // 256-unit buffer still ends inside it.
    const qsizetype length = std::min<qsizetype>(bytes / static_cast<qsizetype>(sizeof(SQLWCHAR)), 255);
    return fromWide(buffer, length);
}

QString Connection::dbmsName() {
    return info(SQL_DBMS_NAME);
}

QString Connection::driverName() {
    return info(SQL_DRIVER_NAME);
}

std::int64_t Connection::execute(const QString& sql) {
    // The temporary statement and its handle are freed when the call returns.
    Statement statement(*this, sql);
    statement.execute();
    return statement.affectedRows();
}

std::int64_t Connection::execute(const QueryBuilder& query) {
    Statement statement(*this, query);
    statement.execute();
    return statement.affectedRows();
}

QString Connection::scrub(const QString& text) const {
    return ConnectionString::scrub(text, m_secrets);
}

void Connection::setAutocommit(bool on) {
    SQLHDBC dbc = requireHandle();
    // With autocommit off, statements join one unit of work until SQLEndTran ends it.
    const SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    check(SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0),
          SQL_HANDLE_DBC, dbc, m_secrets);
}

void Connection::attach(Statement* statement) {
    m_statements.push_back(statement);
}

void Connection::detach(Statement* statement) {
    // Removes every occurrence of the pointer.
    std::erase(m_statements, statement);
}

} // namespace corvelane::odbc
