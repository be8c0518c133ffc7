/*
 * Quotes names for SQL text and doubles every embedded double quote; only identifier()
 * upper-cases, and only names that match the plain pattern.
 */
#include "platform/db/Identifier.h"

#include <QRegularExpression>

namespace corvelane::fb {

QString identifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    // cliente comes out as CLIENTE in quotes, while a b stays a b in quotes.
    QString text = plain.match(name).hasMatch() ? name.toUpper() : name;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString storedIdentifier(const QString& name) {
    QString text = name;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace corvelane::fb
