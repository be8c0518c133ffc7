#pragma once

#include "platform/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

namespace corvelane::odbc {

enum class ValueType { Text, Integer, Double, Decimal, Date, Timestamp };

// A value bound to a "?" parameter. Text travels as UTF-16 wide characters, so that every
// character reaches the server whatever the client's code page. NULL keeps a type, as some
// servers need one (an optional binds NULL of its value's type). An invalid QDate or QDateTime
// binds NULL. A QDateTime is bound as its own wall-clock date and time.
class Value {
public:
    Value() : m_data(QString()), m_null(true) {}
    Value(QString text) : m_data(std::move(text)) {}
    Value(const char* utf8) : m_data(QString::fromUtf8(utf8)) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Value(T number)
        : m_data(static_cast<std::int64_t>(number)) {}
    Value(double number) : m_data(number) {}
    Value(const Decimal& number) : m_data(number) {}
    Value(const QDate& date) : m_data(date), m_null(!date.isValid()) {}
    Value(const QDateTime& timestamp) : m_data(timestamp), m_null(!timestamp.isValid()) {}
    template <class T>
    Value(const std::optional<T>& value) : Value(value ? Value(*value) : null(typeOf<T>())) {}

    static Value null(ValueType type = ValueType::Text);

    ValueType type() const { return static_cast<ValueType>(m_data.index()); }
    bool isNull() const { return m_null; }
    const QString& text() const { return std::get<QString>(m_data); }
    std::int64_t integer() const { return std::get<std::int64_t>(m_data); }
    double number() const { return std::get<double>(m_data); }
    const Decimal& decimal() const { return std::get<Decimal>(m_data); }
    const QDate& date() const { return std::get<QDate>(m_data); }
    const QDateTime& timestamp() const { return std::get<QDateTime>(m_data); }

    friend bool operator==(const Value& a, const Value& b) {
        return a.m_null == b.m_null && a.m_data.index() == b.m_data.index() &&
               (a.m_null || a.m_data == b.m_data);
    }

private:
    template <class T> static constexpr ValueType typeOf() {
        if constexpr (std::is_integral_v<T>)
            return ValueType::Integer;
        else if constexpr (std::is_floating_point_v<T>)
            return ValueType::Double;
        else if constexpr (std::is_same_v<T, Decimal>)
            return ValueType::Decimal;
        else if constexpr (std::is_same_v<T, QDate>)
            return ValueType::Date;
        else if constexpr (std::is_same_v<T, QDateTime>)
            return ValueType::Timestamp;
        else
            return ValueType::Text;
    }

    // In the order of ValueType.
    std::variant<QString, std::int64_t, double, Decimal, QDate, QDateTime> m_data;
    bool m_null = false;
};

} // namespace corvelane::odbc
