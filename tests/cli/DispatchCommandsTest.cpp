/*
 * Runs the corvelane program on a test installation to check the dispatch commands that confirm
 * orders, create pick lists and send parcels out. pickedDemo builds the starting state for both
 * tests in the order the commands need it: it acquires a demo file, writes its cartons onto the
 * entry pallet directly in the warehouse database, positions that pallet, then imports and
 * virtually picks the orders. Each test then runs commands one after another and reads database
 * columns to see what each run wrote. The first test takes confirmation, pick lists and exit as
 * separate steps. The second lets create-pick-lists with --exit do the exit in the same run.
 */
#include "host/demo/DemoInstallation.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/PrintTo.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

// Reads the first column of every row the query returns and joins the values with '|', so two rows
// "A" and "B" give "A|B" and no rows give an empty string. Tests compare whole results as one
// string this way. It opens its own connection and transaction on each call, so it reads the state
// a finished program run left.
QString column(const QString& database, const QString& sql) {
    auto db = openDatabase(database);
    fb::Transaction t(*db);
    fb::Statement q(t, sql.toStdString());
    q.execute();
    QStringList values;
    while (q.fetch())
        values << q.text(0);
    return values.join(QLatin1Char('|'));
}

// Shorthand for runCorvelane; the returned run carries the exit code and the standard output and
// standard error text that the checks below inspect.
CommandLineRun corvelane(const TestInstallation& installation, const QStringList& arguments) {
    return runCorvelane(installation, arguments);
}

