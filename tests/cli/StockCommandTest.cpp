/*
 * Tests the stock-file and RS-parcel commands against host data built with InboundFixture. A
 * document's parcels are written to a stock file and then loaded back, and stockRows() snapshots
 * the stock table before and after so the created rows can be compared column by column as text. A
 * second test runs copy-rs-parcels repeatedly on one installation to show that it asks for
 * confirmation first and never copies the same parcel twice.
 */
#include "frame/Formats.h"
#include "frame/ValueText.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/InboundFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace corvelane::test {
namespace {

// The stock rows of the archive by label, each column in the text form the file uses.
std::map<QString, std::map<QString, QString>> stockRows(const TestInstallation& installation) {
    // Each value is turned into text by ValueText, and nulls become "<null>" so they are
    // distinguishable from empty text. Rows are keyed by ZELKOCARGO, so two rows with the same
    // label would leave only the last one.
    auto archive = openDatabase(installation.mainArchive());
    fb::Transaction t(*archive);
    fb::Statement q(t, "SELECT * FROM CORVELANE_MAGAZZINO");
    q.execute();
    ValueText text(q);
    std::map<QString, std::map<QString, QString>> rows;
    while (q.fetch()) {
        std::map<QString, QString> row;
        for (int i = 0; i < text.columnCount(); ++i)
            row[q.columnName(i)] = q.isNull(i) ? QStringLiteral("<null>") : text(i);
        rows[q.text("ZELKOCARGO")] = row;
    }
    return rows;
}

// A document's file written and loaded back gives the rows of its parcels as the host holds them.
TEST(CommandLine, StockFileWrittenFromADocumentLoadsBackItsParcels) {
    // This applies the module's number and date formats, which the expected texts below depend on,
    // such as the comma decimals and the day/month/year date.
    Formats::applyModuleFormats();
    TestInstallation installation;
    InboundFixture host(installation);
    host.addSamples();
    host.entry(1, 501, QStringLiteral("'Rientro merce da Cliente C'"));
    host.parcel(1, QStringLiteral("ZK00000001"), 1, QStringLiteral("IN"));
    // The extra "NULL" argument leaves the second parcel without a pallet. Its row checks the
    // empty-pallet case below.
    host.parcel(2, QStringLiteral("ZK00000002"), 1, QStringLiteral("IN"), QStringLiteral("NULL"));
    // This snapshot is taken before any command runs, so the declined load can be compared against
    // it.
    const auto before = stockRows(installation);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc501.csv"));

    const CommandLineRun written =
        runCorvelane(installation, {QStringLiteral("write-stock-file"), QStringLiteral("--document"),
                                    QStringLiteral("501"), path});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    // The command prints the written path with native separators.
    EXPECT_EQ(written.out.trimmed(), QDir::toNativeSeparators(path));

    // Without --yes the load is declined with exit 1, and the stock table must equal the snapshot.
    const CommandLineRun declined = runCorvelane(installation, {QStringLiteral("load-stock-file"), path});
    EXPECT_EQ(declined.exitCode, 1);
    EXPECT_EQ(stockRows(installation), before);

    const CommandLineRun loaded =
        runCorvelane(installation, {QStringLiteral("load-stock-file"), QStringLiteral("--yes"), path});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err.toStdString();
    EXPECT_TRUE(loaded.out.contains(QLatin1String("Totale record creati: 2"))) << loaded.out.toStdString();
    EXPECT_TRUE(loaded.err.contains(QLatin1String("Acquisizione completata")));

    auto rows = stockRows(installation);
    // Exactly two rows are added, one per parcel of document 501.
    ASSERT_EQ(rows.size(), before.size() + 2);
    const std::map<QString, QString> expected{
        {QStringLiteral("DOC_ENTRATA"), QStringLiteral("77")},
        {QStringLiteral("DATA"), QStringLiteral("05/03/2024")},
        {QStringLiteral("CMR_REF_FILE_1"), QStringLiteral("CMR1")},
        {QStringLiteral("CMR_REF_FILE_2"), QStringLiteral("CMR2")},
        {QStringLiteral("CMR_REF_FILE_3"), QStringLiteral("<null>")},
        {QStringLiteral("TRUCK_REF_1"), QStringLiteral("TR1")},
        {QStringLiteral("TRUCK_REF_2"), QStringLiteral("<null>")},
        {QStringLiteral("TRUCK_REF_3"), QStringLiteral("<null>")},
        {QStringLiteral("SERVICE"), QStringLiteral("SV")},
        {QStringLiteral("CMR_NR_PLT"), QStringLiteral("2")},
        {QStringLiteral("CMR_NR_CRT"), QStringLiteral("40")},
        {QStringLiteral("VERIFIED_CRT"), QStringLiteral("2")},
        {QStringLiteral("REF_POSITION"), QStringLiteral("12")},
        {QStringLiteral("PALLET"), QStringLiteral("PAL001")},
        {QStringLiteral("BARCODE_ORSETA"), QStringLiteral("DEP-1")},
        {QStringLiteral("REF_ORDER"), QStringLiteral("ORD1")},
        {QStringLiteral("BARCODE_10"), QStringLiteral("P1")},
        {QStringLiteral("ZELKOCARGO"), QStringLiteral("ZK00000001")},
        {QStringLiteral("MODEL_COLOR"), QStringLiteral("Mocassino, pelle")},
        {QStringLiteral("ASSORTMENT"), QStringLiteral("Assort. 36-41")},
        {QStringLiteral("GOODS_VALUE"), QStringLiteral("1234,5")},
        {QStringLiteral("CARRIER"), QStringLiteral("AB123CD")},
        {QStringLiteral("VOLUME"), QStringLiteral("0,04")},
        {QStringLiteral("QTY"), QStringLiteral("12")},
        {QStringLiteral("WEIGHT"), QStringLiteral("3,25")},
        {QStringLiteral("ARRIVAL"), QStringLiteral("C")},
        {QStringLiteral("SENDERCLI"), QStringLiteral("CLI1")},
        {QStringLiteral("SENDERFOR"), QStringLiteral("FOR1")},
        {QStringLiteral("PROD_TYPE"), QStringLiteral("SCARPE")},
    };
    EXPECT_EQ(rows[QStringLiteral("ZK00000001")], expected);
    // A parcel without pallet: no position (0, as the file's empty integers are) and no pallet.
    EXPECT_EQ(rows[QStringLiteral("ZK00000002")][QStringLiteral("REF_POSITION")], QStringLiteral("0"));
    EXPECT_EQ(rows[QStringLiteral("ZK00000002")][QStringLiteral("PALLET")], QStringLiteral("<null>"));

    // An unknown document number gives exit 1 and an error message.
    const CommandLineRun unknown =
        runCorvelane(installation, {QStringLiteral("write-stock-file"), QStringLiteral("--document"),
                                    QStringLiteral("404"), folder.filePath(QStringLiteral("x.csv"))});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("Il documento 404 non è stato trovato")));
}

