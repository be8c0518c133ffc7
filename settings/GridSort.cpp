/*
 * Builds the ORDER BY clause a grid appends to its query from the sort marks stored in its layout
 * rows, and reads a table's primary key and leading index columns from the Firebird system tables.
 * gridSortMode decides how the marks are read: one mark of 1 or 2, or ranked marks of ±10, ±20 and
 * so on. Stored rows are matched to the query's columns, and the clause only ever names the
 * query's own columns, falling back to the primary key when no stored sort matches anything.
 */
#include "settings/GridSort.h"

#include "platform/db/Identifier.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <cstdlib>

namespace corvelane {

namespace {

// The query column a stored row stands for, or -1.
int matchColumn(const GridColumnLayout& row, const std::vector<GridQueryColumn>& query) {
    // A row with an origin matches only by origin, never by name, so a renamed result column still
    // finds its stored row. When several query columns share an origin, the first one wins.
    for (size_t i = 0; i < query.size(); ++i) {
        const bool same = row.origin.isEmpty()
                              ? query[i].name.compare(row.fieldName, Qt::CaseInsensitive) == 0
                              : query[i].origin.compare(row.origin, Qt::CaseInsensitive) == 0;
        if (same)
            return int(i);
    }
    return -1;
}

// A query column as the clause names it: its quoted name, or its position when another
// column of the query has the same name.
QString columnReference(const std::vector<GridQueryColumn>& query, int index) {
    const QString& name = query[size_t(index)].name;
    // The count is case-sensitive, unlike matchColumn. With two result columns named ID, a quoted
    // name would be ambiguous, so the second one, at index 3, is written as its 1-based position
    // "4".
    const auto same =
        std::count_if(query.begin(), query.end(), [&](const GridQueryColumn& c) { return c.name == name; });
    return same == 1 ? fb::storedIdentifier(name) : QString::number(index + 1);
}

} // namespace

// Any mark beyond ±2 means multi. A layout holding only 1s and 2s, even on several rows, stays
// single; marks 0, 2, -20 give Multi.
GridSortMode gridSortMode(const std::vector<GridColumnLayout>& stored) {
    for (const GridColumnLayout& row : stored)
        if (std::abs(row.sortMark) > 2)
            return GridSortMode::Multi;
    return GridSortMode::Single;
}

QString gridSortClause(const std::vector<GridColumnLayout>& stored, const std::vector<GridQueryColumn>& query,
                       const QStringList& keyOrigins) {
    std::vector<const GridColumnLayout*> sorted;
    for (const GridColumnLayout& row : stored)
        if (row.sortMark != 0)
            sorted.push_back(&row);
    QStringList terms;
    // In single mode, only the first marked row that still matches a query column counts; any
    // later mark is ignored.
    if (gridSortMode(stored) == GridSortMode::Single) {
        for (const GridColumnLayout* row : sorted) {
            const int column = matchColumn(*row, query);
            if (column < 0)
                continue; // a stale sort column: as if none were stored
            terms << columnReference(query, column) +
                         (row->sortMark == 2 ? QStringLiteral(" DESC") : QString());
            break;
        }
    } else {
        // Sorting by absolute rank with a stable sort keeps the stored order among equal ranks.
        // Marks 20, -10, 30 give the terms in the order -10 (DESC), 20, 30.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const GridColumnLayout* a, const GridColumnLayout* b) {
                             return std::abs(a->sortMark) < std::abs(b->sortMark);
                         });
        for (const GridColumnLayout* row : sorted) {
            const int column = matchColumn(*row, query);
            if (column >= 0)
                terms << columnReference(query, column) +
                             (row->sortMark < 0 ? QStringLiteral(" DESC") : QString());
        }
    }
    // The key order is used only when no stored sort produced a term. Key columns the query does
    // not return are skipped, so a query that returns only the second key column is ordered by
    // that one alone.
    if (terms.isEmpty()) {
        for (const QString& origin : keyOrigins) {
            GridColumnLayout key;
            key.origin = origin;
            const int column = matchColumn(key, query);
            if (column >= 0)
                terms << columnReference(query, column);
        }
    }
    return terms.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + terms.join(QLatin1Char(','));
}

// The system tables keep names blank-padded, hence TRIM. Rows come in segment order, so the list
// follows the key's column order, and a table with no primary key gives an empty list. The table
// name must match RDB$RELATION_NAME exactly.
QStringList primaryKeyOrder(fb::Transaction& transaction, const QString& table) {
    fb::Statement query(transaction,
                        "SELECT TRIM(S.RDB$FIELD_NAME) AS NAME FROM RDB$RELATION_CONSTRAINTS C "
                        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                        "WHERE C.RDB$RELATION_NAME = :TABELLA AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                        "ORDER BY S.RDB$FIELD_POSITION");
    query.set("TABELLA", table);
    query.execute();
    QStringList columns;
    while (query.fetch())
        columns << table + QLatin1Char('.') + query.text("NAME");
    return columns;
}

// Only the first segment of each index counts (position 0), and inactive and expression indexes
// are left out. DISTINCT drops a column that leads more than one index. Names come without the
// table prefix.
QStringList indexedColumns(fb::Transaction& transaction, const QString& table) {
    fb::Statement query(transaction,
                        "SELECT DISTINCT TRIM(S.RDB$FIELD_NAME) AS NAME FROM RDB$INDICES I "
                        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                        "WHERE I.RDB$RELATION_NAME = :TABELLA AND S.RDB$FIELD_POSITION = 0 "
                        "AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 AND I.RDB$EXPRESSION_BLR IS NULL");
    query.set("TABELLA", table);
    query.execute();
    QStringList columns;
    while (query.fetch())
        columns << query.text("NAME");
    return columns;
}

} // namespace corvelane
