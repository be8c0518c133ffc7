/*
 * Tests the component that freezes one shipment: it copies the CORVELANE row into CORVELANE_ORIG
 * and that shipment's CORVELANE_COLLI rows into CORVELANE_COLLI_ORIG, all under one number drawn
 * from ID_SNAPSHOT_COUNTER and stamped with a TIPO label, a time and an operator. Each fixture
 * test starts from a freshly created main archive. The component writes through a transaction the
 * caller opens and commits or rolls back. The last test checks the schema itself, so a new source
 * column cannot go uncopied without notice.
 */
#include "intake/SnapshotCorveLane.h"
#include "frame/TableDefinition.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/Databases.h"
#include "tests/support/FixedClock.h"
#include "tests/support/WallTime.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// 2024-03-05 14:30:15 gives the TIPO prefix "240305-1430-": two-digit year, month, day, then hours
// and minutes, with the seconds dropped.
const QDateTime AcquisitionStart(QDate(2024, 3, 5), QTime(14, 30, 15));

// A main archive with shipment 7 (two cartons), shipment 8 (one carton) and shipment 9
// (no cartons); the snapshot counter stands at 40.
class SnapshotTest : public ::testing::Test {
protected:
    // Every test gets its own database file inside m_folder, so no state carries over between
    // tests.
    void SetUp() override {
        const QString path = m_folder.file(QStringLiteral("archivio.fdb"));
        test::createDatabase(path, SchemaKind::MainArchive);
        m_db = test::openDatabase(path);
        fb::Transaction t(*m_db);
        fb::Statement master(
            t, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, COD, DELIVERY_NOTE, LAST_UPDATE) "
               "VALUES (:ID, 'F-2024-01', :PROG, 12.50, 'consegna al mattino', "
               "'2024-03-01 08:00:00')");
        // PROG is id * 100, so shipment 7 carries PROG_NR 700 into its snapshot.
        for (int id : {7, 8, 9})
            master.set("ID", id).set("PROG", id * 100).execute();
        fb::Statement carton(
            t, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, CRT_VOL) "
               "VALUES (:ID, :P, :BARCODE, 0.125)");
        carton.set("ID", 7).set("P", 1).set("BARCODE", "7-A").execute();
        carton.set("ID", 7).set("P", 2).set("BARCODE", "7-B").execute();
        carton.set("ID", 8).set("P", 1).set("BARCODE", "8-A").execute();
        // The rows are committed before the counter is reset, so the component's own transactions
        // see them.
        t.commit();
        // After this restart the first snapshot of a test draws 41 and the next one 42.
        ddl("ALTER SEQUENCE ID_SNAPSHOT_COUNTER RESTART WITH 40");
    }

    void ddl(const char* sql) { test::execute(*m_db, QString::fromUtf8(sql)); }

    qint64 scalar(const char* sql) { return test::scalar(*m_db, QString::fromUtf8(sql)); }

    // GEN_ID with a step of 0 reads the sequence's current value without drawing a number.
    qint64 counter() { return scalar("SELECT GEN_ID(ID_SNAPSHOT_COUNTER, 0) FROM RDB$DATABASE"); }

    test::TestFolder m_folder;
    std::unique_ptr<fb::Attachment> m_db;
};

} // namespace

