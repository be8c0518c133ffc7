/*
 * Runs label export jobs of TStQMXStampa end to end in a scratch folder with a fixed clock, then
 * reads the resulting PDF back through PdfTools. The fixture creates the temp, out and layouts
 * folders. setUpExport gives a job the parameters and seventeen variables of the shipment export,
 * and addCarton appends one filled record. The tests cover a successful export, where the job file
 * goes and when it stays, errors from bad layouts, values, truncated job files and missing
 * folders, and actions or modes the print server refuses. PrintServer runs kept job files on its
 * own, without the job object.
 */
#include "platform/print/PrintServer.h"
#include "settings/StQMXStampa.h"
#include "tests/settings/PrintTools.h"
#include "tests/support/Databases.h"
#include "tests/support/FixedClock.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

using namespace corvelane;
using test::PdfTools;

namespace {

// The layout shipped with the sources; tests that need a layout in the scratch folder copy it
// there.
const QString kShippedLayout = QStringLiteral(CORVELANE_SOURCE_DIR "/host/demo/Report/EticExpCorvelane.LBL");

// The carton label job of the shipment export: its seventeen variables, in their order.
void defineCartonVariables(TStQMXStampa& job) {
    // The order here is the order of values() in each record and of the variables in the job XML,
    // so entries must not be reordered.
    const struct {
        const char* name;
        std::uint8_t type;
        std::int16_t size;
    } variables[] = {
        {"Barcode", StQMXTipo::ftString, 15},        {"Article_Code", StQMXTipo::ftString, 40},
        {"Color", StQMXTipo::ftString, 64},          {"Ass", StQMXTipo::ftString, 20},
        {"Assortment", StQMXTipo::ftString, 64},     {"Delivery_Address_Name", StQMXTipo::ftString, 64},
        {"Address", StQMXTipo::ftString, 64},        {"Post_Code", StQMXTipo::ftString, 10},
        {"City", StQMXTipo::ftString, 64},           {"Country", StQMXTipo::ftString, 64},
        {"Extra_Ref_Ord", StQMXTipo::ftString, 20},  {"Cust_Deliv_Province", StQMXTipo::ftString, 2},
        {"BARCODE_CLIENT", StQMXTipo::ftString, 30}, {"Crt_On_Plt", StQMXTipo::ftInteger, 0},
        {"INFO1D", StQMXTipo::ftString, 64},         {"Order_No", StQMXTipo::ftString, 20},
        {"PAIRS_QTY", StQMXTipo::ftInteger, 20}};
    for (const auto& v : variables)
        job.defineVariable(QString::fromLatin1(v.name), v.type, v.size);
}

// Keys of texts must be defined variable names with the same case, since value() matches names
// case-sensitively; variables not named stay null.
void addCarton(TStQMXStampa& job, const QHash<QString, QString>& texts, int pairs) {
    TStQMXTestata& record = job.addRecord();
    for (auto it = texts.begin(); it != texts.end(); ++it)
        job.value(record, it.key())->setText(it.value());
    // Set after the texts, so the pairs argument wins over any PAIRS_QTY text, and Crt_On_Plt is
    // always 0.
    job.value(record, QStringLiteral("PAIRS_QTY"))->setInteger(pairs);
    job.value(record, QStringLiteral("Crt_On_Plt"))->setInteger(0);
}

struct PrintJobs : ::testing::Test {
    // A label export job as the shipment export sets it up.
    void setUpExport(TStQMXStampa& job, const QString& layout, const QString& output) {
        // Report is the layout file and Nome the output PDF. DirectoryTemp is where the job file
        // is written while the job runs.
        job.Parametri().Report = layout;
        job.Parametri().Modalita = TStQMXParametri::ModalitaEtichetta;
        job.Parametri().DirectoryTemp = folder.file(QStringLiteral("temp"));
        job.Parametri().TitoloStampa = QStringLiteral("Stampa etichette");
        job.Parametri().Nome = output;
        job.setAzione(TStQMXStampa::AzioneExport);
        defineCartonVariables(job);
    }
    QStringList filesIn(const QString& name) const {
        // Hidden files are listed too, so a leftover dot-file in a folder would fail the emptiness
        // checks.
        return QDir(folder.file(name)).entryList(QDir::Files | QDir::Hidden);
    }
    void SetUp() override {
        // Only these three folders exist; the tests use uncreated folders such as "nessuna" and
        // "manca" on purpose.
        for (const char* name : {"temp", "out", "layouts"})
            QDir().mkpath(folder.file(QLatin1String(name)));
    }

