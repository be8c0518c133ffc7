/*
 * Gathers every diagnostic record of a failed ODBC handle into an Error, with each message
 * scrubbed of the connection's secrets.
 */
#include "platform/odbc/Diagnostics.h"

#include "platform/odbc/ConnectionString.h"

#include <sqlext.h>

#include <vector>

namespace corvelane::odbc {

Error diagnosticsError(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN result,
                       const QStringList& secrets) {
    std::vector<Diagnostic> records;
    if (handle != SQL_NULL_HANDLE) {
        // Records are numbered from 1. The loop stops at the first number the driver does not
        // return successfully, normally with SQL_NO_DATA after the last record.
        for (SQLSMALLINT number = 1;; ++number) {
            SQLWCHAR state[6] = {};
            SQLINTEGER native = 0;
            std::vector<SQLWCHAR> message(1024);
            SQLSMALLINT length = 0;
            SQLRETURN rc = SQLGetDiagRecW(handleType, handle, number, state, &native, message.data(),
                                          static_cast<SQLSMALLINT>(message.size()), &length);
            // A message longer than 1024 units comes back truncated with SQL_SUCCESS_WITH_INFO and
            // its full length. The record is then read again into a buffer one unit longer than
            // that length.
            if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
                message.resize(static_cast<std::size_t>(length) + 1);
                rc = SQLGetDiagRecW(handleType, handle, number, state, &native, message.data(),
                                    static_cast<SQLSMALLINT>(message.size()), &length);
            }
            if (!SQL_SUCCEEDED(rc))
                break;
            // The reported length is clamped to the buffer, less its terminator.
            const qsizetype used = std::min<qsizetype>(length, static_cast<qsizetype>(message.size()) - 1);
            records.push_back({fromWide(state, 5), static_cast<int>(native),
                               ConnectionString::scrub(fromWide(message.data(), used), secrets)});
        }
    }
    // A failure with no records, or a null handle, still yields one HY000 record, so the Error is
    // never empty.
    if (records.empty()) {
        records.push_back(
            {QStringLiteral("HY000"), 0,
             result == SQL_INVALID_HANDLE
                 ? QStringLiteral("ODBC: invalid handle")
                 : QStringLiteral("ODBC: the call failed without a diagnostic (code %1)").arg(result)});
    }
    return Error(std::move(records));
}

} // namespace corvelane::odbc
