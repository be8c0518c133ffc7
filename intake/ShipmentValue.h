#pragma once

#include "platform/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <variant>

namespace corvelane {

namespace fb {
class Statement;
}

struct ShipmentField;

// A field of the shipment file turned into the value its column receives.
struct FieldValue {
    enum class Status {
        Ok,     // the value, or no value for an empty field
        Cut,    // a text longer than its limit, cut to it
        Invalid // the text does not read as the field's kind: the value is what the field
                // keeps then (no value, or 0 for some decimals)
    };
    using Value = std::variant<std::monostate, QString, qint64, Decimal, QDate, QDateTime>;

    Value value;
    Status status = Status::Ok;

    bool isNull() const { return std::holds_alternative<std::monostate>(value); }
};

// Binds the value to the statement's parameter `name`; no value binds NULL.
void bindValue(fb::Statement& statement, const std::string& name, const FieldValue& value);

// The value rules of the shipment file, one per field kind, with the exceptions some fields
// make. The text given is the field already trimmed.
class ShipmentValue {
public:
    static FieldValue read(const ShipmentField& field, QStringView text);

    // Integer: the first "." goes (a thousands separator), then the text reads as an integer,
    // or else as a decimal number with "," rounded to the nearest integer, halves away from
    // zero ("2,5" reads 3, "-2,5" reads -3).
    static std::optional<qint64> integer(QStringView text);
    // Decimal: the first "." goes, the rest reads with "," as the decimal separator, so
    // "1.234,5" reads 1234.5 and "12.5" reads 125. The result has `scale` decimals (more are
    // rounded, halves away from zero).
    static std::optional<Decimal> decimal(QStringView text, int scale);
    // Date: every "." becomes "/", then day/month/year.
    static std::optional<QDate> date(QStringView text);
    // Date-time: "dd/mm/yyyy hh:nn:ss" (seconds may be left out, a date alone is midnight).
    // The result is the wall-clock time as written, kept as UTC so that no daylight-saving
    // change of the machine moves it.
    static std::optional<QDateTime> dateTime(QStringView text);
    // Flag: the first "." and a trailing ",00" go; set when the rest reads as the integer 1.
    static bool flag(QStringView text);
};

} // namespace corvelane
