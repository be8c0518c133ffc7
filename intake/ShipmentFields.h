#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace corvelane {

// How a raw field of the shipment file becomes a value.
enum class FieldKind { Text, Integer, Decimal, Date, DateTime, Flag };

// MASTER fields describe the shipment and repeat on every carton line of it; DETAIL fields
// describe the carton itself.
enum class FieldLevel { Master, Detail };

// What an empty field stands for.
enum class EmptyField {
    Null,   // no value
    Zero,   // the decimal 0
    Invalid // reported like a value that does not read
};

// One numbered field of the shipment file.
struct ShipmentField {
    int position;         // 1..134: the field between the (position-1)-th and position-th ";"
    const char* label;    // "File Number"
    const char* helpType; // the type as the console's help page describes it
    FieldLevel level;
    const char* table;  // CORVELANE (MASTER) or CORVELANE_COLLI (DETAIL)
    const char* column; // the same column name in CORVELANE_PRELOAD
    FieldKind kind;
    // Text: the enforced number of characters (0: no limit). Decimal: the decimals of the
    // column. Otherwise 0.
    int limit;
    // Text: the label an over-length warning names the field with.
    const char* overLengthLabel;
    // Whether the pre-load reports a value that does not read: nullptr when it is silent,
    // otherwise the word for the kind ("data", "numerico", "decimale", "data-ora", or ""
    // when the message names the field without one) and the label it uses.
    const char* invalidKindWord;
    const char* invalidLabel;
    EmptyField empty;
    // A decimal that does not read counts as 0 instead of no value.
    bool invalidAsZero;

    int scale() const { return kind == FieldKind::Decimal ? limit : 0; }
    bool reportsInvalid() const { return invalidKindWord != nullptr; }
    QString qualifiedColumn() const;
};

// The layout of the shipment file: the client's files, the files the Replica import writes
// and the integrated files of the pre-load all carry these 134 fields in this order. Every
// reader and writer of the layout works from this one table.
class ShipmentFields {
public:
    static constexpr int Count = 134;

    static std::span<const ShipmentField> all();
    // By position, 1..Count.
    static const ShipmentField& at(int position);

    // Positions with a meaning of their own.
    static constexpr int FileNumber = 1;
    static constexpr int ShipmentNo = 3;
    static constexpr int Quantity = 10;
    static constexpr int EMail1 = 18;
    static constexpr int TotQtyShipment = 31;
    static constexpr int CustDelivCode = 34;
    static constexpr int IdShipmentNoZelko = 82;
    static constexpr int ShipmentNumberCli = 103;

    // The most cartons one line may stand for. Every carton is a row written, so a mistyped
    // quantity in the millions would write for minutes and fill the disk; no real shipment
    // comes near this.
    static constexpr qint64 MaxQuantity = 100000;

    // The help page of the import console: the introduction, an empty line, the heading, a
    // rule and one line per field.
    static QStringList helpPage();
    // One field's line of the help page: position, label, type, level and the column it
    // lands in, in fixed-width columns separated by " | ".
    static QString helpLine(const ShipmentField& field);
};

} // namespace corvelane