    test::TestFolder folder;
    // Job file names come from this clock, so the expected names in the tests are fixed.
    test::FixedClock clock{QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30, 456))};
};

} // namespace

TEST_F(PrintJobs, ThreeLabelsBecomeAPdfThatRealToolsReadBack) {
    TStQMXStampa job(clock);
    const QString pdf = folder.file(QStringLiteral("out/etichette.PDF"));
    setUpExport(job, kShippedLayout, pdf);
    // The names hold an accented letter, an ampersand and angle brackets, and one article holds a
    // euro sign, so escaping and fonts are exercised.
    const QStringList names = {QStringLiteral("Calzature è Bella"), QStringLiteral("Rossi & Figli"),
                               QStringLiteral("Negozio <Centro>")};
    const QStringList articles = {QStringLiteral("MOD-€25"), QStringLiteral("STIVALE"),
                                  QStringLiteral("SANDALO")};
    // The barcode is padded to ten digits, so i = 0 gives "DM0001000001". The pairs run 12, 13,
    // 14, which the page loop reads back as 11 + page.
    for (int i = 0; i < 3; ++i)
        addCarton(
            job,
            {{QStringLiteral("Barcode"), QStringLiteral("DM%1").arg(1000001 + i, 10, 10, QLatin1Char('0'))},
             {QStringLiteral("Delivery_Address_Name"), names[i]},
             {QStringLiteral("Address"), QStringLiteral("Via Roma %1").arg(i + 1)},
             {QStringLiteral("Post_Code"), QStringLiteral("47121")},
             {QStringLiteral("City"), QStringLiteral("Forlì")},
             {QStringLiteral("Cust_Deliv_Province"), QStringLiteral("FC")},
             {QStringLiteral("Country"), QStringLiteral("IT")},
             {QStringLiteral("Extra_Ref_Ord"), QStringLiteral("ERO-%1").arg(i)},
             {QStringLiteral("Order_No"), QStringLiteral("ORD%1").arg(i)},
             {QStringLiteral("Article_Code"), articles[i]},
             {QStringLiteral("Color"), QStringLiteral("Nero")},
             {QStringLiteral("Ass"), QStringLiteral("A1")},
             {QStringLiteral("Assortment"), QStringLiteral("36-41")}},
            12 + i);

    const TStQMXStampaResult result = job.run();
    EXPECT_EQ(result.output, pdf);
    EXPECT_EQ(result.labels, 3);
    EXPECT_TRUE(filesIn(QStringLiteral("temp")).isEmpty()); // the job file went after success
    EXPECT_EQ(filesIn(QStringLiteral("out")), QStringList{QStringLiteral("etichette.PDF")});

    ASSERT_EQ(PdfTools::pages(pdf), 3);
    // At 72 points per inch, 100 mm is about 283.46 pt and 150 mm about 425.20 pt, which the tool
    // prints truncated.
    EXPECT_EQ(PdfTools::pageSize(pdf), QStringLiteral("283 x 425")); // 100 x 150 mm
    const QString fonts = PdfTools::fonts(pdf);
    EXPECT_TRUE(fonts.contains(QLatin1String("DejaVuSans"))) << fonts.toStdString();
    // mid(2) skips the two header lines of the font listing. The "yes" column is taken fifth from
    // the end because the columns before it may contain spaces.
    for (const QString& line : fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2)) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 5);
        EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes")) << line.toStdString(); // embedded
    }
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfTools::pageText(pdf, page);
        EXPECT_TRUE(text.contains(names[page - 1])) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Articolo: ") + articles[page - 1])) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("47121 Forlì FC"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Paia: %1").arg(11 + page))) << text.toStdString();
        // 1000000 + page gives the same barcode as record page - 1 above; each page must carry
        // exactly that one barcode.
        const QString barcode = QStringLiteral("DM%1").arg(1000000 + page, 10, 10, QLatin1Char('0'));
        EXPECT_EQ(PdfTools::pageBarcodes(pdf, page), QStringList{barcode});
    }
}

