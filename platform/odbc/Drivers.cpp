/*
 * Finds an ODBC driver library by file name in a fixed list of folders and returns the absolute
 * path of the first file found.
 */
#include "platform/odbc/Drivers.h"

#include <QDir>
#include <QFileInfo>

namespace corvelane::odbc {

QString installedDriver(const QString& library) {
    QStringList folders;
    // Debian keeps the drivers in the multiarch folder of each architecture.
    const QDir lib(QStringLiteral("/usr/lib"));
    // Each multiarch folder is searched in its odbc subfolder before the folder itself, and all of
    // them come before the generic folders added below.
    for (const QString& triplet : lib.entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs))
        folders << lib.filePath(triplet + QStringLiteral("/odbc")) << lib.filePath(triplet);
    folders << QStringLiteral("/usr/lib/odbc") << QStringLiteral("/usr/lib64")
            << QStringLiteral("/usr/local/lib");
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(library));
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return QString();
}

} // namespace corvelane::odbc
