/*
 * Builds the lines of a shipment file from a map of 1-based field positions to text. Positions 1
 * to 134 are walked in order, every absent position becomes an empty field, and keys outside that
 * range are ignored. The byte form ends each field with ";" and is encoded as Windows-1252, while
 * the text form only puts ";" between fields.
 */
#include "tests/support/ShipmentLines.h"

#include "platform/text/Windows1252.h"

#include <QFile>
#include <QStringList>

namespace corvelane::test {

QByteArray shipmentFileLine(const Fields& fields) {
    QString line;
    // For {1: "A", 3: "B"} this yields "A;;B;" followed by 131 more ";", which makes 134
    // semicolons in all.
    for (int position = 1; position <= 134; ++position) {
        const auto field = fields.find(position);
        if (field != fields.end())
            line += field->second;
        line += QLatin1Char(';');
    }
    return text::toWindows1252(line);
}

QString shipmentLineText(const Fields& fields) {
    QStringList parts;
    for (int position = 1; position <= 134; ++position) {
        const auto field = fields.find(position);
        parts << (field != fields.end() ? field->second : QString());
    }
    // The same map gives "A;;B" followed by 131 ";": one separator fewer than the byte form.
    return parts.join(QLatin1Char(';'));
}

Fields cartonFields(const QString& fileNumber, int shipment, const QString& barcode, const QString& quantity,
                    const Fields& extra) {
    Fields fields{{1, fileNumber},
                  {2, QStringLiteral("05/03/2024")},
                  {3, QString::number(shipment)},
                  {9, barcode},
                  {10, quantity},
                  {11, QStringLiteral("Calzature Rossi")},
                  {12, QStringLiteral("Negozio Centro")},
                  {13, QStringLiteral("Via Roma 1")},
                  {14, QStringLiteral("20121")},
                  {15, QStringLiteral("Milano")},
                  {16, QStringLiteral("IT")},
                  {35, QStringLiteral("MI")}};
    for (const auto& [position, value] : extra)
        fields[position] = value;
    return fields;
}

bool writeShipmentFile(const QString& path, const QList<QByteArray>& lines) {
    QFile file(path);
    // Truncate drops any earlier content; an empty list leaves an empty file and returns true.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QByteArray& line : lines)
        if (file.write(line + "\r\n") < 0)
            return false;
    return true;
}

} // namespace corvelane::test
