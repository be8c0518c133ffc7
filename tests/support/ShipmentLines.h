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

// Writes the lines (CR LF after each) to `path`; false when the file cannot be written.
bool writeShipmentFile(const QString& path, const QList<QByteArray>& lines);

} // namespace corvelane::test
