/*
 * Tests the confirmation step of a picked shipment file. Each test builds orders through
 * pickedFile, runs TConfermaOrdini through confirm, and compares warehouse rows rendered as text
 * by runs and orders. The fixture pins the clock to 11 March 2024, so any date taken from now
 * reads 2024-03-11 in the expected strings. A refusal is checked by its message, by the memo lines
 * shown to the user, and by the rows staying unchanged. A failure raised by the database is
 * checked the same way, to show that nothing of the run was kept.
 */
#include "tests/support/FixedClock.h"
#include "tests/support/PrintTo.h"
#include "tests/warehouse/OrderFixture.h"
#include "warehouse/ConfermaOrdini.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = OperationResult::Outcome;

namespace {

// Each test gets a fresh OrderFixture. The constructor hands the clock to the data module before
// any step runs, so every date the steps take from now is fixed.
struct OrderConfirmation : ::testing::Test {
    OrderFixture f;
    FixedClock clock{QDateTime(QDate(2024, 3, 11), QTime(9, 0))};

    OrderConfirmation() { f.dataModule.setClock(clock); }

    // Shipments 1..n, one parcel each unless told, ordered and picked.
    void pickedFile(int n, const QStringList& extraParcelsOfFirst = {}) {
        // Shipment i gets id and progressive number i and one parcel named S<i>. The extra parcels
        // go only to shipment 1, so pickedFile(2, {S1B, S1C}) gives shipment 1 three parcels and
        // shipment 2 one.
        for (int i = 1; i <= n; ++i)
            f.add({.id = i,
                   .progNr = i,
                   .cartons = QStringList{QStringLiteral("S%1").arg(i)} +
                              (i == 1 ? extraParcelsOfFirst : QStringList())});
        // An ASSERT inside a void helper returns only from the helper. A failed import or picking
        // therefore still lets the calling test go on, and its later checks then fail on their
        // own.
        ASSERT_EQ(f.importOrders().outcome, Outcome::Done);
        ASSERT_EQ(f.pick().outcome, Outcome::Done);
        // Questions and memo lines recorded by import and picking are cleared, so each test sees
        // only those of the confirmation.
        f.ui.questions.clear();
        f.ui.memoLines.clear();
    }
    // Reads the order code for a shipment number. value(0) gives an empty string when no order has
    // that number.
    QString order(int shipmentNo) {
        return f
            .warehouseColumn(
                QStringLiteral("SELECT CODICE FROM ORDINI WHERE NUMEROORDINEDEP = '%1'").arg(shipmentNo))
            .value(0);
    }
    // Queues one Yes for the confirmation question and then runs the step. A run refused before
    // asking leaves that answer queued, so the table test clears answers before each case.
    OperationResult confirm(int mode, const QString& documentNumber = {}) {
        f.ui.answers.push_back(true);
        return OperationRunner(f.ui).run(std::make_unique<TConfermaOrdini>(
            f.dataModule, f.ui,
            TConfermaOrdini::Request{QString::fromLatin1(OrderFixture::kFile), documentNumber, mode}));
    }
    // One text per picking run, ordered by ID: order code, document date, document number and
    // status, with '-' for a null. The runs are joined with '|'.
    QString runs() {
        return f
            .warehouseColumn(QStringLiteral(
                "SELECT ORDINEZELKO || ':' || COALESCE(DATAFATTURADEP, '-') || ':' || "
                "COALESCE(NUMEROFATTURADEP, '-') || ':' || STATUS FROM LANCILAVORAZIONE ORDER BY ID"))
            .join(QLatin1Char('|'));
    }
    // One text per order, ordered by CODICE: shipment number, status (0 for null), then goods
    // quantity, carton count and CONFERMABILE (-1 for null). For example, 1:1:3:2:0 is shipment 1
    // with status 1, quantity 3 and 2 cartons.
    QString orders() {
        return f
            .warehouseColumn(QStringLiteral("SELECT NUMEROORDINEDEP || ':' || COALESCE(STATUS, 0) || ':' || "
                                            "COALESCE(CONFSPEDQUANTITAMERCE, -1) || ':' || "
                                            "COALESCE(CONFSPEDNUMEROCARTONI, -1) || ':' || "
                                            "COALESCE(CONFERMABILE, -1) FROM ORDINI ORDER BY CODICE"))
            .join(QLatin1Char('|'));
    }
};

// One order has two picking runs, the picked one and run 99. Each mode either stamps both runs
// with the same date and number or leaves both unchanged.
TEST_F(OrderConfirmation, TheReferenceModeGivesTheDocumentOfEveryRun) {
    pickedFile(1);
    const QString c = order(1);
    // A second picking run of the same order takes the reference too.
    f.warehouse(QStringLiteral("INSERT INTO LANCILAVORAZIONE (ID, ORDINEZELKO, STATUS) VALUES (99, %1, "
                               "'LAVORAZIONE FINITA')")
                    .arg(c));
    // The host archive may hold a longer Extra Ref. Ord. than a shipment file does.
    f.run(f.installation.mainArchive(),
          QStringLiteral("ALTER TABLE CORVELANE ALTER COLUMN EXTRA_REF_ORD TYPE VARCHAR(30)"));
    // Exactly 20 characters. The table expects this text to be accepted and the same text plus X
    // to be refused.
    const QString twenty = QStringLiteral("ABCDEFGHIJ0123456789");
    // Snapshot of both runs before any case. Refused cases and the final failing run must leave
    // the runs equal to it.
    const QString before = runs();

    // As the expected references show, mode 0 takes the typed number with today's date. Mode 1
    // takes the shipment's Extra Ref. Ord. with today's date. Mode 2 takes the order's depositor
    // date with 1 as the number, and mode 3 takes the shipment date with 1.
    const struct {
        const char* name;
        int mode;
        QString documentNumber;
        QString archiveSetup;
        QString warehouseSetup;
        QString reference; // DATAFATTURADEP:NUMEROFATTURADEP, or empty when refused
        QString refusal;
    } cases[] = {
        {"manual", 0, QStringLiteral("F-77"), {}, {}, QStringLiteral("2024-03-11:F-77"), {}},
        {"manual without number",
         0,
         QStringLiteral("  "),
         {},
         {},
         {},
         QStringLiteral("Specificare il numero fattura")},
        {"extra ref of 20",
         1,
         {},
         QStringLiteral("UPDATE CORVELANE SET EXTRA_REF_ORD = '%1'").arg(twenty),
         {},
         QStringLiteral("2024-03-11:") + twenty,
         {}},
        {"extra ref of 21",
         1,
         {},
         QStringLiteral("UPDATE CORVELANE SET EXTRA_REF_ORD = '%1X'").arg(twenty),
         {},
         {},
         QStringLiteral("Elaborazione non consentita")},
        {"extra ref empty",
         1,
         {},
         QStringLiteral("UPDATE CORVELANE SET EXTRA_REF_ORD = NULL"),
         {},
         {},
         QStringLiteral("Elaborazione non consentita")},
        {"depositor order",
         2,
         {},
         {},
         QStringLiteral("UPDATE ORDINI SET DATAORDINEDEP = '2024-02-01'"),
         QStringLiteral("2024-02-01:1"),
         {}},
        {"depositor order without date",
         2,
         {},
         {},
         QStringLiteral("UPDATE ORDINI SET DATAORDINEDEP = NULL"),
         {},
         QStringLiteral("Elaborazione non consentita")},
        {"shipment date",
         3,
         {},
         QStringLiteral("UPDATE CORVELANE SET DELIVERY_TO_ZELKOCARGO = '2024-03-05'"),
         {},
         QStringLiteral("2024-03-05:1"),
         {}},
        {"shipment without date",
         3,
         {},
         QStringLiteral("UPDATE CORVELANE SET DELIVERY_TO_ZELKOCARGO = NULL"),
         {},
         {},
         QStringLiteral("Elaborazione non consentita")},
    };
    // Memo lines expected for each case, using the same index as cases. Every refused case except
    // the blank manual number lists one line naming the missing or overlong value.
    const QStringList memo[] = {
        {},
        {},
        {},
        {QStringLiteral("La spedizione Shipment No \"1\" ha il campo Extra Ref. Ord. [30] troppo lungo "
                        "(max 20 car.) (\"%1X\")")
             .arg(twenty)},
        {QStringLiteral("La spedizione Shipment No \"1\" non ha il campo Extra Ref. Ord. [30] valorizzato")},
        {},
        {QStringLiteral("L'ordine %1 (Shipment No \"1\") non ha la data ordine depositante").arg(c)},
        {},
        {QStringLiteral("La spedizione Shipment No \"1\" non ha il campo Date [02] valorizzato")},
    };
    int i = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Every case starts from the same state: the order back at status 0, and both runs with no
        // document and the finished-picking status. A successful case changes all of these.
        f.warehouse(QStringLiteral("UPDATE ORDINI SET STATUS = 0"));
        f.warehouse(
            QStringLiteral("UPDATE LANCILAVORAZIONE SET DATAFATTURADEP = NULL, NUMEROFATTURADEP = NULL, "
                           "STATUS = 'LAVORAZIONE FINITA'"));
        // Archive and warehouse setups add up across cases. Each case sets the column it depends
        // on, e.g. 'extra ref empty' nulls EXTRA_REF_ORD after the previous case left 21
        // characters there.
        if (!k.archiveSetup.isEmpty())
            f.run(f.installation.mainArchive(), k.archiveSetup);
        if (!k.warehouseSetup.isEmpty())
            f.warehouse(k.warehouseSetup);
        f.ui.messages.clear();
        f.ui.answers.clear();
        const OperationResult result = confirm(k.mode, k.documentNumber);
        if (k.reference.isEmpty()) {
            EXPECT_EQ(result.outcome, Outcome::Refused);
            EXPECT_EQ(result.message, k.refusal);
            EXPECT_EQ(f.ui.memoLines, memo[i]);
            // The reset at the top of the loop brings the runs back to the snapshot, so any
            // difference here was written by the refused case.
            EXPECT_EQ(runs(), before);
        } else {
            ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
            // Both runs carry the same line, e.g. '<code>:2024-03-11:F-77:PRESENTE FATTURA DEP'
            // for the manual case.
            const QString line = QStringLiteral("%1:%2:PRESENTE FATTURA DEP").arg(c, k.reference);
            EXPECT_EQ(runs(), line + QLatin1Char('|') + line);
        }
        ++i;
    }

