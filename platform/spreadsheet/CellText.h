#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace corvelane::spreadsheet {

// How a spreadsheet shows a number, reduced to what a semicolon-separated file needs.
struct NumberDisplay {
    enum class Kind {
        General,  // as many decimals as the number has
        Decimals, // a fixed number of decimals
        Date,     // dd/mm/yyyy
        DateTime, // dd/mm/yyyy hh:nn:ss
        Time      // hh:nn:ss
    };
    Kind kind = Kind::General;
    int decimals = 0;
    // A time that shows the hours past a day as hours (34:00:00) instead of starting the
    // clock again (10:00:00).
    bool elapsed = false;
};

// Cell values written as the operator sees them in the module's conventions: decimal ",",
// no thousands separators, dates day/month/year.
class CellText {
public:
    // The display a number format code ("0.00", "dd/mm/yyyy", "General"...) stands for.
    static NumberDisplay displayOf(QStringView formatCode);
    // The display of an Excel built-in number format (numFmtId without a code of its own);
    // nothing for the ids that are not built in.
    static std::optional<NumberDisplay> builtinDisplay(int formatId);

    // A number: General shows up to 15 significant digits and no trailing zeros.
    static QString number(double value, const NumberDisplay& display);
    // A date serial number (days since `origin`, the fraction the time of day) shown as
    // `display` says. Excel's serial numbers start at 30/12/1899.
    static QString serial(double value, const NumberDisplay& display,
                          const QDate& origin = QDate(1899, 12, 30));
    // A date and time as "dd/mm/yyyy", "dd/mm/yyyy hh:nn:ss" (when it has a time of day) or
    // "hh:nn:ss" (a time alone).
    static QString dateTime(const QDate& date, int hour, int minute, int second);

    // Line breaks and tabs inside a cell become blanks: each row must stay one line.
    static QString oneLine(QString text);
};

} // namespace corvelane::spreadsheet
