/*
 * Turns a print job's path into a local one, swapping backslashes for slashes off Windows.
 */
#include "platform/print/PrintPaths.h"

namespace corvelane::print {

QString localPrintPath(const QString& path) {
#ifdef Q_OS_WIN
    return path;
#else
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return local;
#endif
}

} // namespace corvelane::print
