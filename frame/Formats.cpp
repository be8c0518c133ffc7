/*
 * Keeps the separators and date format in one function-static Settings. It starts from the system
 * locale on first use, and applyModuleFormats() replaces it. The parsers and formatters read it on
 * every call, so their results depend on whether that call has already run.
 */
#include "frame/Formats.h"

#include <QLocale>

#include <cmath>

namespace corvelane {

namespace {

struct Settings {
    QChar decimal;
    QChar thousands;
    QString shortDate;
};

Settings& settings() {
    // A locale with no group separator falls back to '.'.
    static Settings s = [] {
        const QLocale system = QLocale::system();
        return Settings{system.decimalPoint().at(0), (system.groupSeparator().isEmpty() ? QChar(QLatin1Char('.')) : system.groupSeparator().at(0)),
                        system.dateFormat(QLocale::ShortFormat)};
    }();
    return s;
}

} // namespace

QChar Formats::decimalSeparator() { return settings().decimal; }
QChar Formats::thousandSeparator() { return settings().thousands; }
QString Formats::shortDateFormat() { return settings().shortDate; }

void Formats::applyModuleFormats() {
    // The whole struct is replaced, and Qt's default locale becomes Italian for widgets that
    // format by themselves.
    settings() = Settings{QLatin1Char(','), QLatin1Char('.'), QStringLiteral("dd/MM/yyyy")};
    // Widgets that format numbers or dates by themselves follow the same conventions.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

// Example: with ',' as the separator, "-1234,5" becomes "-1234.5" and parses as -1234.5.
// "1.234,5", a lone "+" or a lone "," give no value, as does any infinite result.
std::optional<double> Formats::toNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QChar sep = decimalSeparator();
    bool seenSep = false, seenDigit = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')))
            continue;
        if (c == sep && !seenSep) {
            seenSep = true;
            continue;
        }
        // isDigit() also accepts digits of other scripts; the bound on '9' keeps only ASCII
        // digits.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        seenDigit = true;
    }
    if (!seenDigit)
        return std::nullopt;
    QString normal = t;
    normal.replace(sep, QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// A lone sign fails because the sign is skipped only when more characters follow. A value beyond
// the qint64 range makes toLongLong fail and gives no value.
std::optional<qint64> Formats::toInteger(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && t.size() > 1)
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The split is always on '/', whatever shortDateFormat() holds. "5/3/24" gives 2024 and "5/3/75"
// gives 1975, while a three-digit year is taken as written.
std::optional<QDate> Formats::toDate(const QString& text) {
    const QString t = text.trimmed();
    const QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    bool okD = false, okM = false, okY = false;
    const int d = parts[0].toInt(&okD);
    const int m = parts[1].toInt(&okM);
    int y = parts[2].toInt(&okY);
    if (!okD || !okM || !okY || parts[2].isEmpty() || parts[2].size() > 4)
        return std::nullopt;
    if (parts[2].size() <= 2)
        y += y < 50 ? 2000 : 1900; // two-digit years, as the host application reads them
    // QDate rejects impossible days such as 31/02.
    const QDate date(y, m, d);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The date ends at the first space, and a date alone means midnight. "1/2/2024 8:5" gives
// 08:05:00, and four colon-separated parts are rejected.
std::optional<QDateTime> Formats::toDateTime(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    const auto date = toDate(blank < 0 ? t : t.left(blank));
    if (!date)
        return std::nullopt;
    if (blank < 0)
        return QDateTime(*date, QTime(0, 0));
    const QStringList parts = t.mid(blank + 1).trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    bool okH = false, okM = false, okS = true;
    const int h = parts[0].toInt(&okH);
    const int m = parts[1].toInt(&okM);
    const int s = parts.size() == 3 ? parts[2].toInt(&okS) : 0;
    const QTime time(h, m, s);
    if (!okH || !okM || !okS || !time.isValid())
        return std::nullopt;
    return QDateTime(*date, time);
}

// Example: -1234567 has digits "1234567", gets separators inserted at 4 and then at 1 to make
// "1.234.567", and is returned as "-1.234.567".
QString Formats::count(qint64 n) {
    QString digits = QString::number(n < 0 ? -n : n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, thousandSeparator());
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

// Follows the current short format, while dateTime() always uses a fixed pattern.
QString Formats::date(const QDate& d) { return d.toString(shortDateFormat()); }

QString Formats::dateTime(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

// Month first: 5 March 2024 gives '03/05/2024'.
QString Formats::sqlDate(const QDate& d) {
    return QLatin1Char('\'') + d.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

} // namespace corvelane
