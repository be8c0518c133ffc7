// The carton export against the demo's embedded main archive: exact bytes of the text files,
// their names, the conversion script, Excel workbooks read back by liborcus and label PDFs
// read back by pdftotext and zbarimg.

#include "export/ExportCorveLane.h"
#include "frame/Formats.h"
#include "frame/TabX.h"
#include "frame/ValueText.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/Windows1252.h"
#include "tests/export/XlsxSheet.h"
#include "tests/settings/PrintTools.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/FixedClock.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

using namespace corvelane;
using Outcome = ExportCorveLaneResult::Outcome;

namespace {

QByteArray readFile(const QString& path) {
    // An unopenable or missing file reads as empty bytes, so comparisons fail on content rather
    // than throwing.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A fatal assertion here only leaves this helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QStringList filesIn(const QString& folder) {
    // Files only, hidden ones included, sorted by name. A leftover dot-prefixed or temporary file
    // therefore still shows up in the listings compared below.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The heading line as the file carries it: Windows-1252, CR LF.
const QByteArray kHeading =
    "File Number;Date;Shipment No;Order No;Article code;Color;Ass;Assortment;Barcode;Quantity;Customer Name;"
    "Delivery address name;Address;Post code;City;Country;Phone1;eMail1;Total COD "
    "value;Instal1;Date1;Instal2;"
    "Date2;Instal3;Date3;Tel;Ship Date;Notes;RS;Extra Ref. Ord.;Tot. Q.ty shipment;Insur. Value dep.;"
    "Insur. Value ship;Cust. Deliv. Code;Cust. Deliv. Province;Cash;Priority;TD1030;TD1200;All-Risk;"
    "Deliv. Appoint.;Priorit\xe0 sposa;REF_TRUCK;BARCODE_CLIENT;TOT_WEIGHT_SHIPM;TOT_VOL_SHIPM;SERVICE;FT_NR;"
    "REF_PERSON;SENDER;STATUS;LAST_UPDATE;CURRENCY;ANOMALY_OR_OK;OBSERVATIONS;SHIPM_TYPE;DELETED_RIF;LAST_"
    "FTP;"
    "PRODUCT;PAIRS_QTY;DESCRIPTION;CRT_ON_PLT;LAST_UPDATE_DETAIL;PAIRS "
    "MASTER;TEL_COUNT;CODICEDEP;FORNITOREDEP;"
    "TIPOMERCE;INFO1D;INFO2D;INFO3M;INFO4M;REQUESTED_PAIRS;TOTAL_REQUESTED_PAIRS;CRT_NET_WEIGHT;"
    "CRT_GROSS_WEIGHT;CRT_VOL;INSURANCE_VALUE_DEP_DETAIL;INSURANCE_VALUE_SHIP_DETAIL;IDShipmentNoZelko;"
    "NUMEROTRACKINGZELKO;NUMEROTRACKINGPARTNERM;NUMEROTRACKINGPARTNERD;CORRIEREPARTNER\r\n";

// A data line: the 84 fields, those not named empty (positions from 1 as in the heading).
QByteArray line(const std::map<int, QByteArray>& values) {
    QByteArray bytes;
    // The line has 84 fields joined by ';', each ending with CR LF. For example, line({{9, "X"}})
    // gives 8 semicolons, X, 75 semicolons, then CR LF.
    for (int column = 1; column <= 84; ++column) {
        if (column > 1)
            bytes += ';';
        const auto value = values.find(column);
        if (value != values.end())
            bytes += value->second;
    }
    return bytes + "\r\n";
}

// Cartons of the fixture, in file order: the one without data first (its shipment's
// Extra Ref. Ord. is NULL), then the two of key "K/2" by barcode.
const QByteArray kCartonWithoutData = line({{9, "DM0000003"}});
// The values come from shipment 1 and carton 1 in SetUp. The date is shown day/month/year, and COD
// 125.50 becomes "125,5". "Mercè" and the stored currency are in Windows-1252. BARCODE_CLIENT
// '007' keeps its leading zeros at column 44, pairs 12 sit at column 60, and pallet count 4 at
// column 62.
const QByteArray kFirstCarton = line({{1, "F1"},
                                      {2, "05/03/2024"},
                                      {3, "7"},
                                      {4, "ORD-1"},
                                      {5, "SNK-01"},
                                      {6, "Nero"},
                                      {9, "DM0000001"},
                                      {10, "3"},
                                      {12, "Merc\xe8 Roma"},
                                      {15, "Roma"},
                                      {19, "125,5"},
                                      {30, "K/2"},
                                      {35, "RM"},
                                      {42, "1"},
                                      {44, "007"},
                                      {52, "05/03/2024 10:11:12"},
                                      {53, "\x80"},
                                      {60, "12"},
                                      {62, "4"}});
// This is carton 2. Its NULL PAIRS_QTY and BARCODE_CLIENT leave columns 60 and 44 empty.
const QByteArray kSecondCarton = line({{1, "F1"},
                                       {2, "05/03/2024"},
                                       {3, "7"},
                                       {4, "ORD-2"},
                                       {5, "STV-07"},
                                       {6, "Marrone"},
                                       {9, "DM0000002"},
                                       {10, "5"},
                                       {12, "Merc\xe8 Roma"},
                                       {15, "Roma"},
                                       {19, "125,5"},
                                       {30, "K/2"},
                                       {35, "RM"},
                                       {42, "1"},
                                       {52, "05/03/2024 10:11:12"},
                                       {53, "\x80"},
                                       {62, "4"}});

// Shipment 1 carries full data and key "K/2". Shipment 2 has only an ID. The three cartons
// DM0000001–DM0000003 span both shipments.
class CartonExport : public ::testing::Test {
protected:
    void SetUp() override {
        Formats::applyModuleFormats();
        context = installation.openContext(ui);
        ASSERT_TRUE(context->IBDatabase1().isConnected());
        // Carton 2 of shipment 1 is inserted before carton 1. The expected file order therefore
        // proves sorting, not insertion order.
        execute({
            "INSERT INTO CORVELANE (ID, CORVELANE_NAME, DELIVERY_TO_ZELKOCARGO, PROG_NR, "
            "NAME_OF_DELIVERY_ADDRESS, "
            "CITY, COD, EXTRA_REF_ORD, CUST_DELIV_PROVINCE, PRIORITASPOSA, LAST_UPDATE, CURRENCY, "
            "CRT_ON_PLT) "
            "VALUES (1, 'F1', '2024-03-05', 7, 'Mercè Roma', 'Roma', 125.50, 'K/2', 'RM', 1, "
            "'2024-03-05 10:11:12', '€', 4)",
            "INSERT INTO CORVELANE (ID) VALUES (2)",
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, RIFORDINE_ORSETA, MODEL, COLOR, "
            "CODICE10_ORSETA, QTY_CARTON_PER_MODEL, PAIRS_QTY, BARCODE_CLIENT) VALUES "
            "(1, 2, 'ORD-2', 'STV-07', 'Marrone', 'DM0000002', 5, NULL, NULL)",
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, RIFORDINE_ORSETA, MODEL, COLOR, "
            "CODICE10_ORSETA, QTY_CARTON_PER_MODEL, PAIRS_QTY, BARCODE_CLIENT) VALUES "
            "(1, 1, 'ORD-1', 'SNK-01', 'Nero', 'DM0000001', 3, 12, '007')",
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (2, 1, "
            "'DM0000003')",
        });
        // File names are appended straight onto this path, so it ends with a separator.
        destination = out.path();
    }

    void execute(std::initializer_list<const char*> statements) {
        for (const char* sql : statements)
            test::execute(context->IBDatabase1(), QString::fromUtf8(sql));
    }

    // The default range covers all three fixture cartons. Fields not set keep the struct defaults,
    // which the tests show are CSV, text split on and label split on.
    ExportCorveLaneRequest
    request(ExportCorveLaneRequest::Kind kind = ExportCorveLaneRequest::Kind::Text) const {
        ExportCorveLaneRequest r;
        r.directory = destination;
        r.barcodeFrom = QStringLiteral("DM0000001");
        r.barcodeTo = QStringLiteral("DM0000003");
        r.name = QStringLiteral("Colli");
        r.kind = kind;
        return r;
    }

    // The answer is queued for the confirmation question. A fresh exporter is built on each call,
    // sharing the context, `ui` and clock.
    ExportCorveLaneResult run(const ExportCorveLaneRequest& r, bool answer = true) {
        ui.answers = {answer};
        TExportCorveLane exporter(*context, ui, clock);
        return exporter.run(r);
    }

    void configureScript(const QString& path) {
        ASSERT_TRUE(context->SettaValoreTabX(QStringLiteral("CorvelaneConfConvExpCSV"), path, false));
    }

    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    test::FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
    std::unique_ptr<TTabXForm> context;
    test::TestFolder out;
    QString destination;
};

} // namespace

TEST_F(CartonExport, WritesTheRangeAsOneFileOrOneFilePerKeyByteForByte) {
    ExportCorveLaneRequest whole = request();
    whole.splitText = false;
    // With the split off, all three cartons go into one file named by the request name alone.
    const ExportCorveLaneResult one = run(whole);
    ASSERT_EQ(one.outcome, Outcome::Done) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral(
                                "Generare l'export per i 3 record individuati nel range specificato?")});
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Export generato")});
    // `counted` is the number of cartons in range, and `exported` is the number of lines written.
    // Here both are 3.
    EXPECT_EQ(one.counted, 3);
    EXPECT_EQ(one.exported, 3);
    EXPECT_EQ(one.files, QStringList{destination + QStringLiteral("Colli.CSV")});
    EXPECT_EQ(readFile(destination + QStringLiteral("Colli.CSV")),
              kHeading + kCartonWithoutData + kFirstCarton + kSecondCarton);
    EXPECT_EQ(ui.progressValues.front(), 0);
    EXPECT_EQ(ui.progressValues.back(), -1);
    // Progress reaches 100 before the final -1.
    EXPECT_TRUE(std::find(ui.progressValues.begin(), ui.progressValues.end(), 100) !=
                ui.progressValues.end());

