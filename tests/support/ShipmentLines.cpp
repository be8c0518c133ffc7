#include "tests/support/ShipmentLines.h"

#include "platform/text/Windows1252.h"

#include <QFile>

namespace corvelane::test {

QByteArray shipmentFileLine(const Fields& fields) {
    QString line;
    for (int position = 1; position <= 134; ++position) {
        const auto field = fields.find(position);
        if (field != fields.end())
            line += field->second;
        line += QLatin1Char(';');
    }
    return text::toWindows1252(line);
}

bool writeShipmentFile(const QString& path, const QList<QByteArray>& lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QByteArray& line : lines)
        if (file.write(line + "\r\n") < 0)
            return false;
    return true;
}

} // namespace corvelane::test
