#include "platform/odbc/Transaction.h"

#include "platform/odbc/Connection.h"
#include "platform/odbc/Diagnostics.h"

#include <sqlext.h>

namespace corvelane::odbc {

Transaction::Transaction(Connection& connection) : m_connection(&connection) {
    connection.requireHandle();
    if (connection.m_transaction)
        throw Error::local(QStringLiteral("ODBC: una transazione è già aperta su questa connessione"));
    connection.setAutocommit(false);
    connection.m_transaction = this;
}

Transaction::~Transaction() {
    if (!m_connection)
        return;
    try {
        end(false);
    } catch (...) {
        // A rollback that fails leaves nothing to undo here: the server drops the work with
        // the connection.
    }
}

void Transaction::commit() {
    end(true);
}

void Transaction::rollback() {
    end(false);
}

void Transaction::end(bool commit) {
    if (!m_connection)
        throw Error::local(QStringLiteral("ODBC: la transazione è già conclusa"));
    Connection& connection = *m_connection;
    SQLHDBC dbc = connection.requireHandle();
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) {
        // A failed commit leaves the transaction open: the caller may still roll it back.
        throw diagnosticsError(SQL_HANDLE_DBC, dbc, rc, connection.m_secrets);
    }
    m_connection = nullptr;
    connection.m_transaction = nullptr;
    connection.setAutocommit(true);
}

} // namespace corvelane::odbc
