#pragma once

#include "platform/spreadsheet/CellText.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace corvelane::spreadsheet {

// The number formats of the number cells of one sheet of an Excel 97-2003 workbook, read from
// the workbook's own records (the cell reader in use gives values but no formats). Only the
// records that lead from a cell to its format code are read: the format codes, the cell
// styles, the sheet's place in the stream and the number cells. A workbook these cannot be
// read from (encrypted, an older version, damaged records) yields no formats: its numbers are
// shown as General, never an error.
class XlsCellFormats {
public:
    // The formats of the sheet named `sheet` (the first worksheet when empty).
    static XlsCellFormats read(const QString& path, const QString& sheet);

    // How the number in the cell (0-based row and column) is shown: General where the cell
    // has no format of its own or its format could not be read.
    NumberDisplay displayAt(unsigned row, unsigned column) const;
    // The number of a cell shown as elapsed time (34:00:00), which the cell reader gives only
    // as a time of day; nothing for other cells.
    std::optional<double> elapsedTimeAt(unsigned row, unsigned column) const;
    // Day 0 of the workbook's date serial numbers (workbooks made on old Macs count from 1904).
    QDate dateOrigin() const { return m_dateOrigin; }

private:
    void parse(const QByteArray& stream, const QString& sheet);

    // The display of each cell style (XF) in use, and for each row the style of each of its
    // number cells shown other than General, as its index + 1 (0: General).
    std::vector<NumberDisplay> m_displays;
    std::vector<std::vector<std::uint16_t>> m_rows;
    std::unordered_map<std::uint64_t, double> m_elapsed;
    QDate m_dateOrigin{1899, 12, 30};
};

} // namespace corvelane::spreadsheet
