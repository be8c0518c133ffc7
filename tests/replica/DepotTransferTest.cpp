/*
 * Tests the transfer of recorded depot reports into the shipment archive. Each test records report
 * files through DepotImport, answering Yes, and then runs DepotTransfer. It compares the master,
 * carton and flag tables, each read in a fixed order, with expected row lists. The fixture's clock
 * sets the recording date, so a report recorded after the clock moves on carries the exit dates.
 * The first test runs three transfers in turn: entries, then exits, then nothing new. The second
 * checks that a refusal or a database failure leaves all three tables as they were and shows
 * exactly one message.
 */
#include "replica/DepotTransfer.h"
#include "replica/DepotImport.h"

#include "tests/replica/DepotFixture.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

using Outcome = DepotTransferResult::Outcome;
using test::depotLine;

// Each query orders by its key so that the row list compares deterministically; the fixture
// renders each row as its fields joined by "|".
constexpr const char* kMasters =
    "SELECT ID, CORVELANE_NAME, PROG_NR, DELIVERY_TO_ZELKOCARGO, CUSTOMER_NAME, INFO4M "
    "FROM CORVELANE ORDER BY ID";
constexpr const char* kCartons =
    "SELECT BARCODE_CLIENT, ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, INFO1D, INFO2D, "
    "RIFORDINE_ORSETA FROM CORVELANE_COLLI ORDER BY BARCODE_CLIENT";
constexpr const char* kFlags =
    "SELECT SERIALE, FLAG_ELABORATA_ENTRATA, FLAG_ELABORATA_USCITA FROM STO_COLLI_VIRT ORDER BY SERIALE";

class DepotTransferTest : public ::testing::Test {
protected:
    // Records a depot report through the import, answering Yes.
    void record(const QString& name, const QStringList& lines) {
        // A single queued Yes answers the import's confirmation question.
        f.ui.answers = {true};
        const DepotImportResult result = DepotImport(f.dataModule, f.ui).run({f.writeFile(name, lines)});
        ASSERT_EQ(result.outcome, DepotImportResult::Outcome::Imported) << result.message.toStdString();
        // Zero anomalies means every line of the report was stored, so the transfer counts below
        // match the lines given.
        ASSERT_EQ(result.written.anomalies, 0);
    }
    DepotTransferResult transfer() {
        // Clearing the messages first lets the second test expect exactly one message from this
        // run alone.
        f.ui.messages.clear();
        return DepotTransfer(f.dataModule, f.ui).run();
    }
    // Everything the transfer writes.
    QStringList state() { return f.rows(kMasters) + f.rows(kCartons) + f.rows(kFlags); }

    // The fixture owns the database, the clock and the scripted interaction that both record and
    // transfer use.
    test::DepotFixture f;
};