// The demo with its samples: the sample file acquired as DEMO-ORD, its cartons entered on the
// entry pallet, which pallet positioning puts on the free position; then ordered and picked.
void pickedDemo(const TestInstallation& installation) {
    // The samples are added before the acquisition so that the pallet PAL-DEMO and the product
    // DEMOPROD01 used below are in place.
    DemoInstallation demo(installation.home());
    demo.addSamples();
    // The sample file is copied from the source tree into the installation's import folder instead
    // of being acquired in place, because its {FILE_NUMBER} placeholder and three carton counts
    // are rewritten first.
    QFile source(QStringLiteral(CORVELANE_SOURCE_DIR "/host/demo/spedizioni-demo.csv"));
    // ASSERT_* inside a void helper only returns from the helper, which is why callers wrap
    // pickedDemo in ASSERT_NO_FATAL_FAILURE to stop the test.
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QDir().mkpath(installation.home() + QStringLiteral("import"));
    const QString sample = installation.home() + QStringLiteral("import/spedizioni-demo.csv");
    QFile file(sample);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One carton a line: a barcode is one parcel.
    file.write(source.readAll()
                   .replace("{FILE_NUMBER}", "DEMO-ORD")
                   .replace("DM0000001;3;", "DM0000001;1;")
                   .replace("DM0000003;2;", "DM0000003;1;")
                   .replace("DM0000005;2;", "DM0000005;1;"));
    file.close();
    // --yes answers the confirmation question and --skip-first-line leaves out the file's first
    // line.
    CommandLineRun run = corvelane(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                                  QStringLiteral("--skip-first-line"), sample});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // What parcel entry leaves: the cartons as entered parcels on the entry pallet.
    const QString serials =
        column(installation.mainArchive(),
               QStringLiteral("SELECT B.CODICE10_ORSETA FROM CORVELANE A JOIN CORVELANE_COLLI B "
                              "ON A.ID = B.ID_PRATICA WHERE A.CORVELANE_NAME = 'DEMO-ORD'"));
    // Splitting an empty string still yields one empty element, which would insert a carton with
    // an empty barcode, so an empty result stops the helper here.
    ASSERT_FALSE(serials.isEmpty());
    // Each serial becomes a DETTCOLL row that is entered but not out, numbered by the
    // CODICECOLLOCOUNTER generator. Its pallet code is taken from PAL-DEMO through INSERT ...
    // SELECT, so if no pallet carries that sign, nothing is inserted.
    for (const QString& serial : serials.split(QLatin1Char('|')))
        execute(
            demo.warehouseDatabase(),
            QStringLiteral(
                "INSERT INTO DETTCOLL (CODICECOLLO, CODICEABARRE, DEPOSITANTE, ENTRATO, USCITO, PALLET, "
                "PRODCOLLO) SELECT GEN_ID(CODICECOLLOCOUNTER, 1), '%1', 'DEMO', 1, 0, CODICE, 'DEMOPROD01' "
                "FROM PALLET WHERE SEGNAPALLET = 'PAL-DEMO'")
                .arg(serial));
    // The pallet itself is marked entered only after its cartons are on it.
    execute(demo.warehouseDatabase(),
            QStringLiteral("UPDATE PALLET SET ENTRATO = 1 WHERE SEGNAPALLET = 'PAL-DEMO'"));

    // A floorless position label needs --floor: without it the question is cancelled silently.
    run = corvelane(installation, {QStringLiteral("position-pallet"), QStringLiteral("--yes"),
                                   QStringLiteral("--location"), QStringLiteral("MAG-A01-XX-Y")});
    // Exit 1 with no "Elaborazione" on standard error shows that the command stopped before any
    // processing.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.contains(QStringLiteral("Elaborazione"))) << run.err.toStdString();
    // A floor of two characters is refused and nobody types another.
    run = corvelane(installation,
                    {QStringLiteral("position-pallet"), QStringLiteral("--yes"), QStringLiteral("--location"),
                     QStringLiteral("MAG-A01-XX-Y"), QStringLiteral("--floor"), QStringLiteral("12")});
    // The second refusal has the same status but names the location and the one-character rule in
    // its message.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("Il piano della posizione \"MAG-A01-XX-Y\" deve essere di un solo carattere")))
        << run.err.toStdString();
    // A01 is accepted. The check joins the pallet's movements, so the single expected value means
    // exactly one movement row: position A01, reference type MONO, cause POS. A second movement
    // would add "|..." and fail the comparison.
    run = corvelane(installation, {QStringLiteral("position-pallet"), QStringLiteral("--yes"),
                                   QStringLiteral("--location"), QStringLiteral("A01")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(column(demo.warehouseDatabase(),
                     QStringLiteral(
                         "SELECT A.POSIZIONE || ':' || A.TIPOREFERENZA || ':' || M.CAUSALE FROM PALLET A "
                         "JOIN MOVPAL M ON M.CODICEPALLET = A.CODICE WHERE A.SEGNAPALLET = 'PAL-DEMO'")),
              QStringLiteral("A01:MONO:POS"));

    // The order date 12/03/2024 given here matches the 2024-03-12 that the dispatch checks later
    // expect.
    run = corvelane(installation,
                    {QStringLiteral("import-orders"), QStringLiteral("--yes"), QStringLiteral("--order-date"),
                     QStringLiteral("12/03/2024"), QStringLiteral("DEMO-ORD")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // After virtual picking, the orders are picked. Both tests start from this state.
    run = corvelane(installation,
                    {QStringLiteral("virtual-picking"), QStringLiteral("--yes"), QStringLiteral("DEMO-ORD")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
}

TEST(DispatchCommands, TheDemoIsPositionedConfirmedListedAndSentOut) {
    TestInstallation installation;
    ASSERT_NO_FATAL_FAILURE(pickedDemo(installation));
    const QString warehouse = DemoInstallation(installation.home()).warehouseDatabase();
    // Concatenates the orders, as number:status:pick list (0 when there is none), with the invoice
    // numbers of the work launches. No separator joins the two parts, so "N:S:0" followed by "F1"
    // reads "N:S:0F1". That is why the check below uses endsWith.
    const auto state = [&] {
        return column(warehouse, QStringLiteral("SELECT NUMEROORDINEDEP || ':' || STATUS || ':' || "
                                                "COALESCE(LISTADIPRELIEVO, 0) FROM ORDINI ORDER BY CODICE")) +
               column(warehouse, QStringLiteral("SELECT NUMEROFATTURADEP FROM LANCILAVORAZIONE ORDER BY ID"));
    };

    // Usage errors come before anything runs.
    for (const QStringList& options :
         {QStringList{QStringLiteral("confirm-orders"), QStringLiteral("--ref-mode"), QStringLiteral("4"),
                      QStringLiteral("DEMO-ORD")},
          QStringList{QStringLiteral("create-pick-lists"), QStringLiteral("--no-exit"),
                      QStringLiteral("--ship-date"), QStringLiteral("1"), QStringLiteral("DEMO-ORD")},
          QStringList{QStringLiteral("position-pallet"), QStringLiteral("DEMO-ORD")}})
        EXPECT_EQ(corvelane(installation, options).exitCode, 2)
            << options.join(QLatin1Char(' ')).toStdString();

    // Without --doc-number the default confirmation fails with status 1, and standard error holds
    // only the expected message.
    CommandLineRun run = corvelane(installation, {QStringLiteral("confirm-orders"), QStringLiteral("--yes"),
                                                  QStringLiteral("DEMO-ORD")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, QStringLiteral("Specificare il numero fattura\n"));
    run = corvelane(installation,
                    {QStringLiteral("confirm-orders"), QStringLiteral("--yes"),
                     QStringLiteral("--doc-number"), QStringLiteral("F1"), QStringLiteral("DEMO-ORD")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QString confirmed = state();
    // No order row may be left with status 0 and pick list 0 after confirmation.
    EXPECT_FALSE(confirmed.contains(QStringLiteral(":0:0"))) << confirmed.toStdString();
    EXPECT_TRUE(confirmed.endsWith(QStringLiteral("F1"))) << confirmed.toStdString();
    // A second confirmation with another number succeeds but only reports that the order is
    // already confirmed. The unchanged state shows that F2 was never recorded.
    run = corvelane(installation,
                    {QStringLiteral("confirm-orders"), QStringLiteral("--yes"),
                     QStringLiteral("--doc-number"), QStringLiteral("F2"), QStringLiteral("DEMO-ORD")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("è già confermato"))) << run.out.toStdString();
    EXPECT_EQ(state(), confirmed);

    // --no-exit creates the pick lists without sending anything out: one list SL000001 with no
    // ship date, and the pallet not out.
    run = corvelane(installation, {QStringLiteral("create-pick-lists"), QStringLiteral("--yes"),
                                   QStringLiteral("--no-exit"), QStringLiteral("DEMO-ORD")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(
        column(warehouse,
               QStringLiteral("SELECT CODICEABARRE || ':' || COALESCE(DATASPEDIZIONE, '-') FROM LISPREL")),
        QStringLiteral("SL000001:-"));
    EXPECT_EQ(column(warehouse,
                     QStringLiteral("SELECT COALESCE(USCITO, 0) FROM PALLET WHERE SEGNAPALLET = 'PAL-DEMO'")),
              QStringLiteral("0"));
    // exit-parcels then marks the pallet out, and no committed carton (one with an order
    // commitment) is left without its exit.
    run = corvelane(installation,
                    {QStringLiteral("exit-parcels"), QStringLiteral("--yes"), QStringLiteral("DEMO-ORD")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(column(warehouse,
                     QStringLiteral("SELECT USCITO || ':' || DATAENTRATA FROM PALLET WHERE SEGNAPALLET = "
                                    "'PAL-DEMO'")),
              QStringLiteral("1:2024-03-12"));
    EXPECT_EQ(column(warehouse, QStringLiteral("SELECT COUNT(*) FROM DETTCOLL WHERE CODICEORDINEIMPEGNO IS "
                                               "NOT NULL AND COALESCE(USCITO, 0) = 0")),
              QStringLiteral("0"));
}

TEST(DispatchCommands, PickListsWithTheExitSendTheDemoOutInOneStep) {
    TestInstallation installation;
    ASSERT_NO_FATAL_FAILURE(pickedDemo(installation));
    const QString warehouse = DemoInstallation(installation.home()).warehouseDatabase();
    // With --ref-mode 2, confirmation succeeds without --doc-number, unlike the default mode in
    // the test above.
    CommandLineRun run = corvelane(installation, {QStringLiteral("confirm-orders"), QStringLiteral("--yes"),
                                                  QStringLiteral("--ref-mode"), QStringLiteral("2"),
                                                  QStringLiteral("DEMO-ORD")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // --exit with --ship-date 2 gives every list and every committed carton the single ship date
    // 2024-03-12; DISTINCT makes a second date show up as "|...".
    run = corvelane(installation,
                    {QStringLiteral("create-pick-lists"), QStringLiteral("--yes"), QStringLiteral("--exit"),
                     QStringLiteral("--ship-date"), QStringLiteral("2"), QStringLiteral("DEMO-ORD")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(column(warehouse, QStringLiteral("SELECT DISTINCT DATASPEDIZIONE FROM LISPREL")),
              QStringLiteral("2024-03-12"));
    EXPECT_EQ(
        column(warehouse,
               QStringLiteral("SELECT DISTINCT COALESCE(USCITO, 0) || ':' || DATASPEDIZIONE FROM DETTCOLL "
                              "WHERE CODICEORDINEIMPEGNO IS NOT NULL")),
        QStringLiteral("1:2024-03-12"));
    EXPECT_EQ(column(warehouse, QStringLiteral("SELECT USCITO FROM PALLET WHERE SEGNAPALLET = 'PAL-DEMO'")),
              QStringLiteral("1"));
    // Since create-pick-lists already sent every carton out, exit-parcels finds nothing and exits
    // with status 1.
    run = corvelane(installation,
                    {QStringLiteral("exit-parcels"), QStringLiteral("--yes"), QStringLiteral("DEMO-ORD")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Non è stato individuato nessun collo da far uscire")))
        << run.err.toStdString();
}

} // namespace
