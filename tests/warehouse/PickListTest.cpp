/*
 * Tests pick-list creation (TCreaListaPrelievo) and mass parcel exit (TUscitaColli) against an
 * order fixture whose clock is fixed. The Dispatch fixture imports confirmed orders, and its
 * helpers read warehouse tables into pipe-joined strings, so one comparison checks a whole table
 * state. Each run first queues the answer to its confirmation question, then runs through
 * OperationRunner. A declined or refused run leaves its questions and memo lines on the fixture's
 * UI for inspection. The tests cover how many lists are made, the ship-date modes, the pallet exit
 * mark, findings that refuse the run, and rollback when an exit movement fails.
 */
#include "tests/support/FixedClock.h"
#include "tests/support/PrintTo.h"
#include "tests/warehouse/OrderFixture.h"
#include "warehouse/CreaListaPrelievo.h"
#include "warehouse/UscitaColli.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = OperationResult::Outcome;

namespace {

// Uses '|' as the row separator, so an empty column gives an empty string, which the tests use to
// mean "no rows".
QString joined(const QStringList& rows) {
    return rows.join(QLatin1Char('|'));
}

// A file of confirmed orders: shipments 1..n with their parcels on the positioned pallet 1,
// ordered on 10/03/2024 and confirmed; today is 11/03/2024.
struct Dispatch {
    OrderFixture f;
    // Every creation date "2024-03-11" in the expected strings comes from this fixed time.
    FixedClock clock{QDateTime(QDate(2024, 3, 11), QTime(9, 0))};

    // Shipment i gets id and progNr i+1 and the parcels named in cartons[i], so shipments are
    // numbered 1..n in input order.
    explicit Dispatch(const std::vector<QStringList>& cartons) {
        // The clock is set before the import so imported rows and later operations see the fixed
        // date.
        f.dataModule.setClock(clock);
        for (std::size_t i = 0; i < cartons.size(); ++i)
            f.add({.id = int(i) + 1, .progNr = int(i) + 1, .cartons = cartons[i]});
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a constructor.
        EXPECT_EQ(f.importOrders().outcome, Outcome::Done);
        // Status 1 marks every order confirmed, so a test clears it on a single order to raise the
        // "not confirmed" finding.
        f.warehouse(QStringLiteral("UPDATE ORDINI SET STATUS = 1"));
        // The import may ask questions and write memo lines, so they are cleared and the tests see
        // only the output of the operation under test.
        f.ui.questions.clear();
        f.ui.memoLines.clear();
    }

    // Order codes are generated on import, so expected messages take them from here; value(0)
    // gives an empty string when no order has that shipment number.
    QString order(int shipmentNo) {
        return f
            .warehouseColumn(
                QStringLiteral("SELECT CODICE FROM ORDINI WHERE NUMEROORDINEDEP = '%1'").arg(shipmentNo))
            .value(0);
    }
    QString parcel(const QString& barcode) {
        return f
            .warehouseColumn(
                QStringLiteral("SELECT CODICECOLLO FROM DETTCOLL WHERE CODICEABARRE = '%1'").arg(barcode))
            .value(0);
    }
    // The answer is queued before the run. answer=false declines the confirmation, so nothing is
    // written. shipDate selects the ship-date mode traced in TheExitAndItsShipDate.
    OperationResult lists(bool exit, int shipDate = 0, bool answer = true) {
        f.ui.answers.push_back(answer);
        return OperationRunner(f.ui).run(std::make_unique<TCreaListaPrelievo>(
            f.dataModule, f.ui,
            TCreaListaPrelievo::Request{QString::fromLatin1(OrderFixture::kFile), exit, shipDate}));
    }
    OperationResult exitParcels() {
        f.ui.answers.push_back(true);
        return OperationRunner(f.ui).run(std::make_unique<TUscitaColli>(
            f.dataModule, f.ui, TUscitaColli::Request{QString::fromLatin1(OrderFixture::kFile)}));
    }

