/*
 * Runs the Replica commands against the demo's Replica database: preview, assignment of a file
 * number, import to a CSV file, and the marking of rows after an ordinary acquisition. transferred
 * reads through ODBC the shipment identifiers already flagged as transferred, so the second test
 * can compare them before and after. Both tests start from a fresh installation and run the
 * commands as separate processes, checking exit codes, streams and written files.
 */
#include "host/demo/DemoInstallation.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/Statement.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/ShipmentLines.h"
#include "tests/support/TestInstallation.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;
using test::runCorvelane;

namespace {

// The cartons of the demo's Replica database that are already transferred.
QStringList transferred(const test::TestInstallation& installation) {
    odbc::Connection replica;
    replica.connect(DemoInstallation(installation.home()).replicaConnectionString());
    // DISTINCT and ORDER BY give one sorted entry per shipment, so the result can be compared with
    // a fixed list.
    odbc::Statement select(
        replica, QStringLiteral("SELECT DISTINCT cu2_idspedizione FROM vw_tesrig_spedizione_Custom2 "
                                "WHERE cu2_fltrasfhost = 1 ORDER BY cu2_idspedizione"));
    select.execute();
    QStringList ids;
    while (select.fetch())
        ids << select.text(0);
    return ids;
}

TEST(ReplicaCommand, PreviewNumberAndWriteTheDemosRows) {
    test::TestInstallation installation;
    const QString folder = DemoInstallation(installation.home()).replicaFolder();
    const QString number = QStringLiteral("2024/03/05 10:00");

    test::CommandLineRun run = runCorvelane(installation, {"replica-preview"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A heading line and five records, matching the totals printed on standard error.
    ASSERT_EQ(lines.size(), 6) << run.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("01_FileNumber;02_Date;03_ShipmentNO;")));
    // The file number field is still empty before replica-assign runs.
    EXPECT_TRUE(lines[1].startsWith(QLatin1String(";05/03/2024;C001;ORD-100;"))) << lines[1].toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("Totale record: 5\nTotale spedizioni: 4")))
        << run.err.toStdString();

    // The number goes to rows up to 05/03/2024; the preview filtered by that number only works
    // after this assignment.
    run = runCorvelane(installation, {"replica-assign", "--file-number", number, "--to", "05/03/2024"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("Operazione completata")));
    run = runCorvelane(installation, {"replica-preview", "--number", number});
    EXPECT_EQ(run.out.count(QLatin1Char('\n')), 5) << run.out.toStdString(); // the heading and four cartons

    // Told No, nothing is written.
    run = runCorvelane(installation, {"replica-import", "--number", number});
    // Without --yes the confirmation is answered No: exit 1, and the folder stays empty.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    run = runCorvelane(installation, {"replica-import", "--yes", "--number", number});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The slashes and colons of the number become underscores in the file name.
    const QString path = folder + QStringLiteral("2024_03_05 10_00.csv");
    EXPECT_EQ(run.out.split(QLatin1Char('\n')).value(0), QDir::toNativeSeparators(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Lines end in CRLF: five line ends, one for the heading and one for each of four rows.
    EXPECT_EQ(bytes.count("\r\n"), 5);
    // The assigned number now leads each data row.
    EXPECT_TRUE(bytes.contains("\r\n2024/03/05 10:00;05/03/2024;C001;ORD-100;SNK-01;Nero;;;DM0000001;3;"));

    const struct {
        QStringList arguments;
        int exitCode;
        const char* message;
    } refusals[] = {
        {{"replica-import", "--yes", "--number", "NESSUNO"}, 1, "Nessun record da importare"},
        {{"replica-import", "--yes"}, 2, "replica-import needs --number"},
        {{"replica-preview", "--read", "forse"},
         2,
         "Unknown option or value for replica-preview: --read forse"},
        {{"replica-preview", "--from", "32/01/2024"},
         1,
         "Valore \"32/01/2024\" non valido per il filtro Data inizio"},
        {{"replica-preview", "--include", "/nessuna/lista"}, 2, "Impossibile leggere il file"},
    };
    // Usage errors and unreadable input end with 2; refusals about the data end with 1.
    for (const auto& r : refusals) {
        run = runCorvelane(installation, r.arguments);
        EXPECT_EQ(run.exitCode, r.exitCode) << r.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.message))) << run.err.toStdString();
    }
}

TEST(ReplicaCommand, AnAcquisitionMarksTheReplicaRowsOfItsShipments) {
    test::TestInstallation installation;
    // Turns on the Replica update that the acquisition then performs.
    ASSERT_EQ(runCorvelane(installation, {"settings", "set", "AggiornaReplicaImportCorvelane", "1"}).exitCode,
              0);
    const QString file = installation.home() + QStringLiteral("spedizioni.csv");
    // Builds one carton line of file F-REPL-1 with quantity 1 and three overridden fields; the
    // value given at 71 is the one the acquisition reports and marks in Replica.
    const auto carton = [](int shipment, const char* barcode, const char* info3m) {
        return test::shipmentFileLine(test::cartonFields(QStringLiteral("F-REPL-1"), shipment,
                                                         QString::fromLatin1(barcode), QStringLiteral("1"),
                                                         {{4, QStringLiteral("ORD-%1").arg(shipment)},
                                                          {29, QStringLiteral("RS")},
                                                          {71, QString::fromLatin1(info3m)}}));
    };
    ASSERT_TRUE(test::writeShipmentFile(
        file, {carton(8001, "B1", "SP-0001"), carton(8001, "B2", "SP-0001"), carton(8002, "B3", "SP-0002")}));
    // Before the run only SP-0000 is marked, from the demo data.
    EXPECT_EQ(transferred(installation), QStringList{"SP-0000"});

    // Every line in the file is a carton, so the first line must not be skipped.
    const test::CommandLineRun run =
        runCorvelane(installation, {"acquire", "--yes", "--no-skip-first-line", file});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // SP-0001 comes from two cartons but is listed once.
    EXPECT_TRUE(run.out.contains(QLatin1String("Aggiornato Replica: SP-0001,SP-0002\n")))
        << run.out.toStdString();
    EXPECT_EQ(transferred(installation), (QStringList{"SP-0000", "SP-0001", "SP-0002"}));
}

} // namespace
