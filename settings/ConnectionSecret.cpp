/*
 * Hides and restores the password values of a connection string with one case-insensitive pattern
 * whose third group is the value. split copies the text between matches and puts the mask in place
 * of each value. join walks the shown text the same way and puts the password back wherever it
 * finds the mask.
 */
#include "settings/ConnectionSecret.h"

#include <QRegularExpression>

namespace corvelane {

namespace {

// "Password=value" or "PWD=value", the value quoted, braced or plain up to ";".
const QRegularExpression& assignment() {
    // The leading word boundary keeps keys such as "UserPWD" from matching; an unclosed quote or
    // brace takes the rest of the string.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\b(PWD|Password)(\s*=\s*)(\{(?:[^}]|\}\})*\}?|"[^"]*"?|'[^']*'?|[^;\r\n]*))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

MaskedConnectionString ConnectionSecret::split(const QString& stored) {
    MaskedConnectionString result;
    QString shown;
    qsizetype from = 0;
    auto it = assignment().globalMatch(stored);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // The password kept is the first non-empty value: with "PWD=;Password=abc" it is "abc",
        // though both values are masked.
        if (result.password.isEmpty())
            result.password = match.captured(3);
        shown += stored.mid(from, match.capturedStart(3) - from) + QLatin1String(Mask);
        from = match.capturedEnd(3);
    }
    result.shown = shown + stored.mid(from);
    return result;
}

QString ConnectionSecret::join(const QString& shown, const QString& password) {
    QString stored;
    qsizetype from = 0;
    auto it = assignment().globalMatch(shown);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString value = match.captured(3) == QLatin1String(Mask) ? password : match.captured(3);
        stored += shown.mid(from, match.capturedStart(3) - from) + value;
        from = match.capturedEnd(3);
    }
    return stored + shown.mid(from);
}

QString ConnectionSecret::masked(const QString& stored) {
    return split(stored).shown;
}

} // namespace corvelane
