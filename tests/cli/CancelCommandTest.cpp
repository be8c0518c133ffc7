/*
 * Runs the cancel and regularise-provinces commands against an installation seeded with one
 * customer, one file and one parcel in the main archive. The dispenser archive gets one pallet
 * whose SHIPMENTNUMBER '7' equals the file's PROG_NR. The steps must run in order: a name that is
 * too long and a missing --yes both leave the file in place. Regularising then fills in the
 * customer's province. The confirmed cancel removes everything, and a repeat finds nothing. A
 * separate test starts the binary with no --user to check the usage error.
 */
#include "host/demo/DemoInstallation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/TestInstallation.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace corvelane;
using test::count;
using test::execute;

namespace {

using Result = test::CommandLineRun;

Result runCommand(const test::TestInstallation& installation, const QStringList& arguments) {
    return test::runCorvelane(installation, arguments);
}

} // namespace

TEST(CommandLine, CancelsAFileOnlyWhenToldYesAndRegularisesProvinces) {
    test::TestInstallation installation;
    // The dispenser archive lives under the same home as the main archive.
    const QString dispenser = DemoInstallation(installation.home()).dispenserArchive();
    // EXECUTE BLOCK runs the three inserts as a single statement.
    execute(installation.mainArchive(),
            "EXECUTE BLOCK AS BEGIN\n"
            // The File Number stored as the acquisition stores it, with the acute accent.
            "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE) VALUES ('C1', 'Milano', '20121', 'IT');\n"
            "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, CODICECLIENTE) VALUES (1, 'F´1', 7, 'C1');\n"
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO) VALUES (1, 1);\n"
            "END");
    execute(dispenser, "EXECUTE BLOCK AS BEGIN\n"
                       "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (1, 'DEMO', '7');\n"
                       "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (1, 1);\n"
                       "END");

    // Refused: too long; declined: no --yes. Nothing changes.
    Result run = runCommand(installation, {QStringLiteral("cancel"), QStringLiteral("F").repeated(21)});
    // 21 characters is one more than the 20 the message names.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Il Corvelane Name indicato supera i 20 caratteri")))
        << run.err.toStdString();
    run = runCommand(installation, {QStringLiteral("cancel"), QStringLiteral("F'1")});
    // Standard input is empty, so the question goes unanswered and the run ends with exit 1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Annullare le spedizioni acquisite con l'Corvelane Name indicato?")))
        << run.err.toStdString();
    // The file row is still there after both refusals.
    EXPECT_EQ(count(installation.mainArchive(), "CORVELANE"), 1);

    // Regularising first (the customer is the file's own), then cancelling with --yes.
    run = runCommand(installation, {QStringLiteral("regularise-provinces")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The one customer is normalised, and no file needs processing.
    EXPECT_TRUE(run.out.contains(QStringLiteral("- Clienti normalizzati: 1\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Nessun corvelane da elaborare\n"))) << run.out.toStdString();
    // The customer in Milano ends up with PROVINCIA 'MI'.
    EXPECT_EQ(count(installation.mainArchive(), "CLIENTI", "PROVINCIA = 'MI'"), 1);

    // The name is typed with a plain apostrophe, while the stored one has an acute accent, so the
    // deletions below show the command matches the two.
    run =
        runCommand(installation, {QStringLiteral("cancel"), QStringLiteral("--yes"), QStringLiteral("F'1")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Annullamento effettuato"))) << run.err.toStdString();
    EXPECT_EQ(count(installation.mainArchive(), "CORVELANE"), 0);
    EXPECT_EQ(count(installation.mainArchive(), "CORVELANE_COLLI"), 0);
    // The customer goes too, because it belonged to the cancelled file.
    EXPECT_EQ(count(installation.mainArchive(), "CLIENTI"), 0);
    // The pallet in the second archive is removed as well.
    EXPECT_EQ(count(dispenser, "PALLET_T"), 0);

    // Gone now: refused.
    run =
        runCommand(installation, {QStringLiteral("cancel"), QStringLiteral("--yes"), QStringLiteral("F'1")});
    // With the file gone, the same command is refused with exit 1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Non sono state trovate spedizioni")))
        << run.err.toStdString();
}

// Neither --home nor --user is passed, so the run must stop as a usage error with exit 2.
TEST(CommandLine, TheConsoleCommandsNeedAUser) {
    QProcess process;
    process.start(QStringLiteral(CORVELANE_BINARY_DIR "/bin/corvelane"),
                  {QStringLiteral("cancel"), QStringLiteral("A")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("cancel needs --user"));
}
