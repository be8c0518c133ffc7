/*
 * Checks the assign-barcodes command end to end: one parcel row without a CODICE10_ORSETA is
 * inserted, then the command runs four times against the same installation. Each case expects an
 * exit code, a text on standard error and how many rows are still missing a barcode. The cases
 * share the database, so their order matters: the second run fills the gaps the first left alone,
 * and the third finds none.
 */
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/TestInstallation.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// A fresh attachment and transaction are opened on each call, after the child process has already
// ended.
qint64 missingBarcodes(const test::TestInstallation& installation) {
    auto archive = test::openDatabase(installation.mainArchive());
    fb::Transaction t(*archive);
    return fb::Statement(t, "SELECT COUNT(*) FROM CORVELANE_COLLI WHERE CODICE10_ORSETA IS NULL").scalarInt();
}

TEST(CommandLine, AssignBarcodesAsksThenNumbersTheMissingOnce) {
    test::TestInstallation installation;
    {
        // The scope closes the attachment before any command runs.
        auto archive = test::openDatabase(installation.mainArchive());
        fb::Transaction t(*archive);
        archive->executeImmediate(t,
                                  "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO) VALUES (9001, 1)");
        t.commit();
    }
    const qint64 missing = missingBarcodes(installation);
    // At least one row must be missing, or the first case could not tell a declined run from one
    // that assigned barcodes.
    ASSERT_GT(missing, 0);

    // Without arguments the command asks and, with empty standard input, exits 1 leaving `missing`
    // rows. --yes numbers them, leaving 0. A second --yes finds none and exits 1. --no is a usage
    // error, exit 2.
    const struct {
        QStringList arguments;
        int exitCode;
        const char* err; // a text standard error holds
        qint64 missingAfter;
    } cases[] = {
        {{}, 1, "Assegnare il barcode ai record che ne sono sprovvisti?", missing},
        {{QStringLiteral("--yes")}, 0, "Generati i barcode dal ", 0},
        {{QStringLiteral("--yes")}, 1, "Non ci sono record senza barcode", 0},
        {{QStringLiteral("--no")}, 2, "assign-barcodes takes only --yes", 0},
    };
    for (const auto& c : cases) {
        const test::CommandLineRun run =
            test::runCorvelane(installation, QStringList{QStringLiteral("assign-barcodes")} + c.arguments);
        // Standard error is printed on failure to show why the run ended that way.
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.err))) << run.err.toStdString();
        EXPECT_EQ(missingBarcodes(installation), c.missingAfter);
    }
}

} // namespace