TEST_F(SnapshotTest, FreezesAShipmentWithItsCartonsAtTheGivenTime) {
    // The clock is set far from AcquisitionStart, so DATAORA and TIPO show which of the two times
    // a snapshot used.
    test::FixedClock clock(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 1)));
    fb::Transaction work(*m_db);
    // The component is bound to the attachment, the caller's transaction and the clock, and it is
    // reused for both snapshots below.
    TSnapshotCorveLaneComponent snapshot(*m_db, work, clock);
    snapshot.setTimestamp(AcquisitionStart);
    snapshot.setUser(3);
    // The first call draws 41 from the counter, which stood at 40.
    snapshot.Snapshot(7, SnapshotKind::Orig);
    EXPECT_EQ(snapshot.lastSnapshot(), 41);
    // Later snapshots reuse the statements; the flag switches to the clock's time, and the ID
    // may come as text. A shipment without cartons has only its master copied.
    snapshot.setCurrentTime(true);
    // The ID given as text with a leading space is still accepted as shipment 9.
    snapshot.Snapshot(QStringLiteral(" 9"), SnapshotKind::DaReplica);
    EXPECT_EQ(snapshot.lastSnapshot(), 42);
    // Committing makes both snapshots visible to the fresh transaction that reads them back.
    work.commit();

    fb::Transaction t(*m_db);
    fb::Statement masters(t,
                          "SELECT ID_SNAPSHOT, TIPO, DATAORA, OPERATORE, ID, CORVELANE_NAME, PROG_NR, COD, "
                          "DELIVERY_NOTE, LAST_UPDATE FROM CORVELANE_ORIG ORDER BY ID_SNAPSHOT");
    masters.execute();
    ASSERT_TRUE(masters.fetch());
    EXPECT_EQ(masters.integer("ID_SNAPSHOT"), 41);
    EXPECT_EQ(masters.text("TIPO"), QStringLiteral("240305-1430-ORIG"));
    // Both timestamps are compared as wall-clock text, so a time-zone or precision difference
    // cannot hide a mismatch.
    EXPECT_EQ(test::wallTime(masters.timestamp("DATAORA")), test::wallTime(AcquisitionStart));
    EXPECT_EQ(masters.integer("OPERATORE"), 3);
    EXPECT_EQ(masters.integer("ID"), 7);
    EXPECT_EQ(masters.text("CORVELANE_NAME"), QStringLiteral("F-2024-01"));
    EXPECT_EQ(masters.integer("PROG_NR"), 700);
    EXPECT_EQ(masters.decimal("COD").toString(QLatin1Char('.'), 2), QStringLiteral("12.50"));
    EXPECT_EQ(masters.text("DELIVERY_NOTE"), QStringLiteral("consegna al mattino"));
    EXPECT_EQ(test::wallTime(masters.timestamp("LAST_UPDATE")), QStringLiteral("2024-03-01 08:00:00.000"));
    ASSERT_TRUE(masters.fetch());
    EXPECT_EQ(masters.integer("ID_SNAPSHOT"), 42);
    // The clock's 2025-12-31 23:59:01 gives "251231-2359", and DaReplica adds "DA_REPL".
    EXPECT_EQ(masters.text("TIPO"), QStringLiteral("251231-2359-DA_REPL"));
    EXPECT_EQ(test::wallTime(masters.timestamp("DATAORA")), test::wallTime(clock.now()));
    EXPECT_EQ(masters.integer("ID"), 9);
    EXPECT_FALSE(masters.fetch());

    fb::Statement cartons(t, "SELECT ID_SNAPSHOT, ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, CRT_VOL "
                             "FROM CORVELANE_COLLI_ORIG ORDER BY ID_SNAPSHOT, PROGRESSIVO");
    cartons.execute();
    // Snapshot 42 adds no cartons because shipment 9 has none, so only shipment 7's two cartons
    // come back, in PROGRESSIVO order.
    for (int progressive : {1, 2}) {
        ASSERT_TRUE(cartons.fetch());
        EXPECT_EQ(cartons.integer("ID_SNAPSHOT"), 41);
        EXPECT_EQ(cartons.integer("ID_PRATICA"), 7);
        EXPECT_EQ(cartons.integer("PROGRESSIVO"), progressive);
        EXPECT_EQ(cartons.text("CODICE10_ORSETA"),
                  progressive == 1 ? QStringLiteral("7-A") : QStringLiteral("7-B"));
        EXPECT_EQ(cartons.decimal("CRT_VOL").toString(QLatin1Char('.'), 3), QStringLiteral("0.125"));
    }
    EXPECT_FALSE(cartons.fetch()) << "shipment 8's carton is not part of either snapshot";
}

