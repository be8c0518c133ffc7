/*
 * Tests the frame that runs a warehouse step, using a step whose checks, findings and failures are
 * set by a script. ScriptedOperation fills in the three phases the runner calls (Verifica,
 * ChiediConferma, Esegui). The OperationFrame fixture hands each instance to OperationRunner and
 * checks the OperationResult, what the fixture's ui recorded, and the rows left in the warehouse
 * and document databases. The ui's answers and fields queues supply the user's replies, and its
 * messages, questions, memoLines and progressValues record what was shown. Failures are staged
 * with exceptions and triggers created in the fixture databases, so rollback is checked by
 * counting rows afterwards.
 */
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "platform/db/Statement.h"
#include "tests/warehouse/WarehouseFixture.h"
#include "warehouse/OperationRunner.h"
#include "warehouse/WarehouseOperation.h"
#include "warehouse/WarehouseSettings.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Db = WarehouseOperation::Database;
using Outcome = OperationResult::Outcome;

namespace {

// A warehouse step played by a test: what it finds and where it fails are scripted. Each item
// writes an order in the warehouse database and, with `documents`, a document in the
// document database.
class ScriptedOperation : public WarehouseOperation {
public:
    // Settings for one run. A default Script gives two items, no document writes, no findings, a
    // Verifica that returns true, and "ok" on every note.
    struct Script {
        bool documents = false;
        // When set, the constructor registers both databases with writeTogether.
        // DatabasesWrittenTogetherKeepNothingWhenOneRefusesItsCommit expects that a commit refused
        // by the document database then leaves no orders either.
        bool together = false;
        QStringList skips;
        QStringList blocks;
        // The number of loop passes in Esegui and the count in the confirmation question. Zero
        // makes endChecks report that there is nothing to process.
        int items = 2;
        bool abort = false;  // Verifica returns false
        // Used only for the last item, so earlier items are already written when a trigger
        // matching this note fails. An empty value keeps "ok" throughout.
        QString failingNote; // the NOTE written with the last item
        // Set by the destructor so that run() can check the runner freed the step, whatever the
        // outcome.
        bool* destroyed = nullptr;
    };

    ScriptedOperation(WarehouseFixture& f, Script script)
        : WarehouseOperation(f.dataModule, f.ui), m_script(std::move(script)) {
        // Registered in the constructor, before the runner calls any phase.
        if (m_script.together)
            writeTogether({Db::Warehouse, Db::Documents});
    }
    ~ScriptedOperation() override {
        if (m_script.destroyed)
            *m_script.destroyed = true;
    }

    // The checks run in a fixed order: preconditions (the document database is included only with
    // `documents`), the depositor record, every skip, every blocking finding, then endChecks.
    // Returning false through `abort` gives Outcome::Aborted with nothing shown.
    bool Verifica() override {
        checkPreconditions(m_script.documents);
        requireDepositorRecord();
        for (const QString& line : m_script.skips)
            skipFinding(line);
        for (const QString& line : m_script.blocks)
            blockingFinding(line);
        // endChecks receives both the nothing-to-do condition and its message. DriverOutcomes
        // expects that message as the result when items is 0.
        endChecks(m_script.items == 0, QStringLiteral("Nessuna spedizione da elaborare"));
        return !m_script.abort;
    }

    // With the default two items, DriverOutcomes expects the question "Elaborare 2 spedizioni?",
    // built from Formats::count.
    bool ChiediConferma() override {
        return interaction().ask(
            QStringLiteral("Elaborare %1 spedizioni?").arg(Formats::count(m_script.items)));
    }