    // Each list is shown as barcode:creation date:ship date or '-':depositor, in code order.
    QString pickLists() {
        return joined(f.warehouseColumn(QStringLiteral(
            "SELECT CODICEABARRE || ':' || DATACREAZIONE || ':' || COALESCE(DATASPEDIZIONE, '-') || ':' || "
            "CODICEDEPOSITANTE FROM LISPREL ORDER BY CODICE")));
    }
    // Each order's Shipment No with the label of its list.
    QString links() {
        // A left join, so an unlinked order, or one linked to a list absent from LISPREL (such as
        // 55), shows '-'.
        return joined(
            f.warehouseColumn(QStringLiteral("SELECT A.NUMEROORDINEDEP || ':' || COALESCE(B.CODICEABARRE, "
                                             "'-') FROM ORDINI A LEFT JOIN LISPREL B "
                                             "ON B.CODICE = A.LISTADIPRELIEVO ORDER BY A.NUMEROORDINEDEP")));
    }
    // Only parcels committed to an order are listed, so a bare parcel inserted on the pallet never
    // appears here.
    QString parcels() {
        return joined(f.warehouseColumn(QStringLiteral(
            "SELECT CODICEABARRE || ':' || COALESCE(USCITO, 0) || ':' || COALESCE(DATASPEDIZIONE, '-') "
            "FROM DETTCOLL WHERE CODICEORDINEIMPEGNO IS NOT NULL ORDER BY CODICECOLLO")));
    }
    // The exit movements: barcode, date, order's Shipment No; and how many sequence numbers.
    QString exits() {
        // The inner joins drop any movement whose parcel or order row is gone.
        return joined(f.warehouseColumn(QStringLiteral(
            "SELECT D.CODICEABARRE || ':' || M.DATA || ':' || O.NUMEROORDINEDEP || ':' || M.DEPOSITANTE FROM "
            "MOVCOL M "
            "JOIN DETTCOLL D ON D.CODICECOLLO = M.CODICECOLLO JOIN ORDINI O ON O.CODICE = M.CODICEORDINE "
            "WHERE M.CAUSALE = 'OUT' ORDER BY M.CODICE")));
    }
    // A result of 1 means all exit movements written by the runs share one sequence number.
    qint64 exitSequences() {
        return f.warehouseCount(
            QStringLiteral("SELECT COUNT(DISTINCT NSEQUENZA) FROM MOVCOL WHERE CAUSALE = 'OUT'"));
    }
    // An untouched pallet reads "0:0:-".
    QString pallet(int code = 1) {
        return f
            .warehouseColumn(
                QStringLiteral(
                    "SELECT COALESCE(USCITO, 0) || ':' || COALESCE(ULTIMOCOLLOUSCITO, 0) || ':' || "
                    "COALESCE(DATAENTRATA, '-') FROM PALLET WHERE CODICE = %1")
                    .arg(code))
            .value(0);
    }
    // Pallet 2 is included so that a before/after comparison also catches writes outside pallet 1.
    QString everything() { return pickLists() + links() + parcels() + exits() + pallet(1) + pallet(2); }
};

TEST(PickLists, HowManyListsByCase) {
    const struct {
        const char* name;
        bool replica;
        bool exit;
        int shipDate;
        QString question;
        QString memo;
        QString lists;
        QString links;
    } cases[] = {
        {"A: one list per replica list, dated by its first order",
         true,
         true,
         2,
         QStringLiteral("Avviare la creazione di 2 liste di prelievo?"),
         {},
         QStringLiteral("SL000001:2024-03-02:2024-03-02:DEMO|SL000002:2024-03-01:2024-03-01:DEMO"),
         QStringLiteral("1:SL000002|2:SL000001|3:SL000001")},
        {"B: one list per order not yet linked", false, true, 0,
         QStringLiteral("Avviare la creazione di 2 liste di prelievo?"),
         QStringLiteral("L'ordine {2} (Shipment No \"2\") è già collegato alla lista di prelievo 55"),
         QStringLiteral("SL000001:2024-03-11:-:DEMO|SL000002:2024-03-11:-:DEMO"),
         QStringLiteral("1:SL000001|2:-|3:SL000002")},
        {"C: one list for all",
         false,
         false,
         2,
         QStringLiteral("Avviare la creazione di una lista di prelievo per 3 ordini?"),
         {},
         QStringLiteral("SL000001:2024-03-11:-:DEMO"),
         QStringLiteral("1:SL000001|2:SL000001|3:SL000001")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dispatch d({{QStringLiteral("A1")}, {QStringLiteral("B1")}, {QStringLiteral("C1")}});
        // Shipment n gets date 2024-03-0n, so each order's date is distinct and traceable in the
        // list dates.
        for (int n = 1; n <= 3; ++n)
            d.f.warehouse(
                QStringLiteral("UPDATE ORDINI SET DATA = '2024-03-0%1' WHERE NUMEROORDINEDEP = '%1'").arg(n));
        if (c.replica) {
            // Setting this global switches grouping to the replica list numbers written into the
            // main archive below.
            d.f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("1"));
            for (const auto& [n, list] : {std::pair{1, "9"}, std::pair{2, "7"}, std::pair{3, "7"}})
                d.f.run(d.f.installation.mainArchive(),
                        QStringLiteral("UPDATE CORVELANE SET CORVELANE_NAME01REPLICA = CORVELANE_NAME, "
                                       "NUMLISTAREPLICA = '%1' WHERE PROG_NR = %2")
                            .arg(QLatin1String(list))
                            .arg(n));
        } else if (c.exit) {
            // In case B, shipment 2 already points at list 55. It is reported in the memo and
            // keeps that link, so only two lists are made and links shows "2:-".
            d.f.warehouse(
                QStringLiteral("UPDATE ORDINI SET LISTADIPRELIEVO = 55 WHERE NUMEROORDINEDEP = '2'"));
        }
        // The findings stay in the memo while the question is asked.
        ASSERT_EQ(d.lists(c.exit, c.shipDate, false).outcome, Outcome::Declined);
        EXPECT_EQ(d.f.ui.questions, QStringList{c.question});
        EXPECT_EQ(joined(d.f.ui.memoLines).toStdString(),
                  QString(c.memo).replace(QStringLiteral("{2}"), d.order(2)).toStdString());
        // Case C shows that, without the exit, no ship date is stored even though shipDate is 2.
        const OperationResult result = d.lists(c.exit, c.shipDate);
        ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
        EXPECT_EQ(d.pickLists(), c.lists);
        EXPECT_EQ(d.links(), c.links);
        // Without the exit no parcel moves.
        EXPECT_EQ(d.exits().isEmpty(), !c.exit);
    }
}

TEST(PickLists, TheExitAndItsShipDate) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Dispatch d({{QStringLiteral("A1"), QStringLiteral("A2")}, {QStringLiteral("B1")}});
        // Order 1 is dated 2024-03-01 and order 2 2024-03-02.
        d.f.warehouse(
            QStringLiteral("UPDATE ORDINI SET DATA = '2024-03-0%1' WHERE NUMEROORDINEDEP = '%1'").arg(1));
        d.f.warehouse(QStringLiteral("UPDATE ORDINI SET DATA = '2024-03-02' WHERE NUMEROORDINEDEP = '2'"));
        // A prior ship date on every parcel shows that mode 0 leaves it untouched.
        d.f.warehouse(QStringLiteral("UPDATE DETTCOLL SET DATASPEDIZIONE = '2020-01-01'"));
        const OperationResult result = d.lists(true, mode);
        ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
        // Mode 0 keeps the 2020 date and mode 1 uses today. The empty entry is never read, because
        // mode 2 takes each parcel's order date in the branch below.
        const QString ship[] = {QStringLiteral("2020-01-01"), QStringLiteral("2024-03-11"), {}};
        EXPECT_EQ(d.parcels(), mode == 2 ? QStringLiteral("A1:1:2024-03-01|A2:1:2024-03-01|B1:1:2024-03-02")
                                         : QStringLiteral("A1:1:%1|A2:1:%1|B1:1:%1").arg(ship[mode]));
        EXPECT_EQ(d.exits(),
                  QStringLiteral("A1:2024-03-01:1:DEMO|A2:2024-03-01:1:DEMO|B1:2024-03-02:2:DEMO"));
        // Parcels from both orders and both lists still share one sequence number.
        EXPECT_EQ(d.exitSequences(), 1);
        const QString lists[] = {
            QStringLiteral("SL000001:2024-03-11:-:DEMO|SL000002:2024-03-11:-:DEMO"),
            QStringLiteral("SL000001:2024-03-11:2024-03-11:DEMO|SL000002:2024-03-11:2024-03-11:DEMO"),
            QStringLiteral("SL000001:2024-03-01:2024-03-01:DEMO|SL000002:2024-03-02:2024-03-02:DEMO")};
        // Mode 0 stores no list ship date. Mode 1 stores today. Mode 2 uses each list's order date
        // for both the creation and the ship date.
        EXPECT_EQ(d.pickLists(), lists[mode]);
        // Pallet 1 is emptied by the last parcel, B1, at its order's date.
        EXPECT_EQ(d.pallet(), QStringLiteral("1:%1:2024-03-02").arg(d.parcel(QStringLiteral("B1"))));
    }
}

