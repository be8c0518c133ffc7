#include "export/ScriptFile.h"

#include "frame/ReplacingFile.h"

#include <QFile>
#include <QFileInfo>

namespace corvelane {

QString ScriptFile::write(const QString& path, const QByteArray& bytes) {
    // The new text replaces the file by a rename, which a read-only file would not stop:
    // an existing script must be one the user may write.
    if (QFileInfo::exists(path)) {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            return probe.errorString();
    }
    ReplacingFile file(path);
    if (!file.open() || !file.write(bytes.constData(), bytes.size()) || !file.commit())
        return file.errorString();
    return {};
}

QString ScriptFile::createIfMissing(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    if (QFileInfo(path).isFile())
        return {};
    return file.errorString();
}

} // namespace corvelane
