#pragma once

#include "platform/spreadsheet/SheetRowSink.h"

#include <QString>

namespace corvelane::spreadsheet {

// Excel 97-2003 workbooks (.xls): the cells read with FreeXL, their number formats with
// XlsCellFormats.
class XlsWorkbook {
public:
    // The rows of the first sheet, handed to `row` one by one; false with `error` when the file cannot be
    // read.
    static bool readFirstSheet(const QString& path, const SheetRowSink& row, QString& error);
};

} // namespace corvelane::spreadsheet
