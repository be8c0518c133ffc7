/*
 * Converts a Windows-1252 separated text file to a one-sheet .xlsx with libxlsxwriter, reading the
 * input 1 MiB at a time. convert splits the byte stream into lines and carries a partial line
 * across reads in pending. It hands each line to SheetWriter, which splits the line at the
 * separator byte and writes each non-empty value as a text cell. The workbook is built under a
 * hidden random name beside the target and renamed over it only after workbook_close succeeds. On
 * any failure the temporary file is removed and the error returned.
 */
#include "platform/spreadsheet/CsvToXlsx.h"

#include "platform/text/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace corvelane::spreadsheet {

namespace {

constexpr qint64 kReadSize = 1 << 20;

// Lets unique_ptr close, and so write out, the workbook on early exits; release() is used where
// the close result is needed.
struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const {
        if (workbook)
            workbook_close(workbook);
    }
};

// For example, "out.xlsx" gives ".out.xlsx.3f2a0b91.tmp" in the same folder: a random 32-bit value
// as eight zero-padded hex digits. Staying in that folder keeps the final rename within one file
// system.
QString temporaryName(const QString& target) {
    const QFileInfo info(target);
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.tmp")
            .arg(info.fileName())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

// Writes the rows of the text into one sheet, a line at a time.
class SheetWriter {
public:
    SheetWriter(lxw_worksheet* sheet, char separator) : m_sheet(sheet), m_separator(separator) {}

    // One line without its end; false with `error` set when the sheet cannot take it.
    bool line(QByteArrayView bytes, QString& error) {
        // The row limit is checked before splitting, so any line past the limit fails, even an
        // empty one.
        if (m_row >= CsvToXlsx::kMaxRows) {
            error = QStringLiteral("il file ha più di %1 righe").arg(CsvToXlsx::kMaxRows);
            return false;
        }
        qsizetype start = 0;
        int column = 0;
        for (;;) {
            // Values are split at each separator byte, with no quoting: "a;;b" writes a in column
            // 1, leaves column 2 empty and writes b in column 3.
            qsizetype end = bytes.indexOf(m_separator, start);
            const bool last = end < 0;
            if (last)
                end = bytes.size();
            if (end > start) {
                // The column limit applies only to values that are written, so empty fields past
                // it do not fail.
                if (column >= CsvToXlsx::kMaxColumns) {
                    error = QStringLiteral("la riga %1 ha più di %2 colonne")
                                .arg(m_row + 1)
                                .arg(CsvToXlsx::kMaxColumns);
                    return false;
                }
                const QByteArrayView value = bytes.sliced(start, end - start);
                // ASCII is already UTF-8: most values go over as they are.
                if (std::all_of(value.begin(), value.end(), [](char c) { return (c & 0x80) == 0; }))
                    m_text.assign(value.data(), size_t(value.size()));
                else
                    m_text = text::fromWindows1252(value).toStdString();
                const lxw_error result = worksheet_write_string(m_sheet, lxw_row_t(m_row), lxw_col_t(column),
                                                                m_text.c_str(), nullptr);
                if (result != LXW_NO_ERROR) {
                    error = QStringLiteral("riga %1, colonna %2: %3")
                                .arg(m_row + 1)
                                .arg(column + 1)
                                .arg(QString::fromUtf8(lxw_strerror(result)));
                    return false;
                }
            }
            if (last)
                break;
            start = end + 1;
            ++column;
        }
        // Each line counts as a row, empty ones included, so an empty line leaves an empty row.
        ++m_row;
        return true;
    }

    qint64 rows() const { return m_row; }

private:
    lxw_worksheet* m_sheet;
    char m_separator;
    qint64 m_row = 0;
    std::string m_text;
};

} // namespace