// tipo is static and needs no database. SnapshotKind::None leaves the label ending in a bare "-".
TEST_F(SnapshotTest, TipoNamesTheKind) {
    const struct {
        SnapshotKind kind;
        const char* tipo;
    } cases[] = {
        {SnapshotKind::None, "240305-1430-"},
        {SnapshotKind::Orig, "240305-1430-ORIG"},
        {SnapshotKind::AReplica, "240305-1430-A_REPL"},
        {SnapshotKind::DaReplica, "240305-1430-DA_REPL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSnapshotCorveLaneComponent::tipo(AcquisitionStart, c.kind), QString::fromLatin1(c.tipo));
}

// Only the columns both tables have are copied: one the snapshot table lacks is left out,
// one only the snapshot table has stays null. Names are taken as the system tables store
// them, so a column created quoted in lower case is copied too.
TEST_F(SnapshotTest, CopiesTheColumnsBothTablesHave) {
    // "Nota" is quoted, so its name is stored in mixed case. It must still be matched between the
    // two tables.
    for (const char* sql :
         {"ALTER TABLE CORVELANE ADD SOLO_ORIGINE VARCHAR(10), ADD \"Nota\" VARCHAR(10)",
          "ALTER TABLE CORVELANE_ORIG ADD SOLO_SNAPSHOT VARCHAR(10), ADD \"Nota\" VARCHAR(10)",
          "ALTER TABLE CORVELANE_COLLI ADD SOLO_ORIGINE VARCHAR(10)",
          "ALTER TABLE CORVELANE_COLLI_ORIG ADD SOLO_SNAPSHOT VARCHAR(10)"})
        ddl(sql);
    {
        fb::Transaction t(*m_db);
        m_db->executeImmediate(t, "UPDATE CORVELANE SET SOLO_ORIGINE = 'o', \"Nota\" = 'n' WHERE ID = 7");
        m_db->executeImmediate(t, "UPDATE CORVELANE_COLLI SET SOLO_ORIGINE = 'o' WHERE ID_PRATICA = 7");
        t.commit();
    }

    fb::Transaction work(*m_db);
    // This constructor takes no clock. Only the fixed timestamp set below is used here.
    TSnapshotCorveLaneComponent snapshot(*m_db, work);
    snapshot.setTimestamp(AcquisitionStart);
    snapshot.Snapshot(7, SnapshotKind::Orig);
    work.commit();

    // A count of 1 proves the shared columns were copied, including the mixed-case one, and that
    // SOLO_SNAPSHOT was left null.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CORVELANE_ORIG WHERE ID = 7 AND \"Nota\" = 'n' "
                     "AND SOLO_SNAPSHOT IS NULL AND CORVELANE_NAME = 'F-2024-01'"),
              1);
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM CORVELANE_COLLI_ORIG WHERE ID_PRATICA = 7 AND SOLO_SNAPSHOT IS NULL"),
        2);
}

// The snapshot writes only through the caller's transaction, so rolling that transaction back must
// remove both the master and the carton copies.
TEST_F(SnapshotTest, BelongsToTheCallersUnitOfWork) {
    {
        fb::Transaction work(*m_db);
        TSnapshotCorveLaneComponent snapshot(*m_db, work);
        snapshot.setTimestamp(AcquisitionStart);
        snapshot.Snapshot(7, SnapshotKind::Orig);
        EXPECT_EQ(snapshot.lastSnapshot(), 41);
        work.rollback();
    }
    // Both tables are empty after the rollback. This shows no row was committed on the component's
    // own.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CORVELANE_ORIG"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CORVELANE_COLLI_ORIG"), 0);
    // Firebird sequences are outside transaction control, so the drawn 41 survives the rollback.
    EXPECT_EQ(counter(), 41) << "the number stays used";
}

