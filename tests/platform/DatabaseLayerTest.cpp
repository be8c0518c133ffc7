/*
 * Tests the Firebird access layer against a database created for each test, run once with a UTF8
 * and once with a WIN1252 default character set. Attachment creates or opens the database.
 * Transaction scopes the work and rolls it back if it is destroyed without a commit. Statement
 * prepares SQL with :NAME parameters, executes it and fetches rows that are read by column name or
 * by index. The tests cover typed round trips, parameter rewriting, commit and retain, error
 * categories, reconnection, object lifetimes and the rule that tells server paths from file paths.
 */
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/Databases.h"
#include "tests/support/WallTime.h"

#include <gtest/gtest.h>

using namespace corvelane;
using corvelane::test::TestFolder;

namespace {

fb::ConnectOptions login() { return {"SYSDBA", "x"}; }

class DatabaseLayer : public ::testing::TestWithParam<const char*> {
protected:
    // Each run gets a new database in its own folder, with the parameter as its default charset.
    // It then gets one table with a column of each type read back below, plus a generator for the
    // reconnect test. The DDL is committed before any test body runs, so the tests' own
    // transactions can see both objects.
    void SetUp() override {
        fb::CreateOptions creation;
        creation.defaultCharset = GetParam();
        db.create(folder.file(QStringLiteral("t.fdb")).toStdString(), login(), creation);
        fb::Transaction ddl(db);
        db.executeImmediate(ddl, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), "
                                 "AMOUNT NUMERIC(15,3), RATIO DOUBLE PRECISION, A_DAY DATE, STAMP TIMESTAMP, "
                                 "AT_TIME TIME, NOTE BLOB SUB_TYPE TEXT, FLAG BOOLEAN)");
        db.executeImmediate(ddl, "CREATE GENERATOR G_T");
        ddl.commit();
    }

    QString nameOf(int id) {
        fb::Transaction t(db);
        fb::Statement q(t, "SELECT NAME FROM T WHERE ID = :ID");
        q.set("ID", id).execute();
        return q.fetch() ? q.text(0) : QStringLiteral("<none>");
    }

    TestFolder folder;
    fb::Attachment db;
};

} // namespace

// UTF8 is what the module creates; WIN1252 is how the Windows installations' databases are.
INSTANTIATE_TEST_SUITE_P(Charsets, DatabaseLayer, ::testing::Values("UTF8", "WIN1252"));

TEST_P(DatabaseLayer, ValuesRoundTripWithTheirTypes) {
    // A 20-character value with accents must fit a VARCHAR(20): widths count characters.
    const QString name = QStringLiteral("Perché l´è così € ü");
    // The 19 characters plus the "x" added below make exactly 20. Under UTF8 the accented letters
    // and € take more than one byte each, so the value fits only if the width counts characters.
    ASSERT_EQ(name.size(), 19);
    const QString longNote = QStringLiteral("àèìòù€´").repeated(10000);
    {
        fb::Transaction t(db);
        fb::Statement insert(t, "INSERT INTO T (ID, NAME, AMOUNT, RATIO, A_DAY, STAMP, AT_TIME, NOTE, FLAG) "
                                "VALUES (:ID, :NAME, :AMOUNT, :RATIO, :A_DAY, :STAMP, :AT_TIME, :NOTE, :FLAG)");
        // Decimal(-123456, 2) is -1234.56. The NUMERIC(15,3) column stores it at scale 3.
        insert.set("ID", 1).set("NAME", name + QStringLiteral("x")).set("AMOUNT", Decimal(-123456, 2));
        insert.set("RATIO", 0.25).set("A_DAY", QDate(2024, 3, 5)).set("STAMP", QDateTime(QDate(2024, 3, 5), QTime(13, 4, 5)));
        insert.set("AT_TIME", QTime(23, 59, 58)).set("NOTE", longNote).set("FLAG", true);
        insert.execute();
        EXPECT_EQ(insert.affectedRows(), 1u);
        // Leaves only ID bound for row 2, so every other column of that row is inserted as NULL.
        insert.clearParameters();
        insert.set("ID", 2);
        insert.execute();
        t.commit();
    }
    fb::Transaction t(db);
    fb::Statement q(t, "SELECT * FROM T ORDER BY ID");
    q.execute();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.text("NAME"), name + QStringLiteral("x"));
    // The value comes back at the column's scale, -1234.560, and still compares equal to what was
    // written at scale 2. Formatting with 2 decimals and a comma gives "-1234,56".
    EXPECT_EQ(q.decimal("AMOUNT"), Decimal(-1234560, 3));
    EXPECT_EQ(q.decimal("AMOUNT").toString(QLatin1Char(','), 2), QStringLiteral("-1234,56"));
    EXPECT_DOUBLE_EQ(q.number("RATIO"), 0.25);
    EXPECT_EQ(q.date("A_DAY"), QDate(2024, 3, 5));
    EXPECT_EQ(test::wallTime(q.timestamp("STAMP")), QStringLiteral("2024-03-05 13:04:05.000"));
    EXPECT_EQ(q.time("AT_TIME"), QTime(23, 59, 58));
    EXPECT_EQ(q.text("NOTE"), longNote);
    EXPECT_EQ(q.integer("FLAG"), 1);
    ASSERT_TRUE(q.fetch());
    // Row 2: each typed column reads as NULL, and the optional reader gives no value.
    for (const char* column : {"NAME", "AMOUNT", "RATIO", "A_DAY", "STAMP", "AT_TIME", "NOTE", "FLAG"}) {
        EXPECT_TRUE(q.isNull(column)) << column;
        EXPECT_FALSE(q.optText(column).has_value()) << column;
    }
    // The plain text reader turns NULL into an empty string and does not throw.
    EXPECT_EQ(q.text("NAME"), QString());
    EXPECT_FALSE(q.fetch());
}