// With DirectoryTemp missing, the job file is written beside the layout. It is named from the
// fixed clock as year, month, day, hours, minutes, seconds and milliseconds, and it is kept when
// the run throws.
TEST_F(PrintJobs, TheJobFileGoesBesideTheLayoutWithoutWorkingFolderAndStaysAfterAFailure) {
    TStQMXStampa job(clock);
    const QString layout = folder.file(QStringLiteral("layouts/Mancante.LBL"));
    setUpExport(job, layout, folder.file(QStringLiteral("out/x.PDF")));
    job.Parametri().DirectoryTemp = folder.file(QStringLiteral("nessuna"));
    addCarton(job, {{QStringLiteral("Barcode"), QStringLiteral("DM1")}}, 1);
    const QString jobFile = folder.file(QStringLiteral("layouts/20240131102030456.xml"));
    try {
        job.run();
        FAIL() << "a missing layout must fail";
    } catch (const TStQMXStampaError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Layout \"%1\" non trovato").arg(layout));
        EXPECT_EQ(e.jobFile(), jobFile);
    }
    ASSERT_TRUE(QFile::exists(jobFile));
    QFile kept(jobFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The kept file holds exactly the bytes of job.xml(), which is what lets the server below run
    // it unchanged.
    EXPECT_EQ(kept.readAll(), job.xml());
    EXPECT_TRUE(filesIn(QStringLiteral("out")).isEmpty());

    // The kept file is the contract: once the layout is there, the server prints it as it is.
    QFile::copy(kShippedLayout, layout);
    // The server reads the kept job file on its own; once the layout exists, the same file yields
    // a one-page PDF at the output set earlier.
    const print::PrintOutcome outcome = print::PrintServer().run(jobFile);
    EXPECT_TRUE(outcome.done()) << outcome.message.toStdString();
    EXPECT_EQ(PdfTools::pages(folder.file(QStringLiteral("out/x.PDF"))), 1);
}

TEST_F(PrintJobs, BadLayoutsJobsAndValuesAreReportedAndLeaveNoPdf) {
    // Builds a minimal version 1 layout. The page defaults to 100 by 50 and the items are spliced
    // in raw, so each case breaks one thing only.
    const auto layoutWith = [](const char* items, const char* page = "{\"width\": 100, \"height\": 50}") {
        return QStringLiteral("{\"version\": 1, \"page\": %1, \"items\": [%2]}")
            .arg(QLatin1String(page), QString::fromUtf8(items));
    };
    const struct {
        const char* name;
        QString layout;
        const char* problem;
        const char* barcode = "DM1";
    } cases[] = {
        {"not JSON", QStringLiteral("{ \"version\": 1, "), "non è un documento JSON"},
        {"unknown item", layoutWith("{\"type\": \"circle\", \"box\": [1, 1, 5, 5]}"),
         "tipo \"circle\" sconosciuto"},
        {"unknown symbology",
         layoutWith("{\"type\": \"barcode\", \"box\": [1, 1, 50, 20], \"symbology\": \"aztec9\", \"data\": "
                    "\"{Barcode}\"}"),
         "simbologia \"aztec9\" sconosciuta"},
        {"page without width", layoutWith("", "{\"width\": 0, \"height\": 50}"),
         "\"page\": \"width\" deve essere maggiore di 0"},
        {"font size below zero",
         layoutWith("{\"type\": \"text\", \"box\": [1, 1, 50, 5], \"size\": -2, \"text\": \"x\"}"),
         "\"size\" deve essere maggiore di 0"},
        {"placeholder naming nothing",
         layoutWith("{\"type\": \"text\", \"box\": [1, 1, 50, 5], \"text\": \"{Nessuno}\"}"),
         "\"{Nessuno}\" non è una variabile né una costante della stampa"},
        {"value Code 128 cannot encode",
         layoutWith("{\"type\": \"barcode\", \"box\": [1, 1, 90, 30], \"symbology\": \"code128\", \"data\": "
                    "\"{Barcode}\"}"),
         "etichetta 2: il valore \"€12\" non si può codificare in code128", "€12"},
    };
    for (const auto& c : cases) {
        const QString layout = folder.file(QStringLiteral("layouts/prova.LBL"));
        QFile file(layout);
        // Every case overwrites the same layout file, so no case sees an earlier layout.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.layout.toUtf8());
        file.close();
        TStQMXStampa job(clock);
        setUpExport(job, layout, folder.file(QStringLiteral("out/prova.PDF")));
        addCarton(job, {{QStringLiteral("Barcode"), QStringLiteral("DM0")}}, 1);
        // Two records, so a bad value in the second one is reported as "etichetta 2": labels are
        // counted from 1 in messages.
        addCarton(job, {{QStringLiteral("Barcode"), QString::fromUtf8(c.barcode)}}, 1);
        try {
            job.run();
            ADD_FAILURE() << c.name;
        } catch (const TStQMXStampaError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.problem)))
                << c.name << ": " << e.message().toStdString();
            // Each error names either the layout or the job file it came from.
            EXPECT_TRUE(e.message().contains(layout) || e.message().contains(e.jobFile())) << c.name;
            // The job file is kept after a failure, so it is removed here to leave temp clean for
            // the next case.
            QFile::remove(e.jobFile());
        }
        EXPECT_TRUE(filesIn(QStringLiteral("out")).isEmpty()) << c.name; // no PDF, no temporary file
    }

    // A job file cut short, and an output folder that does not exist.
    TStQMXStampa job(clock);
    setUpExport(job, kShippedLayout, folder.file(QStringLiteral("out/cut.PDF")));
    for (int i = 0; i < 3; ++i)
        addCarton(job, {{QStringLiteral("Barcode"), QStringLiteral("DM%1").arg(i)}}, 1);
    const QByteArray whole = job.xml();
    const QString cut = folder.file(QStringLiteral("temp/cut.xml"));
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    // Keeps the last opening <Testata> and 11 bytes after it, so the file stops inside a record
    // and the server must report it as incomplete rather than print two labels.
    cutFile.write(whole.left(whole.lastIndexOf("<Testata>") + 20));
    cutFile.close();
    print::PrintOutcome outcome = print::PrintServer().run(cut);
    EXPECT_EQ(outcome.kind, print::PrintOutcome::Kind::Failed);
    EXPECT_EQ(outcome.message,
              QStringLiteral("File di stampa \"%1\" non valido: il file è incompleto").arg(cut));
    EXPECT_TRUE(filesIn(QStringLiteral("out")).isEmpty());

    // The same job, now pointing at a folder that was never created; writing the PDF fails and
    // run() throws.
    job.Parametri().Nome = folder.file(QStringLiteral("manca/etichette.PDF"));
    try {
        job.run();
        ADD_FAILURE() << "a missing output folder must fail";
    } catch (const TStQMXStampaError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Impossibile scrivere il file \"%1\"")
                                               .arg(folder.file(QStringLiteral("manca/etichette.PDF")))))
            << e.message().toStdString();
    }
}

