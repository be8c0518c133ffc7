/*
 * Reduces spreadsheet number formats to a few display kinds and writes numbers, date serials and
 * dates as text, with a decimal comma and day/month/year order. displayOf strips the literal parts
 * of a format code with significantPart and classifies what remains. builtinDisplay covers the
 * numeric format ids that carry no code. number, serial and dateTime render a value for a given
 * display, and oneLine flattens line breaks and tabs.
 */
#include "platform/spreadsheet/CellText.h"

#include <QLocale>

#include <cmath>

namespace corvelane::spreadsheet {

namespace {

// The format code with its literal parts (quoted texts, escaped characters, [colour] and
// locale tags) taken out, in lower case; only the first section (positive numbers) counts.
QString significantPart(QStringView code) {
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown as it is (or is padding)
        } else if (c == QLatin1Char('[')) {
            // A tag without a closing bracket runs to the end of the code and ends the scan. For
            // example, "[Red]0.00" yields "0.00", while "[h]:mm" keeps its tag and yields
            // "[h]:mm".
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            const QStringView tag = code.sliced(i + 1, (close < 0 ? code.size() : close) - i - 1);
            // Elapsed time ([h], [mm], [ss]) is a time, kept in brackets to tell it from the
            // time of day; colours and locales are not shown.
            if (!tag.isEmpty() && QStringLiteral("hms").contains(tag[0].toLower()))
                result += QLatin1Char('[') + tag.toString().toLower() + QLatin1Char(']');
            if (close < 0)
                break;
            i = close;
        } else if (c == QLatin1Char(';')) {
            // Only the first section counts: "0.00;-0.00" gives "0.00".
            break;
        } else {
            result += c.toLower();
        }
    }
    return result;
}

} // namespace

NumberDisplay CellText::displayOf(QStringView formatCode) {
    const QString code = significantPart(formatCode);
    if (code.isEmpty() || code == QLatin1String("general") || code == QLatin1String("standard") ||
        code == QLatin1String("@"))
        return {};
    if (code.contains(QLatin1Char('%')) || code.contains(QLatin1String("e+")) ||
        code.contains(QLatin1String("e-")))
        return {}; // percentages and scientific notation are written as plain numbers
    // With the literals gone, a d or y marks a date and an h or s marks a time, e.g. "dd/mm/yyyy
    // hh:mm" gives DateTime.
    const bool hasDate = code.contains(QLatin1Char('d')) || code.contains(QLatin1Char('y'));
    const bool hasTime = code.contains(QLatin1Char('h')) || code.contains(QLatin1Char('s'));
    if (hasDate || hasTime || code.contains(QLatin1Char('m'))) {
        if (hasDate && hasTime)
            return {NumberDisplay::Kind::DateTime, 0};
        // Here at most one of date and time is present. A time gives Time, and an "m" alone, as in
        // "mm", is taken as a Date. elapsed is set only when the code holds "[h".
        if (hasTime || !hasDate)
            return {hasTime ? NumberDisplay::Kind::Time : NumberDisplay::Kind::Date, 0,
                    code.contains(QLatin1String("[h"))};
        return {NumberDisplay::Kind::Date, 0};
    }
    // Decimals are the digit placeholders right after the point: "#,##0.00" gives 2, "0.0#" gives
    // 3, and "0" gives 0.
    const qsizetype point = code.indexOf(QLatin1Char('.'));
    if (point < 0)
        return {NumberDisplay::Kind::Decimals, 0};
    int decimals = 0;
    for (qsizetype i = point + 1; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?'))
            ++decimals;
        else
            break;
    }
    return {NumberDisplay::Kind::Decimals, decimals};
}

