/*
 * Builds and runs the file-number picker's query. A mode becomes one extra WHERE condition, and
 * the name column is quoted and aliased so that list() can always read CORVELANE_NAME.
 */
#include "frame/FileNumberQuery.h"

#include "platform/db/Identifier.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

namespace {

// COALESCE makes a NULL flag count as 0 and a NULL type count as empty, so both kinds of row
// qualify.
QString modeCondition(FileNumberMode mode) {
    switch (mode) {
    case FileNumberMode::All:
        return QStringLiteral("ID IS NOT NULL");
    case FileNumberMode::ProductsNotTransferred:
        return QStringLiteral("COALESCE(TRASFERITOPRODCOL, 0) = 0");
    case FileNumberMode::NotQualified:
        return QStringLiteral("COALESCE(SHIPM_TYPE, '') = ''");
    }
    return QStringLiteral("ID IS NOT NULL");
}

} // namespace

// IS DISTINCT FROM keeps the rows whose STATUS_ELIMINAZ is NULL. GROUP BY turns repeated name and
// date pairs into one row each.
QString FileNumberQuery::sql(FileNumberMode mode, const QString& nameColumn) {
    const QString column = fb::identifier(nameColumn);
    return QStringLiteral("SELECT %1 AS CORVELANE_NAME, DELIVERY_TO_ZELKOCARGO FROM CORVELANE "
                          "WHERE %1 IS NOT NULL AND STATUS_ELIMINAZ IS DISTINCT FROM :ELIMINATA AND %2 "
                          "GROUP BY %1, DELIVERY_TO_ZELKOCARGO ORDER BY %1, DELIVERY_TO_ZELKOCARGO")
        .arg(column, modeCondition(mode));
}

// The deleted marker is bound as a parameter, and each row is read by its alias, whichever name
// column was chosen.
std::vector<FileNumberRow> FileNumberQuery::list(fb::Transaction& transaction, FileNumberMode mode,
                                                 const QString& nameColumn) {
    fb::Statement query(transaction, sql(mode, nameColumn).toStdString());
    query.set("ELIMINATA", QStringLiteral("ELIMINATA"));
    query.execute();
    std::vector<FileNumberRow> rows;
    while (query.fetch())
        rows.push_back({query.text("CORVELANE_NAME"), query.date("DELIVERY_TO_ZELKOCARGO")});
    return rows;
}

} // namespace corvelane
