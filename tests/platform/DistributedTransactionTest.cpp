#include "platform/db/DistributedTransaction.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/Databases.h"

#include <gtest/gtest.h>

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
        for (auto [db, name] : {std::pair{&one, "one.fdb"}, std::pair{&two, "two.fdb"}}) {
            db->create(folder.file(QString::fromLatin1(name)).toStdString(), login());
            fb::Transaction ddl(*db);
            db->executeImmediate(ddl, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
            ddl.commit();
        }
    }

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
    both.on(one).commitRetaining();
    EXPECT_EQ(rows(one), 1);
    EXPECT_EQ(rows(two), 1);
    // The next use starts it again.
    insert(both.on(two), 3);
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
        two.executeImmediate(trigger,
                             "CREATE TRIGGER REFUSE ON TRANSACTION COMMIT AS BEGIN "
                             "IF (EXISTS (SELECT 1 FROM T WHERE ID = 99)) THEN EXCEPTION NO_COMMIT; END");
        trigger.commit();
    }
    fb::DistributedTransaction both({&one, &two});
    insert(both.on(one), 1);
    insert(both.on(two), 99);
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
    two.disconnect();
    EXPECT_FALSE(both.isActive());
    EXPECT_EQ(rows(one), 0);
    fb::Attachment other;
    EXPECT_THROW(both.on(other), fb::Error) << "a database outside the transaction";
}

} // namespace
