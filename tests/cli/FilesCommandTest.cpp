/*
 * Runs the files command with each --mode on three main-archive rows and checks its exact standard
 * output. F´1 has a delivery date, a transfer flag and a shipment type, F2 has none of them, and
 * F3 carries a deletion status. By default, F2 and F´1 are listed, each followed by ';' and any
 * date as dd/MM/yyyy. Modes 1 and 2 list only F2, and mode 3 is a usage error with status 2 and no
 * output. F3 appears in none of them.
 */
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/TestInstallation.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

using FilesRun = test::CommandLineRun;

// Prefixes the files subcommand to the given arguments.
FilesRun files(const test::TestInstallation& installation, const QStringList& arguments) {
    return test::runCorvelane(installation, QStringList{QStringLiteral("files")} + arguments);
}

TEST(CommandLine, FilesListsThePickersFileNumbersByMode) {
    test::TestInstallation installation;
    {
        auto archive = test::openDatabase(installation.mainArchive());
        fb::Transaction t(*archive);
        // EXECUTE BLOCK runs the three inserts as one statement, committed together.
        archive->executeImmediate(
            t, "EXECUTE BLOCK AS BEGIN\n"
               "INSERT INTO CORVELANE (ID, CORVELANE_NAME, DELIVERY_TO_ZELKOCARGO, TRASFERITOPRODCOL, "
               "SHIPM_TYPE) "
               "VALUES (1, 'F´1', '2024-01-05', 1, 'BRT');\n"
               "INSERT INTO CORVELANE (ID, CORVELANE_NAME, DELIVERY_TO_ZELKOCARGO, TRASFERITOPRODCOL) "
               "VALUES (2, 'F2', NULL, 0);\n"
               "INSERT INTO CORVELANE (ID, CORVELANE_NAME, STATUS_ELIMINAZ) VALUES (3, 'F3', 'ELIMINATA');\n"
               "END");
        t.commit();
    }
    const struct {
        QStringList arguments;
        int exitCode;
        QString out;
    } cases[] = {
        {{}, 0, QStringLiteral("F2;\nF´1;05/01/2024\n")},
        {{QStringLiteral("--mode"), QStringLiteral("1")}, 0, QStringLiteral("F2;\n")},
        {{QStringLiteral("--mode"), QStringLiteral("2")}, 0, QStringLiteral("F2;\n")},
        {{QStringLiteral("--mode"), QStringLiteral("3")}, 2, QString()},
    };
    // Each case compares the whole standard output, so the order of the lines and the trailing
    // newline count.
    for (const auto& c : cases) {
        const FilesRun run = files(installation, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode)
            << c.arguments.join(QLatin1Char(' ')).toStdString() << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
    }
}

} // namespace