// Ids that are not listed give no value at all rather than General.
std::optional<NumberDisplay> CellText::builtinDisplay(int formatId) {
    using Kind = NumberDisplay::Kind;
    switch (formatId) {
    case 0:
    case 49: // "@": text
        return NumberDisplay{};
    case 1:
    case 3:
    case 37:
    case 38:
        return NumberDisplay{Kind::Decimals, 0};
    case 2:
    case 4:
    case 39:
    case 40:
        return NumberDisplay{Kind::Decimals, 2};
    case 9: // percentages and scientific notation are written as plain numbers
    case 10:
    case 11:
    case 48:
        return NumberDisplay{};
    case 14:
    case 15:
    case 16:
    case 17:
        return NumberDisplay{Kind::Date, 0};
    case 18:
    case 19:
    case 20:
    case 21:
    case 45:
    case 47:
        return NumberDisplay{Kind::Time, 0};
    case 46: // [h]:mm:ss
        return NumberDisplay{Kind::Time, 0, true};
    case 22:
        return NumberDisplay{Kind::DateTime, 0};
    default:
        return std::nullopt;
    }
}

// Decimals uses fixed notation with that many places. Other kinds print whole values below 1e15 as
// integers, so 3.0 gives "3". Anything else uses 15 significant digits, so 0.1+0.2 gives "0,3".
// Non-finite values give an empty string.
QString CellText::number(double value, const NumberDisplay& display) {
    if (!std::isfinite(value))
        return QString();
    QString text;
    if (display.kind == NumberDisplay::Kind::Decimals) {
        text = QString::number(value, 'f', display.decimals);
    } else if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        text = QString::number(qint64(value));
    } else {
        text = QString::number(value, 'g', 15);
    }
    // For example, -0.004 with 2 decimals prints "-0.00", which is all zeros and one point, so the
    // sign goes.
    if (text.startsWith(QLatin1Char('-')) &&
        text.count(QLatin1Char('0')) + text.count(QLatin1Char('.')) == text.size() - 1)
        text.remove(0, 1); // a value rounded to zero has no sign
    // The comma replaces the point only after the sign check, which counts '.' characters.
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// Negative, non-finite or out-of-range serials fall back to a General number. Days come from the
// rounded seconds, so a time a hair below midnight rolls over: 1.9999999 × 86400 rounds to 172800
// s, which is day 2 at 00:00:00.
QString CellText::serial(double value, const NumberDisplay& display, const QDate& origin) {
    if (!std::isfinite(value) || value < 0 || value > 2958465.0) // up to 31/12/9999
        return number(value, {});
    qint64 seconds = std::llround(value * 86400.0);
    qint64 days = seconds / 86400;
    seconds %= 86400;
    // With the default origin, serial 1 first lands one day after the origin, and the shift below
    // moves it one day further.
    QDate date = origin.addDays(days);
    // Excel counts a 29/02/1900 that never was: serial numbers before it are one day off.
    if (origin == QDate(1899, 12, 30) && value < 61)
        date = date.addDays(1);
    const int hour = int(seconds / 3600), minute = int(seconds / 60 % 60), second = int(seconds % 60);
    switch (display.kind) {
    case NumberDisplay::Kind::Date:
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    case NumberDisplay::Kind::Time:
        // Elapsed time adds whole days to the hours: 1.5 gives "36:00:00", where the plain clock
        // shows "12:00:00".
        if (display.elapsed)
            return QStringLiteral("%1:%2:%3")
                .arg(days * 24 + hour, 2, 10, QLatin1Char('0'))
                .arg(minute, 2, 10, QLatin1Char('0'))
                .arg(second, 2, 10, QLatin1Char('0'));
        return QTime(hour, minute, second).toString(QStringLiteral("HH:mm:ss"));
    // Any other kind, General included, shows both date and time.
    default:
        return date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
               QTime(hour, minute, second).toString(QStringLiteral("HH:mm:ss"));
    }
}

// An invalid date gives the time alone. A time of exactly midnight gives the date alone, so a
// plain date carries no "00:00:00".
QString CellText::dateTime(const QDate& date, int hour, int minute, int second) {
    const QString time = QTime(hour, minute, second).toString(QStringLiteral("HH:mm:ss"));
    if (!date.isValid())
        return time;
    const QString day = date.toString(QStringLiteral("dd/MM/yyyy"));
    return hour == 0 && minute == 0 && second == 0 ? day : day + QLatin1Char(' ') + time;
}

// Each CR, LF or tab becomes its own blank, so a CR LF pair becomes two blanks.
QString CellText::oneLine(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace corvelane::spreadsheet