CsvToXlsx::Result CsvToXlsx::convert(const QString& csv, const QString& xlsx, QChar separator) {
    Result result;
    // Lines are split on bytes, so the separator must encode to exactly one Windows-1252 byte.
    const QByteArray separatorByte = text::toWindows1252(QString(separator));
    if (separatorByte.size() != 1) {
        result.error = QStringLiteral("separatore non valido");
        return result;
    }
    QFile input(csv);
    if (!input.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("impossibile leggere \"%1\": %2").arg(csv, input.errorString());
        return result;
    }

    const QString temporary = temporaryName(xlsx);
    const QByteArray temporaryPath = QFile::encodeName(temporary);
    const QByteArray folder = QFile::encodeName(QFileInfo(xlsx).absolutePath());
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter flushes each row as it goes, so rows must be written
    // in order; the line-by-line loop does that.
    options.constant_memory = LXW_TRUE;
    // Worksheet data waits in temporary files beside the workbook, not in a folder that may
    // live in memory.
    options.tmpdir = const_cast<char*>(folder.constData());
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(temporaryPath.constData(), &options));
    lxw_worksheet* sheet = workbook ? workbook_add_worksheet(workbook.get(), nullptr) : nullptr;
    // If the workbook or its sheet cannot be created, any temporary file is removed before the
    // error is reported.
    if (!sheet) {
        workbook.reset();
        QFile::remove(temporary);
        result.error = QStringLiteral("impossibile creare \"%1\"").arg(xlsx);
        return result;
    }

    SheetWriter writer(sheet, separatorByte[0]);
    QString error;
    QByteArray pending;
    QByteArray buffer(kReadSize, Qt::Uninitialized);
    bool written = true;
    // Lines end with CR LF, LF or a lone CR; a last line without its end is a line.
    bool afterCr = false;
    for (;;) {
        const qint64 read = input.read(buffer.data(), kReadSize);
        if (read < 0) {
            error = QStringLiteral("impossibile leggere \"%1\": %2").arg(csv, input.errorString());
            written = false;
            break;
        }
        if (read == 0)
            break;
        const QByteArrayView chunk(buffer.constData(), read);
        qsizetype start = 0;
        // A CR sets afterCr so that a LF right after it ends no line. The flag survives between
        // reads, so a CR LF split across two reads still counts as one line end.
        for (qsizetype i = 0; i < chunk.size() && written; ++i) {
            const char c = chunk[i];
            if (c != '\n' && c != '\r') {
                afterCr = false;
                continue;
            }
            if (c == '\n' && afterCr) {
                // The LF of a CR LF: its line was taken at the CR.
                afterCr = false;
                start = i + 1;
                continue;
            }
            afterCr = c == '\r';
            // A line lying wholly inside this read is passed as a view of the buffer. A line begun
            // in an earlier read is first completed in pending.
            if (pending.isEmpty()) {
                written = writer.line(chunk.sliced(start, i - start), error);
            } else {
                pending.append(chunk.sliced(start, i - start));
                written = writer.line(pending, error);
                pending.clear();
            }
            start = i + 1;
        }
        if (!written)
            break;
        // The tail after the last line end waits in pending for the next read.
        pending.append(chunk.sliced(start));
    }
    // A last line without an end is still a row. An empty pending means the file ended on a line
    // end, or was empty, and adds no row.
    if (written && !pending.isEmpty())
        written = writer.line(pending, error);

    lxw_error closed = LXW_NO_ERROR;
    if (written) {
        // release() hands the workbook to workbook_close so its error can be read and the closer
        // does not close it again.
        closed = workbook_close(workbook.release());
        if (closed != LXW_NO_ERROR) {
            written = false;
            error = QStringLiteral("impossibile scrivere \"%1\": %2")
                        .arg(xlsx, QString::fromUtf8(lxw_strerror(closed)));
        }
    } else {
        // Closing after a failure still writes the temporary file, which the removal below
        // deletes.
        workbook.reset();
    }
    if (written) {
        std::error_code renameError;
        // std::filesystem::rename replaces an existing target, which QFile::rename does not;
        // UTF-16 paths carry any file name.
        std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                                std::filesystem::path(xlsx.toStdU16String()), renameError);
        if (renameError) {
            written = false;
            error = QStringLiteral("impossibile scrivere \"%1\": %2")
                        .arg(xlsx, QString::fromStdString(renameError.message()));
        }
    }
    if (!written) {
        QFile::remove(temporary);
        result.error = error;
        return result;
    }
    result.ok = true;
    // rows counts every line taken, empty ones too.
    result.rows = writer.rows();
    return result;
}

} // namespace corvelane::spreadsheet
