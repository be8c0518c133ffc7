/*
 * Runs the order import and virtual picking commands end to end on the demo installation. A sample
 * shipment file is acquired, pallet and parcel rows are written straight into the warehouse
 * database, and then the commands run as separate processes while the test checks their exit
 * codes, messages and resulting rows. column and execute open their own connection and transaction
 * on each call, so every query sees what earlier commits left. The steps depend on their order:
 * picking works on the orders imported just before it, and the last import finds nothing left.
 */
#include "host/demo/DemoInstallation.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/cli/CommandLineRun.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

// Returns the first column of every fetched row as text, in fetch order; an empty list means no
// row matched.
QStringList column(const QString& database, const QString& sql) {
    auto db = openDatabase(database);
    fb::Transaction t(*db);
    fb::Statement q(t, sql.toStdString());
    q.execute();
    QStringList values;
    while (q.fetch())
        values << q.text(0);
    return values;
}

void execute(const QString& database, const QString& sql) {
    auto db = openDatabase(database);
    fb::Transaction t(*db);
    db->executeImmediate(t, sql.toStdString());
    // Commits so the rows reach the connections that the later command runs open on their own.
    t.commit();
}

// The demo's sample file acquired, its cartons standing as entered parcels on a positioned
// pallet of the warehouse (what product acquisition and parcel entry leave), then ordered and
// picked from the command line.
TEST(OrderCommands, TheDemoSampleIsOrderedAndPicked) {
    TestInstallation installation;
    const DemoInstallation demo(installation.home());
    QFile source(QStringLiteral(CORVELANE_SOURCE_DIR "/host/demo/spedizioni-demo.csv"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QDir().mkpath(installation.home() + QStringLiteral("import"));
    const QString sample = installation.home() + QStringLiteral("import/spedizioni-demo.csv");
    QFile file(sample);
    // The replacements match exact bytes of the sample; a pattern that is not found leaves its
    // line unchanged and raises no error here.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One carton a line: parcel entry takes a barcode once in a file.
    file.write(source.readAll()
                   .replace("{FILE_NUMBER}", "DEMO-ORD")
                   .replace("DM0000001;3;", "DM0000001;1;")
                   .replace("DM0000003;2;", "DM0000003;1;")
                   .replace("DM0000005;2;", "DM0000005;1;"));
    file.close();
    CommandLineRun run = runCorvelane(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                                     QStringLiteral("--skip-first-line"), sample});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // The parcels below point at PALLET 1, the CODICE written here, so this row goes in first.
    execute(demo.warehouseDatabase(),
            QStringLiteral("INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE, "
                           "POSIZIONE) VALUES (1, 'PAL-ORD', 'DEMO', 'A01')"));
    const QStringList serials =
        column(installation.mainArchive(),
               QStringLiteral("SELECT B.CODICE10_ORSETA FROM CORVELANE A JOIN CORVELANE_COLLI B "
                              "ON A.ID = B.ID_PRATICA WHERE A.CORVELANE_NAME = 'DEMO-ORD'"));
    // Without serials no parcel would be entered, and the later label count would compare two
    // empty lists.
    ASSERT_FALSE(serials.isEmpty());
    for (const QString& serial : serials)
        execute(demo.warehouseDatabase(),
                QStringLiteral(
                    "INSERT INTO DETTCOLL (CODICECOLLO, CODICEABARRE, DEPOSITANTE, ENTRATO, USCITO, PALLET) "
                    "VALUES (GEN_ID(CODICECOLLOCOUNTER, 1), '%1', 'DEMO', 1, 0, 1)")
                    .arg(serial));

    // Bad options are usage errors; a bad date is the step's own refusal.
    EXPECT_EQ(runCorvelane(installation, {QStringLiteral("import-orders"), QStringLiteral("--auto-date"),
                                          QStringLiteral("--order-date"), QStringLiteral("01/01/2024"),
                                          QStringLiteral("DEMO-ORD")})
                  .exitCode,
              2);
    // Exit 2 marks a usage error found before any step runs; here the carton-code value is
    // refused.
    EXPECT_EQ(runCorvelane(installation, {QStringLiteral("virtual-picking"), QStringLiteral("--carton-code"),
                                          QStringLiteral("2"), QStringLiteral("DEMO-ORD")})
                  .exitCode,
              2);
    // No --yes is given, yet no question appears: the bad date is refused while verifying, before
    // confirmation, so the run gives 1 and prints only the message.
    run = runCorvelane(installation, {QStringLiteral("import-orders"), QStringLiteral("--order-date"),
                                      QStringLiteral("31/02/2024"), QStringLiteral("DEMO-ORD")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, QStringLiteral("Specificare una data ord. valida\n"));

    run = runCorvelane(installation, {QStringLiteral("import-orders"), QStringLiteral("--yes"),
                                      QStringLiteral("--order-date"), QStringLiteral("12/03/2024"),
                                      QStringLiteral("DEMO-ORD")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Elaborazione completata"))) << run.err.toStdString();
    const QStringList orders = column(demo.warehouseDatabase(), QStringLiteral("SELECT DATA FROM ORDINI"));
    EXPECT_FALSE(orders.isEmpty());
    // The date given day first as 12/03/2024 must be stored as 2024-03-12 in every order row.
    EXPECT_EQ(orders.filter(QStringLiteral("2024-03-12")).size(), orders.size());

    run = runCorvelane(installation,
                       {QStringLiteral("virtual-picking"), QStringLiteral("--yes"),
                        QStringLiteral("--carton-code"), QStringLiteral("1"), QStringLiteral("DEMO-ORD")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QStringList labels =
        column(demo.warehouseDatabase(), QStringLiteral("SELECT SEGNAPK FROM CARTONIPKLIST"));
    // There is one packing-list label for each acquired carton serial, and each label carries the
    // DM0000 barcode prefix.
    EXPECT_EQ(labels.size(), serials.size());
    EXPECT_EQ(labels.filter(QStringLiteral("DM0000")).size(), labels.size());

    run = runCorvelane(installation, {QStringLiteral("import-orders"), QStringLiteral("--yes"),
                                      QStringLiteral("--order-date"), QStringLiteral("12/03/2024"),
                                      QStringLiteral("DEMO-ORD")});
    // The repeated import finds no order left to take, so it ends with 1 and names the file
    // number.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(
        run.err,
        QStringLiteral(
            "Non è stato individuato nessun ordine da acquisire per l'Corvelane File Number \"DEMO-ORD\"\n"));
}

} // namespace
