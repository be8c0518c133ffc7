/*
 * Tests the helpers around the main archive: the window position store, table definitions read
 * from the system tables, row counting, generators, global parameters, text formatting and forced
 * writes on new databases. The Helpers fixture creates a fresh main archive in a temporary folder
 * before each test and keeps one attachment open to it.
 */
#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Installation.h"
#include "frame/TableDefinition.h"
#include "frame/WindowPositionStore.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "tests/support/Databases.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

struct Helpers : ::testing::Test {
    void SetUp() override {
        test::createDatabase(folder.file(QStringLiteral("a.fdb")), SchemaKind::MainArchive);
        db = test::openDatabase(folder.file(QStringLiteral("a.fdb")));
    }
    // Counts through a transaction of its own, so only rows that the store has committed show up.
    int storedPositions() {
        fb::Transaction t(*db);
        fb::Statement q(t, "SELECT COUNT(*) FROM STOPOS1");
        return int(q.scalarInt());
    }
    test::TestFolder folder;
    std::unique_ptr<fb::Attachment> db;
};

} // namespace

TEST_F(Helpers, WindowPositionsAreStoredOncePerUserAndSituation) {
    WindowPositionStore store(*db);
    const int project = TDataModuleCorvelane::CodiceProgetto;
    const int situation = TDataModuleCorvelane::CodiceSituazione9;
    EXPECT_FALSE(store.restore(1, situation, project).has_value());

    store.save(1, situation, project, QRect(10, 20, 1046, 676)); // first save inserts
    EXPECT_EQ(store.restore(1, situation, project), QRect(10, 20, 1046, 676));
    EXPECT_EQ(storedPositions(), 1);

    // Unchanged: no write at all. A concurrent writer holding the row would make any
    // write fail at once under "nowait", so a silent success proves nothing was written.
    fb::Transaction holder(*db);
    // A no-op update takes a write lock on every row of STOPOS1 until holder ends.
    fb::Statement lock(holder, "UPDATE STOPOS1 SET POSX = POSX");
    lock.execute();
    EXPECT_NO_THROW(store.save(1, situation, project, QRect(10, 20, 1046, 676)));
    EXPECT_THROW(store.save(1, situation, project, QRect(11, 20, 1046, 676)), fb::Error);
    // Rolling back releases the lock so that the saves below can write.
    holder.rollback();

    store.save(1, situation, project, QRect(11, 21, 800, 600));
    store.save(2, situation, project, QRect(0, 0, 100, 100));
    EXPECT_EQ(store.restore(1, situation, project), QRect(11, 21, 800, 600));
    // Two rows: user 1's later save updated its existing row, and user 2 got a row of its own.
    EXPECT_EQ(storedPositions(), 2);
}

TEST_F(Helpers, TableDefinitionsComeFromTheSystemTables) {
    {
        fb::Transaction t(*db);
        // The table is created and committed in a separate transaction so that the system tables
        // show it to the transaction that reads the definition.
        db->executeImmediate(t, "CREATE TABLE K (B VARCHAR(12), A INTEGER NOT NULL, C NUMERIC(15,3), D DATE, "
                                "E BLOB SUB_TYPE TEXT, F SMALLINT NOT NULL, G DECIMAL(9,2), H BIGINT, "
                                "CONSTRAINT PK_K PRIMARY KEY (F, A))");
        t.commit();
    }
    fb::Transaction t(*db);
    const auto def = TIBTableDef::read(*db, QStringLiteral("K"), t);
    ASSERT_TRUE(def);
    ASSERT_EQ(def->fields.size(), 8u);
    EXPECT_EQ(def->fields[0]->name, QStringLiteral("B"));
    EXPECT_EQ(def->fields[0]->kind, TIBFieldDef::VarChar);
    EXPECT_EQ(def->fields[0]->characterLength, 12);
    // Field lookup ignores case; NUMERIC(15,3) keeps its scale of 3.
    EXPECT_EQ(def->field(QStringLiteral("c"))->kind, TIBFieldDef::BigIntOrNumeric);
    EXPECT_EQ(def->field(QStringLiteral("C"))->scale, 3);
    EXPECT_EQ(def->field(QStringLiteral("G"))->kind,
              TIBFieldDef::Integer); // DECIMAL(9,2) is stored as an integer
    EXPECT_EQ(def->field(QStringLiteral("E"))->kind, TIBFieldDef::Blob);
    EXPECT_EQ(def->field(QStringLiteral("D"))->kind, TIBFieldDef::Date);
    // Key columns in column-position order, not key order.
    ASSERT_EQ(def->keyFields.size(), 2u);
    // PRIMARY KEY (F, A) still yields A first, since A is the second column and F the sixth.
    EXPECT_EQ(def->keyFields[0]->name, QStringLiteral("A"));
    EXPECT_EQ(def->keyFields[1]->name, QStringLiteral("F"));
    // An unknown table gives an empty result, not an exception.
    EXPECT_FALSE(TIBTableDef::read(*db, QStringLiteral("NESSUNA"), t));

    QStringList names;
    EXPECT_TRUE(columnNames(*db, QStringLiteral("K"), t, names));
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("B,A,C,D,E,F,G,H"));
}