TEST_P(DatabaseLayer, TooLongTextIsRefusedNotCut) {
    fb::Transaction t(db);
    fb::Statement insert(t, "INSERT INTO T (ID, NAME) VALUES (1, :NAME)");
    insert.set("NAME", QString(21, QLatin1Char('x')));
    // A 21-character value is one over VARCHAR(20). The insert must throw instead of storing a cut
    // value. The transaction then rolls back when it is destroyed.
    EXPECT_THROW(insert.execute(), fb::Error);
}

TEST_P(DatabaseLayer, NamedParametersRepeatAndLeaveQuotesAndBlocksAlone) {
    fb::Transaction t(db);
    // One prepared statement serves every row; :ID occurs twice.
    fb::Statement insert(t, "INSERT INTO T (ID, NAME, AMOUNT) VALUES (:ID, ':NOT_A_PARAMETER', :ID * 10) -- :NOR_THIS");
    // The same prepared statement runs 300 times. Both occurrences of :ID take one value, so
    // AMOUNT is ID * 10. The quoted ':NOT_A_PARAMETER' and the commented :NOR_THIS are not bound.
    for (int id = 1; id <= 300; ++id)
        insert.set("ID", id).execute();
    // Only :FROM_ID in the block header is a client parameter. :FIRST_ID and :N in the body are
    // block variables and must reach the server unchanged.
    fb::Statement block(t, "EXECUTE BLOCK (FIRST_ID INTEGER = :FROM_ID) RETURNS (TOTAL INTEGER) AS "
                           "DECLARE VARIABLE N INTEGER; BEGIN "
                           "SELECT COUNT(*) FROM T WHERE ID >= :FIRST_ID INTO :N; TOTAL = :N; SUSPEND; END");
    block.set("FROM_ID", 101);
    // IDs 101 through 300 remain, which makes 200.
    EXPECT_EQ(block.scalarInt(), 200);
    fb::Statement check(t, "SELECT NAME, AMOUNT FROM T WHERE ID = :ID");
    check.set("ID", 7).execute();
    ASSERT_TRUE(check.fetch());
    EXPECT_EQ(check.text(0), QStringLiteral(":NOT_A_PARAMETER"));
    // Row 7 was given AMOUNT 7 * 10 = 70.
    EXPECT_EQ(check.integer(1), 70);
    // Setting a name the statement does not contain throws rather than being ignored.
    EXPECT_THROW(check.set("MISSING", 1), fb::Error);
}

TEST_P(DatabaseLayer, TransactionsCommitRetainAndRollBack) {
    {
        fb::Transaction t(db);
        fb::Statement insert(t, "INSERT INTO T (ID, NAME) VALUES (:ID, 'x')");
        insert.set("ID", 1).execute();
        // Row 1 becomes permanent, and the same transaction stays open for the next insert.
        t.commitRetaining(); // permanent, and the transaction goes on
        EXPECT_TRUE(t.isActive());
        insert.set("ID", 2).execute();
        // Destroyed without commit: row 2 is rolled back.
    }
    // Row 1 survived the commit-retaining step. Row 2 was rolled back when t went out of scope.
    EXPECT_EQ(nameOf(1), QStringLiteral("x"));
    EXPECT_EQ(nameOf(2), QStringLiteral("<none>"));
}

