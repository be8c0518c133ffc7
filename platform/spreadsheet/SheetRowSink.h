#pragma once

#include <QStringList>

#include <functional>

namespace corvelane::spreadsheet {

// Receives the rows of a sheet in order from the first, each as the texts of its cells from
// column A to its last cell (an empty list for an empty row).
using SheetRowSink = std::function<void(const QStringList& cells)>;

} // namespace corvelane::spreadsheet