    // A document number longer than the run's column fails the run: nothing kept.
    f.warehouse(QStringLiteral("UPDATE ORDINI SET STATUS = 0"));
    f.warehouse(QStringLiteral("UPDATE LANCILAVORAZIONE SET DATAFATTURADEP = NULL, NUMEROFATTURADEP = NULL, "
                               "STATUS = 'LAVORAZIONE FINITA'"));
    const QString ordersBefore = orders();
    // The 31-character number passes the checks and is rejected only when the runs are written.
    // The outcome is therefore Failed rather than Refused, and the message names the order and
    // shipment being written.
    const OperationResult result = confirm(0, QString(31, QLatin1Char('9')));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(result.message.startsWith(
        QStringLiteral(
            "Errore durante l'aggiornamento dei picking relativi all'ordine %1\" (Shipment No \"1\"):\r")
            .arg(c)))
        << result.message.toStdString();
    EXPECT_EQ(runs(), before);
    // Orders are compared too: the order's status and totals must not be kept either.
    EXPECT_EQ(orders(), ordersBefore);
}

// Each of shipments 2 to 10 gets one state that blocks confirmation, and the order of shipment 1
// is deleted. A single refusal must list all of them in shipment order without asking anything.
TEST_F(OrderConfirmation, EveryOrderStateIsListedAndRefusesTheFile) {
    pickedFile(11);
    auto parcelsOf = [&](int n) {
        return QStringLiteral("(SELECT CODICECOLLO FROM DETTCOLL WHERE CODICEORDINEIMPEGNO = %1)")
            .arg(order(n));
    };
    // Index 0 holds the empty code of shipment 0, which has no order, so that c[n] is the order of
    // shipment n. The codes are read before shipment 1's order is deleted.
    QStringList c;
    for (int n = 0; n <= 11; ++n)
        c << order(n);
    // Shipments 7 and 8 break the processed-parcel rule in two ways: a parcel without a run, and
    // parcels missing from the packing list. Both are listed with the same text.
    for (const QString& sql : {
             QStringLiteral("UPDATE ORDINI SET CLIENTEDEPOSITANTE = 'XYZ' WHERE CODICE = %1").arg(c[2]),
             QStringLiteral("UPDATE ORDINI SET PROPRIETA1 = '0' WHERE CODICE = %1").arg(c[3]),
             QStringLiteral("UPDATE ORDINI SET STATUS = 1 WHERE CODICE = %1").arg(c[4]),
             QStringLiteral("INSERT INTO RIGORDV (CODICE, ORDINE) VALUES (999, %1)").arg(c[5]),
             QStringLiteral("INSERT INTO SPACCADIFFSTO (ID, IDORDINE, SPACCAESEGUITO) VALUES (1, %1, 0)")
                 .arg(c[6]),
             QStringLiteral("UPDATE DETTCOLL SET IDLAVORAZIONE = NULL WHERE CODICEORDINEIMPEGNO = %1")
                 .arg(c[7]),
             QStringLiteral("DELETE FROM DETTPKLIST WHERE CODICECOLLO IN %1").arg(parcelsOf(8)),
             QStringLiteral("UPDATE DETTCOLL SET STATUSAPPARTAGGIO = 1 WHERE CODICEORDINEIMPEGNO = %1")
                 .arg(c[9]),
             QStringLiteral("UPDATE CARTONIPKLIST SET CHIUSURACARTONE = 0 WHERE CODICEORDINE = %1")
                 .arg(c[10]),
             QStringLiteral("DELETE FROM ORDINI WHERE CODICE = %1").arg(c[1]),
         })
        f.warehouse(sql);
    // Orders and runs are snapshotted together, so any write by the refused run shows up.
    const QString before = orders() + runs();

    const OperationResult result = confirm(0, QStringLiteral("F1"));
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.message, QStringLiteral("Elaborazione non consentita"));
    auto line = [&](int n, const QString& what) {
        return QStringLiteral("L'ordine %1 (Shipment No \"%2\") %3").arg(c[n]).arg(n).arg(what);
    };
    EXPECT_EQ(
        f.ui.memoLines,
        (QStringList{QStringLiteral("L'ordine con Shipment No \"1\" non è stato trovato"),
                     line(2, QStringLiteral("non è del depositante \"DEMO\" ma di \"XYZ\"")),
                     line(3, QStringLiteral("è standard")), line(4, QStringLiteral("è già confermato")),
                     line(5, QStringLiteral("non è completamente evaso")),
                     line(6, QStringLiteral("ha un'operazione di spacca parcheggiata che non è ancora stata "
                                            "eseguita")),
                     line(7, QStringLiteral("non ha tutti i colli lavorati")),
                     line(8, QStringLiteral("non ha tutti i colli lavorati")),
                     line(9, QStringLiteral("ha dei colli appartati")),
                     line(10, QStringLiteral("ha dei cartoni ancora aperti"))}));
    // The refusal comes before the confirmation question, so no question is recorded.
    EXPECT_TRUE(f.ui.questions.isEmpty());
    EXPECT_EQ(orders() + runs(), before);
}

