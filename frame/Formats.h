#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace corvelane {

// The number and date formats of the process. Until an entry point runs they follow the
// system's locale; every entry point then sets decimal ",", thousands "." and dates
// "dd/MM/yyyy", and they govern every conversion between text and numbers or dates that
// the module makes afterwards.
class Formats {
public:
    static QChar decimalSeparator();
    static QChar thousandSeparator();
    static QString shortDateFormat();

    // What every entry point does first.
    static void applyModuleFormats();

    // Text to number the way the module reads numbers: an optional sign, digits and at most
    // one decimal separator; no thousands separators.
    static std::optional<double> toNumber(const QString& text);
    // Text to an integer: optional sign and digits only.
    static std::optional<qint64> toInteger(const QString& text);
    // A date written day/month/year with the date separator of the short format.
    static std::optional<QDate> toDate(const QString& text);
    // "dd/mm/yyyy hh:nn:ss" (seconds optional).
    static std::optional<QDateTime> toDateTime(const QString& text);

    // A count as "###,##0": thousands grouped with the thousands separator.
    static QString count(qint64 n);
    static QString date(const QDate& d);
    static QString dateTime(const QDateTime& t);
    // A date inside SQL text: 'mm/dd/yyyy' with its apostrophes.
    static QString sqlDate(const QDate& d);
};

} // namespace corvelane
