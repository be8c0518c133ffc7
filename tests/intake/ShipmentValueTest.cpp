/*
 * Checks ShipmentValue::read field by field: each case gives a position in the field table, the
 * raw text, the expected value and the expected status. describe prints the variant a read
 * produces as one comparable string and statusName does the same for its status, so a single table
 * covers every kind and the exceptions particular fields make.
 */
#include "intake/ShipmentValue.h"
#include "intake/ShipmentFields.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// A value as "null", "text:...", "int:3", "dec:12.50", "date:2024-03-05", "time:2024-03-05 10:11:12".
std::string describe(const FieldValue& value) {
    // Dispatches on the type held in the variant; a decimal prints at its own scale, so 12,5 gives
    // "dec:12.50" in a scale-2 field and field 77's 0,1234 gives "dec:0.123" at scale 3.
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "null";
            else if constexpr (std::is_same_v<T, QString>)
                return "text:" + v.toStdString();
            else if constexpr (std::is_same_v<T, qint64>)
                return "int:" + std::to_string(v);
            else if constexpr (std::is_same_v<T, Decimal>)
                return "dec:" + v.toString(QLatin1Char('.'), v.scale).toStdString();
            else if constexpr (std::is_same_v<T, QDate>)
                return "date:" + v.toString(Qt::ISODate).toStdString();
            else
                return "time:" + v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        },
        value.value);
}

const char* statusName(FieldValue::Status status) {
    switch (status) {
    case FieldValue::Status::Ok:
        return "ok";
    case FieldValue::Status::Cut:
        return "cut";
    case FieldValue::Status::Invalid:
        return "invalid";
    }
    // Reached only for a status value outside the three listed.
    return "?";
}

// value and status are compared as the strings describe and statusName produce.
struct Case {
    int position;
    QString text;
    std::string value;
    const char* status;
};

} // namespace

TEST(ShipmentValue, EachKindReadsByItsRule) {
    // Each string is one character past its field's limit (20, 30, 64, 128), so the case shows the
    // cut and the Cut status; the 500-character notes go to field 28, which has no limit.
    const QString chars21 = QString(21, QLatin1Char('F'));
    const QString chars31 = QString(31, QLatin1Char('B'));
    const QString chars65 = QString(65, QLatin1Char('C'));
    const QString chars129 = QString(129, QLatin1Char('e'));
    const QString notes = QString(500, QLatin1Char('n'));
    // The same text can read differently by field: "1.234" is 1234 in field 42, where the first
    // "." is a thousands mark, but 1 in field 3, where it is the decimal point; and field 75 still
    // yields 0.00 while reporting Invalid.
    const std::vector<Case> cases = {
        // text: cut to the limit with a warning; empty is no value; Notes [28] has no limit
        {1, chars21, "text:" + chars21.left(20).toStdString(), "cut"},
        {9, chars31, "text:" + chars31.left(30).toStdString(), "cut"},
        {9, chars31.left(30), "text:" + chars31.left(30).toStdString(), "ok"},
        {11, chars65, "text:" + chars65.left(64).toStdString(), "cut"},
        {18, chars129, "text:" + chars129.left(128).toStdString(), "cut"},
        {28, notes, "text:" + notes.toStdString(), "ok"},
        {14, "", "null", "ok"},
        // date: "." stands for "/", day first
        {2, "05.03.2024", "date:2024-03-05", "ok"},
        {2, "05/03/2024", "date:2024-03-05", "ok"},
        {21, "5/3/24", "date:2024-03-05", "ok"},
        {2, "005/03/2024", "date:2024-03-05", "ok"},
        {2, "31/02/2024", "null", "invalid"},
        {2, "05/03/2024x", "null", "invalid"},
        {27, "2024-03-05", "null", "invalid"},
        {2, "", "null", "ok"},
        // date-time
        {52, "05/03/2024 10:11:12", "time:2024-03-05 10:11:12", "ok"},
        {52, "05/03/2024 10:11", "time:2024-03-05 10:11:00", "ok"},
        {125, "05/03/2024", "time:2024-03-05 00:00:00", "ok"},
        {58, "05/03/2024 25:00:00", "null", "invalid"},
        {58, "05/03/2024  7:05:00", "time:2024-03-05 07:05:00", "ok"},
        {58, "05.03.2024 07:05:00", "null", "invalid"},
        // integer: the first "." is a thousands separator; decimals round, halves away from zero
        {42, "1.234", "int:1234", "ok"},
        {60, "2,5", "int:3", "ok"},
        {60, "-2,5", "int:-3", "ok"},
        {60, "2,49", "int:2", "ok"},
        {60, "1.234.567", "null", "invalid"},
        {60, "x", "null", "invalid"},
        {60, "+7", "int:7", "ok"},
        {60, "99999999999999999999", "null", "invalid"},
        {60, "", "null", "ok"},
        // Shipment No [03]: the first "." is a decimal separator; 0 counts as missing
        {3, "12", "int:12", "ok"},
        {3, "12.6", "int:13", "ok"},
        {3, "12.5", "int:13", "ok"},
        {3, "1.234", "int:1", "ok"},
        {3, "0", "null", "ok"},
        {3, "0.4", "null", "ok"},
        {3, "", "null", "ok"},
        {3, "S12", "null", "invalid"},
        // Quantity [10] drops a trailing ",00"; it and Tot. Q.ty shipment [31] may not be empty
        {10, "3,00", "int:3", "ok"},
        {10, "1.000,00", "int:1000", "ok"},
        {10, "", "null", "invalid"},
        {31, "", "null", "invalid"},
        {31, "12", "int:12", "ok"},
        // decimal: "," is the separator, the first "." goes (so "12.5" reads 125)
        {19, "12,5", "dec:12.50", "ok"},
        {19, "12.5", "dec:125.00", "ok"},
        {19, "1.234,50", "dec:1234.50", "ok"},
        {19, "-0,5", "dec:-0.50", "ok"},
        {19, "1,005", "dec:1.01", "ok"},
        {77, "0,1234", "dec:0.123", "ok"},
        {19, "", "null", "ok"},
        {19, "12,5 EUR", "null", "invalid"},
        // decimals that read an empty field as 0; some of them also an invalid one
        {32, "", "dec:0.00", "ok"},
        {32, "x", "null", "invalid"},
        {75, "x", "dec:0.00", "invalid"},
        {98, "", "dec:0.000", "ok"},
        {98, "x", "dec:0.000", "invalid"},
        // flag: 1 or nothing
        {26, "1", "int:1", "ok"},
        {36, "1,00", "int:1", "ok"},
        {41, "01", "int:1", "ok"},
        {37, "0", "null", "ok"},
        {38, "2", "null", "ok"},
        {39, "S", "null", "ok"},
        {40, "", "null", "ok"},
    };
    for (const Case& c : cases) {
        // The trace names position and raw text, since many cases share a position.
        SCOPED_TRACE("field " + std::to_string(c.position) + " \"" + c.text.toStdString() + "\"");
        // Each case fetches its definition through at(), so a position beyond the table would
        // throw.
        const FieldValue value = ShipmentValue::read(ShipmentFields::at(c.position), c.text);
        EXPECT_EQ(describe(value), c.value);
        EXPECT_STREQ(statusName(value.status), c.status);
    }
}
