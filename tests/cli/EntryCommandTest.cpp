/*
 * Runs the import-products and enter-parcels commands as a program on a test installation. Its
 * demo document is replaced by a file F1 of two cartons, a sample document code, an entry pallet
 * PAL1 and a depositor sign. The test checks that without --yes nothing is written, and that with
 * --yes the products are imported and the file is flagged as transferred. It then checks that
 * enter-parcels refuses missing or invalid document options with the expected status and message.
 * A valid run must write the document and both cartons and leave the stored settings as they were.
 * Both helpers commit on their own connection before the program runs.
 */
#include "host/demo/DemoInstallation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/InboundFixture.h"
#include "tests/support/Databases.h"
#include "tests/support/PrintTo.h"
#include "tests/support/TestInstallation.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Executes one statement and commits it at once, so the program started next sees the change.
void run(const QString& database, const QString& sql) {
    auto attachment = test::openDatabase(database);
    fb::Transaction t(*attachment);
    attachment->executeImmediate(t, sql.toStdString());
    t.commit();
}

// Returns the first column of the first row, or an empty string when there is no row; counts are
// therefore compared as the text "0".
QString text(const QString& database, const QString& sql) {
    auto attachment = test::openDatabase(database);
    fb::Transaction t(*attachment);
    fb::Statement q(t, sql.toStdString());
    q.execute();
    return q.fetch() ? q.text(0) : QString();
}

} // namespace

TEST(CommandLine, ImportsProductsAndEntersParcelsWithTheConsoleInputsOrTheOptions) {
    test::TestInstallation installation;
    test::InboundFixture(installation).removeDemoDocument();
    const DemoInstallation demo(installation.home());
    const QString archive = installation.mainArchive();
    // ID 1 is the document that both carton rows point to through ID_PRATICA; their serials come
    // out as S1 and S2.
    run(archive, QStringLiteral("INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR) VALUES (1, 'F1', 1)"));
    for (int i = 1; i <= 2; ++i)
        run(archive,
            QStringLiteral("INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, MODEL) "
                           "VALUES (1, %1, 'S%1', 'SNK')")
                .arg(i));
    // CodiceDocCampione 900 matches the DOCSOL row inserted below, and PalletIngresso PAL1 matches
    // pallet 500. AssNumDocDaSegnaDoc 0 is read back at the end to show that --auto-number did not
    // change it.
    for (const auto& [key, value] :
         {std::pair{"CodiceDocCampione", "900"}, std::pair{"PalletIngresso", "PAL1"},
          std::pair{"AssNumDocDaSegnaDoc", "0"}})
        run(archive,
            QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                           "'%1', '%2')")
                .arg(QLatin1String(key), QLatin1String(value)));
    run(demo.documentsDatabase(),
        QStringLiteral("INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE) VALUES (900, 'DEMO')"));
    run(demo.warehouseDatabase(),
        QStringLiteral("INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE) VALUES (500, 'PAL1', 'DEMO')"));
    run(demo.warehouseDatabase(), QStringLiteral("UPDATE CLIENTIDEP SET SIGLASEGNADOC = 'DX'"));

    // Without --yes the question is answered No: nothing written.
    test::CommandLineRun r =
        test::runCorvelane(installation, {QStringLiteral("import-products"), QStringLiteral("F1")});
    // Status 1 with PRODCOL still empty means the unanswered question wrote nothing.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(text(demo.warehouseDatabase(), QStringLiteral("SELECT COUNT(*) FROM PRODCOL")),
              QStringLiteral("0"));
    r = test::runCorvelane(
        installation, {QStringLiteral("import-products"), QStringLiteral("--yes"), QStringLiteral("F1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Import terminato")));
    EXPECT_EQ(text(archive, QStringLiteral("SELECT TRASFERITOPRODCOL FROM CORVELANE")), QStringLiteral("1"));

    // The saved inputs hold no document number; the options' limits are the console's.
    const struct {
        QStringList options;
        int exitCode;
        QString err;
    } refusals[] = {
        {{}, 1, QStringLiteral("Specificare il numero del documento")},
        {{QStringLiteral("--doc-number"), QString(31, QLatin1Char('9'))},
         1,
         QStringLiteral("Il numero del documento non può superare i 30 caratteri")},
        {{QStringLiteral("--auto-number"), QStringLiteral("--sample-doc"), QStringLiteral("9x")},
         1,
         QStringLiteral("Specificare un codice documento campione valido")},
        {{QStringLiteral("--doc-number"), QStringLiteral("1"), QStringLiteral("--auto-number")},
         2,
         QStringLiteral("--doc-number and --auto-number exclude each other")},
    };
    // Each case runs enter-parcels --yes with its options before F1. Only the pair of excluding
    // options is a usage error (status 2); the rest are refusals with status 1.
    for (const auto& c : refusals) {
        r = test::runCorvelane(installation,
                               QStringList{QStringLiteral("enter-parcels"), QStringLiteral("--yes")} +
                                   c.options + QStringList{QStringLiteral("F1")});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }

    // --auto-number is combined with a document date and a truck reference that contains an
    // apostrophe.
    r = test::runCorvelane(installation, {QStringLiteral("enter-parcels"), QStringLiteral("--yes"),
                                          QStringLiteral("--auto-number"), QStringLiteral("--doc-date"),
                                          QStringLiteral("05/03/2024"), QStringLiteral("--truck-ref"),
                                          QStringLiteral("L'Aquila"), QStringLiteral("F1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Ingresso massivo terminato")));
    // The file has no truck reference: the warning goes to standard error.
    EXPECT_TRUE(r.err.contains(QStringLiteral("REFTRUCK MANCANTE O CON VALORI NON UNIFORMI")))
        << r.err.toStdString();
    // The date is stored as 2024-03-05, the apostrophe comes back as ´, and the number 000001DX
    // ends with the DX sign set on CLIENTIDEP.
    EXPECT_EQ(
        text(demo.documentsDatabase(), QStringLiteral("SELECT DATADOC || '|' || REF_TRUCK_MAN || '|' || "
                                                      "NUMERODOC FROM DOCSOL WHERE CORVELANE_NAME = 'F1'")),
        QStringLiteral("2024-03-05|L´Aquila|000001DX"));
    // Both cartons of F1 are on pallet 500, the one PalletIngresso names.
    EXPECT_EQ(
        text(demo.warehouseDatabase(), QStringLiteral("SELECT COUNT(*) FROM DETTCOLL WHERE PALLET = 500")),
        QStringLiteral("2"));
    // The options were for that run only.
    EXPECT_EQ(text(archive, QStringLiteral("SELECT TESTO FROM TABX WHERE NOME = 'AssNumDocDaSegnaDoc'")),
              QStringLiteral("0"));
}
