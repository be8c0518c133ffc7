/*
 * Tests the delivery-note checks that run over a pre-load session. Each test fills
 * CORVELANE_PRELOAD rows under a fresh session number, then runs AlbaranChecks against the main
 * archive with a File Number and an explosion setting. It compares the boolean result and the memo
 * lines written to the scripted interaction. The constructor builds a main archive that already
 * holds one acquired delivery note, so the same-year duplicate check has something to find. Rows
 * from earlier sessions in one test stay in the table, but under other session numbers.
 */
#include "intake/AlbaranChecks.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/Databases.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <optional>

using namespace corvelane;

namespace {

class AlbaranChecksTest : public ::testing::Test {
protected:
    // Builds the main archive in the fixture's own folder, so each test starts from this schema
    // plus the two rows below.
    AlbaranChecksTest() {
        const QString path = folder.file(QStringLiteral("archivio.fdb"));
        test::createDatabase(path, SchemaKind::MainArchive);
        main = test::openDatabase(path);
        // A file of 2024 already acquired with the delivery note "A-OLD" on shipment 300.
        fb::Transaction t(*main);
        main->executeImmediate(
            t, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR) VALUES (1, '2024-03', 300)");
        main->executeImmediate(
            t, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, ALBARAN) VALUES (1, 1, 'A-OLD')");
        // Committed before any test runs, so the rows are visible to whatever transaction the
        // checks use.
        t.commit();
    }

    // One pre-load row; an empty optional stands for the missing total, quantity or Shipment No
    // that a check must catch.
    struct Row {
        std::optional<qint64> shipment; // PROG_NR
        qint64 identifier;              // IDSHIPMENTNOZELKO
        std::optional<qint64> total;    // TOT_QTY_SHIPMENT
        std::optional<qint64> quantity; // QTY_ALBARAN
        QString albaran;
    };
    // The rows of a new session.
    qint64 session(const std::vector<Row>& rows) {
        // Each call takes the next session number, so sessions of one test never share rows; row
        // IDs restart at 1 within each session.
        ++m_session;
        fb::Transaction t(*main);
        fb::Statement insert(
            t, "INSERT INTO CORVELANE_PRELOAD (IDSESSIONE_PRELOAD, ID, PROG_NR, IDSHIPMENTNOZELKO, "
               "TOT_QTY_SHIPMENT, QTY_ALBARAN, ALBARAN) VALUES (:S, :ID, :P, :Z, :T, :Q, :A)");
        qint64 id = 0;
        for (const Row& r : rows) {
            // set returns the statement, so the calls chain; every parameter is set again for each
            // row before execute.
            insert.set("S", m_session).set("ID", ++id).set("P", r.shipment).set("Z", r.identifier);
            insert.set("T", r.total).set("Q", r.quantity).set("A", r.albaran);
            insert.execute();
        }
        t.commit();
        return m_session;
    }
    // Clears the memo first, so memoLines holds only this run's findings; the cases below expect
    // true exactly when there are no findings.
    bool check(qint64 s, const char* fileNumber = "2024-09", int explosion = 1) {
        ui.memoLines.clear();
        return AlbaranChecks(*main, ui).run(s, QString::fromLatin1(fileNumber), explosion);
    }

