#pragma once

// Turning the diagnostic records of an ODBC handle into an Error. Used by the layer's own
// sources only: it needs the ODBC headers.

#include "platform/odbc/Error.h"

#include <QStringList>

#include <sql.h>

namespace corvelane::odbc {

// The records of `handle` as an Error, every secret replaced in their texts.
Error diagnosticsError(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN result,
                       const QStringList& secrets);

// Raises the handle's diagnostics unless `result` is a success (with or without information).
inline void check(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle, const QStringList& secrets) {
    if (!SQL_SUCCEEDED(result))
        throw diagnosticsError(handleType, handle, result, secrets);
}

// QString and SQLWCHAR are both UTF-16 code units.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the ODBC wide character must be UTF-16");
inline const SQLWCHAR* wide(const QString& text) {
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}
inline QString fromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

} // namespace corvelane::odbc
