/*
 * Converts the first sheet of a workbook to a semicolon-separated file. formatOf picks the reader
 * by extension, and convert hands that reader a sink which appends each row to a QSaveFile. The
 * file is committed only when the read succeeded, every write succeeded and no cell held a
 * semicolon; otherwise the temporary is discarded.
 */
#include "platform/spreadsheet/SpreadsheetToCsv.h"

#include "platform/spreadsheet/OdsWorkbook.h"
#include "platform/spreadsheet/OrcusWorkbook.h"
#include "platform/spreadsheet/XlsWorkbook.h"
#include "platform/text/Windows1252.h"

#include <QFileInfo>
#include <QSaveFile>

namespace corvelane::spreadsheet {

// Column letters are bijective base 26: column 27 gives n = 28, so B and then A are prepended, and
// row 3 makes "AB3"; column 25 gives "Z" and column 26 gives "AA".
QString SpreadsheetToCsv::Cell::name() const {
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
    return letters + QString::number(row);
}

std::optional<SpreadsheetToCsv::Format> SpreadsheetToCsv::formatOf(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toUpper();
    if (extension == QLatin1String("XLS"))
        return Format::Xls;
    if (extension == QLatin1String("XLSX"))
        return Format::Xlsx;
    if (extension == QLatin1String("ODS"))
        return Format::Ods;
    return std::nullopt;
}

SpreadsheetToCsv::Result SpreadsheetToCsv::convert(const QString& workbook, const QString& csv) {
    Result result;
    const auto format = formatOf(workbook);
    if (!format) {
        result.error = QStringLiteral("not a workbook: %1").arg(workbook);
        return result;
    }
    if (!QFileInfo(workbook).isFile()) {
        result.error = QStringLiteral("the workbook does not exist: %1").arg(workbook);
        return result;
    }
    QSaveFile file(csv);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    int row = 0;
    bool written = true;
    const SheetRowSink sink = [&](const QStringList& cells) {
        // Counted on every call, empty rows included, so the number matches the sheet's own row
        // numbering.
        ++row;
        for (int column = 0; column < cells.size(); ++column)
            if (cells[column].contains(QLatin1Char(';')))
                result.semicolonCells.push_back({row, column, cells[column]});
        // Scanning goes on after the first semicolon so that every such cell is reported, but
        // writing stops because the file will be discarded; once a write fails, the && skips the
        // rest.
        if (result.semicolonCells.empty())
            written = written && file.write(text::toWindows1252(cells.join(QLatin1Char(';'))) + "\r\n") >= 0;
    };
    QString error;
    const bool read = *format == Format::Xls ? XlsWorkbook::readFirstSheet(workbook, sink, error)
                      : *format == Format::Xlsx
                          ? OrcusWorkbook::readFirstSheet(workbook, OrcusWorkbook::Format::Xlsx, sink, error)
                          : OdsWorkbook::readFirstSheet(workbook, sink, error);
    if (!read || !written || !result.semicolonCells.empty()) {
        // Dropping the temporary leaves any existing file at csv untouched.
        file.cancelWriting();
        if (!read)
            result.error = error;
        else if (!written)
            result.error = file.errorString();
        // A failed read wins over semicolon cells, since those would cover only the rows read so
        // far.
        result.outcome = result.semicolonCells.empty() || !read ? Result::Outcome::Failed
                                                                : Result::Outcome::SemicolonInCells;
        return result;
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.outcome = Result::Outcome::Converted;
    return result;
}

} // namespace corvelane::spreadsheet
