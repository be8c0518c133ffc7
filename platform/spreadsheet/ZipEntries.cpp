/*
 * Hides liborcus' zip reader behind the Archive type so that only this file needs its headers.
 * open builds the archive, and read then extracts entries by name.
 */
#include "platform/spreadsheet/ZipEntries.h"

#include <QFile>

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <vector>

namespace corvelane::spreadsheet {

struct ZipEntries::Archive {
    // stream is declared before archive, so it is built first and archive gets a live stream. load
    // reads the package directory, so a non-zip file throws here, inside open.
    explicit Archive(const std::string& path) : stream(path.c_str()), archive(&stream) { archive.load(); }
    orcus::zip_archive_stream_fd stream;
    orcus::zip_archive archive;
};

ZipEntries::ZipEntries() = default;
ZipEntries::~ZipEntries() = default;

bool ZipEntries::open(const QString& path, QString& error) {
    try {
        m_archive = std::make_unique<Archive>(QFile::encodeName(path).toStdString());
        return true;
    } catch (const std::exception& e) {
        // Also drops any archive left by an earlier open, so read then gives nothing.
        m_archive.reset();
        error = QString::fromUtf8(e.what());
        if (error.isEmpty())
            error = QStringLiteral("the workbook cannot be read");
        return false;
    }
}

std::optional<QByteArray> ZipEntries::read(std::string_view name) const {
    if (!m_archive)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    try {
        if (!m_archive->archive.read_file_entry(name, bytes))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace corvelane::spreadsheet
