/*
 * Tests InsertBatch, which gathers bound rows for one table and sends them a block at a time. Rows
 * are bound through row() and queued with add(tag). add returns true when a full block was sent,
 * and flush sends the rest. A failing row is reported to the handler by its tag while the other
 * rows of its block are still written. Without a handler, the first fault throws. Each case runs
 * on an embedded database and, when the test server is required, on one reached through that
 * server.
 */
#include "platform/db/InsertBatch.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/Databases.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <set>

using namespace corvelane;

namespace {

// A database with a table whose NAME refuses NULL and more than 10 characters, embedded or on
// the test server.
struct Table {
    // The server path uses the server's password and a file name stamped with the current
    // milliseconds, so each case gets a new database in the server's data folder.
    explicit Table(bool throughServer) {
        const fb::ConnectOptions login{"SYSDBA",
                                       throughServer ? test::FirebirdServer::password().toStdString() : "x"};
        if (throughServer) {
            remote = test::FirebirdServer::dataFolder() +
                     QStringLiteral("batch-%1.fdb").arg(QDateTime::currentMSecsSinceEpoch());
            db.create((QStringLiteral("localhost:") + remote).toStdString(), login);
        } else {
            db.create(folder.file(QStringLiteral("t.fdb")).toStdString(), login);
        }
        fb::Transaction ddl(db);
        db.executeImmediate(ddl,
                            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10) NOT NULL, "
                            "AMOUNT NUMERIC(15,3), A_DAY DATE)");
        ddl.commit();
    }
    ~Table() {
        if (!remote.isEmpty()) {
            // Disconnects before deleting the remote file, which the open attachment would
            // otherwise still hold.
            db.disconnect();
            QFile::remove(remote);
        }
    }

    test::TestFolder folder;
    QString remote;
    fb::Attachment db;
};

} // namespace

TEST(InsertBatch, RowsGoInWholeBlocksAndAFaultyRowAloneIsLeftOut) {
    struct Case {
        const char* name;
        int rows;
        int perBlock;
        // Odd IDs in the set get no name, which NOT NULL refuses. Even IDs get a name longer than
        // VARCHAR(10), for example "troppo lungo 6" at 14 characters.
        std::set<int> faulty; // rows with no name, or one too long
    };
    const Case cases[] = {
        {"fewer rows than a block", 3, 4, {}},
        {"whole blocks", 8, 4, {}},
        {"blocks and a rest", 11, 4, {}},
        {"a fault in a block", 11, 4, {6}},
        {"faults in the first block and in the rest", 11, 4, {1, 10}},
        {"one row per block", 5, 1, {3}},
    };
    for (const bool throughServer : {false, true}) {
        if (throughServer && !test::FirebirdServer::required())
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (throughServer ? " through the server" : " embedded"));
            Table table(throughServer);
            std::vector<std::int64_t> failed;
            {
                fb::Transaction t(table.db);
                fb::InsertBatch batch(t, "T", {"ID", "NAME", "AMOUNT", "A_DAY"}, c.perBlock,
                                      [&](std::int64_t tag, const fb::Error&) { failed.push_back(tag); });
                int sent = 0;
                for (int id = 1; id <= c.rows; ++id) {
                    // An odd faulty row has no name, an even one a name too long.
                    const QString name = !c.faulty.count(id) ? QStringLiteral("riga %1").arg(id)
                                         : id % 2            ? QString()
                                                             : QStringLiteral("troppo lungo %1").arg(id);
                    batch.row().set("ID", id).set("NAME", name).set("AMOUNT", Decimal(id * 1005, 3));
                    // Every third ID has a NULL date. QDate(2024, 1, id) stays valid up to ID 11.
                    batch.row().set("A_DAY", id % 3 ? QDate(2024, 1, id) : QDate());
                    sent += batch.add(id) ? 1 : 0;
                }
                // Only full blocks are sent by add. For 11 rows in blocks of 4 that is 2, and the
                // last 3 rows wait for flush.
                EXPECT_EQ(sent, c.rows / c.perBlock);
                batch.flush();
                EXPECT_EQ(batch.waiting(), 0u);
                t.commit();
            }
            // The handler is called once for each faulty row, with its tag, in ID order.
            EXPECT_EQ(failed, std::vector<std::int64_t>(c.faulty.begin(), c.faulty.end()));

            // Builds the expected rows in the same format the read-back below produces: ID, name,
            // amount with 3 decimals, then the ISO date or "-".
            QStringList expected, written;
            for (int id = 1; id <= c.rows; ++id)
                if (!c.faulty.count(id))
                    expected << QStringLiteral("%1 riga %1 %2 %3")
                                    .arg(id)
                                    .arg(Decimal(id * 1005, 3).toString(QLatin1Char('.'), 3))
                                    .arg(id % 3 ? QDate(2024, 1, id).toString(Qt::ISODate)
                                                : QStringLiteral("-"));
            fb::Transaction t(table.db);
            fb::Statement rows(t, "SELECT ID, NAME, AMOUNT, A_DAY FROM T ORDER BY ID");
            rows.execute();
            while (rows.fetch())
                written << QStringLiteral("%1 %2 %3 %4")
                               .arg(rows.integer(0))
                               .arg(rows.text(1), rows.decimal(2).toString(QLatin1Char('.'), 3),
                                    rows.isNull(3) ? QStringLiteral("-")
                                                   : rows.date(3).toString(Qt::ISODate));
            EXPECT_EQ(written, expected);
        }
    }
}

TEST(InsertBatch, WithoutAHandlerTheFirstFaultStopsTheCaller) {
    Table table(false);
    fb::Transaction t(table.db);
    // No handler is given, so a faulty row throws from the add that sends its block.
    fb::InsertBatch batch(t, "T", {"ID", "NAME", "AMOUNT", "A_DAY"}, 4);
    for (int id = 1; id <= 3; ++id) {
        batch.row().set("ID", id).set("NAME", id == 2 ? QString() : QStringLiteral("n"));
        // Rows 1 to 3 fill less than a block of 4, so nothing is sent yet.
        EXPECT_FALSE(batch.add(id));
    }
    batch.row().set("ID", 4).set("NAME", QStringLiteral("n"));
    // The fourth row sends the block, and row 2's missing name throws.
    EXPECT_THROW(batch.add(4), fb::Error);
    // The row bound last is still bound.
    batch.row().set("ID", 5).execute();
    fb::Statement rows(t, "SELECT LIST(ID) FROM (SELECT ID FROM T ORDER BY ID)");
    rows.execute();
    ASSERT_TRUE(rows.fetch());
    // Row 1, which came before the fault, was written. Rows 3 and 4 of the failed block were not.
    EXPECT_EQ(rows.text(0), QStringLiteral("1,5"));
}
