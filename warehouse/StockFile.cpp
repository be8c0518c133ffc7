/*
 * Defines the stock-file layout in one field table that drives both the insert statement and the
 * help page. It also holds the text helpers used when filling CORVELANE_MAGAZZINO: field cleaning,
 * and two mappings from an inbound causal text to a one-letter arrival code. One mapping serves
 * file imports and the other serves the direct copy from the warehouse database.
 */
#include "warehouse/StockFile.h"

namespace corvelane {

namespace StockFile {

// The table's order is the insert's column order. The number drives the help order and its split.
// The maximum is shown only for Text fields.
const std::array<Field, kFieldCount>& fields() {
    static const std::array<Field, kFieldCount> all{{
        {1, "Doc. Entrata", "DOC_ENTRATA", Kind::Integer, 0},
        {2, "Date", "DATA", Kind::Date, 0},
        {3, "1 CMR Ref. File", "CMR_REF_FILE_1", Kind::Text, 10},
        {4, "2 CMR Ref. File", "CMR_REF_FILE_2", Kind::Text, 10},
        {5, "3 CMR Ref. File", "CMR_REF_FILE_3", Kind::Text, 10},
        {6, "1 Truck Ref.", "TRUCK_REF_1", Kind::Text, 10},
        {7, "2 Truck Ref.", "TRUCK_REF_2", Kind::Text, 10},
        {8, "3 Truck Ref.", "TRUCK_REF_3", Kind::Text, 10},
        {9, "Service", "SERVICE", Kind::Text, 2},
        {10, "CMR Nr. Plt", "CMR_NR_PLT", Kind::Integer, 0},
        {11, "CMR Nr. Crt", "CMR_NR_CRT", Kind::Integer, 0},
        {12, "Verified Crt", "VERIFIED_CRT", Kind::Integer, 0},
        {13, "Position", "REF_POSITION", Kind::Integer, 0},
        {14, "Pallet", "PALLET", Kind::Text, 15},
        {15, "Barcode Orseta", "BARCODE_ORSETA", Kind::Text, 15},
        {16, "Order", "REF_ORDER", Kind::Text, 10},
        {17, "Barcode 10", "BARCODE_10", Kind::Text, 10},
        {18, "ZelkoCargo", "ZELKOCARGO", Kind::Text, 10},
        {19, "Model-Color", "MODEL_COLOR", Kind::Text, 64},
        {20, "Assortment", "ASSORTMENT", Kind::Text, 64},
        {21, "Goods value", "GOODS_VALUE", Kind::Decimal, 0},
        {22, "Carrier", "CARRIER", Kind::Text, 20},
        {23, "Volume", "VOLUME", Kind::Decimal, 0},
        {24, "Qty", "QTY", Kind::Decimal, 0},
        {25, "Weight", "WEIGHT", Kind::Decimal, 0},
        {26, "Arrival", "ARRIVAL", Kind::Text, 1},
        {27, "Sender Cli.", "SENDERCLI", Kind::Text, 10},
        {28, "Sender For.", "SENDERFOR", Kind::Text, 10},
        {29, "Type", "PROD_TYPE", Kind::Text, 10},
    }};
    return all;
}

// Each column becomes a named parameter of the same name, giving "INSERT INTO CORVELANE_MAGAZZINO
// (DOC_ENTRATA, DATA, …) VALUES (:DOC_ENTRATA, :DATA, …)".
QString insertSql() {
    QStringList columns;
    QStringList parameters;
    for (const Field& field : fields()) {
        columns << QLatin1String(field.column);
        parameters << QLatin1Char(':') + QLatin1String(field.column);
    }
    return QStringLiteral("INSERT INTO CORVELANE_MAGAZZINO (%1) VALUES (%2)")
        .arg(columns.join(QLatin1String(", ")), parameters.join(QLatin1String(", ")));
}

namespace {

QString kindText(const Field& field) {
    switch (field.kind) {
    case Kind::Integer:
        return QStringLiteral("(Numero intero)");
    case Kind::Date:
        return QStringLiteral("(Data)");
    case Kind::Decimal:
        return QStringLiteral("(Numero decimale)");
    case Kind::Text:
        break;
    }
    // Only Text fields reach this line, so the maximum is printed only for them.
    return QStringLiteral("(Alfanumerico max %1 car.)").arg(field.maximum);
}

// Produces, for example, "03 1 CMR Ref. File   (Alfanumerico max 10 car.)", with the number
// zero-padded to two digits.
QString helpLine(const Field& field) {
    return QStringLiteral("%1 %2   %3")
        .arg(field.number, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(field.label), kindText(field));
}

} // namespace

// The fields are split into two lists at kLastMainField: the main ones are listed first, then the
// further ones.
QStringList helpPage() {
    QStringList lines{QStringLiteral("Il tracciato riconosciuto dalla procedura è il seguente:"), QString()};
    for (const Field& field : fields())
        if (field.number <= kLastMainField)
            lines << helpLine(field);
    lines << QString()
          << QStringLiteral("Ci sono poi degli ulteriori campi generalmente acquisiti da Depotrix:")
          << QString();
    for (const Field& field : fields())
        if (field.number > kLastMainField)
            lines << helpLine(field);
    return lines;
}

// Leaves no semicolon or line break in the value. "\r\n" is replaced before the lone characters so
// it becomes one space, not two: "a;b\r\nc" becomes "a,b c".
QString fieldText(QString value) {
    value.replace(QLatin1Char(';'), QLatin1Char(','));
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// Matches on the trimmed causal text. Any unknown text gives an empty code.
QString fileArrival(const QString& causal) {
    const QString c = causal.trimmed();
    if (c == QLatin1String("Fornitura F") || c == QLatin1String("Riconsegna merce da fornitore F"))
        return QStringLiteral("F");
    if (c == QLatin1String("Ordine annullato D"))
        return QStringLiteral("D");
    if (c == QLatin1String("Rientro merce da Cliente C"))
        return QStringLiteral("C");
    return {};
}

// A null or unknown causal gives "F". Unlike fileArrival(), "Fornitura F" reaches "F" only through
// this default, and "Trasferimento fra magazzini TM" maps to the single letter "T".
QString directArrival(const std::optional<QString>& causal) {
    const QString c = causal.value_or(QString()).trimmed();
    if (c == QLatin1String("Ordine annullato D"))
        return QStringLiteral("D");
    if (c == QLatin1String("Rientro merce da Cliente C"))
        return QStringLiteral("C");
    if (c == QLatin1String("Arrivo da giacenza G"))
        return QStringLiteral("G");
    if (c == QLatin1String("Ricondizionamento merce R"))
        return QStringLiteral("R");
    if (c == QLatin1String("Trasferimento fra magazzini TM"))
        return QStringLiteral("T");
    return QStringLiteral("F");
}

} // namespace StockFile

} // namespace corvelane