// For each snapshot table in turn, a CHECK constraint rejects shipment 8. The error must then say
// whether the master or the detail insert failed, with the database's message after the newline.
TEST_F(SnapshotTest, FailuresNameTheirPart) {
    const struct {
        const char* table;
        const char* prefix;
    } cases[] = {
        {"CORVELANE_ORIG", "Errore durante lo snapshot (master)\n"},
        {"CORVELANE_COLLI_ORIG", "Errore durante lo snapshot (detail)\n"},
    };
    for (const auto& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        // A rule of the snapshot table that refuses shipment 8.
        ddl(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT CK_NO_8 CHECK (%2 <> 8)")
                .arg(table, table == QLatin1String("CORVELANE_ORIG") ? QStringLiteral("ID")
                                                                     : QStringLiteral("ID_PRATICA"))
                .toUtf8()
                .constData());
        fb::Transaction work(*m_db);
        TSnapshotCorveLaneComponent snapshot(*m_db, work);
        // The counter is read before the attempt. A failed snapshot still draws its number,
        // leaving before + 1.
        const qint64 before = counter();
        try {
            snapshot.Snapshot(8, SnapshotKind::Orig);
            ADD_FAILURE() << c.table << ": no error";
        } catch (const std::runtime_error& e) {
            const QString text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.prefix))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("CK_NO_8"))) << "the database's message follows";
        }
        EXPECT_EQ(counter(), before + 1) << c.table << ": a failed snapshot leaves a gap";
        // Rolling back discards the master row that the detail case had already written, before
        // the constraint is dropped for the next case.
        work.rollback();
        ddl(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT CK_NO_8").arg(table).toUtf8().constData());
    }

    fb::Transaction work(*m_db);
    TSnapshotCorveLaneComponent snapshot(*m_db, work);
    const qint64 drawn = counter();
    // "7a" is not an ID, so the call throws before any number is drawn, and the counter stays at
    // drawn.
    EXPECT_THROW(snapshot.Snapshot(QStringLiteral("7a"), SnapshotKind::Orig), std::runtime_error);
    EXPECT_EQ(counter(), drawn) << "text that is no ID draws no number";
}

// The snapshot tables must keep up with their sources: a column added to CORVELANE or
// CORVELANE_COLLI and forgotten in its snapshot table would silently never be copied.
TEST(SnapshotTables, CarryEveryColumnOfTheirSources) {
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("archivio.fdb"));
    test::createDatabase(path, SchemaKind::MainArchive);
    auto db = test::openDatabase(path);
    fb::Transaction t(*db);

    const struct {
        const char* source;
        const char* snapshot;
        QStringList ownColumns;
        QStringList key;
    } tables[] = {
        {"CORVELANE",
         "CORVELANE_ORIG",
         {QStringLiteral("ID_SNAPSHOT"), QStringLiteral("TIPO"), QStringLiteral("DATAORA"),
          QStringLiteral("OPERATORE")},
         {QStringLiteral("ID_SNAPSHOT")}},
        {"CORVELANE_COLLI",
         "CORVELANE_COLLI_ORIG",
         {QStringLiteral("ID_SNAPSHOT")},
         {QStringLiteral("ID_SNAPSHOT"), QStringLiteral("ID_PRATICA"), QStringLiteral("PROGRESSIVO")}},
    };
    for (const auto& table : tables) {
        // read may return nothing for a missing table, which the next assertion turns into a
        // failure.
        const auto source = TIBTableDef::read(*db, QString::fromLatin1(table.source), t);
        const auto snapshot = TIBTableDef::read(*db, QString::fromLatin1(table.snapshot), t);
        ASSERT_TRUE(source && snapshot);
        QStringList expected = table.ownColumns;
        for (const auto& field : source->fields) {
            expected << field->name;
            const TIBFieldDef* copy = snapshot->field(field->name);
            ASSERT_TRUE(copy) << table.snapshot << " lacks " << field->name.toStdString();
            EXPECT_EQ(copy->kind, field->kind) << field->name.toStdString();
            EXPECT_EQ(copy->characterLength, field->characterLength) << field->name.toStdString();
            EXPECT_EQ(copy->precision, field->precision) << field->name.toStdString();
            EXPECT_EQ(copy->scale, field->scale) << field->name.toStdString();
        }
        QStringList actual, key;
        for (const auto& field : snapshot->fields)
            actual << field->name;
        for (const TIBFieldDef* field : snapshot->keyFields)
            key << field->name;
        // An exact list comparison also catches extra columns and columns out of order, not only
        // missing ones.
        EXPECT_EQ(actual, expected) << table.snapshot;
        EXPECT_EQ(key, table.key) << table.snapshot;
    }
}
