#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace corvelane::test {

// The first sheet of an .xlsx workbook read back with liborcus' zip and XML parsers, cell by
// cell. The spreadsheet import of liborcus 0.17 passes over inline strings, the only kind of
// text libxlsxwriter writes in its constant-memory mode, so the sheet's XML is read directly.
struct XlsxSheet {
    // Each row's cells from column A to its last cell; a missing cell is an empty text.
    QList<QStringList> rows;
    // Cells that are not text (no t="inlineStr", "s" or "str"), as "B3".
    QStringList nonTextCells;
    QString error;

    static XlsxSheet read(const QString& path);
};

} // namespace corvelane::test
