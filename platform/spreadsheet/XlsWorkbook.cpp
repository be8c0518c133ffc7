/*
 * Reads the first sheet of an .xls workbook with FreeXL and turns each cell into the text the
 * converter writes. Texts are made one line, FreeXL's date texts are reordered to day first, and
 * numbers are shown through the formats XlsCellFormats reads from the same file, since FreeXL
 * gives none. Rows go to the sink in order, each without its trailing empty cells.
 */
#include "platform/spreadsheet/XlsWorkbook.h"

#include "platform/spreadsheet/CellText.h"
#include "platform/spreadsheet/XlsCellFormats.h"

#include <QDateTime>
#include <QFile>

#include <freexl.h>

namespace corvelane::spreadsheet {

namespace {

// Owns the FreeXL handle so that every early return from readFirstSheet closes it; freexl_open
// writes straight into m_handle.
class Handle {
public:
    ~Handle() {
        if (m_handle)
            freexl_close(m_handle);
    }
    const void* m_handle = nullptr;
};

// FreeXL gives dates as "yyyy-mm-dd", date-times as "yyyy-mm-dd hh:mm:ss", times as "hh:mm:ss".
QString dateText(const char* text) {
    const QString value = QString::fromUtf8(text);
    // Only the first 19 characters are parsed, so a "yyyy-mm-dd hh:mm:ss" text matches. A plain
    // date fails here and is tried next, and a time matches neither and is returned as FreeXL gave
    // it.
    const QDateTime stamp = QDateTime::fromString(value.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (stamp.isValid())
        return stamp.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QDate date = QDate::fromString(value.left(10), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    return value;
}

// A number as its cell's format shows it. Dates FreeXL recognised arrive as dates; a format
// it takes for a number but that shows a date or a time (elapsed hours, say) is shown so.
QString numberText(double value, const XlsCellFormats& formats, unsigned row, unsigned column) {
    const NumberDisplay display = formats.displayAt(row, column);
    switch (display.kind) {
    case NumberDisplay::Kind::Date:
    case NumberDisplay::Kind::DateTime:
    case NumberDisplay::Kind::Time:
        // Date and time kinds count days from the workbook's own origin, which differs for
        // workbooks that use the 1904 date system.
        return CellText::serial(value, display, formats.dateOrigin());
    default:
        return CellText::number(value, display);
    }
}

} // namespace

bool XlsWorkbook::readFirstSheet(const QString& path, const SheetRowSink& row, QString& error) {
    Handle xls;
    const QByteArray name = QFile::encodeName(path);
    int result = freexl_open(name.constData(), &xls.m_handle);
    if (result != FREEXL_OK) {
        error = QStringLiteral("FreeXL: cannot open the workbook (code %1)").arg(result);
        return false;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(xls.m_handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        error = QStringLiteral("FreeXL: the workbook has no sheets");
        return false;
    }
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if ((result = freexl_select_active_worksheet(xls.m_handle, 0)) != FREEXL_OK ||
        (result = freexl_worksheet_dimensions(xls.m_handle, &rowCount, &columnCount)) != FREEXL_OK) {
        error = QStringLiteral("FreeXL: cannot read the first sheet (code %1)").arg(result);
        return false;
    }
    // FreeXL gives the values but not the number formats: those come from the workbook's own
    // records.
    const char* sheetName = nullptr;
    // Passing FreeXL's sheet name makes XlsCellFormats look at the same sheet; an empty name makes
    // it take the first worksheet.
    const XlsCellFormats formats = XlsCellFormats::read(
        path, freexl_get_worksheet_name(xls.m_handle, 0, &sheetName) == FREEXL_OK && sheetName
                  ? QString::fromUtf8(sheetName)
                  : QString());
    // line and column are 0-based, the same indexes XlsCellFormats uses. Every row up to the
    // sheet's dimension is handed on, empty ones too.
    for (unsigned int line = 0; line < rowCount; ++line) {
        QStringList texts;
        for (unsigned short column = 0; column < columnCount; ++column) {
            FreeXL_CellValue cell;
            // Any cell that cannot be read fails the whole sheet; rows already handed to the sink
            // stay handed.
            if ((result = freexl_get_cell_value(xls.m_handle, line, column, &cell)) != FREEXL_OK) {
                error = QStringLiteral("FreeXL: cannot read a cell (code %1)").arg(result);
                return false;
            }
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = numberText(double(cell.value.int_value), formats, line, column);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(cell.value.double_value, formats, line, column);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                text = CellText::oneLine(QString::fromUtf8(cell.value.text_value));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // FreeXL gives the time of day; elapsed hours past a day need the number.
                if (const auto value = formats.elapsedTimeAt(line, column))
                    text = numberText(*value, formats, line, column);
                else
                    text = dateText(cell.value.text_value);
                break;
            // Blank and other cells keep an empty text so that later cells stay in their columns.
            default:
                break;
            }
            texts << text;
        }
        // Dropping trailing empties turns an empty row into an empty list, as SheetRowSink
        // expects.
        while (!texts.isEmpty() && texts.back().isEmpty())
            texts.removeLast();
        row(texts);
    }
    return true;
}

} // namespace corvelane::spreadsheet
