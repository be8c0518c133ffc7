#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

namespace corvelane::spreadsheet {

// The parts of a zip package (an .ods or .xlsx workbook), read with liborcus' zip reader.
class ZipEntries {
public:
    ZipEntries();
    ~ZipEntries();
    ZipEntries(const ZipEntries&) = delete;
    ZipEntries& operator=(const ZipEntries&) = delete;

    // Opens the package; false with `error` when it is no zip file.
    bool open(const QString& path, QString& error);

    // The part stored under `name` ("content.xml", "xl/workbook.xml"), uncompressed; nothing
    // when the package has no such part.
    std::optional<QByteArray> read(std::string_view name) const;

private:
    struct Archive;
    std::unique_ptr<Archive> m_archive;
};

} // namespace corvelane::spreadsheet