TEST_F(Helpers, CountsGeneratorsAndParameters) {
    fb::Transaction t(*db);
    // countRows runs the query with parameters set by the optional binder and returns the number
    // of rows. In the third call the bound value makes the cast fail, and that comes back as -1
    // instead of an exception.
    EXPECT_EQ(countRows(t, QStringLiteral("SELECT * FROM TABX WHERE NOME = :NOME"),
                        [](fb::Statement& s) { s.set("NOME", QStringLiteral("x")); }),
              0);
    EXPECT_EQ(countRows(t, QStringLiteral("SELECT * FROM RDB$DATABASE")), 1);
    EXPECT_EQ(countRows(t, QStringLiteral("SELECT * FROM RDB$DATABASE WHERE 1 = CAST(:X AS INTEGER)"),
                        [](fb::Statement& s) { s.set("X", QStringLiteral("a")); }),
              -1);

    // On the fresh archive a step of 10 returns 10. The name matches regardless of case, so a step
    // of 5 then gives 15, and nextGeneratorValue steps by one and returns the value as text, "16".
    EXPECT_EQ(generatorValueWithStep(*db, QStringLiteral("CODICETABXCOUNTER"), 10), 10);
    EXPECT_EQ(generatorValueWithStep(*db, QStringLiteral("codicetabxcounter"), 5), 15);
    EXPECT_EQ(nextGeneratorValue(*db, QStringLiteral("CODICETABXCOUNTER")), QStringLiteral("16"));
    // A name that is not a generator, with quotes and SQL in it, ends in fb::Error.
    EXPECT_THROW(generatorValueWithStep(*db, QStringLiteral("X\"; DROP TABLE TABX; --"), 1), fb::Error);

    fb::Statement insert(
        t, "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (:C, 'ArchivioDispenser', :T, :U)");
    insert.set("C", 1).set("T", QStringLiteral("per utente")).set("U", 3).execute();
    // One row belongs to user 3 and one has UTENTE NULL; globalParameter returns the latter. Both
    // are committed because globalParameter reads through the attachment, outside t.
    insert.set("C", 2).set("T", QStringLiteral("/dati/disp.fdb")).setNull("U").execute();
    t.commit();
    EXPECT_EQ(globalParameter(*db, QStringLiteral("ArchivioDispenser")), QStringLiteral("/dati/disp.fdb"));
    EXPECT_EQ(globalParameter(*db, QStringLiteral("Nessuno")), QString());
}

TEST(TextHelpers, PaddingApostrophesAndSqlDates) {
    // padLeft never shortens: a text longer than the width comes back whole.
    EXPECT_EQ(padLeft(QStringLiteral("7"), 3, QLatin1Char('0')), QStringLiteral("007"));
    EXPECT_EQ(padLeft(QStringLiteral("12345"), 3, QLatin1Char('0')), QStringLiteral("12345"));
    EXPECT_EQ(withAcuteAccents(QStringLiteral("l'a'b")), QStringLiteral("l´a´b"));
    // Dates are written quoted as month/day/year, so 5 March 2024 gives '03/05/2024'.
    EXPECT_EQ(Formats::sqlDate(QDate(2024, 3, 5)), QStringLiteral("'03/05/2024'"));
    // The expected text uses Formats::thousandSeparator, so the check holds whatever separator is
    // configured.
    EXPECT_EQ(Formats::count(1234567),
              QStringLiteral("1.234.567").replace(QLatin1Char('.'), Formats::thousandSeparator()));
}

// Every database the module creates writes its pages through to the disk, so that a killed
// process or a power cut cannot leave it half-written; only an explicit choice turns it off.
TEST(CreatedDatabases, HaveForcedWrites) {
    test::TestFolder folder;
    const auto forcedWrites = [](const QString& path) {
        auto db = test::openDatabase(path);
        fb::Transaction t(*db);
        fb::Statement q(t, "SELECT MON$FORCED_WRITES FROM MON$DATABASE");
        return q.scalarInt();
    };
    for (const SchemaKind kind : {SchemaKind::MainArchive, SchemaKind::UserDatabase, SchemaKind::Warehouse,
                                  SchemaKind::Documents, SchemaKind::Dispenser, SchemaKind::ZelkoDesk}) {
        SCOPED_TRACE(int(kind));
        const QString path = folder.file(QStringLiteral("db%1.fdb").arg(int(kind)));
        test::createDatabase(path, kind);
        // MON$FORCED_WRITES is 1 when pages are written straight through to disk.
        EXPECT_EQ(forcedWrites(path), 1);
    }
    const QString unforced = folder.file(QStringLiteral("unforced.fdb"));
    {
        fb::Attachment db;
        fb::CreateOptions options;
        // Only this explicit option turns forced writes off, which reads back as 0.
        options.forcedWrites = false;
        db.create(unforced.toStdString(),
                  {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()}, options);
    }
    EXPECT_EQ(forcedWrites(unforced), 0);
}