// The pallet is marked "1:<last parcel code>:<order date>", with OP2 set to 1, only when the run's
// exit empties a pallet that is removable and not the depositor's single pallet.
TEST(PickLists, ThePalletExitMarkThroughBothSteps) {
    const struct {
        const char* name;
        QString setup;
        bool marked;
    } cases[] = {
        {"the last entered parcel leaves", {}, true},
        {"an entered parcel stays",
         QStringLiteral("INSERT INTO DETTCOLL (CODICECOLLO, ENTRATO, PALLET) VALUES (90, 1, 1)"), false},
        {"a pallet that is not removable",
         QStringLiteral("UPDATE PALLET SET NONREMOVIBILE = 1 WHERE CODICE = 1"), false},
        {"the depositor's single pallet", QStringLiteral("UPDATE CLIENTIDEP SET PALLETUNICO = 1"), false},
        {"a never-entered parcel leaves last",
         QStringLiteral("UPDATE DETTCOLL SET ENTRATO = 0 WHERE CODICEABARRE = 'A3'"), true},
    };
    // Every case through pick lists; parcel exit, which shares the mark, with the two cases that
    // depend on which parcel of the run is last.
    for (bool pickLists : {true, false})
        for (const auto& c : cases) {
            // Parcel exit runs only the second and fifth cases, selected by address, because only
            // those depend on which parcel leaves last.
            if (!pickLists && &c != &cases[1] && &c != &cases[4])
                continue;
            SCOPED_TRACE(std::string(c.name) + (pickLists ? " (pick lists)" : " (parcel exit)"));
            // One order with three parcels, all on pallet 1, so A3 is the last to leave.
            Dispatch d({{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}});
            d.f.warehouse(QStringLiteral("UPDATE ORDINI SET DATA = '2024-03-04'"));
            if (!c.setup.isEmpty())
                d.f.warehouse(c.setup);
            // Parcel exit needs parcels already linked to a list, so the lists are first created
            // without the exit.
            if (!pickLists) {
                ASSERT_EQ(d.lists(false).outcome, Outcome::Done);
            }
            const OperationResult result = pickLists ? d.lists(true) : d.exitParcels();
            ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
            // In the marked cases A3's code and the order date 2024-03-04 are stored; otherwise
            // the pallet stays "0:0:-".
            EXPECT_EQ(d.pallet(), c.marked
                                      ? QStringLiteral("1:%1:2024-03-04").arg(d.parcel(QStringLiteral("A3")))
                                      : QStringLiteral("0:0:-"));
            if (c.marked) {
                EXPECT_EQ(d.f.warehouseColumn(QStringLiteral("SELECT OP2 FROM PALLET WHERE CODICE = 1")),
                          QStringList{QStringLiteral("1")});
            }
        }
}

