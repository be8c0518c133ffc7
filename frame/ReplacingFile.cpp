/*
 * Writes to a randomly named hidden temporary file beside the target and renames it over the
 * target on commit. cancel, which the destructor also runs, closes and removes the temporary. An
 * empty file name marks that nothing is pending.
 */
#include "frame/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

namespace corvelane {

ReplacingFile::ReplacingFile(QString path) : m_path(std::move(path)) {}

ReplacingFile::~ReplacingFile() {
    cancel();
}

bool ReplacingFile::open() {
    const QFileInfo target(m_path);
    // Up to 16 random names are tried; only a clash with an existing file leads to another
    // attempt.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // For target "data.csv" a name has the form ".data.csv.XXXXXXXX.tmp", with eight
        // zero-padded hex digits.
        const QString name = QStringLiteral(".%1.%2.tmp")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        m_file.setFileName(target.absoluteDir().filePath(name));
        // NewOnly never takes over a file that exists already, whoever made it.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        if (m_file.error() != QFileDevice::OpenError || !m_file.exists())
            break;
    }
    m_error = m_file.errorString();
    return false;
}

bool ReplacingFile::write(const char* bytes, qint64 size) {
    if (m_file.write(bytes, size) == size)
        return true;
    m_error = m_file.errorString();
    return false;
}

bool ReplacingFile::commit() {
    if (!m_file.isOpen()) {
        m_error = QStringLiteral("file not open");
        return false;
    }
    m_file.close();
    // A close error leaves the data uncertain, so the temporary is dropped rather than renamed.
    if (m_file.error() != QFileDevice::NoError) {
        m_error = m_file.errorString();
        cancel();
        return false;
    }
    // A rename within one folder replaces the old file in one step.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(m_file.fileName().toStdU16String()),
                            std::filesystem::path(m_path.toStdU16String()), error);
    if (error) {
        m_error = QString::fromStdString(error.message());
        cancel();
        return false;
    }
    // An empty name tells cancel there is nothing left to remove.
    m_file.setFileName(QString());
    return true;
}

void ReplacingFile::cancel() {
    if (m_file.fileName().isEmpty())
        return;
    m_file.close();
    m_file.remove();
    m_file.setFileName(QString());
}

} // namespace corvelane
