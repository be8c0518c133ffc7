/*
 * Reads a trimmed text field of the shipment file into the typed value its column receives. read()
 * applies the field's empty-text rule first and then dispatches on the field's kind. Integers go
 * through readInteger, which handles Shipment No and Quantity specially; the other kinds go
 * through the public static readers. Each reader first tries a quick scan of the common shape on a
 * QStringView, and only unusual text falls back to Formats or Decimal::parse. bindValue passes the
 * resulting variant to a statement parameter.
 */
#include "intake/ShipmentValue.h"

#include "frame/Formats.h"
#include "intake/ShipmentFields.h"
#include "platform/db/Statement.h"

#include <algorithm>

namespace corvelane {

namespace {

// The rules run on every field of every line, so the usual forms of a value are read without
// building texts; anything unusual takes the general route of the module's formats, which
// decides.

// A text without its first full stop, in a buffer of the caller.
class WithoutFirstDot {
public:
    // The view points either at the caller's text or into this object, so it is valid only while
    // the object lives; every use here reads it within one expression.
    explicit WithoutFirstDot(QStringView text) {
        qsizetype dot = 0;
        while (dot < text.size() && text[dot] != QLatin1Char('.'))
            ++dot;
        // A dot of -1 means the text has no full stop.
        if (dot == text.size())
            dot = -1;
        if (dot < 0) {
            m_view = text;
        } else if (text.size() <= qsizetype(sizeof m_buffer / sizeof m_buffer[0])) {
            std::copy(text.begin(), text.begin() + dot, m_buffer);
            std::copy(text.begin() + dot + 1, text.end(), m_buffer + dot);
            m_view = QStringView(m_buffer, text.size() - 1);
        } else {
            m_spill = text.toString();
            m_spill.remove(dot, 1);
            m_view = m_spill;
        }
    }
    QStringView view() const { return m_view; }

private:
    QChar m_buffer[64];
    QString m_spill;
    QStringView m_view;
};

QStringView withoutTrailingZeroCents(QStringView text) {
    // Only an exact trailing ",00" goes, so a Quantity of "3,00" reads as "3" and "3,50" stays as
    // it is.
    return text.endsWith(u",00") ? text.chopped(3) : text;
}

bool isDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// An optional sign and digits, as Formats::toInteger reads them.
std::optional<qint64> plainInteger(QStringView text) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == QLatin1Char('-');
    // A lone "-" or "+" is not taken as a sign; it then fails the digit test below and goes to
    // Formats.
    if (!text.isEmpty() && (negative || text[0] == QLatin1Char('+')) && text.size() > 1)
        i = 1;
    // At most 18 digits stay below the qint64 limit of about 9.2e18, so the loop below cannot
    // overflow.
    if (i == text.size() || text.size() - i > 18)
        return Formats::toInteger(text.toString()); // empty, or long enough to overflow
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return Formats::toInteger(text.toString());
        value = value * 10 + (text[i].unicode() - '0');
    }
    return negative ? -value : value;
}

// The integer rule on a text whose thousands separator has already been dealt with.
std::optional<qint64> integerOrRounded(QStringView text) {
    // "12" is read directly. "2,5" fails the integer scan because of its comma, parses as a
    // decimal and is rounded.
    if (const auto value = plainInteger(text))
        return value;
    if (const auto number = Decimal::parse(text, QLatin1Char(',')))
        return number->rounded();
    return std::nullopt;
}

// Up to `most` digits at `at`; the position after them.
qsizetype digits(QStringView text, qsizetype at, int most, int& value) {
    // The scan stops at the end of the text, at a character that is not a digit, or after `most`
    // digits; the caller tells "no digits" by comparing the returned position with `at`.
    value = 0;
    qsizetype i = at;
    while (i < text.size() && i - at < most && isDigit(text[i]))
        value = value * 10 + (text[i++].unicode() - '0');
    return i;
}

