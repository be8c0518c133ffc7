#include "intake/ShipmentValue.h"

#include "frame/Formats.h"
#include "intake/ShipmentFields.h"

namespace corvelane {

namespace {

QString withoutFirst(QStringView text, QChar c) {
    QString result = text.toString();
    const qsizetype at = result.indexOf(c);
    if (at >= 0)
        result.remove(at, 1);
    return result;
}

QStringView withoutTrailingZeroCents(QStringView text) {
    return text.endsWith(u",00") ? text.chopped(3) : text;
}

// The integer rule on a text whose thousands separator has already been dealt with.
std::optional<qint64> integerOrRounded(const QString& text) {
    if (const auto value = Formats::toInteger(text))
        return value;
    if (const auto number = Decimal::parse(text, QLatin1Char(',')))
        return number->rounded();
    return std::nullopt;
}

FieldValue invalid(const ShipmentField& field) {
    FieldValue result;
    result.status = FieldValue::Status::Invalid;
    if (field.invalidAsZero)
        result.value = Decimal(0, field.scale());
    return result;
}

FieldValue readInteger(const ShipmentField& field, QStringView text) {
    std::optional<qint64> value;
    if (field.position == ShipmentFields::ShipmentNo) {
        // Shipment numbers arrive as "12.0" from spreadsheets: the full stop is read as the
        // decimal separator, and the number rounded.
        QString shipment = text.toString();
        const qsizetype at = shipment.indexOf(QLatin1Char('.'));
        if (at >= 0)
            shipment[at] = QLatin1Char(',');
        value = integerOrRounded(shipment);
        if (value && *value == 0)
            return {}; // "0" counts as a missing Shipment No
    } else if (field.position == ShipmentFields::Quantity) {
        value = ShipmentValue::integer(withoutTrailingZeroCents(text));
    } else {
        value = ShipmentValue::integer(text);
    }
    if (!value)
        return invalid(field);
    return {*value, FieldValue::Status::Ok};
}

} // namespace

std::optional<qint64> ShipmentValue::integer(QStringView text) {
    return integerOrRounded(withoutFirst(text, QLatin1Char('.')));
}

std::optional<Decimal> ShipmentValue::decimal(QStringView text, int scale) {
    const QString cleaned = withoutFirst(text, QLatin1Char('.'));
    const auto value = Decimal::parse(cleaned, QLatin1Char(','));
    if (!value)
        return std::nullopt;
    try {
        return value->rescaled(scale);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

std::optional<QDate> ShipmentValue::date(QStringView text) {
    QString slashed = text.toString();
    slashed.replace(QLatin1Char('.'), QLatin1Char('/'));
    return Formats::toDate(slashed);
}

std::optional<QDateTime> ShipmentValue::dateTime(QStringView text) { return Formats::toDateTime(text.toString()); }

bool ShipmentValue::flag(QStringView text) {
    const QString cleaned = withoutFirst(text, QLatin1Char('.'));
    const auto value = Formats::toInteger(withoutTrailingZeroCents(cleaned).toString());
    return value && *value == 1;
}

FieldValue ShipmentValue::read(const ShipmentField& field, QStringView text) {
    if (text.isEmpty()) {
        switch (field.empty) {
        case EmptyField::Null:
            return {};
        case EmptyField::Zero:
            return {Decimal(0, field.scale()), FieldValue::Status::Ok};
        case EmptyField::Invalid:
            return invalid(field);
        }
    }
    switch (field.kind) {
    case FieldKind::Text:
        if (field.limit > 0 && text.size() > field.limit)
            return {text.left(field.limit).toString(), FieldValue::Status::Cut};
        return {text.toString(), FieldValue::Status::Ok};
    case FieldKind::Integer:
        return readInteger(field, text);
    case FieldKind::Decimal:
        if (const auto value = decimal(text, field.scale()))
            return {*value, FieldValue::Status::Ok};
        return invalid(field);
    case FieldKind::Date:
        if (const auto value = date(text))
            return {*value, FieldValue::Status::Ok};
        return invalid(field);
    case FieldKind::DateTime:
        if (const auto value = dateTime(text))
            return {*value, FieldValue::Status::Ok};
        return invalid(field);
    case FieldKind::Flag:
        if (flag(text))
            return {qint64(1), FieldValue::Status::Ok};
        return {};
    }
    return {};
}

} // namespace corvelane
