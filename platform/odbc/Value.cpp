/*
 * Builds a NULL parameter that still carries a type: the variant holds that type's default, so
 * type() reports it through the variant's index.
 */
#include "platform/odbc/Value.h"

namespace corvelane::odbc {

// With no argument, the NULL is typed as Text.
Value Value::null(ValueType type) {
    Value value;
    switch (type) {
    case ValueType::Text:
        value.m_data = QString();
        break;
    case ValueType::Integer:
        value.m_data = std::int64_t{0};
        break;
    case ValueType::Double:
        value.m_data = 0.0;
        break;
    case ValueType::Decimal:
        value.m_data = Decimal();
        break;
    case ValueType::Date:
        value.m_data = QDate();
        break;
    case ValueType::Timestamp:
        value.m_data = QDateTime();
        break;
    }
    value.m_null = true;
    return value;
}

} // namespace corvelane::odbc
