#pragma once

#include "settings/GridSort.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace corvelane {

// What a grid shows rows from. A query source runs the statement the grid composes (the
// form's statement, the grid's search condition and sort clause); a source of rows fetched
// elsewhere (another kind of database, a file) gives its rows as they are, and the grid
// neither sorts nor composes anything for it.
class GridRowSource {
public:
    enum class ValueKind { Text, Number, Date, DateTime, Time, Other };
    struct Column {
        GridQueryColumn query; // name and origin
        ValueKind kind = ValueKind::Text;
    };
    // The statement to run and the value its ":RICERCA" parameter stands for, when any.
    struct Query {
        QString sql;
        std::optional<QVariant> searchValue;
    };

    virtual ~GridRowSource() = default;

    // True when the grid composes the statement: sorting and searching in the database.
    virtual bool composesQuery() const = 0;
    // The columns the statement returns, without running it.
    virtual std::vector<Column> describe(const QString& statement) = 0;
    // Runs the query; the rows are read with fetch().
    virtual void open(const Query& query) = 0;
    // Up to `max` further rows; fewer at the end.
    virtual std::vector<QVariantList> fetch(int max) = 0;
    virtual void close() = 0;

    // What the source's database knows of a table: its primary key in key order
    // ("TABLE.COLUMN", for the default sort) and the columns that lead an index (upper case).
    // Empty when unknown.
    virtual QStringList primaryKey(const QString& /*table*/) { return {}; }
    virtual QStringList indexedColumns(const QString& /*table*/) { return {}; }
};

} // namespace corvelane