    bool Esegui() override {
        // write runs the lambda under the given prefix. The failure tests expect the result
        // message to start with this prefix followed by "\r" and to contain the database
        // exception's text.
        write(QStringLiteral("Errore durante la scrittura di prova:"), [this] {
            fb::Statement& order = prepare(
                Db::Warehouse,
                QStringLiteral("INSERT INTO ORDINI (CODICE, CLIENTEDEPOSITANTE, OP1, NUMEROORDINEDEP, NOTE) "
                               "VALUES (:CODICE, :DEP, :OP, :NUM, :NOTE)"));
            // Prepared only when `documents` is set. Otherwise it stays null, and the per-item
            // block below is skipped.
            fb::Statement* document =
                m_script.documents
                    ? &prepare(Db::Documents, QStringLiteral("INSERT INTO DOCSOL (CODICE, NOTE) "
                                                             "VALUES (:CODICE, :NOTE)"))
                    : nullptr;
            progressStart();
            for (int i = 1; i <= m_script.items; ++i) {
                // Example: with items 3 and failingNote "FAIL", items 1 and 2 carry "ok" and item
                // 3 carries "FAIL".
                const QString note = i == m_script.items && !m_script.failingNote.isEmpty()
                                         ? m_script.failingNote
                                         : QStringLiteral("ok");
                // Each order draws a new value from CODICEORDINICOUNTER.
                // AFailureMidwayLeavesTheHostDatabasesAsBefore expects the counter to read 3 after
                // a rolled-back run of three items, so drawn values are not returned.
                order.set("CODICE", nextGenerator(Db::Warehouse, QStringLiteral("CODICEORDINICOUNTER")))
                    .set("DEP", depositor())
                    .set("OP", operatorCode())
                    .set("NUM", QString::number(i))
                    .set("NOTE", note);
                order.execute();
                if (document) {
                    document
                        ->set("CODICE", nextGenerator(Db::Documents, QStringLiteral("CODICEDOCSOLCOUNTER")))
                        .set("NOTE", note);
                    document->execute();
                }
                // With two items, the steps (1, 2) and (2, 2) account for the 50 and 100 in
                // DriverOutcomes' expected progress values.
                progressStep(i, m_script.items);
            }
        });
        // Always true. A failed write reaches the result through write's error handling, not
        // through this return value.
        return true;
    }

private:
    Script m_script;
};

struct OperationFrame : ::testing::Test {
    WarehouseFixture f;

    // The file number defaults to "F1". The step is moved into the runner, so the local
    // `destroyed` flag is the only way left to see whether it was freed before run() returns.
    OperationResult run(ScriptedOperation::Script script, const QString& fileNumber = QStringLiteral("F1")) {
        bool destroyed = false;
        script.destroyed = &destroyed;
        auto operation = std::make_unique<ScriptedOperation>(f, script);
        operation->setFileNumber(fileNumber);
        const OperationResult result = OperationRunner(f.ui).run(std::move(operation));
        EXPECT_TRUE(destroyed) << "the step is freed on every path";
        return result;
    }
    qint64 orders() {
        return WarehouseFixture::count(f.warehouseDatabase(), QStringLiteral("SELECT COUNT(*) FROM ORDINI"));
    }
    // The documents the step wrote: the demo's own carry no note.
    qint64 documents() {
        return WarehouseFixture::count(f.documentsDatabase(),
                                       QStringLiteral("SELECT COUNT(*) FROM DOCSOL WHERE NOTE IS NOT NULL"));
    }
};

// An absent value, "0" and a non-number all expect 1. Only the numeric "7" is taken as written.
TEST_F(OperationFrame, OperatorCodeIsOpRifFunzEstWhenANumberElseTheUser) {
    const struct {
        std::optional<QString> stored;
        int expected;
    } cases[] = {
        {std::nullopt, 1}, {QStringLiteral("0"), 1}, {QStringLiteral("abc"), 1}, {QStringLiteral("7"), 7}};
    for (const auto& c : cases) {
        f.setGlobal(QStringLiteral("OpRifFunzEst"), c.stored);
        // A fresh operation is built after each setGlobal, so each case sees its own stored value.
        ScriptedOperation operation(f, {});
        EXPECT_EQ(operation.operatorCode(), c.expected)
            << c.stored.value_or(QStringLiteral("<absent>")).toStdString();
    }
}

// The value "1" selects the replica name column. A non-numeric value gives work type 0 and the
// plain column name.
TEST_F(OperationFrame, WorkTypeNamesTheShipmentColumn) {
    f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("1"));
    EXPECT_EQ(ScriptedOperation(f, {}).shipmentNameColumn(), QStringLiteral("CORVELANE_NAME01REPLICA"));
    f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("x"));
    ScriptedOperation other(f, {});
    EXPECT_EQ(other.workType(), 0);
    EXPECT_EQ(other.shipmentNameColumn(), QStringLiteral("CORVELANE_NAME"));
}

