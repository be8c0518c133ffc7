/*
 * Runs the pdf-pairing and pdf-merge commands against the demo with its sample PDFs and checks
 * merged page counts, page text, per-shipment output lines and exit codes. DemoWithSamples builds
 * a fresh installation, adds the samples and acquires the demo shipment file under kFileNumber, so
 * each test starts from the same acquired state. The first test runs pairing three times on one
 * installation, and each run depends on the files the earlier runs left. The last test uses a bare
 * installation to show both commands refusing when the double-PDF handling is not set up.
 */
#include "host/demo/DemoInstallation.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/settings/PrintTools.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

const QString kFileNumber = QStringLiteral("DEMO-PDF");

// The demo with its samples (the PDF pairing by qpdf and the double PDFs among them) and
// its sample file acquired.
struct DemoWithSamples {
    // Declared before demo so it is constructed first, since demo's initializer reads its home.
    TestInstallation installation;
    DemoInstallation demo{installation.home()};

    DemoWithSamples() {
        demo.addSamples();
        QFile source(QStringLiteral(CORVELANE_SOURCE_DIR "/host/demo/spedizioni-demo.csv"));
        // EXPECT rather than ASSERT: construction goes on after a failure, which then also shows
        // in the test's own checks.
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        QDir().mkpath(installation.home() + QStringLiteral("import"));
        const QString sample = installation.home() + QStringLiteral("import/spedizioni-demo.csv");
        QFile file(sample);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // toLatin1 turns the file number into the bytes that replace the placeholder.
        file.write(source.readAll().replace("{FILE_NUMBER}", kFileNumber.toLatin1()));
        file.close();
        const CommandLineRun run =
            runCorvelane(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                        QStringLiteral("--skip-first-line"), sample});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    QString output(const QString& reference) const {
        // For a reference X this gives 01X.pdf in the packing-list folder, where the merged file
        // is expected.
        return demo.packingListPdfFolder() + QStringLiteral("01%1.pdf").arg(reference);
    }
};

TEST(PdfPairingCommand, TheDemoSamplesDoublePdfsAreMerged) {
    DemoWithSamples d;
    CommandLineRun run =
        runCorvelane(d.installation, {QStringLiteral("pdf-pairing"), QStringLiteral("--yes"), kFileNumber});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Avviare l'unione PDF per 4 Extra Ref. Ord.?")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Elaborazione completata")));
    // A clean pairing writes nothing to standard output; the question and the completion message
    // go to standard error.
    EXPECT_EQ(run.out, QString());
    for (const QString& reference : DemoInstallation::sampleReferences()) {
        // Two pages each, delivery note first and packing list second, as the page-text checks
        // below require.
        ASSERT_EQ(PdfTools::pages(d.output(reference)), 2) << reference.toStdString();
        EXPECT_TRUE(
            PdfTools::pageText(d.output(reference), 1).contains(QStringLiteral("Bolla %1").arg(reference)));
        EXPECT_TRUE(PdfTools::pageText(d.output(reference), 2)
                        .contains(QStringLiteral("Packing list %1").arg(reference)));
    }

    // Again, keeping what is there: every shipment discarded, each with its line.
    run = runCorvelane(d.installation, {QStringLiteral("pdf-pairing"), QStringLiteral("--yes"),
                                        QStringLiteral("--keep-existing"), kFileNumber});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList kept = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One discard line per sample reference, since every merged file is already there from the
    // first run.
    ASSERT_EQ(kept.size(), DemoInstallation::sampleReferences().size()) << run.out.toStdString();
    for (const QString& line : kept)
        EXPECT_TRUE(line.endsWith(QStringLiteral(": unione scartata"))) << line.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("Sovrascriverlo?"))) << "answered by the option, not asked";

    // A packing list gone, not taken alone: the others are merged again.
    ASSERT_TRUE(QFile::remove(d.demo.doublePdfFolder() + QStringLiteral("PL_01R1004.pdf")));
    run = runCorvelane(d.installation, {QStringLiteral("pdf-pairing"), QStringLiteral("--yes"),
                                        QStringLiteral("--no-single"), kFileNumber});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString gone = d.demo.doublePdfFolder() + QStringLiteral("PL_01R1004.pdf");
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList refused = lines.filter(gone);
    ASSERT_EQ(refused.size(), 1) << run.out.toStdString();
    EXPECT_TRUE(
        refused[0].startsWith(QStringLiteral("File PDF packing list \"%1\" mancante nella directory file "
                                             "doppi per la spedizione Shipment No \"")
                                  .arg(gone)));
    EXPECT_TRUE(refused[0].endsWith(QStringLiteral("\": unione scartata"))) << refused[0].toStdString();
    // The other shipments are merged again over their earlier output, and each one prints a line
    // confirming the overwrite.
    EXPECT_EQ(run.out.count(QStringLiteral("sovrascrittura confermata")), 4) << run.out.toStdString();
}

TEST(PdfPairingCommand, MergeRunsTheConfiguredToolOnce) {
    DemoWithSamples d;
    const QString out = d.installation.home() + QStringLiteral("unione di prova.pdf");
    const QString deliveryNote = d.demo.doublePdfFolder() + QStringLiteral("01R1002.pdf");
    const QString packingList = d.demo.doublePdfFolder() + QStringLiteral("PL_01R1002.pdf");
    CommandLineRun run =
        runCorvelane(d.installation, {QStringLiteral("pdf-merge"), deliveryNote, packingList, out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // On success the command prints only the output path.
    EXPECT_EQ(run.out, out + QLatin1Char('\n'));
    EXPECT_EQ(PdfTools::pages(out), 2);

    run = runCorvelane(d.installation,
                       {QStringLiteral("pdf-merge"), d.demo.doublePdfFolder() + QStringLiteral("manca.pdf"),
                        packingList, out});
    // A missing input makes the merge fail with exit 2, not the 1 of a refused step.
    EXPECT_EQ(run.exitCode, 2);
    // The tool's own words come first on standard error.
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("\nErrore generico durante l'unione\n")))
        << run.err.toStdString();
}

TEST(PdfPairingCommand, WithoutTheConfigurationNothingRuns) {
    TestInstallation installation;
    const QString notEnabled =
        QStringLiteral("La gestione doppio pdf da unire da procedura esterna non è abilitata in Depotrix\n");
    CommandLineRun run =
        runCorvelane(installation, {QStringLiteral("pdf-pairing"), QStringLiteral("--yes"), kFileNumber});
    // Pairing refuses as a step with exit 1, while merge gives the same message with exit 2.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, notEnabled);
    run = runCorvelane(installation, {QStringLiteral("pdf-merge"), QStringLiteral("a.pdf"),
                                      QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, notEnabled);
    // Each of these argument lists is a usage error, and it gives exit 2 with the usage text even
    // though the configuration is also missing.
    for (const QStringList& wrong :
         {QStringList{QStringLiteral("pdf-pairing")},
          QStringList{QStringLiteral("pdf-pairing"), QStringLiteral("--overwrite"), kFileNumber},
          QStringList{QStringLiteral("pdf-merge"), QStringLiteral("a.pdf")}}) {
        run = runCorvelane(installation, wrong);
        EXPECT_EQ(run.exitCode, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: corvelane"))) << run.err.toStdString();
    }
}

} // namespace
