#pragma once

#include <QString>

namespace corvelane::fb {

// A table, column, constraint or generator name made safe to stand in SQL text. A plain
// name (letters, digits, "_", "$") is upper-cased first, as the server stores unquoted
// names; any other text is taken literally. Either way the result is a quoted identifier,
// so no name can change what a statement does.
QString identifier(const QString& name);

// A name read from the system tables (RDB$FIELD_NAME, RDB$CONSTRAINT_NAME..., trimmed), quoted
// exactly as stored: a name that was created quoted in lower case must not be upper-cased.
QString storedIdentifier(const QString& name);

} // namespace corvelane::fb