// Shipment 1 has three parcels and shipment 2 has one. A trigger makes writing shipment 2's run
// fail, and shipment 1's totals must not be kept either.
TEST_F(OrderConfirmation, TotalsAreWrittenInOneCommitAndASecondRunChangesNothing) {
    pickedFile(2, {QStringLiteral("S1B"), QStringLiteral("S1C")});
    // Three parcels in two cartons: the third joins the second's carton.
    f.warehouse(QStringLiteral(
        "UPDATE DETTPKLIST SET CODICECARTONE = (SELECT L.CODICECARTONE FROM DETTPKLIST L JOIN DETTCOLL D ON "
        "D.CODICECOLLO = L.CODICECOLLO WHERE D.CODICEABARRE = 'S1B') WHERE CODICECOLLO = (SELECT CODICECOLLO "
        "FROM "
        "DETTCOLL WHERE CODICEABARRE = 'S1C')"));
    // The exception and the before-update trigger make every update of shipment 2's run fail, with
    // the text 'picking rifiutato'.
    f.warehouse(QStringLiteral("CREATE EXCEPTION NO_RUN 'picking rifiutato'"));
    f.warehouse(QStringLiteral("CREATE TRIGGER REFUSE_RUN FOR LANCILAVORAZIONE BEFORE UPDATE AS BEGIN "
                               "IF (NEW.ORDINEZELKO = %1) THEN EXCEPTION NO_RUN; END")
                    .arg(order(2)));
    const QString before = orders() + runs();
    OperationResult result = confirm(0, QStringLiteral("F1"));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(result.message.startsWith(
        QStringLiteral(
            "Errore durante l'aggiornamento dei picking relativi all'ordine %1\" (Shipment No \"2\"):\r")
            .arg(order(2))))
        << result.message.toStdString();
    EXPECT_EQ(orders() + runs(), before);

    // With the trigger dropped, the same request succeeds and asks once for both orders.
    f.warehouse(QStringLiteral("DROP TRIGGER REFUSE_RUN"));
    result = confirm(0, QStringLiteral("F1"));
    ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    EXPECT_EQ(f.ui.questions.last(), QStringLiteral("Avviare la conferma di 2 ordini?"));
    // Shipment 1 ends with status 1, quantity 3 in 2 cartons. Shipment 2 ends with status 1,
    // quantity 1 in 1 carton. CONFERMABILE is 0 on both.
    EXPECT_EQ(orders(), QStringLiteral("1:1:3:2:0|2:1:1:1:0"));
    const QString confirmed = orders() + runs();

    // Confirming again lists every order as confirmed, still asks, and changes nothing.
    f.ui.questions.clear();
    // A different number, F2, shows that a second run does not overwrite the F1 already on the
    // runs.
    result = confirm(0, QStringLiteral("F2"));
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(f.ui.questions, QStringList{QStringLiteral("Avviare la conferma di 2 ordini?")});
    EXPECT_EQ(orders() + runs(), confirmed);
}

} // namespace