TEST_F(PrintJobs, OnlyLabelExportsToPdfAreRenderedAndEditingOpensTheLayout) {
    // The layout is copied into the scratch folder so the editing case below can check which path
    // gets opened.
    const QString layout = folder.file(QStringLiteral("layouts/EticExpCorvelane.LBL"));
    QFile::copy(kShippedLayout, layout);
    const struct {
        const char* name;
        std::uint8_t action;
        std::uint8_t mode;
        std::uint8_t type;
        const char* message;
    } refusals[] = {
        {"print", TStQMXStampa::AzioneStampa, TStQMXParametri::ModalitaEtichetta, 0,
         "Il server di stampa non gestisce l'azione \"Stampa\""},
        {"list", TStQMXStampa::AzioneExport, 1, 0, "Il server di stampa non gestisce la modalità \"Lista\""},
        {"spreadsheet", TStQMXStampa::AzioneExport, TStQMXParametri::ModalitaEtichetta,
         TStQMXParametri::TipoXls, "Il server di stampa non genera file \"XLS\""},
    };
    for (const auto& r : refusals) {
        TStQMXStampa job(clock);
        setUpExport(job, layout, folder.file(QStringLiteral("out/x.PDF")));
        job.setAzione(r.action);
        job.Parametri().Modalita = r.mode;
        job.Parametri().Tipo = r.type;
        addCarton(job, {{QStringLiteral("Barcode"), QStringLiteral("DM1")}}, 1);
        try {
            job.run();
            ADD_FAILURE() << r.name;
        } catch (const TStQMXStampaError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(r.message))) << e.message().toStdString();
            // The refused job leaves its job file behind; removing it keeps the temp check at the
            // end meaningful.
            QFile::remove(e.jobFile());
        }
    }

    QStringList opened;
    TStQMXStampa job(clock);
    // Stands in for launching an editor: it records the path and reports success.
    job.setDocumentOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    setUpExport(job, layout, folder.file(QStringLiteral("out/x.PDF")));
    // Editing only opens the layout, so there is no output path, no PDF and no job file left in
    // temp.
    job.setAzione(TStQMXStampa::AzioneEditaReport);
    addCarton(job, {{QStringLiteral("Barcode"), QStringLiteral("DM1")}}, 1);
    const TStQMXStampaResult result = job.run();
    EXPECT_EQ(opened, QStringList{layout});
    EXPECT_TRUE(result.output.isEmpty());
    EXPECT_TRUE(filesIn(QStringLiteral("out")).isEmpty());
    EXPECT_TRUE(filesIn(QStringLiteral("temp")).isEmpty());
}
