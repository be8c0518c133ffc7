/*
 * Tests acquire-replica and replica-return on one existing CORVELANE row: ID 1 of file RF1,
 * shipment 7, with PHONE 02 111. replicaFile writes a Replica file in which shipment 7 carries 02
 * 999, with optional extra lines that make a case fail. The table test starts each case on a fresh
 * installation, and the phone read afterwards shows whether anything was written. The second test
 * chains the two commands: mode 2 leaves the data ready, and replica-return applies it.
 */
#include "tests/cli/CommandLineRun.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/Databases.h"
#include "tests/support/ShipmentLines.h"
#include "tests/support/TestInstallation.h"

#include <gtest/gtest.h>

using namespace corvelane;
using test::runCorvelane;

namespace {

// A Replica file of file "RF1": shipment 7 with a new phone, plus `extra` lines.
QString replicaFile(const test::TestFolder& folder, const char* name, const QList<QByteArray>& extra = {}) {
    QList<QByteArray> lines{
        QByteArrayLiteral("01_FileNumber;02_Date;03_ShipmentNO"),
        test::shipmentFileLine(test::cartonFields(QStringLiteral("RF1"), 7, QStringLiteral("DM71"),
                                                  QStringLiteral("1"), {{17, QStringLiteral("02 999")}}))};
    // Extra lines follow the first carton, so they are checked against it or loaded after it.
    lines += extra;
    const QString path = folder.file(QString::fromLatin1(name));
    EXPECT_TRUE(test::writeShipmentFile(path, lines));
    return path;
}

struct CommandCase {
    const char* name;
    QStringList arguments; // FILE is appended to acquire-replica
    QList<QByteArray> extraLines;
    int exitCode;
    const char* printed; // on standard output or error
    const char* phone;   // of shipment 7 afterwards
};

TEST(ReplicaHistoryCommand, AcquireAndReturnExitAsTheyEnd) {
    // A second carton of shipment 7 that differs at 15, which the header check reports as
    // Colonna:15.
    const QByteArray otherCity = test::shipmentFileLine(
        test::cartonFields(QStringLiteral("RF1"), 7, QStringLiteral("DM72"), QStringLiteral("1"),
                           {{17, QStringLiteral("02 999")}, {15, QStringLiteral("Roma")}}));
    // Shipment 8 with an amount written with a thousands dot and a decimal comma, which fails its
    // insert.
    const QByteArray badAmount =
        test::shipmentFileLine(test::cartonFields(QStringLiteral("RF1"), 8, QStringLiteral("DM81"),
                                                  QStringLiteral("1"), {{19, QStringLiteral("1.234,50")}}));
    // In every failing case the phone stays 02 111: no part of the file is applied, not even
    // shipment 7.
    const std::vector<CommandCase> cases = {
        {"Standard", {"acquire-replica"}, {}, 0, "Aggiornamento completato", "02 999"},
        {"Test2LeavesTheHistoryReady",
         {"acquire-replica", "--mode", "2"},
         {},
         0,
         "Import completato",
         "02 111"},
        {"HeaderDifference",
         {"acquire-replica"},
         {otherCity},
         1,
         "ControlloCampiTestataCorvelane - Colonna:15",
         "02 111"},
        {"LoadFailure", {"acquire-replica"}, {badAmount}, 2, "Testata 2: errore durante l'insert:", "02 111"},
        {"NothingReady", {"replica-return"}, {}, 1, "Nessuna pratica da aggiornare", "02 111"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh installation for each case, so no case sees another case's rows.
        test::TestInstallation installation;
        test::TestFolder folder;
        test::execute(
            installation.mainArchive(),
            QStringLiteral("INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, PHONE) VALUES (1, 'RF1', 7, "
                           "'02 111')"));
        QStringList arguments = c.arguments;
        // Only acquire-replica takes a file, and the case name serves as its file name.
        if (arguments.first() == QLatin1String("acquire-replica"))
            arguments << replicaFile(folder, c.name, c.extraLines);

        const test::CommandLineRun run = runCorvelane(installation, arguments);

        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(QString::fromUtf8(c.printed)))
            << run.out.toStdString() << run.err.toStdString();
        EXPECT_EQ(test::rows(installation.mainArchive(),
                             QStringLiteral("SELECT PHONE FROM CORVELANE WHERE ID = 1")),
                  QStringList({QString::fromLatin1(c.phone)}));
    }
}

TEST(ReplicaHistoryCommand, TheReturnTakesWhatAnEarlierAcquisitionLeftReady) {
    test::TestInstallation installation;
    test::TestFolder folder;
    test::execute(
        installation.mainArchive(),
        QStringLiteral("INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, PHONE) VALUES (1, 'RF1', 7, "
                       "'02 111')"));
    ASSERT_EQ(
        runCorvelane(installation, {"acquire-replica", "--mode", "2", replicaFile(folder, "r.csv")}).exitCode,
        0);

    const test::CommandLineRun run = runCorvelane(installation, {"replica-return"});

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // One pratica is counted, the one of shipment 7.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Aggiornamento completato\nCoinvolte 1 pratiche")));
    EXPECT_EQ(test::rows(installation.mainArchive(),
                         QStringLiteral("SELECT PHONE, STATUS_PRATICA FROM CORVELANE WHERE ID = 1")),
              QStringList({"02 999|RITORNATA DA REPLICA"}));
    // The change is logged in CONTATT with the old and new value and ends in CRLF.
    EXPECT_TRUE(test::rows(installation.mainArchive(), QStringLiteral("SELECT NOTE FROM CONTATT"))
                    .value(0)
                    .contains(QStringLiteral("PHONE DA \"02 111\" A \"02 999\"\r\n")));
}

} // namespace
