/*
 * Supports the depot tests. It builds depot-file lines and writes depot files into the
 * installation folder, runs SQL on the databases, adds invoicing runs to the warehouse database,
 * and reads query results back as text rows. The constructor builds the data module from the
 * console fixture's context and the fixed clock, so both members have to be constructed before it.
 */
#include "tests/replica/DepotFixture.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/Windows1252.h"
#include "tests/support/DatabaseQueries.h"

#include <QFile>

#include <gtest/gtest.h>

namespace corvelane::test {

// Joins ten ';'-separated fields, with filler "DEP", "x" and "y" in fields 1, 7 and 9. For
// example, depotLine("P1", "A", "1", "05/03/2024") gives "DEP;P1;A;1;05/03/2024;;x;;y;30".
QString depotLine(const QString& product, const QString& serialFirst, const QString& serialSecond,
                  const QString& entry, const QString& exit, const QString& flag, const QString& lotDays) {
    return QStringList{QStringLiteral("DEP"), product, serialFirst,         serialSecond, entry, exit,
                       QStringLiteral("x"),   flag,    QStringLiteral("y"), lotDays}
        .join(QLatin1Char(';'));
}

DepotFixture::DepotFixture() : dataModule(*console.context, clock) {}

// Truncates any earlier file of that name and writes the header, then each line, all ending in CR
// LF and encoded as Windows-1252. A failed open is recorded as a non-fatal failure, and the path
// is still returned.
QString DepotFixture::writeFile(const QString& name, const QStringList& lines) const {
    const QString path = installation().home() + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString text =
        QStringLiteral("Deposito;Prodotto;Serie;Numero;Entrata;Uscita;Stato;Uscito;Note;Giorni\r\n");
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    file.write(text::toWindows1252(text));
    return path;
}

void DepotFixture::execute(const QString& database, const char* sql) const {
    test::execute(database, QString::fromUtf8(sql));
}

// Opens its own connection to the warehouse database and commits the single insert, so the run is
// visible to any later connection.
void DepotFixture::addInvoicing(int id, const QDate& end, int status) const {
    auto warehouse = openDatabase(console.warehouseDatabase());
    fb::Transaction t(*warehouse);
    fb::Statement insert(t,
                         "INSERT INTO LANCIFATTDEP (ID, DATAFINE, STATUS) VALUES (:ID, :DATAFINE, :STATUS)");
    insert.set("ID", id).set("DATAFINE", end).set("STATUS", status).execute();
    t.commit();
}

// Runs the query in its own transaction on the main archive and turns each fetched row into one
// string.
QStringList DepotFixture::rows(const char* select) const {
    auto archive = openDatabase(installation().mainArchive());
    fb::Transaction t(*archive);
    fb::Statement query(t, select);
    query.execute();
    QStringList result;
    while (query.fetch()) {
        QStringList values;
        for (int i = 0; i < query.columnCount(); ++i) {
            // Per column: NULL becomes "-", dates become dd/MM/yyyy, and everything else uses its
            // text form.
            if (query.isNull(i))
                values << QStringLiteral("-");
            else if (query.columnType(i).kind == fb::ColumnType::Kind::Date)
                values << query.date(i).toString(QStringLiteral("dd/MM/yyyy"));
            else
                values << query.text(i);
        }
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

} // namespace corvelane::test
