#pragma once

#include <QChar>
#include <QString>

namespace corvelane::spreadsheet {

// Turns a separated text file (Windows-1252, lines ended by CR LF, LF or CR, values unquoted)
// into an Office Open XML workbook (.xlsx) of one sheet holding the same rows, written
// in-process by libxlsxwriter in its constant-memory mode: memory stays the same whatever
// the number of rows. Every value becomes a text cell, so leading zeros, decimal commas and
// dates reach the sheet exactly as the text file has them; empty values leave the cell empty.
//
// The workbook is written under a temporary name in its folder and takes its name only when
// complete: a failure leaves no workbook (and an older file of that name as it was).
class CsvToXlsx {
public:
    struct Result {
        bool ok = false;
        QString error; // why not, when not ok
        qint64 rows = 0;
    };

    static Result convert(const QString& csv, const QString& xlsx, QChar separator = QLatin1Char(';'));

    // The limits of a sheet.
    static constexpr qint64 kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
};

} // namespace corvelane::spreadsheet
