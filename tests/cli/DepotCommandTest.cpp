/*
 * Drives depot-import and depot-transfer from a three-row CSV report. First ArchivioLog points to
 * a database that does not exist, and the import must stop with exit 2 without creating that file.
 * With the setting pointed at the demo warehouse, a declined import only counts the rows, and a
 * confirmed one stores the two valid rows. The transfer moves both into CORVELANE_COLLI, and
 * running it again finds nothing new. Finally a row inserted by hand makes the transfer fail with
 * an error that names CODICE10_ORSETA.
 */
#include "host/demo/DemoInstallation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/PrintTo.h"
#include "tests/support/TestInstallation.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvelane;
using test::count;

namespace {

using Result = test::CommandLineRun;

Result runCommand(const test::TestInstallation& installation, const QStringList& arguments) {
    return test::runCorvelane(installation, arguments);
}

// Changes only the shared ArchivioLog row, the one with UTENTE NULL, and commits it for the child
// process.
void setArchivioLog(const test::TestInstallation& installation, const QString& path) {
    auto archive = test::openDatabase(installation.mainArchive());
    fb::Transaction t(*archive);
    fb::Statement update(t, "UPDATE TABX SET TESTO = :TESTO WHERE NOME = 'ArchivioLog' AND UTENTE IS NULL");
    update.set("TESTO", path).execute();
    t.commit();
}

} // namespace

TEST(CommandLine, ImportsADepotReportAndTransfersIt) {
    test::TestInstallation installation;
    const QString report = installation.home() + QStringLiteral("stock.csv");
    {
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Rows end in CRLF. The third row's date, 31/02/2024, does not exist.
        file.write("Deposito;Prodotto;Serie;Numero;Entrata;Uscita;Stato;Uscito;Note;Giorni\r\n"
                   "DEP;P1;A;1;05/03/2024;;x;;y;30\r\n"
                   "DEP;P1;A;2;05/03/2024;;x;;y;30\r\n"
                   "DEP;P1;A;3;31/02/2024;;x;;y;30\r\n");
    }
    const QString warehouse = DemoInstallation(installation.home()).warehouseDatabase();
    const QString missing = installation.home() + QStringLiteral("dati/mancante.fdb");

    // The invoicing date cannot be read: stopped before anything else, nothing created.
    setArchivioLog(installation, missing);
    Result run = runCommand(installation, {QStringLiteral("depot-import"), QStringLiteral("--yes"), report});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Attenzione: l'archivio Depotrix impostato non esiste")))
        << run.err.toStdString();
    // The failed run must not create the database it could not find.
    EXPECT_FALSE(QFile::exists(missing));
    // Later runs need a database that exists.
    setArchivioLog(installation, warehouse);

    // Declined: the first pass only.
    run = runCommand(installation, {QStringLiteral("depot-import"), report});
    EXPECT_EQ(run.exitCode, 1);
    // Only 2 of the 3 rows count, because the third has an invalid date.
    EXPECT_TRUE(run.out.contains(QStringLiteral("- Nuovi record da acquisire: 2\n")))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Procedere?"))) << run.err.toStdString();
    // The declined run stores nothing.
    EXPECT_EQ(count(installation.mainArchive(), "STO_COLLI_VIRT"), 0);

    run = runCommand(installation, {QStringLiteral("depot-import"), QStringLiteral("--yes"), report});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The invalid row is reported whole, exactly as it appears in the file.
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("Il record presenta una data non valida DEP;P1;A;3;31/02/2024;;x;;y;30\n")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("- Nuovi record acquisiti: 2\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Import completato"))) << run.err.toStdString();
    EXPECT_EQ(count(installation.mainArchive(), "STO_COLLI_VIRT"), 2);

    run = runCommand(installation, {QStringLiteral("depot-transfer")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Both rows have an entry date and no exit date, giving 2 entries and 0 exits.
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Elaborazione terminata\n\nAcquisite:\n- 2 entrate\n- 0 uscite")))
        << run.err.toStdString();
    EXPECT_EQ(count(installation.mainArchive(), "CORVELANE_COLLI"), 2);
    // A second transfer has nothing left to process.
    run = runCommand(installation, {QStringLiteral("depot-transfer")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Nessuna nuova informazione deposito da acquisire")));

    {
        auto archive = test::openDatabase(installation.mainArchive());
        fb::Transaction t(*archive);
        // GEN_ID advances the generator by one to get the new ID.
        archive->executeImmediate(t, "INSERT INTO STO_COLLI_VIRT (ID, SERIALE, PRODOTTOCOLLO, GIORNILOTTO, "
                                     "DATAENTRATA) VALUES (GEN_ID(IDSTO_COLLI_VIRTCOUNTER, 1), 'Z1', "
                                     "'1234567890123456', '30', '2024-03-05')");
        t.commit();
    }
    run = runCommand(installation, {QStringLiteral("depot-transfer")});
    // This row makes the transfer stop with exit 1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("CODICE10_ORSETA.\nImpossibile procedere")))
        << run.err.toStdString();
}