    // The single file is removed, so the folder listing then holds only the split run's output.
    QFile::remove(destination + QStringLiteral("Colli.CSV"));
    const ExportCorveLaneResult split = run(request());
    ASSERT_EQ(split.outcome, Outcome::Done);
    // The empty key of shipment 2 gives "Colli_". The key "K/2" cleans to "K2".
    EXPECT_EQ(split.files, (QStringList{destination + QStringLiteral("Colli_.CSV"),
                                        destination + QStringLiteral("Colli_K2.CSV")}));
    EXPECT_EQ(filesIn(destination),
              (QStringList{QStringLiteral("Colli_.CSV"), QStringLiteral("Colli_K2.CSV")}));
    EXPECT_EQ(readFile(destination + QStringLiteral("Colli_.CSV")), kHeading + kCartonWithoutData);
    EXPECT_EQ(readFile(destination + QStringLiteral("Colli_K2.CSV")),
              kHeading + kFirstCarton + kSecondCarton);
}

TEST_F(CartonExport, TheStatementRunGivesTheRowsOfThePlainJoin) {
    // The first statement adds a second DM0000002 whose shipment 99 does not exist. The third adds
    // DM0000004 under a new shipment, so the join over DM0000001–DM0000009 should give 4 rows.
    execute(
        {"INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (99, 1, 'DM0000002')",
         "INSERT INTO CORVELANE (ID, EXTRA_REF_ORD) VALUES (3, 'A')",
         "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (3, 1, "
         "'DM0000004')"});
    // This runs the SQL with INIZIO/FINE bound and renders every column of each row as text,
    // joined by ';'.
    const auto rows = [&](const QString& sql) {
        fb::Transaction t(context->IBDatabase1());
        fb::Statement select(t, sql.toStdString());
        select.set("INIZIO", QStringLiteral("DM0000001")).set("FINE", QStringLiteral("DM0000009"));
        select.execute();
        const ValueText text(select);
        QStringList lines;
        while (select.fetch()) {
            QStringList values;
            for (int i = 0; i < text.columnCount(); ++i)
                values << text(i);
            lines << values.join(QLatin1Char(';'));
        }
        return lines;
    };
    const QStringList join = rows(TExportCorveLane::joinSql());
    ASSERT_EQ(join.size(), 4);
    // The export's own select must return the same rows, in the same order, as the plain join.
    EXPECT_EQ(rows(TExportCorveLane::selectSql()), join);
}

