#pragma once

#include "platform/spreadsheet/SheetRowSink.h"

#include <QString>

namespace corvelane::spreadsheet {

// Office Open XML (.xlsx) and OpenDocument (.ods) workbooks, read with liborcus.
class OrcusWorkbook {
public:
    enum class Format { Xlsx, Ods };

    // The rows of the first sheet, handed to `row` one by one; false with `error` when the file cannot be
    // read.
    static bool readFirstSheet(const QString& path, Format format, const SheetRowSink& row, QString& error);
};

} // namespace corvelane::spreadsheet