TEST(CommandLine, CopyRsParcelsAsksThenCopiesOnce) {
    TestInstallation installation;
    InboundFixture host(installation);
    host.addSamples();
    host.entry(1, 501, QStringLiteral("'Fornitura F'"));
    // The single RS parcel is what copy-rs-parcels copies.
    host.parcel(1, QStringLiteral("RS00000001"), 1, QStringLiteral("RS"));

    // arguments, exit status, a text standard output or error holds
    const struct {
        QStringList arguments;
        int exitCode;
        const char* text;
    } cases[] = {
        {{}, 1, "Acquisire i colli RS?"},
        {{QStringLiteral("--yes")}, 0, "Totale colli creati: 1"},
        {{QStringLiteral("--yes")}, 0, "Totale colli già presenti: 1"},
        {{QStringLiteral("--no")}, 2, "Unknown option for copy-rs-parcels: --no"},
    };
    for (const auto& c : cases) {
        const CommandLineRun run =
            runCorvelane(installation, QStringList{QStringLiteral("copy-rs-parcels")} + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.text << "\n" << run.err.toStdString();
        // The expected text is searched in standard output and standard error joined together,
        // since it can appear in either.
        EXPECT_TRUE((run.out + run.err).contains(QString::fromUtf8(c.text))) << c.text << "\n"
                                                                             << run.out.toStdString();
    }
}

} // namespace
} // namespace corvelane::test
