/*
 * Allocates the ODBC environment handle and sets ODBC 3 behaviour on it; a failure at either step
 * throws.
 */
#include "platform/odbc/Environment.h"

#include "platform/odbc/Diagnostics.h"

#include <sqlext.h>

namespace corvelane::odbc {

Environment::Environment() {
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw Error::local(
            QStringLiteral("ODBC: impossibile allocare l'ambiente (driver manager non disponibile)"));
    m_handle = env;
    // The version must be set before any connection handle is allocated on this environment. On
    // failure, the diagnostics are read before the handle is freed.
    const SQLRETURN rc =
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(rc)) {
        const Error error = diagnosticsError(SQL_HANDLE_ENV, env, rc, {});
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        m_handle = nullptr;
        throw error;
    }
}

Environment::~Environment() {
    if (m_handle)
        SQLFreeHandle(SQL_HANDLE_ENV, m_handle);
}

} // namespace corvelane::odbc
