#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>

namespace corvelane::test {

// A shipment file line: the given fields (by position) and every other field empty, 134
// fields each followed by ";" as the integrated file writes them, in Windows-1252.
using Fields = std::map<int, QString>;
QByteArray shipmentFileLine(const Fields& fields);

// The same line as text, the fields joined by ";" with no ";" after the last one.
QString shipmentLineText(const Fields& fields);

// The fields of a carton line: File Number, a date, Shipment No, barcode and quantity, the
// consignee "Negozio Centro" of "Calzature Rossi" in Milano; then `extra`, which adds or
// overrides fields.
Fields cartonFields(const QString& fileNumber, int shipment, const QString& barcode, const QString& quantity,
                    const Fields& extra = {});

// Writes the lines (CR LF after each) to `path`; false when the file cannot be written.
bool writeShipmentFile(const QString& path, const QList<QByteArray>& lines);

} // namespace corvelane::test
