/*
 * Tests DistributedTransaction, which holds one Transaction part for each of several attachments
 * and commits them as a whole. on(db) gives the part for one database. Commit, rollback, a failed
 * commit, destruction and a disconnect all act on every part. A final pair of tests runs a child
 * process that is killed between the prepare and commit phases. It then checks that the next
 * connection settles both in-limbo halves the same way, whatever part an administrator settled by
 * hand first.
 */
#include "platform/db/DistributedTransaction.h"
#include "platform/db/Attachment.h"
#include "platform/db/LimboResolution.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/Databases.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

using namespace corvelane;
using corvelane::test::TestFolder;

namespace {

fb::ConnectOptions login() {
    return {"SYSDBA", "x"};
}

// Two databases, each with a table of numbers.
class DistributedTransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each database gets the same one-column table. The tests count its rows to see which
        // inserts were committed.
        for (auto [db, name] : {std::pair{&one, "one.fdb"}, std::pair{&two, "two.fdb"}}) {
            db->create(folder.file(QString::fromLatin1(name)).toStdString(), login());
            fb::Transaction ddl(*db);
            db->executeImmediate(ddl, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
            ddl.commit();
        }
    }

    // Counts in a new transaction, so only committed rows are seen.
    static qint64 rows(fb::Attachment& db) {
        fb::Transaction t(db);
        fb::Statement q(t, "SELECT COUNT(*) FROM T");
        return q.scalarInt();
    }

    static void insert(fb::Transaction& t, int id) {
        fb::Statement q(t, "INSERT INTO T (ID) VALUES (:ID)");
        q.set("ID", id).execute();
    }

    TestFolder folder;
    fb::Attachment one, two;
};

TEST_F(DistributedTransactionTest, CommitsBothDatabasesTogether) {
    fb::DistributedTransaction both({&one, &two});
    insert(both.on(one), 1);
    insert(both.on(two), 2);
    EXPECT_TRUE(both.on(two).isActive());
    // Committing through the part for one database makes both rows permanent. rows() sees one row
    // in each.
    both.on(one).commitRetaining();
    EXPECT_EQ(rows(one), 1);
    EXPECT_EQ(rows(two), 1);
    // The next use starts it again.
    insert(both.on(two), 3);
    // The rollback undoes only row 3, which came after the commit.
    both.rollback();
    EXPECT_EQ(rows(two), 1);
}

TEST_F(DistributedTransactionTest, ADatabaseRefusingToCommitLeavesNothingCommittedAnywhere) {
    {
        // The second database refuses every commit that carries a row with ID 99.
        fb::Transaction ddl(two);
        two.executeImmediate(ddl, "CREATE EXCEPTION NO_COMMIT 'commit refused'");
        ddl.commit();
        fb::Transaction trigger(two);
        // Raises an error in any commit of the second database that would leave a row with ID 99.
        two.executeImmediate(trigger,
                             "CREATE TRIGGER REFUSE ON TRANSACTION COMMIT AS BEGIN "
                             "IF (EXISTS (SELECT 1 FROM T WHERE ID = 99)) THEN EXCEPTION NO_COMMIT; END");
        trigger.commit();
    }
    fb::DistributedTransaction both({&one, &two});
    insert(both.on(one), 1);
    insert(both.on(two), 99);
    // The refused commit throws. The transaction stays active, so the caller must still roll it
    // back, and neither database keeps its row.
    EXPECT_THROW(both.commit(), fb::Error);
    EXPECT_TRUE(both.isActive());
    both.rollback();
    EXPECT_EQ(rows(one), 0);
    EXPECT_EQ(rows(two), 0);
}

TEST_F(DistributedTransactionTest, DestroyedOrDisconnectedWhileActiveItRollsBack) {
    {
        fb::DistributedTransaction both({&one, &two});
        insert(both.on(one), 1);
        insert(both.on(two), 2);
    }
    EXPECT_EQ(rows(one), 0);
    EXPECT_EQ(rows(two), 0);

    fb::DistributedTransaction both({&one, &two});
    insert(both.on(one), 1);
    // Losing one database ends the whole transaction. The first database's insert is rolled back
    // as well.
    two.disconnect();
    EXPECT_FALSE(both.isActive());
    EXPECT_EQ(rows(one), 0);
    fb::Attachment other;
    // Asking for the part of an attachment the transaction was not built with throws.
    EXPECT_THROW(both.on(other), fb::Error) << "a database outside the transaction";
}

} // namespace

