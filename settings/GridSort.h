#pragma once

#include "settings/GridLayoutStore.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvelane {

namespace fb {
class Transaction;
}

// A column of the query a grid shows: its name in the result, and the table column it comes
// from ("TABLE.COLUMN", upper case; empty for an expression).
struct GridQueryColumn {
    QString name;
    QString origin;
};

enum class GridSortMode { Single, Multi };

// Multi-column when some stored row has an absolute sort mark above 2.
GridSortMode gridSortMode(const std::vector<GridColumnLayout>& stored);

// The sort clause a grid appends to its query ("ORDER BY ..." or empty), from the stored
// layout rows. A stored row takes part only when it matches a column of the query (by origin,
// or by field name when it has no origin); a row that matches nothing is stale and left out,
// in either mode. The clause names the query's own columns as quoted identifiers, never the
// stored text. With no usable stored sort, the rows follow `keyOrigins` (the table's primary
// key, "TABLE.COLUMN" in key order) through the key columns the query returns.
QString gridSortClause(const std::vector<GridColumnLayout>& stored, const std::vector<GridQueryColumn>& query,
                       const QStringList& keyOrigins = {});

// The primary key of a table in key order, each column as "TABLE.COLUMN"; empty when the
// table has none.
QStringList primaryKeyOrder(fb::Transaction& transaction, const QString& table);

// The columns of a table that lead one of its active indexes, upper case.
QStringList indexedColumns(fb::Transaction& transaction, const QString& table);

} // namespace corvelane