TEST_P(DatabaseLayer, ErrorsAreCategorised) {
    fb::Transaction first(db);
    fb::Statement insert(first, "INSERT INTO T (ID) VALUES (:ID)");
    insert.set("ID", 1).execute();
    try {
        insert.execute();
        FAIL() << "duplicate key accepted";
    } catch (const fb::Error& e) {
        // A second insert of ID 1 breaks the primary key. The error is reported as a constraint
        // error and flagged as a duplicate key.
        EXPECT_EQ(e.category(), fb::ErrorCategory::Constraint);
        EXPECT_TRUE(e.duplicateKey());
        EXPECT_FALSE(e.text().isEmpty());
    }
    // Commits row 1 so that the second transaction below can see it and try to update it.
    first.commitRetaining();

    // A second "nowait" transaction touching the row that the first one updated fails at once.
    fb::Statement update(first, "UPDATE T SET NAME = 'a' WHERE ID = 1");
    update.execute();
    fb::Transaction second(db);
    fb::Statement conflicting(second, "UPDATE T SET NAME = 'b' WHERE ID = 1");
    try {
        // The first transaction has updated row 1 without committing, so the second one fails at
        // once with a lock conflict, not a duplicate key.
        conflicting.execute();
        FAIL() << "no lock conflict";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.category(), fb::ErrorCategory::LockConflict);
        EXPECT_FALSE(e.duplicateKey());
    }
    // A key the first one is still writing is a duplicate for the second at once, not a wait.
    fb::Statement taken(first, "INSERT INTO T (ID) VALUES (3)");
    taken.execute();
    fb::Statement same(second, "INSERT INTO T (ID) VALUES (3)");
    try {
        // ID 3 is written but not yet committed by the first transaction. The second one must
        // report it as a duplicate key.
        same.execute();
        FAIL() << "a key another transaction is writing accepted";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.duplicateKey()) << e.what();
    }

    fb::Attachment missing;
    try {
        // Connecting to a file that does not exist is classed as a connection error.
        missing.connect(folder.file(QStringLiteral("missing.fdb")).toStdString(), login());
        FAIL() << "opened a missing database";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.category(), fb::ErrorCategory::Connection);
    }
}

TEST_P(DatabaseLayer, StatementsSurviveADisconnectAndReprepare) {
    fb::Transaction t(db);
    auto query = std::make_unique<fb::Statement>(t, "SELECT GEN_ID(G_T, 1) FROM RDB$DATABASE");
    EXPECT_EQ(query->scalarInt(), 1);
    // Leaves a cursor open so the disconnect must also close it.
    query->execute(); // an open cursor at disconnect time
    db.disconnect();
    // Disconnecting ends every transaction on the attachment.
    EXPECT_FALSE(t.isActive());
    db.connect(folder.file(QStringLiteral("t.fdb")).toStdString(), login());
    // The same Statement object prepares itself again on the new connection. The result 2 shows
    // the generator kept the step taken before the disconnect.
    EXPECT_EQ(query->scalarInt(), 2);
    query.reset();
}

TEST(DatabaseLayerLifetime, PreparedStatementsAreFreedOnTheServer) {
    // The reference-count rule of the client API is kept in one place; if free() were
    // skipped, the server would keep every statement of this loop alive.
    TestFolder folder;
    fb::Attachment db;
    db.create(folder.file(QStringLiteral("t.fdb")).toStdString(), login());
    fb::Transaction t(db);
    auto statements = [&] {
        fb::Transaction monitor(db);
        // Counts the statements the server holds for this connection. A new transaction for each
        // call gives a current view of the monitoring table. The counting statement is included
        // both times, so the two counts cancel out.
        fb::Statement count(monitor, "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        return count.scalarInt();
    };
    const auto before = statements();
    for (int i = 0; i < 200; ++i) {
        fb::Statement s(t, "SELECT 1 FROM RDB$DATABASE");
        s.execute();
        s.fetch();
    }
    // 200 statements were prepared, executed and destroyed. If any were still held by the server,
    // the count would be higher than before.
    EXPECT_EQ(statements(), before);
}

TEST(DatabaseLayerLifetime, ObjectsOutlivingTheirAttachmentAreHarmless) {
    TestFolder folder;
    auto db = std::make_unique<fb::Attachment>();
    db->create(folder.file(QStringLiteral("t.fdb")).toStdString(), login());
    auto t = std::make_unique<fb::Transaction>(*db);
    auto s = std::make_unique<fb::Statement>(*t, "SELECT 1 FROM RDB$DATABASE");
    // Destroys the attachment while the transaction and statement that use it still exist.
    db.reset();
    // The orphaned statement refuses with an error and does not touch freed state. It and its
    // transaction can then be destroyed in any order.
    EXPECT_THROW(s->execute(), fb::Error);
    s.reset();
    t.reset();
}

TEST(DatabaseLayerPaths, FilePathsOpenEmbeddedAndServerPathsThroughTheServer) {
    for (const char* server : {"localhost:/srv/a.fdb", "SRV01:D:\\dati\\a.fdb", "C:D:\\dati\\", "srv:alias",
                               "inet://srv/a.fdb"})
        EXPECT_TRUE(fb::Attachment::isServerPath(server)) << server;
    // Local files, a drive letter alone, a relative name, a colon that comes after a slash, and a
    // UNC share path all stay file paths.
    for (const char* file : {"/tmp/a.fdb", "C:\\dati\\a.fdb", "a.fdb", "./x:y/a.fdb", "\\\\SRV\\share\\a.fdb"})
        EXPECT_FALSE(fb::Attachment::isServerPath(file)) << file;
}
