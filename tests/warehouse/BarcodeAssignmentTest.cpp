/*
 * Tests BarcodeAssignment against the fixture's main archive and warehouse database. Each test
 * starts from three cartons, two of them without a barcode, with the depositor's sign at "V" and
 * the parcel counter at 40. The tests cover a successful run and the export that follows it, a run
 * with nothing missing, failures in the carton update and in the log insert, refused preconditions
 * and a declined question, and the barcode format.
 */
#include "warehouse/BarcodeAssignment.h"
#include "export/BarcodeLog.h"
#include "export/ExportCorveLane.h"
#include "tests/warehouse/WarehouseFixture.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvelane::test {
namespace {

using Outcome = BarcodeAssignmentResult::Outcome;

// The main archive holds three cartons: 9001/1 and 9002/1 without barcode, 9001/2 with one. The
// depositor's sign is "V" and the parcel counter stands at 40.
struct BarcodeAssignmentTest : ::testing::Test {
    WarehouseFixture f;

    BarcodeAssignmentTest() {
        archive("DELETE FROM CORVELANE_COLLI");
        // The cartons are inserted out of order (9002/1, 9001/2, 9001/1), so the
        // 9001/1-before-9002/1 numbering checked later does not come from insertion order.
        f.addShipment(9001, QStringLiteral("F1"), 1);
        f.addShipment(9002, QStringLiteral("F2"), 1);
        archive(
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (9002, 1, NULL)");
        archive(
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (9001, 2, 'X1')");
        archive(
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (9001, 1, NULL)");
        warehouse("UPDATE CLIENTIDEP SET SIGLASEGNACARTONE = 'V' WHERE CODICE = 'DEMO'");
        warehouse("ALTER SEQUENCE CODICECOLLOCOUNTER RESTART WITH 40");
    }

    void archive(const char* sql) {
        // Each statement commits in its own transaction so the code under test sees it.
        fb::Transaction t(f.context->IBDatabase1());
        f.context->IBDatabase1().executeImmediate(t, sql);
        t.commit();
    }
    void warehouse(const char* sql) {
        WarehouseFixture::run(f.warehouseDatabase(), QString::fromLatin1(sql));
    }
    qint64 counter() {
        // GEN_ID with step 0 reads the counter without advancing it.
        return WarehouseFixture::count(
            f.warehouseDatabase(), QStringLiteral("SELECT GEN_ID(CODICECOLLOCOUNTER, 0) FROM RDB$DATABASE"));
    }
    qint64 archiveCount(const char* sql) {
        fb::Transaction t(f.context->IBDatabase1());
        return fb::Statement(t, sql).scalarInt();
    }
    QString barcodeOf(int id, int progressive) {
        fb::Transaction t(f.context->IBDatabase1());
        fb::Statement q(
            t, "SELECT CODICE10_ORSETA FROM CORVELANE_COLLI WHERE ID_PRATICA = :I AND PROGRESSIVO = :P");
        q.set("I", id).set("P", progressive).execute();
        return q.fetch() ? q.optText(0).value_or(QStringLiteral("<null>")) : QStringLiteral("<none>");
    }
    qint64 logRows() { return archiveCount("SELECT COUNT(*) FROM LOG_GEN_BARCODE"); }
    qint64 missing() {
        return archiveCount("SELECT COUNT(*) FROM CORVELANE_COLLI WHERE CODICE10_ORSETA IS NULL");
    }

    // A new BarcodeAssignment for each run, sharing the fixture's ui, so queued answers and
    // recorded messages carry over between runs in one test.
    BarcodeAssignmentResult run() { return BarcodeAssignment(f.dataModule, f.ui).run(); }
};

TEST_F(BarcodeAssignmentTest, NumbersTheMissingInOrderLogsTheRangeAndTheExportTakesIt) {
    const qint64 logsBefore = logRows();
    // The Yes answers the confirmation question; the question reports 3 cartons with 2 missing.
    f.ui.answers.push_back(true);
    const BarcodeAssignmentResult result = run();

    ASSERT_EQ(result.outcome, Outcome::Assigned) << result.message.toStdString();
    ASSERT_EQ(f.ui.questions.size(), 1);
    EXPECT_EQ(f.ui.questions[0],
              QStringLiteral("Totale record presenti: 3\rTotale record senza barcode: 2\r"
                             "Depositante corrente: \"DEMO\"\rSigla segna-cartone: \"V\"\r\r"
                             "Assegnare il barcode ai record che ne sono sprovvisti?"));
    // The counter stands at 40, so the run draws 41 and 42, each padded to seven digits after the
    // sign "V".
    EXPECT_EQ(barcodeOf(9001, 1), QStringLiteral("V0000041"));
    EXPECT_EQ(barcodeOf(9002, 1), QStringLiteral("V0000042"));
    EXPECT_EQ(barcodeOf(9001, 2), QStringLiteral("X1"));
    EXPECT_EQ(result.assigned, 2);
    EXPECT_TRUE(f.ui.shown(QStringLiteral("Generati i barcode dal \"V0000041\" al \"V0000042\"")));

    // One log row per run, whose operator is the context's user number.
    EXPECT_EQ(logRows(), logsBefore + 1);
    {
        fb::Transaction t(f.context->IBDatabase1());
        fb::Statement q(t, "SELECT FIRST 1 OPERATORE FROM LOG_GEN_BARCODE ORDER BY ID DESC");
        q.execute();
        ASSERT_TRUE(q.fetch());
        EXPECT_EQ(q.integer(0), f.context->GetNumUser());
    }
    const auto range = BarcodeLog::newest(f.context->IBDatabase1());
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, QStringLiteral("V0000041"));
    EXPECT_EQ(range->last, QStringLiteral("V0000042"));

    // Parcel entry draws from the same counter: its next code lies above the run's numbers.
    EXPECT_EQ(counter(), 42);

    // The export's default range is the newest log row: exactly the two cartons.
    QTemporaryDir out;
    ExportCorveLaneRequest request;
    request.directory = out.path();
    request.barcodeFrom = range->first;
    request.barcodeTo = range->last;
    request.name = QStringLiteral("assegnati");
    request.kind = ExportCorveLaneRequest::Kind::Text;
    request.splitText = false;
    // The export asks one question of its own; the range from the log selects exactly the two new
    // barcodes, so counted and exported are both 2.
    f.ui.answers.push_back(true);
    const ExportCorveLaneResult exported = TExportCorveLane(*f.context, f.ui).run(request);
    EXPECT_EQ(exported.outcome, ExportCorveLaneResult::Outcome::Done);
    EXPECT_EQ(exported.counted, 2);
    EXPECT_EQ(exported.exported, 2);
}

TEST_F(BarcodeAssignmentTest, NothingMissingOnlyWarns) {
    // Fills each NULL barcode with "Y" and the progressive, e.g. "Y1" for 9001/1, so nothing is
    // left to number and no question is asked.
    archive("UPDATE CORVELANE_COLLI SET CODICE10_ORSETA = 'Y' || PROGRESSIVO WHERE CODICE10_ORSETA IS NULL");
    const qint64 logsBefore = logRows();
    const BarcodeAssignmentResult result = run();
    EXPECT_EQ(result.outcome, Outcome::NothingMissing);
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Non ci sono record senza barcode")});
    EXPECT_TRUE(f.ui.questions.isEmpty());
    EXPECT_EQ(counter(), 40);
    EXPECT_EQ(logRows(), logsBefore);
}

TEST_F(BarcodeAssignmentTest, AFailureKeepsNoCartonAndNoLogRowButLosesTheBlock) {
    // The first trigger refuses V0000042, the second carton's barcode, after the first has been
    // written; the second refuses the log row after both cartons have been numbered.
    const struct {
        const char* trigger;
        QString message;
    } cases[] = {
        {"CREATE TRIGGER REFUSE_SECOND FOR CORVELANE_COLLI BEFORE UPDATE AS BEGIN "
         "IF (NEW.CODICE10_ORSETA = 'V0000042') THEN EXCEPTION NO_SECOND; END",
         QStringLiteral("Errore interno durante l'elaborazione:\r")},
        {"CREATE TRIGGER REFUSE_LOG FOR LOG_GEN_BARCODE BEFORE INSERT AS BEGIN EXCEPTION NO_SECOND; END",
         QStringLiteral("Errore interno durante la storicizzazione della generazione:\r")},
    };
    // Created once and raised by both triggers; its text "rifiutato" must appear in the reported
    // message.
    archive("CREATE EXCEPTION NO_SECOND 'rifiutato'");
    qint64 expectedCounter = 40;
    for (const auto& c : cases) {
        archive(c.trigger);
        const qint64 logsBefore = logRows();
        f.ui.messages.clear();
        f.ui.answers.push_back(true);
        const BarcodeAssignmentResult result = run();
        // Each run draws a block of two before it fails and never gives it back: 40, then 42, then
        // 44. The carton updates and the log row, by contrast, are all undone together.
        expectedCounter += 2;
        EXPECT_EQ(result.outcome, Outcome::Failed) << c.trigger;
        EXPECT_TRUE(result.message.startsWith(c.message)) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(QStringLiteral("rifiutato"))) << result.message.toStdString();
        EXPECT_EQ(missing(), 2) << "no carton keeps its barcode";
        EXPECT_EQ(barcodeOf(9001, 2), QStringLiteral("X1"));
        EXPECT_EQ(logRows(), logsBefore);
        EXPECT_EQ(counter(), expectedCounter) << "the block drawn is not given back";
        // Dropping the trigger keeps each case from seeing the trigger of the one before it.
        archive(QString::fromLatin1(c.trigger).contains(QLatin1String("REFUSE_LOG"))
                    ? "DROP TRIGGER REFUSE_LOG"
                    : "DROP TRIGGER REFUSE_SECOND");
    }
}

TEST_F(BarcodeAssignmentTest, PreconditionsAndADeclinedQuestionChangeNothing) {
    const QString home = f.installation.home();
    // The path lies under the home but names no existing file; after the run it must still not
    // exist, so a failed connection leaves no database behind.
    const QString mistyped = home + QStringLiteral("dati/magazino.fdb");
    // The cases run in order and depend on it: the fourth case's SQL restores the sign that the
    // third set to NULL, so its answer No meets a valid setup and gives Declined with no message.
    const struct {
        const char* key;
        std::optional<QString> value;
        const char* sql; // run on the host warehouse database first
        bool answer;
        Outcome outcome;
        QString message;
    } cases[] = {
        {"DepositanteDepotrix", std::nullopt, nullptr, false, Outcome::Refused,
         QStringLiteral("Manca l'impostazione del depositante Depotrix")},
        {"ArchivioLog", mistyped, nullptr, false, Outcome::Failed,
         QStringLiteral("Impossibile connettersi all'archivio Depotrix")},
        {nullptr, std::nullopt, "UPDATE CLIENTIDEP SET SIGLASEGNACARTONE = NULL WHERE CODICE = 'DEMO'", false,
         Outcome::Refused,
         QStringLiteral("Il depositante \"DEMO\" non ha la sigla segna-cartone configurata")},
        {nullptr, std::nullopt, "UPDATE CLIENTIDEP SET SIGLASEGNACARTONE = 'V' WHERE CODICE = 'DEMO'", false,
         Outcome::Declined, QString()},
    };
    const qint64 logsBefore = logRows();
    for (const auto& c : cases) {
        QString before;
        if (c.key) {
            before = f.global(QString::fromLatin1(c.key));
            f.setGlobal(QString::fromLatin1(c.key), c.value);
        }
        if (c.sql)
            warehouse(c.sql);
        f.ui.messages.clear();
        f.ui.fields.push_back(std::nullopt); // the connector's server question, unanswered
        f.ui.answers.push_back(c.answer);
        const BarcodeAssignmentResult result = run();
        EXPECT_EQ(result.outcome, c.outcome) << result.message.toStdString();
        EXPECT_EQ(result.message, c.message);
        if (!c.message.isEmpty()) {
            ASSERT_FALSE(f.ui.messageTexts().isEmpty());
            EXPECT_EQ(f.ui.messageTexts().last(), c.message) << "shown last, after the connector's own";
        }
        if (c.key)
            f.setGlobal(QString::fromLatin1(c.key), before);
        // Queued entries that were not used are cleared, so they cannot answer the next case.
        f.ui.answers.clear();
        f.ui.fields.clear();
    }
    EXPECT_FALSE(QFileInfo::exists(mistyped)) << "no stray database for a mistyped path";
    // After all four cases nothing has changed: still two missing cartons, no new log row, and the
    // counter at 40.
    EXPECT_EQ(missing(), 2);
    EXPECT_EQ(logRows(), logsBefore);
    EXPECT_EQ(counter(), 40);
}

TEST(BarcodeFormat, PadsToSevenDigitsAndNeverCuts) {
    // The number is padded to at least seven digits and never cut: "V" with 41 gives "V0000041", a
    // ten-letter sign is kept whole, and the eight-digit 12345678 stays as it is.
    EXPECT_EQ(BarcodeAssignment::barcode(QStringLiteral("V"), 41), QStringLiteral("V0000041"));
    EXPECT_EQ(BarcodeAssignment::barcode(QStringLiteral("ABCDEFGHIJ"), 1234567),
              QStringLiteral("ABCDEFGHIJ1234567"));
    EXPECT_EQ(BarcodeAssignment::barcode(QStringLiteral("V"), 12345678), QStringLiteral("V12345678"));
}

} // namespace
} // namespace corvelane::test
