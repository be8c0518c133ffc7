#pragma once

#include "platform/spreadsheet/SheetRowSink.h"

#include <QString>

namespace corvelane::spreadsheet {

// OpenDocument workbooks (.ods), read from the package's own XML as a spreadsheet program
// shows them: every value type (string, float, currency, percentage, date, time, boolean),
// rows and cells a program saves once with a repeat count (identical carton lines written
// as one row repeated), the decimals of the cell's number style. The empty rows and cells a
// program writes to fill the sheet up to its edge are not handed on.
class OdsWorkbook {
public:
    // The rows of the first sheet, handed to `row` one by one; false with `error` when the
    // file cannot be read.
    static bool readFirstSheet(const QString& path, const SheetRowSink& row, QString& error);
};

} // namespace corvelane::spreadsheet