namespace {

// A process that dies between the two phases of a commit over two databases, each given a
// row 1. The real thing: a second process, its parts prepared, killed outright.
TEST(TwoPhaseCrash, DISABLED_PreparesBothAndDies) {
    // Runs only in the child process started by the next test. It is disabled so that a normal run
    // never executes it, and it takes both database paths from the environment.
    const QString one = qEnvironmentVariable("TWO_PHASE_ONE"), two = qEnvironmentVariable("TWO_PHASE_TWO");
    ASSERT_FALSE(one.isEmpty() || two.isEmpty());
    fb::Attachment first, second;
    first.connect(one.toStdString(), login());
    second.connect(two.toStdString(), login());
    fb::DistributedTransaction both({&first, &second});
    for (fb::Attachment* db : {&first, &second}) {
        fb::Statement insert(both.on(*db), "INSERT INTO T (ID) VALUES (1)");
        insert.execute();
    }
    // The hook fires once both parts are prepared. The process is then killed before either one
    // commits, which leaves each database with a transaction in limbo.
    fb::DistributedTransaction::setAfterPrepare([] { ::raise(SIGKILL); });
    both.commit();
    FAIL() << "still alive after the commit";
}

TEST(TwoPhaseCrash, TheNextConnectionSettlesBothDatabasesAlike) {
    // Which part, if any, an administrator ends by hand before the program connects again;
    // then which database the program opens, and what both then hold.
    struct Case {
        const char* name;
        // settledPart and opened are 1-based indexes into paths. rows is the row count both
        // databases must end with.
        int settledPart; // 0 none, 1 the first database, 2 the second
        bool settledCommit;
        int opened;
        qint64 rows;
    };
    // No part settled: nothing had committed, so opening the second database rolls both back and
    // leaves 0 rows. The first part committed by hand: the commit had begun, so opening the second
    // commits it too and leaves 1 row. The second part rolled back by hand: opening the first
    // rolls it back and leaves 0 rows.
    const Case cases[] = {
        {"all prepared: nothing had committed", 0, false, 2, 0},
        {"the first committed: the commit had begun", 1, true, 2, 1},
        {"the second rolled back", 2, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const QString paths[] = {folder.file(QStringLiteral("one.fdb")), folder.file(QStringLiteral("two.fdb"))};
        for (const QString& path : paths) {
            fb::Attachment db;
            db.create(path.toStdString(), login());
            fb::Transaction ddl(db);
            db.executeImmediate(ddl, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
            ddl.commit();
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TWO_PHASE_ONE"), paths[0]);
        environment.insert(QStringLiteral("TWO_PHASE_TWO"), paths[1]);
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(CORVELANE_BINARY_DIR "/bin/corvelane_platform_tests"),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=TwoPhaseCrash.DISABLED_PreparesBothAndDies")});
        // The child is given 60 seconds. It must end by a crash, and its output is printed if it
        // did not.
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

        fb::ConnectOptions unsettled = login();
        // Connects without settling limbo, so the left-over transactions can be inspected and
        // settled by hand.
        unsettled.resolvesLimbo = false;
        for (const QString& path : paths) {
            fb::Attachment db;
            db.connect(path.toStdString(), unsettled);
            // Exactly one transaction in limbo in each database after the crash.
            EXPECT_EQ(fb::LimboResolution(db, login()).limboTransactions().size(), 1u) << "left in limbo";
        }
        if (c.settledPart) {
            fb::Attachment db;
            db.connect(paths[c.settledPart - 1].toStdString(), unsettled);
            fb::LimboResolution by(db, login());
            by.settle(by.limboTransactions().at(0), c.settledCommit);
        }

        // A normal connection to one database must settle the limbo in both, as the checks on each
        // path below show.
        fb::Attachment opened;
        opened.connect(paths[c.opened - 1].toStdString(), login());
        EXPECT_TRUE(fb::LimboResolution(opened, login()).limboTransactions().empty());
        for (const QString& path : paths) {
            fb::Attachment db;
            db.connect(path.toStdString(), unsettled);
            EXPECT_TRUE(fb::LimboResolution(db, login()).limboTransactions().empty()) << path.toStdString();
            fb::Transaction t(db);
            fb::Statement q(t, "SELECT COUNT(*) FROM T");
            EXPECT_EQ(q.scalarInt(), c.rows) << path.toStdString();
        }
    }
}

} // namespace