// "d/m/y" with one or two digits for day and month and one to four for the year, the
// separators "/" (or "." too, with `dots`). Nothing when the text has another shape.
std::optional<QDate> plainDate(QStringView text, bool dots, qsizetype& end) {
    const auto separator = [&](qsizetype at) {
        return at < text.size() && (text[at] == QLatin1Char('/') || (dots && text[at] == QLatin1Char('.')));
    };
    int day = 0, month = 0, year = 0;
    qsizetype i = digits(text, 0, 2, day);
    if (i == 0 || !separator(i))
        return std::nullopt;
    const qsizetype monthAt = ++i;
    i = digits(text, i, 2, month);
    if (i == monthAt || !separator(i))
        return std::nullopt;
    const qsizetype yearAt = ++i;
    i = digits(text, i, 4, year);
    // A fifth year digit makes the shape unknown, so "1/2/20245" goes to the general route.
    if (i == yearAt || (i < text.size() && isDigit(text[i])))
        return std::nullopt;
    // Year "24" gives 2024, "99" gives 1999 and "7" gives 2007; three or four digits are taken as
    // written.
    if (i - yearAt <= 2)
        year += year < 50 ? 2000 : 1900; // two-digit years, as the host application reads them
    end = i;
    // The date can be invalid, such as 31/2/2024; the callers check isValid themselves.
    return QDate(year, month, day);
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
    // Unlike integer(), the full stop here is a decimal separator: "12.0" becomes "12,0", fails
    // the plain integer scan, and Decimal rounds it to 12.
    if (field.position == ShipmentFields::ShipmentNo) {
        // Shipment numbers arrive as "12.0" from spreadsheets: the full stop is read as the
        // decimal separator, and the number rounded.
        const qsizetype at = text.indexOf(QLatin1Char('.'));
        if (at < 0) {
            value = integerOrRounded(text);
        } else {
            QString shipment = text.toString();
            shipment[at] = QLatin1Char(',');
            value = integerOrRounded(shipment);
        }
        // An empty FieldValue has status Ok, so a zero number is a missing value and not an
        // invalid one.
        if (value && *value == 0)
            return {}; // "0" counts as a missing Shipment No
    } else if (field.position == ShipmentFields::Quantity) {
        // "1.000,00" loses ",00" here and its thousands dot in integer(), which reads 1000.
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
    return integerOrRounded(WithoutFirstDot(text).view());
}

std::optional<Decimal> ShipmentValue::decimal(QStringView text, int scale) {
    // Too many digits for the requested scale make rescaled throw, which is reported as no value.
    const auto value = Decimal::parse(WithoutFirstDot(text).view(), QLatin1Char(','));
    if (!value)
        return std::nullopt;
    try {
        return value->rescaled(scale);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

std::optional<QDate> ShipmentValue::date(QStringView text) {
    qsizetype end = 0;
    // The quick route is taken only when the shape covers the whole text; a well-shaped but
    // impossible date gives nothing without trying Formats.
    if (const auto date = plainDate(text, true, end); date && end == text.size())
        return date->isValid() ? date : std::nullopt;
    // Every other shape has its full stops turned into slashes, and Formats::toDate decides.
    QString slashed = text.toString();
    slashed.replace(QLatin1Char('.'), QLatin1Char('/'));
    return Formats::toDate(slashed);
}

std::optional<QDateTime> ShipmentValue::dateTime(QStringView text) {
    qsizetype end = 0;
    // Only slashes are accepted here, so "1.2.2024" goes to Formats.
    if (const auto date = plainDate(text, false, end)) {
        if (end == text.size())
            return date->isValid() ? std::optional<QDateTime>(QDateTime(*date, QTime(0, 0), Qt::UTC))
                                   : std::nullopt;
        int hour = 0, minute = 0, second = 0;
        qsizetype i = end + 1;
        // After the date there must be a space, one or two hour digits and a colon; reading
        // text[end] is in range because end is below the size here.
        if (text[end] == QLatin1Char(' ') && (i = digits(text, end + 1, 2, hour)) > end + 1 &&
            i < text.size() && text[i] == QLatin1Char(':')) {
            const qsizetype minuteAt = i + 1;
            i = digits(text, minuteAt, 2, minute);
            bool shaped = i > minuteAt;
            // The seconds are optional: "05/03/2024 14:30" stops after the minutes and reads
            // 14:30:00.
            if (shaped && i < text.size()) {
                const qsizetype secondAt = i + 1;
                shaped = text[i] == QLatin1Char(':') && (i = digits(text, secondAt, 2, second)) > secondAt;
            }
            // Any other trailing text falls through to Formats.
            if (shaped && i == text.size()) {
                const QTime time(hour, minute, second);
                if (!date->isValid() || !time.isValid())
                    return std::nullopt;
                return QDateTime(*date, time, Qt::UTC);
            }
        }
    }
    const auto stamp = Formats::toDateTime(text.toString());
    // The general route is also given UTC, keeping its date and clock time as written.
    return stamp ? std::optional<QDateTime>(QDateTime(stamp->date(), stamp->time(), Qt::UTC)) : std::nullopt;
}

bool ShipmentValue::flag(QStringView text) {
    // "1,00" and "1" are set; any integer other than 1, or text that does not read as one, leaves
    // the flag clear.
    const auto value = plainInteger(withoutTrailingZeroCents(WithoutFirstDot(text).view()));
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
        // A limit of zero or less means no limit; a longer text keeps its first `limit` characters
        // and the Cut status.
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
        // A clear flag is stored as no value, not as 0.
        return {};
    }
    return {};
}

void bindValue(fb::Statement& statement, const std::string& name, const FieldValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // No value binds NULL; each other alternative goes to the Statement::set overload for
            // its type.
            if constexpr (std::is_same_v<T, std::monostate>)
                statement.setNull(name);
            else
                statement.set(name, v);
        },
        value.value);
}

} // namespace corvelane