    test::TestFolder folder;
    std::unique_ptr<fb::Attachment> main;
    test::ScriptedInteraction ui;
    qint64 m_session = 0;
};

// Each check fires on a session made for it, and only the first failing check reports.
TEST_F(AlbaranChecksTest, EachCheckFiresOnce) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        int explosion;
        QStringList findings;
    };
    // In the third case shipment 10 has total 3 but two rows of quantity 1, summing to 2, so it is
    // reported; shipment 11 has total 1 and one row of 1, which adds up. In the first case
    // shipments 10 and 11 both fail the same check, so both are listed.
    const std::vector<Case> cases = {
        {"Tot. Q.ty 0 or missing",
         {{10, 1, std::nullopt, 1, "A1"}, {11, 2, 0, 1, "A2"}, {12, 3, 1, 1, "A3"}},
         1,
         {"La Tot. Q.ty shipment [31] di Shipment No [03] \"10\" è 0 o non valorizzata",
          "La Tot. Q.ty shipment [31] di Shipment No [03] \"11\" è 0 o non valorizzata"}},
        {"two totals in one shipment",
         {{10, 1, 2, 1, "A1"}, {10, 1, 3, 1, "A2"}},
         1,
         {"A parità di Shipment No [03] \"10\" sono stati trovati più valori per Tot. Q.ty shipment [31]"}},
        {"delivery note quantities that do not add up",
         {{10, 1, 3, 1, "A1"}, {10, 1, 3, 1, "A2"}, {11, 2, 1, 1, "A3"}},
         1,
         {"Per Shipment No [03] \"10\" la somma di QTY_ALBARAN [102] non è congrua con Tot. Q.ty shipment "
          "[31]"}},
        {"a delivery note on two rows",
         {{10, 1, 2, 1, "A1"}, {10, 1, 2, 1, "A1"}},
         1,
         {"ALBARAN [101] \"A1\" ripetuto su più righe"}},
        {"a delivery note acquired in the same year",
         {{10, 1, 1, 1, "A-OLD"}},
         1,
         {"ALBARAN [101] \"A-OLD\" già acquisito con Shipment No [03] \"300\" del File Number [01] "
          "\"2024-03\""}},
        {"QTY_ALBARAN over 1 with ESPLOSIONE_ALPI 3",
         {{10, 1, 2, 2, "A1"}},
         3,
         {"ALBARAN [101] \"A1\" ha QTY_ALBARAN [102] maggiore di 1"}},
        {"QTY_ALBARAN over 1 with ESPLOSIONE_ALPI 1", {{10, 1, 2, 2, "A1"}}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case has no findings: with explosion 1, a quantity of 2 on a total of 2 passes
        // every check.
        EXPECT_EQ(check(session(c.rows), "2024-09", c.explosion), c.findings.isEmpty());
        EXPECT_EQ(ui.memoLines, c.findings);
    }
}

// A-OLD was acquired under 2024-03: only a File Number of the same year finds it again.
TEST_F(AlbaranChecksTest, DeliveryNotesStartAgainEachYear) {
    const qint64 s = session({{10, 1, 1, 1, "A-OLD"}});
    EXPECT_TRUE(check(s, "2025-01"));
    EXPECT_FALSE(check(s, "2024-11"));
}

// Shipments told apart by Cust. Deliv. Code carry no Shipment No in the pre-load: their rows
// belong together by the number the pre-load gave them.
TEST_F(AlbaranChecksTest, ShipmentsWithoutShipmentNoGoByTheirAssignedNumber) {
    // Identifier 900 has total 2 over two rows of 1, and 901 has total 1 over one row, so every
    // sum holds.
    EXPECT_TRUE(check(session({{std::nullopt, 900, 2, 1, "C1"},
                               {std::nullopt, 900, 2, 1, "C2"},
                               {std::nullopt, 901, 1, 1, "C3"}})));
    // Here 900 has total 2 but one row of 1, and 901 has total 2 but rows of 2 and 1, summing to
    // 3, so both are reported under their identifiers.
    EXPECT_FALSE(check(session({{std::nullopt, 900, 2, 1, "C1"},
                                {std::nullopt, 901, 2, 2, "C3"},
                                {std::nullopt, 901, 2, 1, "C4"}})));
    EXPECT_EQ(ui.memoLines,
              (QStringList{QStringLiteral("Per Shipment No [03] \"900\" la somma di QTY_ALBARAN [102] non "
                                          "è congrua con Tot. Q.ty shipment [31]"),
                           QStringLiteral("Per Shipment No [03] \"901\" la somma di QTY_ALBARAN [102] non "
                                          "è congrua con Tot. Q.ty shipment [31]")}));
}

} // namespace
