/*
 * Checks the print-job command by writing a label job file with TStQMXStampa and running the built
 * binary on it in a separate process. printJob captures the exit code and both streams as UTF-8,
 * and writeJob fills in the job's parameters, its variables and one record. The test renders once
 * with the installation's label layout and then again with a layout that does not exist.
 */
#include "settings/StQMXStampa.h"
#include "tests/support/TestInstallation.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

struct Result {
    // Stays -1 until a run fills it in.
    int exitCode = -1;
    QString out;
    QString err;
};

Result printJob(const test::TestInstallation& installation, const QString& jobFile) {
    QProcess process;
    process.start(QStringLiteral(CORVELANE_BINARY_DIR "/bin/corvelane"),
                  {QStringLiteral("--home"), installation.home(), QStringLiteral("print-job"), jobFile});
    // Waits up to 120000 ms; on a timeout the failure is recorded and whatever output exists is
    // still read.
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void writeJob(const QString& path, const QString& layout, const QString& pdf) {
    TStQMXStampa job;
    job.Parametri().Report = layout;
    job.Parametri().Modalita = TStQMXParametri::ModalitaEtichetta;
    job.Parametri().Nome = pdf;
    job.setAzione(TStQMXStampa::AzioneExport);
    // Seventeen string variables of width 64 are defined before the record is added; only Barcode
    // gets a value.
    for (const char* name :
         {"Barcode", "Article_Code", "Color", "Ass", "Assortment", "Delivery_Address_Name", "Address",
          "Post_Code", "City", "Country", "Extra_Ref_Ord", "Cust_Deliv_Province", "BARCODE_CLIENT",
          "Crt_On_Plt", "INFO1D", "Order_No", "PAIRS_QTY"})
        job.defineVariable(QString::fromLatin1(name), StQMXTipo::ftString, 64);
    job.value(job.addRecord(), QStringLiteral("Barcode"))->setText(QStringLiteral("DM0000000001"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // ASSERT in this void helper returns early, so nothing is written when the file cannot be
    // opened.
    job.write(file);
}

} // namespace

TEST(CommandLine, PrintJobRendersAJobFileWithTheDemosLabelLayout) {
    test::TestInstallation installation;
    // The layout path as the export builds it from "Directory bin", with a Windows separator.
    const QString layout = installation.home() + QStringLiteral("bin/Report\\EticExpCorvelane.LBL");
    const QString pdf = installation.home() + QStringLiteral("temp/etichette.PDF");
    const QString job = installation.home() + QStringLiteral("temp/job.xml");
    writeJob(job, layout, pdf);
    const Result done = printJob(installation, job);
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    // The job holds one record, so one label is expected.
    EXPECT_TRUE(done.out.contains(QStringLiteral("1 etichette"))) << done.out.toStdString();
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The first five bytes must be the PDF file signature.
    EXPECT_TRUE(written.read(5) == "%PDF-");
    EXPECT_TRUE(QFile::exists(job)); // the command leaves the job file to its owner

    writeJob(job, installation.home() + QStringLiteral("bin/Report/Altro.LBL"), pdf);
    const Result failed = printJob(installation, job);
    // A layout that does not exist gives exit 2.
    EXPECT_EQ(failed.exitCode, 2);
    // The message is the last line (Qt may say something about the session before it).
    EXPECT_TRUE(
        failed.err.trimmed().endsWith(QStringLiteral("Layout \"%1\" non trovato")
                                          .arg(installation.home() + QStringLiteral("bin/Report/Altro.LBL"))))
        << failed.err.toStdString();
}
