/*
 * Exercises hand-picked acquisition of a shipment file from start to end. Each test writes CSV
 * lines built from carton fields, adjusts the depositor's columns or the global settings, and runs
 * acquire with scripted answers. It then inspects the memo, messages, questions and reviews
 * recorded by ui, the rows of the main archive and the status of the pre-load session's
 * identifiers. The converter, the writing stage and the sender registry are assigned through
 * fixture pointers before acquire; the types below give them fixed behaviour. Parameterised suites
 * cover the blocking findings and every way out after preparation, and the other tests cover
 * options, preparation stops, the bare analysis, sender modes, conversion and the post2020
 * standard.
 */
#include "tests/intake/AcquisitionFixture.h"

#include "app/ScriptShipmentFileConverter.h"
#include "intake/FileAnalysis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <stdexcept>
#include <string>

using namespace corvelane;
using test::carton;
using test::count;
using test::execute;
using test::Fields;
using Outcome = AcquisitionResult::Outcome;
using Option = ImportConsole::Option;

namespace {

// The warning shown when a file is refused, and the final confirmation question; tests check that
// the question is absent on a refusal and present on a clean file.
const QString kRefusal = QStringLiteral("Acquisizione non consentita");
const QString kQuestion = QStringLiteral("Acquisire il file?");

// The fixture base supplies acquire, writeFile, depositor, setGlobal, count, the databases and the
// scripted ui used by every test below.
class HandPickedAcquisitionTest : public ::testing::Test, protected test::AcquisitionFixture {};

// One blocking finding per file: the memo lists exactly the analysis start and the finding,
// the acquisition is refused without the question, and everything is put back.
struct BlockingCase {
    const char* name;
    std::vector<Fields> lines;
    const char* depositor; // assignments on the demo depositor, or null
    const char* mainSetup; // SQL run on the main archive first, or null
    // Memo lines expected after "Inizio analisi file", in order.
    QStringList findings;
};

// Each case blocks for one reason. In the Tot. Q.ty case each carton has Quantity 2 and total 5,
// so the sum 4 differs from 5. The City case changes the carton's city from Milano to Monza within
// shipment 13. The Province case gives RM where the carton's postcode 20121 maps to MI.
std::vector<BlockingCase> blockingCases() {
    return {
        {"File Number already acquired",
         {carton("FA", "11")},
         nullptr,
         "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR) VALUES (900, 'FA', 99)",
         {"Il file con File Number [01] \"FA\" è già stato acquisito"}},
        {"Shipment No already acquired",
         {carton("FB", "501"), carton("FB", "12")},
         nullptr,
         "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR) VALUES (901, 'OLD', 501)",
         {"Il file contiene un Shipment No [03]già precedentemente acquisito: \"501\""}},
        {"City changing within a shipment",
         {carton("FC", "13", {{31, "2"}}), carton("FC", "13", {{15, "Monza"}, {31, "2"}})},
         nullptr,
         nullptr,
         {"Variazione dato destinatario (City [15]) a parità di Shipment No [03] (13)",
          "Valore riga precedente 1: \"Milano\"", "Valore riga corrente 2: \"Monza\""}},
        {"RS mixed with an empty RS",
         {carton("FD", "14", {{29, "RS"}, {31, "2"}}), carton("FD", "14", {{31, "2"}})},
         nullptr,
         nullptr,
         {"Shipment No [03] 14 presenta righe con RS [29] differente"}},
        {"Tot. Q.ty other than the sum of the quantities",
         {carton("FE", "15", {{10, "2"}, {31, "5"}}), carton("FE", "15", {{10, "2"}, {31, "5"}})},
         "ABILITA_CONTROLLI_EXIT = 1",
         nullptr,
         {"Shipment No [03] 15 presenta un Tot. Q.ty shipment [31] che non coincide con la somma delle "
          "Quantity [10]"}},
        {"Postcode not in CAP_PROVINCE",
         {carton("FF", "16", {{14, "99999"}})},
         "ABILITA_CONTROLLI_EXIT = 1",
         nullptr,
         {"Il Post code [14] \"99999\" non è stato trovato nella tabella CAP_PROVINCE (Shipment no. [03] "
          "16)"}},
        {"Province other than the postcode's",
         {carton("FG", "17", {{35, "RM"}})},
         "ABILITA_CONTROLLI_EXIT = 1",
         nullptr,
         {"Il Post code [14] \"20121\" risulta collegato alla Cust. Deliv. Province [35] \"MI\", mentre nel "
          "file è "
          "riportata la Cust. Deliv. Province [35] \"RM\" (Shipment no. [03]17)"}},
        // The pre-load leaves a quantity that does not read empty in the integrated file: the
        // quantity check reports it instead of stopping on a conversion error.
        {"Quantity that does not read",
         {carton("FH", "18", {{10, "tre"}, {31, "3"}})},
         "ABILITA_CONS_QTA = 1",
         nullptr,
         {"Riga 1: valore \"\" non valido per il campo numerico Quantity [10]"}},
        {"Consignee code missing",
         {carton("FI", "19", {{34, "AB"}})},
         "CODICEDESTINATARIOFULL = 1",
         nullptr,
         {"La riga n° 1 non ha un valore per CUST_DELIVERY_CODE_FULL [88] ma manca anche CUST_NAME_CODE "
          "[87]"}},
    };
}

// gtest prints a parameter through PrintTo in failure output; printing only the name keeps that
// output readable.
void PrintTo(const BlockingCase& c, std::ostream* os) {
    *os << c.name;
}

// The case's name as a test name: its words run together, each capitalised.
std::string testName(const char* name) {
    std::string result;
    bool wordStart = true;
    // Any character that is not alphanumeric only marks a word boundary and is dropped, so "File
    // Number already acquired" becomes "FileNumberAlreadyAcquired"; gtest accepts only
    // alphanumerics and underscores in parameter names.
    for (const char* p = name; *p; ++p) {
        // isalnum and toupper need a value representable as unsigned char; a plain char with the
        // high bit set would be negative.
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (!std::isalnum(ch)) {
            wordStart = true;
            continue;
        }
        result += wordStart ? char(std::toupper(ch)) : char(ch);
        wordStart = false;
    }
    return result;
}

class BlockingFindings : public ::testing::TestWithParam<BlockingCase>, protected test::AcquisitionFixture {};

TEST_P(BlockingFindings, RefuseAndCleanUp) {
    const BlockingCase& c = GetParam();
    // The case's depositor assignments, or null, are applied before the main archive's setup SQL.
    depositor(c.depositor);
    if (c.mainSetup)
        execute(*main, c.mainSetup);
    // Messages and questions left over from setup are dropped, so the checks below see exactly
    // what this acquisition produced.
    ui.messages.clear();
    ui.questions.clear();
    // The file is written with a header line and the option set; after the refusal the option must
    // read the same as before the run.
    console->setOption(Option::SaltaPrimaRiga, true);
    // Counted before the run, so the test can show that the refusal adds no row.
    const qint64 shipments = count(*main, "CORVELANE");

    const QString file = writeFile(QStringLiteral("spedizioni.csv"), c.lines, true);
    EXPECT_EQ(acquire(file, true), Outcome::Refused);

    // Only the analysis start line and the case's findings: no closing "Analisi file terminata"
    // line on a blocking file.
    EXPECT_EQ(ui.memoLines, QStringList{QStringLiteral("Inizio analisi file")} + c.findings);
    ASSERT_EQ(ui.messages.size(), 1u) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(ui.messages[0].text, kRefusal);
    EXPECT_FALSE(ui.questions.contains(kQuestion));
    EXPECT_EQ(count(*main, "CORVELANE"), shipments);
    // There is at least one identifier, and each one carries ERRORE after a refusal.
    EXPECT_FALSE(lastSessionStatuses().isEmpty());
    EXPECT_EQ(lastSessionStatuses().filter(QStringLiteral("ERRORE")).size(), lastSessionStatuses().size());
    EXPECT_TRUE(console->option(Option::SaltaPrimaRiga));              // as it was when the acquisition began
    EXPECT_TRUE(console->fileName().contains(QStringLiteral("0000"))); // the integrated file
    EXPECT_TRUE(ui.unexpected.isEmpty()) << ui.unexpected.join(QLatin1Char('|')).toStdString();
}

// The name function turns each case name into the test's suffix through testName.
INSTANTIATE_TEST_SUITE_P(HandPickedAcquisition, BlockingFindings, ::testing::ValuesIn(blockingCases()),
                         [](const ::testing::TestParamInfo<BlockingCase>& testCase) {
                             return testName(testCase.param.name);
                         });

// A clean file reaches the question; No leaves nothing behind and marks the identifiers.
TEST_F(HandPickedAcquisitionTest, CleanFileReachesTheQuestionAndNoLeavesNothing) {
    // With the exit and quantity checks on, a clean file must pass those checks too.
    depositor("ABILITA_CONTROLLI_EXIT = 1, ABILITA_CONS_QTA = 1");
    const QString file =
        writeFile(QStringLiteral("pulito.csv"), {carton("2024-CLEAN", "21"), carton("2024-CLEAN", "22")});
    // acquire's second argument answers "Acquisire il file?"; false declines.
    EXPECT_EQ(acquire(file, false), Outcome::Declined);

    EXPECT_EQ(ui.memoLines,
              (QStringList{QStringLiteral("Inizio analisi file"), QStringLiteral("Analisi file terminata")}));
    EXPECT_EQ(ui.questions, QStringList{kQuestion});
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(count(*main, "CORVELANE"), 0);
    // Shipments 21 and 22 give two identifiers, and both carry ERRORE after the No.
    EXPECT_EQ(lastSessionStatuses(), (QStringList{QStringLiteral("ERRORE"), QStringLiteral("ERRORE")}));
    EXPECT_EQ(console->lastFileNumber(), QStringLiteral("2024-CLEAN"));
    // The pre-load's outcome was shown for the answer, under the window's caption.
    ASSERT_EQ(ui.reviews.size(), 1u);
    EXPECT_EQ(ui.reviews[0].first, QStringLiteral("Pre-Load CorveLane - Utente: demo - Ditta: Demo S.r.l."));
    EXPECT_TRUE(ui.unexpected.isEmpty());
}

TEST_F(HandPickedAcquisitionTest, YesHandsTheAnalysisToTheWritingStage) {
    // The stage records what it is handed; assigning it to writing makes a Yes reach it.
    test::RecordingWritingStage stage;
    writing = &stage;
    console->setOption(Option::SaltaPrimaRiga, true);
    const QString file = writeFile(QStringLiteral("spedizioni.csv"), {carton("F-YES", "31")}, true);
    EXPECT_EQ(acquire(file, true), Outcome::Acquired);

    EXPECT_EQ(stage.calls, 1);
    EXPECT_EQ(stage.fileNumber, QStringLiteral("F-YES"));
    EXPECT_GT(stage.session, 0);
    // The integrated file is named by the session number padded to seven digits with zeros,
    // followed by the original name: session 12 gives 0000012spedizioni.csv.
    EXPECT_EQ(QFileInfo(stage.integratedFile).fileName(),
              QStringLiteral("%1spedizioni.csv").arg(stage.session, 7, 10, QLatin1Char('0')));
    // The stage must be called while the acquisition's transaction is still open.
    EXPECT_TRUE(stage.transactionActive);
    EXPECT_TRUE(stage.postcodes);
    // The identifier stays ASSEGNATO only because the stage reported the file as acquired.
    EXPECT_EQ(lastSessionStatuses(), QStringList{QStringLiteral("ASSEGNATO")});
    EXPECT_TRUE(console->option(Option::SaltaPrimaRiga));
    // The result: the File Number written, the integrated file the console now shows, the
    // question asked.
    EXPECT_EQ(last.fileNumber, QStringLiteral("F-YES"));
    EXPECT_EQ(last.fileNumbersWritten, QStringList{QStringLiteral("F-YES")});
    EXPECT_EQ(last.shownFile, stage.integratedFile);
    EXPECT_EQ(console->fileName(), stage.integratedFile);
    ASSERT_FALSE(last.messages.empty());
    EXPECT_EQ(last.messages.back(), (ShownMessage{MessageKind::Question, kQuestion}));

    // A writing stage that does not acquire the file leaves the identifiers marked.
    stage.result = false;
    console->setOption(Option::SaltaPrimaRiga, false);
    const QString other = writeFile(QStringLiteral("altro.csv"), {carton("F-NOT", "32")});
    // A stage that reports false turns a Yes into Refused.
    EXPECT_EQ(acquire(other, true), Outcome::Refused);
    EXPECT_EQ(lastSessionStatuses(), QStringList{QStringLiteral("ERRORE")});
}

// A conversion that copies the file as it stands and remembers where it wrote.
struct CopyingConverter : ShipmentFileConverter {
    QString destination;
    // Only the origin, the destination and the skip flag are used; the first argument is ignored.
    Outcome convert(const QString&, const QString& origin, const QString& to, bool skipFirstLine) override {
        destination = to;
        QFile in(origin), out(to);
        // If either file fails to open, the result is Failed with a message.
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {Outcome::Status::Failed, QStringLiteral("copia non riuscita"), {}};
        // Dropping the first line here is what the skip option asks of a conversion.
        if (skipFirstLine)
            in.readLine();
        out.write(in.readAll());
        return {Outcome::Status::Ok, {}, {}};
    }
};

// A writing stage that acquires the file, does not, or fails outright.
struct EndingWritingStage : WritingStage {
    // The end field picks the behaviour of write; it is Writes unless a test sets it.
    enum class End { Writes, DoesNotWrite, Throws } end = End::Writes;
    WritingOutcome write(const WritingInput& input) override {
        if (end == End::Throws)
            throw std::runtime_error("guasto simulato");
        // The outcome acquires the file only for Writes, and hands back the File Number that the
        // analysis found.
        return {end == End::Writes, input.findings.fileNumber, {}};
    }
};

// Every way out after the preparation: the conversion's private folder goes, and the
// identifiers stay assigned only when the file was acquired.
struct WayOutCase {
    const char* name;
    bool answer; // to "Acquisire il file?"
    EndingWritingStage::End end;
    Outcome outcome;
    const char* status; // of the session's identifiers afterwards
};

void PrintTo(const WayOutCase& c, std::ostream* os) {
    *os << c.name;
}

class OneCleanUpOnEveryWayOut : public ::testing::TestWithParam<WayOutCase>,
                                protected test::AcquisitionFixture {};

TEST_P(OneCleanUpOnEveryWayOut, FilesGoAndIdentifiersAreSettled) {
    const WayOutCase& c = GetParam();
    CopyingConverter copying;
    converter = &copying;
    EndingWritingStage stage;
    stage.end = c.end;
    writing = &stage;
    // Pointing the conversion configuration at an existing file sends the acquisition through the
    // converter, which is why destination must be set afterwards.
    setGlobal(QStringLiteral("CorvelaneConfConvCSV"), writeFile(QStringLiteral("copia.conf"), {}));

    EXPECT_EQ(acquire(writeFile(QStringLiteral("spedizioni.csv"), {carton("F-OUT", "51")}), c.answer),
              c.outcome);
    ASSERT_FALSE(copying.destination.isEmpty());
    // The destination's folder is the conversion's private folder; it must be gone on every way
    // out, including when the writing stage throws.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copying.destination).absolutePath()));
    EXPECT_EQ(lastSessionStatuses(), QStringList{QLatin1String(c.status)});
    EXPECT_EQ(last.fileNumber, QStringLiteral("F-OUT"));
}

// Only a Yes with a stage that writes keeps ASSEGNATO. A No, a stage that writes nothing, and a
// stage that throws all leave ERRORE, and the throw ends as Failed.
INSTANTIATE_TEST_SUITE_P(
    HandPickedAcquisition, OneCleanUpOnEveryWayOut,
    ::testing::Values(
        WayOutCase{"Acquired", true, EndingWritingStage::End::Writes, Outcome::Acquired, "ASSEGNATO"},
        WayOutCase{"Declined", false, EndingWritingStage::End::Writes, Outcome::Declined, "ERRORE"},
        WayOutCase{"NotWritten", true, EndingWritingStage::End::DoesNotWrite, Outcome::Refused, "ERRORE"},
        WayOutCase{"WritingFailed", true, EndingWritingStage::End::Throws, Outcome::Failed, "ERRORE"}),
    [](const ::testing::TestParamInfo<WayOutCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(HandPickedAcquisitionTest, WithoutAWritingStageTheMemoSaysSoAndNothingIsKept) {
    // No writing stage is assigned, so even a Yes ends Refused, with the memo's last line saying
    // why.
    const QString file = writeFile(QStringLiteral("spedizioni.csv"), {carton("F-NOSTAGE", "41")});
    EXPECT_EQ(acquire(file, true), Outcome::Refused);
    EXPECT_EQ(ui.memoLines.last(),
              QStringLiteral("Scrittura delle spedizioni non disponibile in questa installazione: il "
                             "file non è stato acquisito"));
    EXPECT_EQ(lastSessionStatuses(), QStringList{QStringLiteral("ERRORE")});
}

TEST_F(HandPickedAcquisitionTest, MissingBarcodesAreListedAndChangeTheQuestion) {
    // The empty barcode (field 9) on the first line is listed but does not block: the file still
    // reaches a question, now the longer one naming the missing field, and it is answered No.
    const QString file = writeFile(QStringLiteral("barcode.csv"), {carton("F-BC", "51", {{9, ""}, {31, "2"}}),
                                                                   carton("F-BC", "51", {{31, "2"}})});
    EXPECT_EQ(acquire(file, false), Outcome::Declined);
    EXPECT_EQ(ui.memoLines, (QStringList{QStringLiteral("Inizio analisi file"),
                                         QStringLiteral("Riga 1: Barcode [09] mancante"),
                                         QStringLiteral("Analisi file terminata")}));
    // Inside the question text, \r separates its lines.
    EXPECT_EQ(ui.questions,
              QStringList{QStringLiteral("Attenzione\rSono stati rilevati dei dati mancanti:\r\r- Barcode "
                                         "[09]\r\rConfermare comunque l'acquisizione?")});
}

// The options that change the findings.
TEST_F(HandPickedAcquisitionTest, OptionsChangeTheFindings) {
    // Shipment No 61 and the order reference ERO-OLD are already in the main archive, and postcode
    // 00123 is given province XX in the postcode table.
    execute(*main, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, EXTRA_REF_ORD) VALUES (1, 'OLD', 61, "
                   "'ERO-OLD')");
    execute(*dispenser, "INSERT INTO CAP_PROVINCE (CAP, PROVINCIA) VALUES ('00123', 'XX')");

    {
        SCOPED_TRACE("import checks disabled: an acquired Shipment No and mixed RS pass");
        // With import checks disabled, the acquired Shipment No 61 and the RS values RS and LS on
        // one shipment no longer block.
        setGlobal(QStringLiteral("DisabilitaControlliImport"), QStringLiteral("1"));
        const QString file =
            writeFile(QStringLiteral("o1.csv"), {carton("O1", "61", {{29, "RS"}, {31, "2"}}),
                                                 carton("O1", "61", {{29, "LS"}, {31, "2"}})});
        EXPECT_EQ(acquire(file), Outcome::Declined);
        EXPECT_EQ(ui.questions.last(), kQuestion);
        // Each block puts its settings back, so the next one starts from the defaults.
        setGlobal(QStringLiteral("DisabilitaControlliImport"), std::nullopt);
    }
    {
        SCOPED_TRACE("import checks disabled: postcode findings name no shipment");
        setGlobal(QStringLiteral("DisabilitaControlliImport"), QStringLiteral("1"));
        depositor("ABILITA_CONTROLLI_EXIT = 1");
        // The postcode findings still block but name no shipment, and the second line's empty
        // postcode gives a finding of its own.
        const QString file = writeFile(QStringLiteral("o1b.csv"), {carton("O1B", "62", {{14, "99999"}}),
                                                                   carton("O1B", "63", {{14, ""}})});
        EXPECT_EQ(acquire(file), Outcome::Refused);
        EXPECT_EQ(
            ui.memoLines.mid(1),
            (QStringList{
                QStringLiteral("Il Post code [14] \"99999\" non è stato trovato nella tabella CAP_PROVINCE"),
                QStringLiteral("Trovato un destinatario senza Post code [14]")}));
        setGlobal(QStringLiteral("DisabilitaControlliImport"), std::nullopt);
    }
    {
        SCOPED_TRACE("address errors made non-blocking");
        depositor("ABILITA_CONTROLLI_EXIT = 1");
        // The same unknown postcode 99999 blocks only while this option is off.
        console->setOption(Option::ErroriIndirizzoNonBloccanti, true);
        const QString file = writeFile(QStringLiteral("o2.csv"), {carton("O2", "64", {{14, "99999"}})});
        EXPECT_EQ(acquire(file), Outcome::Declined);
        EXPECT_EQ(ui.questions.last(), kQuestion);
        console->setOption(Option::ErroriIndirizzoNonBloccanti, false);
        EXPECT_EQ(acquire(writeFile(QStringLiteral("o2b.csv"), {carton("O2B", "64", {{14, "99999"}})})),
                  Outcome::Refused);
    }
    {
        // Postcode 123 is padded to five digits before the lookup, so it matches 00123 with
        // province XX; YY differs and is reported with the padded code.
        SCOPED_TRACE("postcode 123 is looked up as 00123");
        depositor("ABILITA_CONTROLLI_EXIT = 1");
        EXPECT_EQ(
            acquire(writeFile(QStringLiteral("o3.csv"), {carton("O3", "65", {{14, "123"}, {35, "XX"}})})),
            Outcome::Declined);
        EXPECT_EQ(
            acquire(writeFile(QStringLiteral("o3b.csv"), {carton("O3B", "66", {{14, "123"}, {35, "YY"}})})),
            Outcome::Refused);
        EXPECT_EQ(
            ui.memoLines.last(),
            QStringLiteral(
                "Il Post code [14] \"00123\" risulta collegato alla Cust. Deliv. Province [35] \"XX\", "
                "mentre nel file è riportata la Cust. Deliv. Province [35] \"YY\" (Shipment no. [03]66)"));
    }
    {
        SCOPED_TRACE("consignees grouped by Extra Ref. Ord.");
        depositor();
        // With this setting, consignee data are compared per Extra Ref Ord (field 30), so
        // shipments 67 and 68 under ERO1 clash on city.
        setGlobal(QStringLiteral("ControlliDestSuExtraRefOrd"), QStringLiteral("1"));
        // Two shipments of one order reference, to two cities.
        EXPECT_EQ(
            acquire(writeFile(QStringLiteral("o4.csv"), {carton("O4", "67", {{30, "ERO1"}}),
                                                         carton("O4", "68", {{30, "ERO1"}, {15, "Roma"}})})),
            Outcome::Refused);
        EXPECT_EQ(ui.memoLines.mid(1),
                  (QStringList{QStringLiteral("Variazione dato destinatario (City [15]) a parità di "
                                              "Extra Ref Ord [30] (ERO1)"),
                               QStringLiteral("Valore riga precedente 1: \"Milano\""),
                               QStringLiteral("Valore riga corrente 2: \"Roma\"")}));
        // Every reference is examined: an empty one and one already acquired.
        EXPECT_EQ(acquire(writeFile(QStringLiteral("o5.csv"),
                                    {carton("O5", "69", {{30, "ERO-OLD"}}), carton("O5", "70")})),
                  Outcome::Refused);
        EXPECT_EQ(ui.memoLines.mid(1),
                  (QStringList{
                      QStringLiteral("Il file contiene un Extra Ref. [30]Ord. già precedentemente acquisito: "
                                     "\"ERO-OLD\""),
                      QStringLiteral("Extra Ref. Ord. [30] non è valorizzato per tutte le righe del file")}));
        // The same reference on one consignee passes.
        EXPECT_EQ(acquire(writeFile(QStringLiteral("o6.csv"), {carton("O6", "71", {{30, "ERO2"}}),
                                                               carton("O6", "72", {{30, "ERO2"}})})),
                  Outcome::Declined);
        setGlobal(QStringLiteral("ControlliDestSuExtraRefOrd"), std::nullopt);
    }
    EXPECT_TRUE(ui.unexpected.isEmpty()) << ui.unexpected.join(QLatin1Char('|')).toStdString();
}

// Stops of the preparation, each with its message, before or after the pre-load.
TEST_F(HandPickedAcquisitionTest, PreparationStops) {
    const QString file = writeFile(QStringLiteral("prep.csv"), {carton("P1", "81")});
    // Each stop must leave exactly the given message; the outcome only has to differ from
    // Declined.
    const auto stopsWith = [&](const QString& message) {
        ui.messages.clear();
        EXPECT_NE(acquire(file), Outcome::Declined);
        EXPECT_EQ(ui.messageTexts(), QStringList{message});
    };
    {
        SCOPED_TRACE("no file, a file that is gone");
        // With no file name set, the acquisition is built directly from the console's request,
        // with null for the other three pieces, and it stops at once.
        console->setFileName(QString());
        InteractionPreLoadPresenter presenter(ui);
        EXPECT_EQ(HandPickedAcquisition(console->acquisitionRequest(), &presenter, nullptr, nullptr, nullptr)
                      .run()
                      .outcome,
                  Outcome::Refused);
        EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Selezionare un file")});
        ui.messages.clear();
        EXPECT_EQ(acquire(file + QStringLiteral(".gone")), Outcome::Refused);
        EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Il file impostato non esiste")});
    }
    {
        SCOPED_TRACE("a name over 50 characters asks first");
        // 48 letters plus ".csv" make 52 characters, over the limit of 50; the scripted answer
        // false declines going on.
        const QString longName =
            writeFile(QString(48, QLatin1Char('n')) + QStringLiteral(".csv"), {carton("P2", "82")});
        console->setFileName(longName);
        InteractionPreLoadPresenter presenter(ui);
        ui.answers.push_back(false);
        EXPECT_EQ(HandPickedAcquisition(console->acquisitionRequest(), &presenter, nullptr, nullptr, nullptr)
                      .run()
                      .outcome,
                  Outcome::Refused);
        EXPECT_EQ(ui.questions.last(),
                  QStringLiteral("Attenzione: il nome file è troppo lungo (max 50 car.).\rDurante "
                                 "la creazione dei contatti il nome verrà troncato.\rContinuare lo "
                                 "stesso?"));
        EXPECT_TRUE(ui.reviews.empty()); // no pre-load
    }
    {
        SCOPED_TRACE("depositor and warehouse database");
        // Each setting is removed or broken in turn and restored before the next, so each stop is
        // reached on its own.
        setGlobal(QStringLiteral("DepositanteDepotrix"), std::nullopt);
        stopsWith(QStringLiteral("Manca l'impostazione del depositante Depotrix"));
        setGlobal(QStringLiteral("DepositanteDepotrix"), QStringLiteral("DEMO"));
        setGlobal(QStringLiteral("ArchivioLog"), std::nullopt);
        stopsWith(QStringLiteral("Manca l'impostazione dell'archivio Depotrix"));
        setGlobal(QStringLiteral("ArchivioLog"), installation.home() + QStringLiteral("dati/nessuno.fdb"));
        stopsWith(QStringLiteral("Attenzione: l'archivio Depotrix impostato non esiste"));
        // A missing warehouse archive is reported, not created.
        EXPECT_FALSE(QFileInfo::exists(installation.home() + QStringLiteral("dati/nessuno.fdb")));
        setGlobal(QStringLiteral("ArchivioLog"), demo().warehouseDatabase());
        depositor("SIGLASEGNACARTONE = NULL");
        stopsWith(
            QStringLiteral("Attenzione: il depositante Depotrix \"DEMO\" non ha la sigla segnacartone"));
        depositor();
    }
    {
        SCOPED_TRACE("sender modes that need the registry");
        // The sender-mode column is added to the depositor table; mode 3 needs a registry, and
        // with none assigned the preparation stops.
        execute(*warehouse, "ALTER TABLE CLIENTIDEP ADD MODOGESTIONEMITTENTE SMALLINT");
        execute(*warehouse, "UPDATE CLIENTIDEP SET MODOGESTIONEMITTENTE = 3");
        stopsWith(QStringLiteral(
            "Attenzione: il depositante Depotrix ha Modalità gestione Mittente impostata su "
            "\"Riconoscimento codice\" ma c'è un errore di configurazione\r\rIl registro mittenti "
            "(ZelkoDesk) non è disponibile in questa installazione"));
        EXPECT_TRUE(ui.reviews.empty()); // stopped before the pre-load
        // Mode 2 needs no registry: every line must name its sender.
        execute(*warehouse, "UPDATE CLIENTIDEP SET MODOGESTIONEMITTENTE = 2");
        ui.messages.clear();
        EXPECT_EQ(acquire(file), Outcome::Refused);
        EXPECT_EQ(ui.memoLines.mid(1),
                  (QStringList{
                      QStringLiteral("Il depositante ha la Modalità gestione Mittente impostata sull'opzione "
                                     "\"Senza codice con tutti dati da CorveLane girati su spedizione\""),
                      QStringLiteral("Sono però state rilevate delle anomalie:"),
                      QStringLiteral("La riga n° 1 non ha un valore per SENDER [50]")}));
        // Mode 0 puts the depositor back for the blocks that follow.
        execute(*warehouse, "UPDATE CLIENTIDEP SET MODOGESTIONEMITTENTE = 0");
    }
    {
        SCOPED_TRACE("contacts without their settings, after the pre-load");
        // Contact generation lacks its contacts-line setting, and that stop comes only after the
        // pre-load, which the review answer accepts; so a session exists and its identifier ends
        // as ERRORE.
        setGlobal(QStringLiteral("GenContattImportCorveLane"), QStringLiteral("1"));
        ImportConsole contacts(dataModule, ui);
        contacts.start();
        contacts.setFileName(file);
        InteractionPreLoadPresenter presenter(ui);
        ui.messages.clear();
        ui.reviewAnswers.push_back(true);
        EXPECT_EQ(HandPickedAcquisition(contacts.acquisitionRequest(), &presenter, nullptr, nullptr, nullptr)
                      .run()
                      .outcome,
                  Outcome::Refused);
        EXPECT_EQ(ui.messageTexts(),
                  QStringList{QStringLiteral("Attenzione: manca l'impostazione della linea contatti")});
        EXPECT_EQ(lastSessionStatuses(), QStringList{QStringLiteral("ERRORE")});
    }
    {
        SCOPED_TRACE("the pre-load declined");
        ui.messages.clear();
        // The third argument declines the pre-load review: no message and no question, and the
        // identifier carries ERRORE.
        EXPECT_EQ(acquire(file, true, false), Outcome::Refused);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(lastSessionStatuses(), QStringList{QStringLiteral("ERRORE")});
        EXPECT_FALSE(ui.questions.contains(kQuestion));
    }
}

// What the pre-load never lets through can still reach the analysis in a file handed to it
// directly: a File Number over 20 characters, two File Numbers, a Shipment No that does not
// read.
TEST_F(HandPickedAcquisitionTest, AnalysisOfAFileAsGiven) {
    // The analysis runs directly on the file with a transaction open, so the pre-load's filtering
    // never applies.
    fb::Transaction transaction(*main);
    AcquisitionRequest request;
    request.dataModule = &dataModule;
    PreparedFile file;
    AnalysisFindings findings;
    const auto analyse = [&](const std::vector<Fields>& lines) {
        file.integratedFile = writeFile(QStringLiteral("dato.csv"), lines);
        findings = FileAnalysis(request, file, transaction, ui, nullptr).run();
        return findings.acquirable;
    };

    // An empty file fails with its own memo line.
    EXPECT_FALSE(analyse({}));
    EXPECT_EQ(ui.memoLines, (QStringList{QStringLiteral("Inizio analisi file"),
                                         QStringLiteral("File non valido: non contiene dati")}));

    // A 24-character File Number is cut to its first 20 characters and stays acquirable.
    EXPECT_TRUE(analyse({carton("123456789012345678901234", "91")}));
    EXPECT_EQ(ui.memoLines[1],
              QStringLiteral("File Number [01] \"123456789012345678901234\" supera la dimensione massima "
                             "(20 car.): verrà troncato a \"12345678901234567890\""));
    EXPECT_EQ(findings.fileNumber, QStringLiteral("12345678901234567890"));

    // Only the first 20 characters are compared.
    EXPECT_TRUE(analyse({carton("12345678901234567890A", "91"), carton("12345678901234567890B", "92")}));
    // Two different File Numbers block with a single finding.
    EXPECT_FALSE(analyse({carton("FN-A", "92"), carton("FN-B", "93")}));
    EXPECT_EQ(ui.memoLines.last(), QStringLiteral("Il file contiene più di un File Number [01]"));

    // "9x" and the empty Shipment No are each reported; "94" reads.
    EXPECT_FALSE(analyse({carton("FN", "9x"), carton("FN", "94"), carton("FN", "")}));
    EXPECT_EQ(ui.memoLines.mid(1),
              (QStringList{QStringLiteral("Il file contiene un Shipment No [03] non valido: \"9x\""),
                           QStringLiteral("Il file contiene un Shipment No [03] non valido: \"\"")}));
}

} // namespace

namespace {

// A registry that knows a few senders by name and by code.
struct FakeRegistry : SenderRegistry {
    QStringList knownNames;
    std::map<QString, QString> coded; // code -> company name
    QString problem;
    // Counts the calls to prepare.
    int prepared = 0;

    // Throws the problem text when one is set; the last block of the sender test shows it appended
    // to the configuration-error message.
    void prepare(SenderMode, const DepositorSettings&, TTabXForm&) override {
        ++prepared;
        if (!problem.isEmpty())
            throw std::runtime_error(problem.toStdString());
    }
    bool knowsSender(const QString& name) override { return knownNames.contains(name); }
    // A code not in the map gives nullopt, so it counts as a new code.
    std::optional<QString> codedName(const QString& code) override {
        const auto found = coded.find(code);
        return found == coded.end() ? std::nullopt : std::optional<QString>(found->second);
    }
};

TEST_F(HandPickedAcquisitionTest, SenderChecksAskTheRegistry) {
    execute(*warehouse, "ALTER TABLE CLIENTIDEP ADD MODOGESTIONEMITTENTE SMALLINT");
    FakeRegistry registry;
    registry.knownNames << QStringLiteral("Alfa");
    registry.coded[QStringLiteral("C1")] = QStringLiteral("Alfa");
    registry.coded[QStringLiteral("C2")] = QStringLiteral("Beta S.p.A.");
    // Assigning the registry lets modes 3 and 4 get past preparation.
    senders = &registry;
    test::RecordingWritingStage stage;
    writing = &stage;
    const QString mode4 =
        QStringLiteral("Il depositante ha la Modalità gestione Mittente impostata sull'opzione "
                       "\"Riconoscimento/creazione con Sender Code\"");
    {
        SCOPED_TRACE("mode 3 counts senders and their shipments");
        execute(*warehouse, "UPDATE CLIENTIDEP SET MODOGESTIONEMITTENTE = 3");
        EXPECT_EQ(acquire(writeFile(QStringLiteral("s3.csv"),
                                    {carton("S3", "101", {{50, "Alfa"}}), carton("S3", "102", {{50, "Alfa"}}),
                                     carton("S3", "103", {{50, "Gamma"}})})),
                  Outcome::Declined);
        // Alfa is known and has shipments 101 and 102; Gamma is not and has 103, so one sender of
        // each kind is counted.
        EXPECT_EQ(ui.memoLines.mid(1, 4),
                  (QStringList{
                      QStringLiteral("Il depositante ha la Modalità gestione Mittente impostata sull'opzione "
                                     "\"Riconoscimento codice\""),
                      QStringLiteral("Nel file sono stati rilevati:"),
                      QStringLiteral("- 1 mittenti riconosciuti con 2 spedizioni collegate"),
                      QStringLiteral("- 1 mittenti non riconosciuti con 1 spedizioni collegate")}));
    }
    execute(*warehouse, "UPDATE CLIENTIDEP SET MODOGESTIONEMITTENTE = 4");
    {
        SCOPED_TRACE("mode 4: a code coded under another name is refused");
        // C2 is registered as "Beta S.p.A.", which differs from the file's "Beta", so the file is
        // refused.
        EXPECT_EQ(
            acquire(writeFile(QStringLiteral("s4.csv"), {carton("S4", "111", {{50, "Beta"}, {106, "C2"}}),
                                                         carton("S4", "112", {{50, "Beta"}, {106, "C2"}})})),
            Outcome::Refused);
        EXPECT_EQ(
            ui.memoLines.mid(1),
            (QStringList{
                mode4,
                QStringLiteral("Nel file sono stati rilevati i seguenti mittenti codificati (in ZelkoDesk) "
                               "con anomalie:"),
                QStringLiteral("- SENDER_CODE [106] \"C2\" codificato con Rag. Soc. \"Beta S.p.A.\", ma "
                               "nel file è stato rilevato SENDER [50] \"Beta\"")}));
    }
    {
        SCOPED_TRACE("mode 4: one new code used for two senders");
        // N1 is unknown to the registry but names both Delta and Epsilon, so the file is refused.
        EXPECT_EQ(acquire(writeFile(QStringLiteral("s5.csv"),
                                    {carton("S5", "121", {{50, "Delta"}, {106, "N1"}}),
                                     carton("S5", "122", {{50, "Epsilon"}, {106, "N1"}})})),
                  Outcome::Refused);
        EXPECT_EQ(ui.memoLines.mid(1),
                  (QStringList{mode4, QStringLiteral("Sono però state rilevate delle anomalie:"),
                               QStringLiteral("Lo stesso SENDER_CODE [106] \"N1\" è stato usato per "
                                              "valori differenti di SENDER [50] all'interno del file")}));
    }
    {
        SCOPED_TRACE("mode 4: lines without a sender code");
        EXPECT_EQ(acquire(writeFile(QStringLiteral("s6.csv"), {carton("S6", "131", {{50, "Alfa"}})})),
                  Outcome::Refused);
        EXPECT_EQ(ui.memoLines.last(), QStringLiteral("La riga n° 1 non ha un valore per SENDER_CODE [106]"));
    }
    {
        SCOPED_TRACE("mode 4: new codes are handed to the writing stage");
        // C1 is known as Alfa and needs nothing; N1 is new and names only Delta across two
        // shipments, so exactly one sender is handed on to be coded.
        EXPECT_EQ(
            acquire(writeFile(QStringLiteral("s7.csv"), {carton("S7", "141", {{50, "Alfa"}, {106, "C1"}}),
                                                         carton("S7", "142", {{50, "Delta"}, {106, "N1"}}),
                                                         carton("S7", "143", {{50, "Delta"}, {106, "N1"}})}),
                    true),
            Outcome::Acquired);
        EXPECT_TRUE(stage.senderRegistry);
        ASSERT_EQ(stage.sendersToCode.size(), 1u);
        EXPECT_EQ(stage.sendersToCode[0].code, QStringLiteral("N1"));
        EXPECT_EQ(stage.sendersToCode[0].name, QStringLiteral("Delta"));
    }
    {
        SCOPED_TRACE("a registry that cannot be set up stops the preparation");
        registry.problem =
            QStringLiteral("Non configurato collegamento ad Archivio ZelkoDesk (Impostazioni)");
        ui.messages.clear();
        EXPECT_EQ(acquire(writeFile(QStringLiteral("s8.csv"), {carton("S8", "151")})), Outcome::Refused);
        EXPECT_EQ(ui.messageTexts(),
                  QStringList{QStringLiteral(
                      "Attenzione: il depositante Depotrix ha Modalità gestione Mittente "
                      "impostata su \"Riconoscimento/creazione con Sender Code\" ma c'è un errore "
                      "di configurazione\r\rNon configurato collegamento ad Archivio ZelkoDesk "
                      "(Impostazioni)")});
    }
}

} // namespace

namespace {

// A conversion script that builds the shipment file from a short file of four columns:
// file number, shipment, barcode, quantity.
QString writeScript(const QString& path) {
    // Definitions keyed by field number. A bare number takes that column of the source line, a
    // quoted value is a constant, and N marks a numeric field. Fields with no entry get "0;A".
    // Fields 10 and 31 both take column 4, the quantity.
    std::map<int, QString> columns{{1, "1;A"},        {3, "2;N"},         {9, "3;A"},
                                   {10, "4;N"},       {11, "'Rossi';A"},  {13, "'Via Roma 1';A"},
                                   {14, "'20121';A"}, {15, "'Milano';A"}, {16, "'IT';A"},
                                   {31, "4;N"},       {35, "'MI';A"}};
    // A section header and a description, then one CRLF-ended line for each field from 1 to 35.
    QString text = QStringLiteral("[Csv]\r\nTracciato di prova\r\n");
    for (int n = 1; n <= 35; ++n) {
        const auto found = columns.find(n);
        text += QStringLiteral("%1;C%1;%2;\r\n")
                    .arg(n)
                    .arg(found == columns.end() ? QStringLiteral("0;A") : found->second);
    }
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Written as Latin-1 bytes.
    file.write(text.toLatin1());
    return path;
}

TEST_F(HandPickedAcquisitionTest, ConversionScriptRewritesTheFileFirst) {
    ScriptShipmentFileConverter engine;
    converter = &engine;
    setGlobal(QStringLiteral("CorvelaneConfConvCSV"),
              writeScript(installation.home() + QStringLiteral("import/prova.conf")));
    const auto origin = [&](const QString& name, const QString& row) {
        const QString path = installation.home() + QStringLiteral("import/") + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Each source file has a header and one data line; SaltaPrimaRiga makes the conversion
        // skip the header.
        file.write("Numero;Sped;Barcode;Qta\r\n" + row.toLatin1() + "\r\n");
        return path;
    };
    console->setOption(Option::SaltaPrimaRiga, true);

    EXPECT_EQ(acquire(origin(QStringLiteral("conv.csv"), QStringLiteral("CONV-1;7;B7;2"))),
              Outcome::Declined);
    EXPECT_EQ(console->lastFileNumber(), QStringLiteral("CONV-1"));
    // After conversion the console shows a file whose name ends with the source file's name.
    EXPECT_TRUE(QFileInfo(console->fileName()).fileName().endsWith(QStringLiteral("conv.csv")));
    EXPECT_TRUE(console->option(Option::SaltaPrimaRiga));
    // The conversion leaves no file of its own in the import folder.
    EXPECT_FALSE(QFileInfo::exists(installation.home() + QStringLiteral("import/convertito.csv")));

    ui.messages.clear();
    ui.reviews.clear();
    // An "x" in the quantity column fails both numeric fields fed from it, C10 and C31, so the
    // acquisition stops before any pre-load.
    EXPECT_EQ(acquire(origin(QStringLiteral("conv2.csv"), QStringLiteral("CONV-2;8;B8;x"))), Outcome::Failed);
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral(
                  "Impossibile convertire file Riga n. 1, Colonna C10, Il dato: "
                  "\"x\" non è numerico\rRiga n. 1, Colonna C31, Il dato: \"x\" non è numerico")})
        << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui.reviews.empty()); // no pre-load
    EXPECT_TRUE(console->option(Option::SaltaPrimaRiga));
}

} // namespace