TEST_F(DepotTransferTest, EntriesByRecordedFileAndExitsByReferenceAndDate) {
    // Two reports recorded on 20/03/2024: one shipment each.
    record(QStringLiteral("nord.csv"),
           {depotLine("P1", "A", "1", "05/03/2024 08:00"),
            depotLine("P2", "A", "2", "05/03/2024", {}, {}, "45"), depotLine("P1", "A", "3", "06/03/2024")});
    record(QStringLiteral("sud.csv"),
           {depotLine("P3", "B", "1", "05/03/2024"), depotLine("P3", "B", "2", "05/03/2024")});

    DepotTransferResult result = transfer();
    EXPECT_EQ(result.outcome, Outcome::Transferred);
    // There are 5 entries, three lines from nord and two from sud, and 2 entry masters, one per
    // recorded file whatever the product codes.
    EXPECT_EQ(result.entries, 5);
    EXPECT_EQ(result.entryMasters, 2);
    EXPECT_EQ(result.message,
              QStringLiteral("Elaborazione terminata\r\rAcquisite:\r- 5 entrate\r- 0 uscite"));
    // Both masters carry 20/03/2024, the day the reports were recorded, and not the entry dates of
    // the lines.
    EXPECT_EQ(f.rows(kMasters), (QStringList{"1|1|0|20/03/2024|-|-", "2|2|0|20/03/2024|-|-"}));
    // A1's time of day is dropped from its date; A2 keeps the quantity 45 given on its line, and
    // the other lines get 30.
    EXPECT_EQ(f.rows(kCartons), (QStringList{"A1|1|1|P1|30|05/03/2024|-", "A2|1|2|P2|45|05/03/2024|-",
                                             "A3|1|3|P1|30|06/03/2024|-", "B1|2|1|P3|30|05/03/2024|-",
                                             "B2|2|2|P3|30|05/03/2024|-"}));

    // The next day's report: A1 and A2 left on the 10th, A3 on the 11th, B1 on the 10th.
    f.clock.set(QDateTime(QDate(2024, 3, 21), QTime(9, 0)));
    // Recording the same file name again with exit dates and "S" marks A1, A2, A3 and B1 as gone,
    // while B2 stays in stock.
    record(QStringLiteral("nord.csv"), {depotLine("P1", "A", "1", "05/03/2024", "10/03/2024", "S"),
                                        depotLine("P2", "A", "2", "05/03/2024", "10/03/2024", "S", "45"),
                                        depotLine("P1", "A", "3", "06/03/2024", "11/03/2024 18:30", "S"),
                                        depotLine("P3", "B", "1", "05/03/2024", "10/03/2024", "S"),
                                        depotLine("P3", "B", "2", "05/03/2024")});
    result = transfer();
    EXPECT_EQ(result.outcome, Outcome::Transferred);
    EXPECT_EQ(result.entries, 0);
    EXPECT_EQ(result.exits, 4);
    // There are three exit masters because exits are grouped by entry master and date: A1 and A2
    // (nord, 10/03) share one, A3 (nord, 11/03) gets another, and B1 (sud, 10/03) a third.
    EXPECT_EQ(result.exitMasters, 3);
    EXPECT_EQ(result.message,
              QStringLiteral("Elaborazione terminata\r\rAcquisite:\r- 0 entrate\r- 4 uscite"));
    EXPECT_EQ(
        f.rows(kMasters),
        (QStringList{"1|1|0|20/03/2024|-|-", "2|2|0|20/03/2024|-|-", "3|1|1|20/03/2024|PALVO|10/03/2024",
                     "4|1|2|20/03/2024|PALVO|11/03/2024", "5|2|3|20/03/2024|PALVO|10/03/2024"}));
    // Each exited carton moves to its exit master, and its last field takes that master's third
    // field (1, 2, 3); B2 keeps entry master 2.
    EXPECT_EQ(f.rows(kCartons), (QStringList{"A1|3|1|P1|30|05/03/2024|1", "A2|3|2|P2|45|05/03/2024|1",
                                             "A3|4|3|P1|30|06/03/2024|2", "B1|5|1|P3|30|05/03/2024|3",
                                             "B2|2|2|P3|30|05/03/2024|-"}));
    // Exited cartons have both flags set, while B2 has only its entry flag.
    EXPECT_EQ(f.rows(kFlags), (QStringList{"A1|1|1", "A2|1|1", "A3|1|1", "B1|1|1", "B2|1|-"}));

    // Nothing new the third time.
    const QStringList before = state();
    result = transfer();
    // Entries and exits already taken are not taken again, so the third run writes nothing.
    EXPECT_EQ(result.outcome, Outcome::NothingNew);
    EXPECT_EQ(f.ui.messageTexts(), QStringList{"Nessuna nuova informazione deposito da acquisire"});
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

// Each failure leaves the archive as it was before the run, and says where it stopped.
TEST_F(DepotTransferTest, RefusesOrFailsWithoutChangingAnything) {
    record(QStringLiteral("nord.csv"),
           {depotLine("P1", "A", "1", "05/03/2024"), depotLine("P1", "A", "2", "05/03/2024")});
    // The first transfer takes A1's and A2's entries. The second recording adds their exits and a
    // new entry, A3, so the runs below go through both the entry phase and the exit phase.
    ASSERT_EQ(transfer().outcome, Outcome::Transferred);
    f.clock.set(QDateTime(QDate(2024, 3, 21), QTime(9, 0)));
    record(QStringLiteral("nord.csv"), {depotLine("P1", "A", "1", "05/03/2024", "10/03/2024", "S"),
                                        depotLine("P1", "A", "2", "05/03/2024", "10/03/2024", "S"),
                                        depotLine("P1", "A", "3", "06/03/2024")});

    // Each case runs setUp on the main database before the transfer. A non-null tearDown undoes it
    // afterwards, so the next case starts from the same recorded state.
    struct Case {
        const char* name;
        const char* setUp;
        const char* tearDown;
        Outcome outcome;
        MessageKind kind;
        QString message; // the start of the message; the database's text follows
    };
    // The cases stop the run at three points: the 15-character check on product codes before any
    // write, the insert of A3's carton during entries, and A2's exit once its carton has gone.
    const Case cases[] = {
        {"a product code of 16 characters",
         "INSERT INTO STO_COLLI_VIRT (ID, SERIALE, PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA) VALUES "
         "(GEN_ID(IDSTO_COLLI_VIRTCOUNTER, 1), 'Z1', '1234567890123456', '30', '2024-03-05')",
         "DELETE FROM STO_COLLI_VIRT WHERE SERIALE = 'Z1'", Outcome::Refused, MessageKind::Warning,
         "Ci sono uno o più valori di PRODOTTOCOLLO che superano i 15 caratteri. Tali valori non sono "
         "riversabili "
         "su CORVELANE_COLLI.CODICE10_ORSETA.\rImpossibile procedere"},
        {"a carton the database refuses",
         "CREATE TRIGGER BLOCCA_COLLO FOR CORVELANE_COLLI BEFORE INSERT AS BEGIN "
         "IF (NEW.BARCODE_CLIENT = 'A3') THEN EXCEPTION COLLO_BLOCCATO; END",
         "DROP TRIGGER BLOCCA_COLLO", Outcome::Failed, MessageKind::Error,
         "Errore interno durante la generazione di una nuova riga dettaglio CorveLane colli (acquisizione "
         "entrate, "
         "seriale \"A3\"):\r"},
        {"an exit whose shipment was cancelled since",
         "DELETE FROM CORVELANE_COLLI WHERE BARCODE_CLIENT = 'A2'", nullptr, Outcome::Failed,
         MessageKind::Error,
         "Errore interno durante la generazione di una nuova testata CorveLane (acquisizione uscite, seriale "
         "\"A2\"):\rnessun collo con BARCODE_CLIENT \"A2\""},
    };
    // The exception is created once, outside the loop, because the trigger of the second case
    // raises it.
    f.executeMain("CREATE EXCEPTION COLLO_BLOCCATO 'collo bloccato'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.executeMain(c.setUp);
        // The snapshot is taken after setUp, so the comparison covers only what the transfer
        // itself changed.
        const QStringList before = state();
        const DepotTransferResult result = transfer();
        EXPECT_EQ(result.outcome, c.outcome);
        ASSERT_EQ(f.ui.messages.size(), 1u);
        EXPECT_EQ(f.ui.messages[0].kind, c.kind);
        EXPECT_TRUE(result.message.startsWith(c.message)) << result.message.toStdString();
        // The returned message must be exactly the text shown to the user.
        EXPECT_EQ(result.message, f.ui.messages[0].text);
        EXPECT_EQ(state(), before);
        // The last case has no tearDown, so its deleted carton stays deleted for the rest of the
        // test.
        if (c.tearDown)
            f.executeMain(c.tearDown);
    }
}

} // namespace