TEST(PickLists, FindingsAreAllListedAndRefuse) {
    // Each of the six shipments is given one fault below, except shipment 4, whose fault is its
    // missing replica list number.
    Dispatch d({{QStringLiteral("A1")},
                {QStringLiteral("B1")},
                {QStringLiteral("C1")},
                {QStringLiteral("D1")},
                {QStringLiteral("E1")},
                {QStringLiteral("F1")}});
    d.f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("1"));
    d.f.run(d.f.installation.mainArchive(),
            QStringLiteral("UPDATE CORVELANE SET CORVELANE_NAME01REPLICA = CORVELANE_NAME, NUMLISTAREPLICA = "
                           "CASE WHEN PROG_NR = 4 THEN NULL ELSE '7' END"));
    // Faults raised: order 1 not confirmed, B1 already out, C1 set apart, order 5 of another
    // depositor, and order 6 deleted.
    for (const QString& sql :
         {QStringLiteral("UPDATE ORDINI SET STATUS = 0 WHERE NUMEROORDINEDEP = '1'"),
          QStringLiteral("UPDATE DETTCOLL SET USCITO = 1 WHERE CODICEABARRE = 'B1'"),
          QStringLiteral("UPDATE DETTCOLL SET STATUSAPPARTAGGIO = 1 WHERE CODICEABARRE = 'C1'"),
          QStringLiteral("UPDATE ORDINI SET CLIENTEDEPOSITANTE = 'XYZ' WHERE NUMEROORDINEDEP = '5'"),
          QStringLiteral("DELETE FROM ORDINI WHERE NUMEROORDINEDEP = '6'")})
        d.f.warehouse(sql);
    // Snapshot taken so the refusal can be shown to write nothing.
    const QString before = d.everything();
    const OperationResult result = d.lists(true, 1);
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.message, QStringLiteral("Elaborazione non consentita"));
    // All findings are reported before refusing, with the replica-list finding first. The deleted
    // order has no code, so its message holds an empty code between two spaces.
    EXPECT_EQ(
        d.f.ui.memoLines,
        (QStringList{QStringLiteral("L'ordine %1 (Shipment No \"4\") non ha il NUMLISTAREPLICA [117] "
                                    "valorizzato")
                         .arg(d.order(4)),
                     QStringLiteral("L'ordine %1 (Shipment No \"1\") non è confermato").arg(d.order(1)),
                     QStringLiteral("Il collo \"B1\" (Shipment No \"2\") risulta essere già uscito"),
                     QStringLiteral("Il collo \"C1\" (Shipment No \"3\") risulta essere appartato"),
                     QStringLiteral("L'ordine %1 (Shipment No \"5\") non è del depositante \"DEMO\" ma di "
                                    "\"XYZ\"")
                         .arg(d.order(5)),
                     QStringLiteral("L'ordine  (Shipment No \"6\") non è stato trovato")}));
    EXPECT_EQ(d.everything(), before);
}