TEST_F(CartonExport, CleansNamesToLettersDigitsMinusUnderscoreAndSpace) {
    const struct {
        const char* text;
        const char* clean;
    } cases[] = {{"A/1", "A1"},
                 {"A1", "A1"},
                 {"", ""},
                 {"Ö x-y_", " x-y_"},
                 {"../..", ""},
                 {"a\\b:c*?\"<>|d", "abcd"},
                 {"Priorità 2", "Priorit 2"}};
    for (const auto& c : cases)
        EXPECT_EQ(TExportCorveLane::cleanName(QString::fromUtf8(c.text)), QString::fromUtf8(c.clean))
            << c.text;
}

TEST_F(CartonExport, KeysThatCleanAlikeShareOneFileAndADroppedNameLeavesOnlyTheExtension) {
    // "A/1" sorts before "A1": the second key's rows replace the first's in the one file.
    execute({"UPDATE CORVELANE SET EXTRA_REF_ORD = 'A/1' WHERE ID = 2",
             "UPDATE CORVELANE SET EXTRA_REF_ORD = 'A1' WHERE ID = 1"});
    ExportCorveLaneRequest r = request();
    r.name = QStringLiteral("X");
    const ExportCorveLaneResult split = run(r);
    ASSERT_EQ(split.outcome, Outcome::Done);
    EXPECT_EQ(split.files, QStringList{destination + QStringLiteral("X_A1.CSV")});
    const QByteArray rows = readFile(destination + QStringLiteral("X_A1.CSV"));
    EXPECT_TRUE(rows.contains(";DM0000001;")) << rows.constData();
    EXPECT_FALSE(rows.contains(";DM0000003;"));

    // The name cleans to nothing. With the split off, no "_" or key is added, leaving only ".CSV".
    r.name = QStringLiteral("*?/..");
    r.splitText = false;
    const ExportCorveLaneResult dropped = run(r);
    ASSERT_EQ(dropped.outcome, Outcome::Done);
    EXPECT_EQ(dropped.files, QStringList{destination + QStringLiteral(".CSV")});
    EXPECT_TRUE(QFileInfo::exists(destination + QStringLiteral(".CSV")));
}

