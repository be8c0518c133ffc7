/*
 * Runs the exit-side commands qualify-exit, import-special-parcels and provisional-valuation on
 * the three shipments of file E2E. Each step states its exit status and a line that its standard
 * output must hold. Setup writes directly to the warehouse database, the dispenser archive and the
 * main archive. Each command is run a second time and must then exit with status 1. The final
 * counts check that all three shipments got a shipment type and that four special parcels went to
 * line L1.
 */
#include "host/demo/DemoInstallation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/TestInstallation.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Executes one statement and commits it on its own connection before the program runs.
void execute(const QString& database, const char* sql) {
    auto db = test::openDatabase(database);
    fb::Transaction t(*db);
    db->executeImmediate(t, sql);
    t.commit();
}

// Returns the integer in the first column of the query's row; used with COUNT(*).
qint64 count(const QString& database, const char* sql) {
    auto db = test::openDatabase(database);
    fb::Transaction t(*db);
    return fb::Statement(t, sql).scalarInt();
}

// The demo's depositor with the exit qualification and a pallet threshold of 10, its carton
// sign on a line, and a file of three shipments: a pallet one, one with cash on delivery and
// a plain one on the client's pallet.
TEST(CommandLine, QualifiesAFileThenCopiesItsSpecialParcels) {
    test::TestInstallation installation;
    const DemoInstallation demo(installation.home());
    // Shipment 9001 below has a TOT_QTY_SHIPMENT of 12, above this threshold of 10.
    execute(demo.warehouseDatabase(), "UPDATE CLIENTIDEP SET IMPORT_FIOCCO_QUALIFICA = 1, SOGLIAPALLET = 10");
    execute(demo.dispenserArchive(),
            "UPDATE OR INSERT INTO SIGLESEGNACARTONI (SIGLA, LINEA) VALUES ('DM', 'L1') "
            "MATCHING (SIGLA)");
    // Each SELECT ... FROM RDB$DATABASE yields exactly one row, so each UNION ALL branch inserts
    // one shipment or carton.
    execute(installation.mainArchive(),
            "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, TOT_QTY_SHIPMENT, COD, CRT_ON_PLT) "
            "SELECT 9001, 'E2E', 1, 12, 0, 0 FROM RDB$DATABASE UNION ALL "
            "SELECT 9002, 'E2E', 2, 1, 25, 0 FROM RDB$DATABASE UNION ALL "
            "SELECT 9003, 'E2E', 3, 1, 0, 2 FROM RDB$DATABASE");
    execute(
        installation.mainArchive(),
        "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, CRT_GROSS_WEIGHT, CRT_VOL) "
        "SELECT 9001, 1, 'E2E-1', 2, 0.5 FROM RDB$DATABASE UNION ALL "
        "SELECT 9002, 1, 'E2E-2', 1, 0.1 FROM RDB$DATABASE UNION ALL "
        "SELECT 9003, 1, 'E2E-3', 1, 0.1 FROM RDB$DATABASE UNION ALL "
        "SELECT 9003, 2, 'E2E-4', 1, 0.1 FROM RDB$DATABASE");

    const struct {
        QStringList arguments;
        int exitCode;
        const char* out; // a line standard output holds
    } steps[] = {
        {{QStringLiteral("qualify-exit"), QStringLiteral("E2E")}, 1, ""},
        {{QStringLiteral("qualify-exit"), QStringLiteral("--yes"), QStringLiteral("E2E")},
         0,
         "- Tot. PLT: 1"},
        {{QStringLiteral("import-special-parcels"), QStringLiteral("--yes"), QStringLiteral("E2E")},
         0,
         "Riversati 4 colli speciali"},
        {{QStringLiteral("import-special-parcels"), QStringLiteral("--yes"), QStringLiteral("E2E")}, 1, ""},
        {{QStringLiteral("provisional-valuation"), QStringLiteral("--yes"), QStringLiteral("E2E")},
         0,
         "Valorizzata TOT_WEIGHT_SHIPM [45] per 3 spedizioni"},
        {{QStringLiteral("provisional-valuation"), QStringLiteral("--yes"), QStringLiteral("E2E")}, 1, ""},
        {{QStringLiteral("qualify-exit"), QStringLiteral("--si"), QStringLiteral("E2E")}, 2, ""},
    };
    // An empty expected line is contained in any output, so for those steps only the exit status
    // is checked. The last step uses an unknown option and expects status 2.
    for (const auto& step : steps) {
        const test::CommandLineRun run = test::runCorvelane(installation, step.arguments);
        EXPECT_EQ(run.exitCode, step.exitCode) << step.arguments.join(' ').toStdString() << "\n"
                                               << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(step.out))) << run.out.toStdString();
    }
    EXPECT_EQ(count(installation.mainArchive(),
                    "SELECT COUNT(*) FROM CORVELANE WHERE CORVELANE_NAME = 'E2E' AND SHIPM_TYPE IS NOT NULL"),
              3);
    // Four cartons in all (9003 has two), each on line L1 from the DM sign's row.
    EXPECT_EQ(count(demo.dispenserArchive(), "SELECT COUNT(*) FROM COLLISPECIALI WHERE LINEADEPOTRIX = 'L1'"),
              4);
}

} // namespace
