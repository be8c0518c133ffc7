#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace corvelane {

// The warehouse file: one parcel per line, 29 fields each followed (or separated) by ";",
// no header, no quoting. Field N goes into one column of CORVELANE_MAGAZZINO.
namespace StockFile {

enum class Kind { Integer, Decimal, Date, Text };

struct Field {
    int number;        // 1 to 29
    const char* label; // as the help page shows it
    const char* column;
    Kind kind;
    int maximum; // characters of a text field
};

constexpr int kFieldCount = 29;
// ZELKOCARGO, the parcel label: upper case and required.
constexpr int kLabelField = 18;
// The last field of the part the help page shows first; the rest usually come from the host.
constexpr int kLastMainField = 18;

const std::array<Field, kFieldCount>& fields();

// The insert of the 29 columns, parameters named after the columns.
QString insertSql();

// The layout as the import console's help page shows it.
QStringList helpPage();

// A value made safe for a field of the file: the file has no quoting, so a ";" would move
// every later field and a line break would start a new parcel.
QString fieldText(QString value);

// The arrival type of an inbound document's causal: for the file written from a document
// ("F", "D", "C" or empty), and for the parcels copied directly ("F" unless the causal says
// otherwise).
QString fileArrival(const QString& causal);
QString directArrival(const std::optional<QString>& causal);

} // namespace StockFile

} // namespace corvelane