namespace {

TEST_F(HandPickedAcquisitionTest, PostTwentyTwentyDepositorsAreConsolidated) {
    // Selects the post2020 standard and sets the depositor's carton net and gross values.
    depositor("STANDARDCORVELANE = 'post2020', CRTXXNET = 0.3, CRTXXGROSS = 0.5");
    test::RecordingWritingStage stage;
    writing = &stage;

    // Total weights 10 and 12 within shipment 201 block the file.
    EXPECT_EQ(
        acquire(writeFile(QStringLiteral("p1.csv"), {carton("P2020-1", "201", {{45, "10"}, {31, "2"}}),
                                                     carton("P2020-1", "201", {{45, "12"}, {31, "2"}})})),
        Outcome::Refused);
    EXPECT_EQ(ui.memoLines.mid(1),
              QStringList{QStringLiteral("Il dato TOT_WEIGHT_SHIPM [45] non è omogeneo nelle sue "
                                         "varie ricorrenze a parità di Shipment No [03] \"201\"")});

    // Quantities 0, 0 and 2 make 4 cartons; the total weight is shared among them.
    EXPECT_EQ(acquire(writeFile(QStringLiteral("p2.csv"),
                                {carton("P2020-2", "202", {{45, "20"}, {10, "0"}, {31, ""}}),
                                 carton("P2020-2", "202", {{45, "20"}, {10, "0"}, {31, ""}}),
                                 carton("P2020-2", "202", {{45, "20"}, {10, "2"}, {31, ""}})}),
                      true),
              Outcome::Acquired);
    // A post2020 depositor hands the writing stage the consolidated shipments.
    ASSERT_TRUE(stage.post2020.has_value());
    ASSERT_EQ(stage.post2020->shipments.size(), 1u);
    const Post2020Shipment& shipment = stage.post2020->shipments[0];
    EXPECT_EQ(shipment.shipmentNumber, 202);
    EXPECT_EQ(shipment.totalQuantity, 4);
    // Three lines give three carton entries even though the quantity totals 4; a total weight of
    // 20 shared over 4 cartons gives the 5.00 gross expected on the first one.
    ASSERT_EQ(shipment.cartons.size(), 3u);
    EXPECT_EQ(shipment.cartons[0].grossWeight, Decimal(500, 2));
    EXPECT_EQ(shipment.cartons[0].netWeight, Decimal(480, 2));
}

// Delivery notes are checked over the pre-load session; shipments told apart by Cust. Deliv.
// Code go by the number the pre-load gave them.
TEST_F(HandPickedAcquisitionTest, DeliveryNotesOfShipmentsWithoutShipmentNo) {
    depositor("ESPLOSIONE_ALPI = 1");
    // Lines with an empty Shipment No, told apart by Cust. Deliv. Code (field 34), each with
    // quantity 1.
    const auto line = [](const char* code, const char* total, const char* albaran) {
        return carton("ALB-1", "", {{34, code}, {31, total}, {101, albaran}, {102, "1"}});
    };
    // K1 totals 2 over notes N1 and N2, and K2 totals 1 over N3, so every sum holds and the file
    // reaches the question.
    EXPECT_EQ(acquire(writeFile(QStringLiteral("a1.csv"),
                                {line("K1", "2", "N1"), line("K1", "2", "N2"), line("K2", "1", "N3")})),
              Outcome::Declined);
    EXPECT_EQ(ui.questions.last(), kQuestion);

    // N1 on two lines counts as a repeat even though the lines belong to K1 and K2.
    EXPECT_EQ(acquire(writeFile(QStringLiteral("a2.csv"), {line("K1", "1", "N1"), line("K2", "1", "N1")})),
              Outcome::Refused);
    EXPECT_EQ(ui.memoLines.mid(1), QStringList{QStringLiteral("ALBARAN [101] \"N1\" ripetuto su più righe")});
}

} // namespace