// A file number of only spaces is refused. ArchivioLog points at a file that does not exist, and
// the check that it was not created shows the refusal comes before any database is opened.
TEST_F(OperationFrame, AnEmptyFileNumberIsRefusedBeforeAnyDatabaseOpens) {
    const QString missing = f.installation.home() + QStringLiteral("dati/nessuno.fdb");
    f.setGlobal(QStringLiteral("ArchivioLog"), missing);
    const OperationResult result = run({}, QStringLiteral("  "));
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.message, QStringLiteral("Specificare l'Corvelane File Number"));
    EXPECT_TRUE(f.ui.shown(result.message));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(OperationFrame, PreconditionsRefuseWithTheirMessagesAndCreateNoDatabase) {
    const QString home = f.installation.home();
    const struct {
        const char* key;
        std::optional<QString> value;
        bool documents;
        QString message;
    } cases[] = {
        {"DepositanteDepotrix", std::nullopt, false,
         QStringLiteral("Manca l'impostazione del depositante Depotrix")},
        {"ArchivioLog", home + QStringLiteral("dati/magazino.fdb"), false,
         QStringLiteral("Impossibile connettersi all'archivio Depotrix")},
        {"ArchivioLog", std::nullopt, false, QStringLiteral("Impossibile connettersi all'archivio Depotrix")},
        {"ArchivioSol", home + QStringLiteral("dati/documnti.fdb"), true,
         QStringLiteral("Impossibile connettersi all'archivio Quadrivo")},
        {"DepositanteDepotrix", QStringLiteral("ALTRO"), false,
         QStringLiteral("Depositante \"ALTRO\" non trovato")},
    };
    // Each case changes one global, runs, and then puts the global and the fields queue back, so a
    // case cannot leak into the next. Only path values ending in ".fdb" are checked for a stray
    // file.
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        const QString before = f.global(key);
        f.setGlobal(key, c.value);
        // The connector asks for the server of a database it cannot find; nobody answers.
        f.ui.fields.push_back(std::nullopt);
        ScriptedOperation::Script script;
        script.documents = c.documents;
        const OperationResult result = run(script);
        EXPECT_EQ(result.outcome, Outcome::Refused) << c.key;
        EXPECT_EQ(result.message, c.message) << c.key;
        if (c.value && c.value->endsWith(QLatin1String(".fdb"))) {
            EXPECT_FALSE(QFileInfo::exists(*c.value)) << "no stray database for a mistyped path";
        }
        f.setGlobal(key, before);
        f.ui.fields.clear();
    }
    // No case leaves an order behind.
    EXPECT_EQ(orders(), 0);
}

// Memo lines follow Verifica's order, skips first and blocking findings after, regardless of their
// numbering. A blocking finding refuses before any confirmation question is asked.
TEST_F(OperationFrame, SkipAndBlockingFindingsAreAllListedThenRefused) {
    ScriptedOperation::Script script;
    script.skips = {QStringLiteral("Spedizione 1 saltata"), QStringLiteral("Spedizione 3 saltata")};
    script.blocks = {QStringLiteral("Spedizione 2 bloccante")};
    const OperationResult result = run(script);
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.message, QStringLiteral("Elaborazione non consentita"));
    EXPECT_EQ(f.ui.memoLines,
              (QStringList{QStringLiteral("Spedizione 1 saltata"), QStringLiteral("Spedizione 3 saltata"),
                           QStringLiteral("Spedizione 2 bloccante")}));
    EXPECT_TRUE(f.ui.questions.isEmpty());
}

// Four runs share one fixture, so the recorded ui state accumulates; later checks use last() and
// back().
TEST_F(OperationFrame, DriverOutcomes) {
    // Aborted: nothing shown.
    ScriptedOperation::Script abort;
    abort.abort = true;
    EXPECT_EQ(run(abort).outcome, Outcome::Aborted);
    EXPECT_TRUE(f.ui.messages.empty());
    // Nothing to do: the step's own message.
    ScriptedOperation::Script empty;
    empty.items = 0;
    EXPECT_EQ(run(empty).message, QStringLiteral("Nessuna spedizione da elaborare"));
    // Declined.
    f.ui.answers = {false};
    EXPECT_EQ(run({}).outcome, Outcome::Declined);
    EXPECT_EQ(f.ui.questions.last(), QStringLiteral("Elaborare 2 spedizioni?"));
    EXPECT_EQ(orders(), 0);
    // Done, with the progress of each item and the operator code written.
    f.setGlobal(QStringLiteral("OpRifFunzEst"), QStringLiteral("7"));
    f.ui.answers = {true};
    f.ui.progressValues.clear();
    const OperationResult done = run({});
    EXPECT_EQ(done.outcome, Outcome::Done);
    EXPECT_EQ(done.message, QStringLiteral("Elaborazione completata"));
    EXPECT_EQ(f.ui.messages.back().kind, MessageKind::Information);
    EXPECT_EQ(orders(), 2);
    EXPECT_EQ(WarehouseFixture::count(f.warehouseDatabase(),
                                      QStringLiteral("SELECT COUNT(*) FROM ORDINI WHERE OP1 = 7")),
              2);
    // progressValues was cleared before this run, so the whole sequence belongs to it.
    EXPECT_EQ(f.ui.progressValues, (std::vector<int>{0, -1, 0, 0, 50, 100, -1}));
}

