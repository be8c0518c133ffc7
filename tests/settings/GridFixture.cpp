#include "tests/settings/GridFixture.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/DatabaseQueries.h"

namespace corvelane::test {

void GridFixture::SetUp() {
    createDatabase(folder.file(QStringLiteral("archivio.fdb")), SchemaKind::MainArchive);
    archive = openDatabase(folder.file(QStringLiteral("archivio.fdb")));
    createDatabase(folder.file(QStringLiteral("magazzino.fdb")), SchemaKind::Warehouse);
    rows = openDatabase(folder.file(QStringLiteral("magazzino.fdb")));
    fb::Transaction t(*rows);
    rows->executeImmediate(t,
                           "CREATE TABLE ARTICOLI (CODICE VARCHAR(10) NOT NULL, DESCRIZIONE VARCHAR(40), "
                           "COLORE VARCHAR(20), PAIA INTEGER, CONSTRAINT PK_ARTICOLI PRIMARY KEY (CODICE))");
    rows->executeImmediate(t, "CREATE INDEX IDX_ARTICOLI_DESCR ON ARTICOLI (DESCRIZIONE)");
    t.commit();
    rows->executeImmediate(t, "INSERT INTO ARTICOLI VALUES ('A3', 'Stivale', 'Nero', 12)");
    rows->executeImmediate(t, "INSERT INTO ARTICOLI VALUES ('A1', 'Sandalo', 'Rosso', 6)");
    rows->executeImmediate(t, "INSERT INTO ARTICOLI VALUES ('A2', 'Mocassino', 'Nero', 24)");
    rows->executeImmediate(t, "INSERT INTO ARTICOLI VALUES ('B1', 'Sneaker', 'Bianco', 6)");
    t.commit();
    source = std::make_unique<FirebirdGridSource>(*rows);
}

std::unique_ptr<QMXGridModel> GridFixture::makeGrid(const QString& sql) {
    auto grid = std::make_unique<QMXGridModel>(*archive);
    grid->setCodiceProgetto(517);
    grid->setCodiceSituazione(kSituation);
    grid->setUtente(kUser);
    grid->setTableName(QStringLiteral("articoli"));
    grid->setSorgenteDati(source.get());
    grid->setSQLIniziale(sql);
    return grid;
}

void GridFixture::executeOnArchive(const char* sql) {
    test::execute(*archive, QString::fromUtf8(sql));
}

int GridFixture::layoutRows(int situation) {
    fb::Transaction t(*archive);
    fb::Statement q(t, "SELECT COUNT(*) FROM STOASP1 WHERE CODICESITUAZIONE = :S AND CODICEUTENTE = :U "
                       "AND CODICEPROGETTO = 517");
    q.set("S", situation).set("U", kUser);
    return int(q.scalarInt());
}

QStringList GridFixture::fieldNames(const QMXGridModel& grid) {
    QStringList names;
    for (const GridColumnLayout& c : grid.layout())
        names << c.fieldName;
    return names;
}

QStringList GridFixture::column(const QMXGridModel& grid, int column) {
    QStringList values;
    for (int row = 0; row < grid.rowCount(); ++row)
        values << grid.index(row, column).data().toString();
    return values;
}

} // namespace corvelane::test
