#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace corvelane::spreadsheet {

// Turns the first sheet of a workbook into a semicolon-separated text file of the same rows:
// Windows-1252, lines ended by CR LF, values unquoted, each cell as the operator sees it
// (decimal ",", dates dd/mm/yyyy, date-times dd/mm/yyyy hh:nn:ss, booleans 1 and 0).
// Excel 97-2003 (.xls) is read with FreeXL, Office Open XML (.xlsx) with liborcus and
// OpenDocument (.ods) from its own XML, all in-process.
//
// A semicolon inside a cell would shift every later field of its row, so such cells are
// reported and no file is written.
class SpreadsheetToCsv {
public:
    enum class Format { Xls, Xlsx, Ods };

    struct Cell {
        int row = 0;    // from 1, as the spreadsheet numbers its rows
        int column = 0; // from 0 (column A)
        QString text;
        // "B3"
        QString name() const;
    };

    struct Result {
        enum class Outcome { Converted, SemicolonInCells, Failed };
        Outcome outcome = Outcome::Failed;
        QString error;                    // Failed: what went wrong
        std::vector<Cell> semicolonCells; // SemicolonInCells: every such cell
        bool converted() const { return outcome == Outcome::Converted; }
    };

    // The format by the file's extension (.XLS, .XLSX, .ODS in any letter case).
    static std::optional<Format> formatOf(const QString& path);

    // Writes `csv` (replacing it) from the first sheet of `workbook`. On any outcome but
    // Converted the file at `csv` is left as it was.
    static Result convert(const QString& workbook, const QString& csv);
};

} // namespace corvelane::spreadsheet