// The results round to the nearest value, with halves going up: 1/3 gives 33.3 and so 33, 2/3
// gives 66.7 and so 67, 1/8 gives 12.5 and so 13. A zero total gives 0 instead of dividing by
// zero.
TEST_F(OperationFrame, ProgressIsRoundedPercent) {
    EXPECT_EQ(WarehouseOperation::percent(1, 3), 33);
    EXPECT_EQ(WarehouseOperation::percent(2, 3), 67);
    EXPECT_EQ(WarehouseOperation::percent(1, 8), 13);
    EXPECT_EQ(WarehouseOperation::percent(3, 3), 100);
    EXPECT_EQ(WarehouseOperation::percent(0, 0), 0);
}

// The trigger raises only for the third order, after two inserts have succeeded. The expected zero
// count shows the whole write was rolled back.
TEST_F(OperationFrame, AFailureMidwayLeavesTheHostDatabasesAsBefore) {
    WarehouseFixture::run(f.warehouseDatabase(),
                          QStringLiteral("CREATE EXCEPTION PROVA 'scrittura rifiutata'"));
    WarehouseFixture::run(f.warehouseDatabase(),
                          QStringLiteral("CREATE TRIGGER FAIL_ORDINI FOR ORDINI BEFORE INSERT AS BEGIN "
                                         "IF (NEW.NOTE = 'FAIL') THEN EXCEPTION PROVA; END"));
    ScriptedOperation::Script script;
    script.items = 3;
    script.failingNote = QStringLiteral("FAIL");
    f.ui.answers = {true};
    const OperationResult result = run(script);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Errore durante la scrittura di prova:\r")));
    EXPECT_TRUE(result.message.contains(QStringLiteral("scrittura rifiutata")));
    EXPECT_EQ(f.ui.messages.back().kind, MessageKind::Error);
    EXPECT_EQ(orders(), 0);
    // The generator values drawn are not given back.
    EXPECT_EQ(
        WarehouseFixture::count(f.warehouseDatabase(),
                                QStringLiteral("SELECT GEN_ID(CODICEORDINICOUNTER, 0) FROM RDB$DATABASE")),
        3);
}

// The last document insert fails, and the orders written before it are gone too, even without
// writeTogether.
TEST_F(OperationFrame, AFailureMidwayLeavesBothDatabasesAsBefore) {
    WarehouseFixture::run(f.documentsDatabase(),
                          QStringLiteral("CREATE EXCEPTION PROVA 'documento rifiutato'"));
    WarehouseFixture::run(f.documentsDatabase(),
                          QStringLiteral("CREATE TRIGGER FAIL_DOCSOL FOR DOCSOL BEFORE INSERT AS BEGIN "
                                         "IF (NEW.NOTE = 'FAIL') THEN EXCEPTION PROVA; END"));
    ScriptedOperation::Script script;
    script.documents = true;
    script.failingNote = QStringLiteral("FAIL");
    f.ui.answers = {true};
    EXPECT_EQ(run(script).outcome, Outcome::Failed);
    EXPECT_EQ(orders(), 0);
    EXPECT_EQ(documents(), 0);
}

// The same script runs twice: first with a note the commit trigger refuses, then with every note
// "ok".
TEST_F(OperationFrame, DatabasesWrittenTogetherKeepNothingWhenOneRefusesItsCommit) {
    // The document database refuses, at commit time, any transaction holding a "NOCOMMIT" note.
    WarehouseFixture::run(f.documentsDatabase(), QStringLiteral("CREATE EXCEPTION PROVA 'commit rifiutato'"));
    WarehouseFixture::run(f.documentsDatabase(),
                          QStringLiteral("CREATE TRIGGER FAIL_COMMIT ON TRANSACTION COMMIT AS BEGIN "
                                         "IF (EXISTS (SELECT 1 FROM DOCSOL WHERE NOTE = 'NOCOMMIT')) "
                                         "THEN EXCEPTION PROVA; END"));
    ScriptedOperation::Script script;
    script.documents = true;
    script.together = true;
    script.failingNote = QStringLiteral("NOCOMMIT");
    f.ui.answers = {true};
    const OperationResult result = run(script);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(result.message.contains(QStringLiteral("commit rifiutato")));
    EXPECT_EQ(orders(), 0);
    EXPECT_EQ(documents(), 0);

    // The answers queue is refilled because each run uses up one reply.
    script.failingNote.clear();
    f.ui.answers = {true};
    EXPECT_EQ(run(script).outcome, Outcome::Done);
    EXPECT_EQ(orders(), 2);
    EXPECT_EQ(documents(), 2);
}

} // namespace