TEST_F(CartonExport, RefusesBadRequestsWithTheirWarningAndTouchesNothing) {
    const QString script = destination + QStringLiteral("manca.conf");
    const struct {
        const char* what;
        std::function<void(ExportCorveLaneRequest&)> change;
        bool missingScript;
        const char* warning;
    } cases[] = {
        {"empty folder", [](auto& r) { r.directory = QStringLiteral("  "); }, false,
         "Specificare una directory di destinazione"},
        {"missing folder", [&](auto& r) { r.directory = destination + QStringLiteral("non/esiste"); }, false,
         "La directory di destinazione impostata non esiste"},
        {"empty first barcode", [](auto& r) { r.barcodeFrom.clear(); }, false,
         "Specificare un range di barcode per l'export"},
        {"empty last barcode", [](auto& r) { r.barcodeTo = QStringLiteral(" "); }, false,
         "Specificare un range di barcode per l'export"},
        {"empty name", [](auto& r) { r.name.clear(); }, false, "Specificare un nome file"},
        {"missing script", [](auto&) {}, true,
         "Per l'export del file CSV è stato configurata la conversione, ma il file .conf impostato non è "
         "stato "
         "trovato"},
        {"reversed bounds",
         [](auto& r) {
             r.barcodeFrom = QStringLiteral("DM0000003");
             r.barcodeTo = QStringLiteral("DM0000001");
         },
         false, "Nessun record da esportare nel range indicato"},
        {"no such barcodes",
         [](auto& r) {
             r.barcodeFrom = QStringLiteral("X' OR '1'='1");
             r.barcodeTo = QStringLiteral("X'");
         },
         false, "Nessun record da esportare nel range indicato"},
    };
    // Every case must give exactly one warning, no question and no files, whatever check failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        configureScript(c.missingScript ? script : QString());
        ui.messages.clear();
        ui.questions.clear();
        // Text and labels are requested together, so the checks for both outputs apply.
        ExportCorveLaneRequest r = request(ExportCorveLaneRequest::Kind::TextAndLabels);
        c.change(r);
        const ExportCorveLaneResult result = run(r);
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(ui.messageTexts(), QStringList{QString::fromUtf8(c.warning)});
        EXPECT_EQ(ui.messages.front().kind, MessageKind::Warning);
        EXPECT_TRUE(ui.questions.isEmpty());
        EXPECT_TRUE(result.files.isEmpty());
        EXPECT_TRUE(filesIn(destination).isEmpty())
            << filesIn(destination).join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(CartonExport, ABarcodeWithAnApostropheIsAValueLikeAnyOther) {
    // The doubled quote in SQL stores the barcode B'04.
    execute(
        {"INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (1, 3, 'B''04')"});
    ExportCorveLaneRequest r = request();
    // With equal bounds the range is inclusive and selects exactly that carton.
    r.barcodeFrom = r.barcodeTo = QStringLiteral("B'04");
    r.splitText = false;
    const ExportCorveLaneResult result = run(r);
    ASSERT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.exported, 1);
    EXPECT_TRUE(readFile(destination + QStringLiteral("Colli.CSV")).contains(";B'04;"));
}