TEST(PickLists, ParcelExitSendsOutWhatTheListsLeftInStock) {
    Dispatch d(
        {{QStringLiteral("A1"), QStringLiteral("A2")}, {QStringLiteral("B1")}, {QStringLiteral("C1")}});
    // Concatenation dates shipment n as 2024-03-0n for all three orders.
    d.f.warehouse(QStringLiteral("UPDATE ORDINI SET DATA = '2024-03-0' || NUMEROORDINEDEP"));
    ASSERT_EQ(d.lists(false).outcome, Outcome::Done);
    // Kept to show that parcel exit leaves the lists and links as they were.
    const QString lists = d.pickLists() + d.links();
    // Shipment 3's order is taken off its list for a while.
    d.f.warehouse(QStringLiteral("UPDATE ORDINI SET LISTADIPRELIEVO = NULL WHERE NUMEROORDINEDEP = '3'"));
    // A qualifying depositor: parcel exit still takes its "SA" shipment.
    d.f.setDepositorFlag(QStringLiteral("IMPORT_FIOCCO_QUALIFICA"), 1);
    // Shipment 2 gets type "SA" and the others "BRT"; with the qualifying flag set, B1 must still
    // be taken and not reported.
    d.f.run(d.f.installation.mainArchive(),
            QStringLiteral("UPDATE CORVELANE SET SHIPM_TYPE = CASE PROG_NR WHEN 2 "
                           "THEN 'SA' ELSE 'BRT' END"));
    d.f.warehouse(QStringLiteral("UPDATE DETTCOLL SET DEPOSITANTE = 'XYZ' WHERE CODICEABARRE = 'A2'"));

    // Refused with two findings, A2's depositor and C1's missing list, and no movement written.
    OperationResult result = d.exitParcels();
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(d.f.ui.memoLines,
              (QStringList{
                  QStringLiteral("Il collo \"A2\" (Shipment No \"1\") non è del depositante \"DEMO\" ma di "
                                 "\"XYZ\""),
                  QStringLiteral("Il collo \"C1\" (Shipment No \"3\") non è collegato ad una lista di "
                                 "prelievo")}));
    EXPECT_EQ(d.exits(), QString());

    d.f.warehouse(QStringLiteral("UPDATE DETTCOLL SET DEPOSITANTE = 'DEMO'"));
    // Relinks shipment 3 to list code 1 so that all four parcels qualify.
    d.f.warehouse(QStringLiteral("UPDATE ORDINI SET LISTADIPRELIEVO = 1 WHERE NUMEROORDINEDEP = '3'"));
    // Cleared so the check below sees only the second run's question.
    d.f.ui.questions.clear();
    result = d.exitParcels();
    ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    EXPECT_EQ(d.f.ui.questions, QStringList{QStringLiteral("Avviare l'uscita massiva di 4 colli?")});
    EXPECT_EQ(d.exits(), QStringLiteral("A1:2024-03-01:1:DEMO|A2:2024-03-01:1:DEMO|B1:2024-03-02:2:DEMO|"
                                        "C1:2024-03-03:3:DEMO"));
    EXPECT_EQ(d.exitSequences(), 1);
    // Parcel exit sets USCITO but stores no ship date on the parcels.
    EXPECT_EQ(d.parcels(), QStringLiteral("A1:1:-|A2:1:-|B1:1:-|C1:1:-"));
    // C1 leaves last, so the pallet takes its code and order 3's date.
    EXPECT_EQ(d.pallet(), QStringLiteral("1:%1:2024-03-03").arg(d.parcel(QStringLiteral("C1"))));
    EXPECT_EQ(d.pickLists() + d.links(), lists);

    d.f.ui.messages.clear();
    // With every parcel already out, a further run is refused with the no-parcel message.
    result = d.exitParcels();
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.message,
              QStringLiteral(
                  "Non è stato individuato nessun collo da far uscire per l'Corvelane File Number \"F19\""));
}

TEST(PickLists, AFailedExitMovementLeavesEverythingAsItWas) {
    Dispatch d({{QStringLiteral("A1")}, {QStringLiteral("B1")}});
    // The trigger rejects only B1's movement, so the run fails partway through its exits.
    d.f.warehouse(QStringLiteral("CREATE EXCEPTION NO_OUT 'uscita rifiutata'"));
    d.f.warehouse(QStringLiteral("CREATE TRIGGER REFUSE_OUT FOR MOVCOL BEFORE INSERT AS BEGIN "
                                 "IF (NEW.CODICECOLLO = %1) THEN EXCEPTION NO_OUT; END")
                      .arg(d.parcel(QStringLiteral("B1"))));
    const QString before = d.everything();
    const OperationResult result = d.lists(true, 1);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    // Only the prefix up to "\r" is checked, which names the parcel and its shipment.
    EXPECT_TRUE(result.message.startsWith(QStringLiteral(
        "Errore durante la registrazione del movimento d'uscita per il collo \"B1\" (Shipment No \"2\"):\r")))
        << result.message.toStdString();
    // Equal snapshots show that any exit written before B1's rejection was also undone.
    EXPECT_EQ(d.everything(), before);
}

} // namespace
