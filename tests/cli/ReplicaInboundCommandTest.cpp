/*
 * Checks the replica-inbound command against the demo installation. The test first lists the
 * pending receipts, then shows that a run without --yes writes nothing, then acquires everything,
 * and finally runs the acquisition again to prove it is idempotent. All four command runs share
 * one installation, so each step sees the database state left by the step before.
 */
#include "host/demo/DemoInstallation.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/DatabaseQueries.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

TEST(ReplicaInboundCommand, AcquiresTheDemoReceiptsOnce) {
    TestInstallation installation;
    const DemoInstallation demo(installation.home());

    // --list only reports what could be imported. Standard error carries the count, while standard
    // output carries one semicolon-separated line per document: an ordinal, the document number
    // and the date.
    const CommandLineRun list = runCorvelane(installation, {"replica-inbound", "--yes", "--list"});
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_TRUE(list.err.contains(QStringLiteral("Trovati 3 nuovi record da importare")))
        << list.err.toStdString();
    EXPECT_EQ(list.out, QStringLiteral("1;E1001;10/12/2026;0;\n2;E1002;11/12/2026;0;\n"));

    // Without --yes the questions are answered No: nothing is written.
    const CommandLineRun declined = runCorvelane(installation, {"replica-inbound", "--acquire", "1"});
    EXPECT_EQ(declined.exitCode, 1) << declined.err.toStdString();
    EXPECT_EQ(count(demo.documentsDatabase(), QStringLiteral("DOCSOL"),
                    QStringLiteral("NUMERODOC STARTING WITH 'E'")),
              0);

    // "all" acquires every listed receipt instead of a single ordinal such as the "1" used above.
    const CommandLineRun acquire =
        runCorvelane(installation, {"replica-inbound", "--yes", "--acquire", "all"});
    EXPECT_EQ(acquire.exitCode, 0) << acquire.err.toStdString();
    EXPECT_TRUE(acquire.err.contains(QStringLiteral("Trovati 0 nuovi record da importare")));
    EXPECT_TRUE(acquire.err.contains(QStringLiteral("Operazione completata")));
    // The rows helper joins each row's columns with "|". The second document has no supplier, so
    // its supplier code is expected as "-".
    EXPECT_EQ(rows(demo.documentsDatabase(),
                   QStringLiteral("SELECT NUMERODOC, CAUSALE, CODICEFORNITOREPROVENIENZA FROM DOCSOL "
                                  "WHERE NUMERODOC STARTING WITH 'E' ORDER BY CODICE")),
              (QStringList{"E1001|Fornitura F|FORN01", "E1002|Rientro merce da Cliente C|-"}));
    // The three demo records produce three parcel detail rows in the warehouse database,
    // recognised by their DM1 barcode prefix.
    EXPECT_EQ(count(demo.warehouseDatabase(), QStringLiteral("DETTCOLL"),
                    QStringLiteral("CODICEABARRE LIKE 'DM1%'")),
              3);

    // The same acquisition repeated finds nothing new, so the document count must stay at the two
    // created above.
    const CommandLineRun again = runCorvelane(installation, {"replica-inbound", "--yes", "--acquire", "all"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(QStringLiteral("Trovati 0 nuovi record da importare")));
    EXPECT_EQ(count(demo.documentsDatabase(), QStringLiteral("DOCSOL"),
                    QStringLiteral("NUMERODOC STARTING WITH 'E'")),
              2);
}

} // namespace