TEST_F(CartonExport, DecliningTheQuestionWritesNothing) {
    // A `false` answer to the question ends the run before anything is written or reported.
    const ExportCorveLaneResult result = run(request(), false);
    EXPECT_EQ(result.outcome, Outcome::Declined);
    EXPECT_TRUE(ui.messageTexts().isEmpty());
    EXPECT_TRUE(filesIn(destination).isEmpty());
}

TEST_F(CartonExport, CartonsWithoutShipmentAreCountedButNotWritten) {
    // This carton's shipment 99 does not exist.
    execute(
        {"INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (99, 1, 'C001')"});
    ExportCorveLaneRequest r = request();
    r.barcodeFrom = r.barcodeTo = QStringLiteral("C001");
    const ExportCorveLaneResult result = run(r);
    ASSERT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.counted, 1);
    EXPECT_EQ(result.exported, 0);
    // The carton is counted but not written. The file for the empty key still gets its heading.
    EXPECT_EQ(readFile(destination + QStringLiteral("Colli_.CSV")), kHeading);
}

TEST_F(CartonExport, AFileThatCannotBeWrittenIsAnErrorWithoutExportGenerato) {
    // A directory with the second file's name blocks that write.
    ASSERT_TRUE(QDir(destination).mkdir(QStringLiteral("Colli_K2.CSV"))); // in the way of the second file
    const ExportCorveLaneResult result = run(request());
    EXPECT_EQ(result.outcome, Outcome::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Impossibile scrivere il file")))
        << ui.messages[0].text.toStdString();
    // The first file was complete and stays; no temporary file is left.
    EXPECT_EQ(result.files, QStringList{destination + QStringLiteral("Colli_.CSV")});
    EXPECT_EQ(filesIn(destination), QStringList{QStringLiteral("Colli_.CSV")});
}

TEST_F(CartonExport, TheScriptRewritesEachFileInPlaceAndStaysUntouched) {
    // The script lives in the destination folder itself.
    const QString script = destination + QStringLiteral("export.conf");
    // Each script row after [CSV] gives an output column number, a heading, a source field and a
    // type. Here the fields are 9 (Barcode) and 10 (Quantity).
    const QByteArray scriptBytes = "[CSV]\r\n1;Collo;9;A;\r\n2;Quantita;10;A;\r\n";
    writeFile(script, scriptBytes);
    configureScript(script);
    const ExportCorveLaneResult result = run(request());
    ASSERT_EQ(result.outcome, Outcome::Done) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Export generato")});
    EXPECT_EQ(filesIn(destination), (QStringList{QStringLiteral("Colli_.CSV"), QStringLiteral("Colli_K2.CSV"),
                                                 QStringLiteral("export.conf")}));
    EXPECT_EQ(readFile(script), scriptBytes);
    // Each converted row ends with ';' and CR LF. The carton without data has an empty quantity,
    // which type A lets through.
    EXPECT_EQ(readFile(destination + QStringLiteral("Colli_.CSV")), "Collo;Quantita;\r\nDM0000003;;\r\n");
    EXPECT_EQ(readFile(destination + QStringLiteral("Colli_K2.CSV")),
              "Collo;Quantita;\r\nDM0000001;3;\r\nDM0000002;5;\r\n");
}

TEST_F(CartonExport, AFailedConversionKeepsTheDataUnderItsOwnNameAndEndsTheExport) {
    const QString script = destination + QStringLiteral("export.conf");
    const struct {
        const char* what;
        QByteArray script;
        const char* reason; // the text after the first line of the error
    } cases[] = {
        // The carton without data has no quantity.
        {"anomalies", "[CSV]\r\n1;Collo;9;A;\r\n2;Quantita;10;N;\r\n",
         "Riga n. 1, Colonna Quantita, Il dato: \"\" non è numerico"},
        {"bad script", "[CSV]\r\n1;Collo;9;Z;\r\n", "Script di conversione non valido, riga 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder, script included, is emptied before each case. The script is written again
        // just below.
        for (const QString& name : filesIn(destination))
            QFile::remove(destination + name);
        ui.messages.clear();
        writeFile(script, c.script);
        configureScript(script);
        ExportCorveLaneRequest r = request();
        // Excel output makes the exporter convert each CSV. The first file fails, which ends the
        // run before the second.
        r.fileType = ExportCorveLaneRequest::FileType::Excel;
        const ExportCorveLaneResult result = run(r);
        EXPECT_EQ(result.outcome, Outcome::Failed);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
        // The message starts with the native path of the failed file, then a lone CR, then the
        // reason.
        const QString expectedStart =
            QStringLiteral("Impossibile convertire file \"%1\"\r%2")
                .arg(QDir::toNativeSeparators(destination + QStringLiteral("Colli_.CSV")),
                     QString::fromUtf8(c.reason));
        EXPECT_TRUE(ui.messages[0].text.startsWith(expectedStart)) << ui.messages[0].text.toStdString();
        // The first file failed: it keeps its unconverted data, the second was never
        // converted, no Excel workbook, the script as it was.
        EXPECT_EQ(readFile(destination + QStringLiteral("Colli_.CSV")), kHeading + kCartonWithoutData);
        EXPECT_EQ(readFile(destination + QStringLiteral("Colli_K2.CSV")),
                  kHeading + kFirstCarton + kSecondCarton);
        EXPECT_EQ(readFile(script), c.script);
        QStringList left = filesIn(destination);
        // An anomaly report may be left beside the files and is not checked.
        left.removeAll(QStringLiteral("Anomalie.txt"));
        EXPECT_EQ(left, (QStringList{QStringLiteral("Colli_.CSV"), QStringLiteral("Colli_K2.CSV"),
                                     QStringLiteral("export.conf")}));
    }
}

TEST_F(CartonExport, ExcelWorkbooksHoldTheTextFilesCellForCell) {
    ExportCorveLaneRequest text = request();
    // The CSV reference files go into a subfolder, so the Excel run's folder can be compared on
    // its own.
    text.directory = destination + QStringLiteral("csv");
    ASSERT_TRUE(QDir().mkpath(text.directory));
    ASSERT_EQ(run(text).outcome, Outcome::Done);

    ExportCorveLaneRequest excel = request();
    excel.fileType = ExportCorveLaneRequest::FileType::Excel;
    const ExportCorveLaneResult result = run(excel);
    ASSERT_EQ(result.outcome, Outcome::Done) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(result.files, (QStringList{destination + QStringLiteral("Colli_.xlsx"),
                                         destination + QStringLiteral("Colli_K2.xlsx")}));
    // Only workbooks are left; no intermediate CSV stays beside them.
    EXPECT_EQ(filesIn(destination),
              (QStringList{QStringLiteral("Colli_.xlsx"), QStringLiteral("Colli_K2.xlsx")}));

    for (const char* name : {"Colli_", "Colli_K2"}) {
        SCOPED_TRACE(name);
        const QString csv = text.directory + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".CSV");
        QList<QStringList> expected;
        for (const QByteArray& row : readFile(csv).split('\n')) {
            if (row.isEmpty())
                continue;
            // chopped(1) drops the CR left after splitting on LF. The bytes are then decoded from
            // Windows-1252 and split into cells.
            QStringList cells = text::fromWindows1252(row.chopped(1)).split(QLatin1Char(';'));
            while (!cells.isEmpty() && cells.back().isEmpty())
                cells.removeLast(); // an empty value leaves its cell out
            expected << cells;
        }
        const test::XlsxSheet sheet =
            test::XlsxSheet::read(destination + QLatin1String(name) + QStringLiteral(".xlsx"));
        ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
        EXPECT_EQ(sheet.rows, expected);
        // Every cell must be stored as text.
        EXPECT_TRUE(sheet.nonTextCells.isEmpty()) << sheet.nonTextCells.join(QLatin1Char(' ')).toStdString();
    }
    // Leading zeros, decimal commas and dates came through as text.
    const test::XlsxSheet sheet = test::XlsxSheet::read(destination + QStringLiteral("Colli_K2.xlsx"));
    ASSERT_EQ(sheet.rows.size(), 3);
    // Zero-based cell 41 is heading column 42. Cells 43, 18 and 1 are the client barcode, COD and
    // date of carton DM0000001.
    EXPECT_EQ(sheet.rows[0][41], QStringLiteral("Priorità sposa"));
    EXPECT_EQ(sheet.rows[1][43], QStringLiteral("007"));
    EXPECT_EQ(sheet.rows[1][18], QStringLiteral("125,5"));
    EXPECT_EQ(sheet.rows[1][1], QStringLiteral("05/03/2024"));
}

TEST_F(CartonExport, SplitLabelsMakeOnePdfPerKeyThatReadsBack) {
    // A script that does not exist: labels alone neither check nor use it.
    configureScript(destination + QStringLiteral("manca.conf"));
    // The Excel file type does not apply to labels; the output is still PDF.
    ExportCorveLaneRequest r = request(ExportCorveLaneRequest::Kind::Labels);
    r.fileType = ExportCorveLaneRequest::FileType::Excel;
    const ExportCorveLaneResult result = run(r);
    ASSERT_EQ(result.outcome, Outcome::Done) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    // There are three labels in all. The empty key gets a one-page PDF, and K2 gets two pages, one
    // per carton in barcode order.
    EXPECT_EQ(result.labels, 3);
    EXPECT_EQ(result.files, (QStringList{destination + QStringLiteral("Colli_.PDF"),
                                         destination + QStringLiteral("Colli_K2.PDF")}));
    EXPECT_EQ(filesIn(destination),
              (QStringList{QStringLiteral("Colli_.PDF"), QStringLiteral("Colli_K2.PDF")}));

    using test::PdfTools;
    EXPECT_EQ(PdfTools::pages(destination + QStringLiteral("Colli_.PDF")), 1);
    EXPECT_EQ(PdfTools::pageBarcodes(destination + QStringLiteral("Colli_.PDF"), 1),
              QStringList{"DM0000003"});
    const QString pdf = destination + QStringLiteral("Colli_K2.PDF");
    ASSERT_EQ(PdfTools::pages(pdf), 2);
    const QString first = PdfTools::pageText(pdf, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Mercè Roma"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Extra Ref. Ord.: K/2"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Articolo: SNK-01"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Paia: 12"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Colli su pallet: 4"))) << first.toStdString();
    EXPECT_EQ(PdfTools::pageBarcodes(pdf, 1), QStringList{"DM0000001"});
    // A NULL pair count prints as 0.
    EXPECT_TRUE(PdfTools::pageText(pdf, 2).contains(QStringLiteral("Paia: 0")));
    EXPECT_EQ(PdfTools::pageBarcodes(pdf, 2), QStringList{"DM0000002"});
    // The job files were removed from the working folder.
    EXPECT_TRUE(
        QDir(context->GetV(QStringLiteral("TempDir"))).entryList({QStringLiteral("*.xml")}).isEmpty());
}

TEST_F(CartonExport, TextAndLabelsTogetherWithoutSplitWriteOneOfEach) {
    ExportCorveLaneRequest r = request(ExportCorveLaneRequest::Kind::TextAndLabels);
    r.splitText = false;
    r.splitLabels = false;
    const ExportCorveLaneResult result = run(r);
    ASSERT_EQ(result.outcome, Outcome::Done) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(result.files, (QStringList{destination + QStringLiteral("Colli.CSV"),
                                         destination + QStringLiteral("Colli.PDF")}));
    // Without the label split, all three labels share one PDF.
    EXPECT_EQ(test::PdfTools::pages(destination + QStringLiteral("Colli.PDF")), 3);
    EXPECT_EQ(readFile(destination + QStringLiteral("Colli.CSV")),
              kHeading + kCartonWithoutData + kFirstCarton + kSecondCarton);
}

TEST_F(CartonExport, EditingTheLayoutOpensItInsteadOfWritingPdfs) {
    ExportCorveLaneRequest r = request(ExportCorveLaneRequest::Kind::Labels);
    r.splitLabels = false;
    r.editLayout = true;
    QStringList opened;
    ui.answers = {true};
    TExportCorveLane exporter(*context, ui, clock);
    // The opener stands in for launching the layout editor. It records the path and reports
    // success.
    exporter.setDocumentOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    const ExportCorveLaneResult result = exporter.run(r);
    ASSERT_EQ(result.outcome, Outcome::Done) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    // The layout is found under the BinDir setting. No PDF or CSV is written when editing.
    EXPECT_EQ(opened, QStringList{TExportCorveLane::layoutPath(context->GetV(QStringLiteral("BinDir")))});
    EXPECT_TRUE(result.files.isEmpty());
    EXPECT_TRUE(filesIn(destination).isEmpty());
}
