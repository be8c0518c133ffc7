/*
 * Tests virtual picking of orders imported from a file's shipments. A pick asks a confirmation
 * that counts the orders, then opens one LANCILAVORAZIONE run per order at the fixed clock time.
 * It tags each parcel with its run and start time, and puts it in its own closed carton. The
 * carton is labelled either with the depositor's sign and a counter or with the parcel barcode.
 * Before anything is written, a check of the orders reports blocking findings, which refuse the
 * run, and skips, which only leave an order out.
 */
#include "tests/support/FixedClock.h"
#include "tests/warehouse/OrderFixture.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = OperationResult::Outcome;

namespace {

// Joining with newlines into a std::string makes a gtest failure print the whole list.
std::string joined(const QStringList& texts) {
    return texts.join(QLatin1Char('\n')).toStdString();
}

struct VirtualPicking : ::testing::Test {
    OrderFixture f;
    FixedClock clock{QDateTime(QDate(2024, 3, 11), QTime(9, 30, 15))};

    // The clock is installed before any pick, so every run's start time equals the fixed clock
    // time.
    VirtualPicking() { f.dataModule.setClock(clock); }

    // Two orders from two shipments, three parcels in all.
    void acquireTwoOrders() {
        // Order 1 has two parcels and order 2 one, three parcels in all.
        f.add({.id = 1, .progNr = 1, .cartons = {QStringLiteral("P1A"), QStringLiteral("P1B")}});
        f.add({.id = 2, .progNr = 2, .cartons = {QStringLiteral("P2A")}});
        ASSERT_EQ(f.importOrders().outcome, Outcome::Done);
        // The questions asked by the import are dropped, so later checks see only the pick's
        // question.
        f.ui.questions.clear();
    }
    // One row per parcel, ordered by parcel code: barcode, carton label, order, run, recipient and
    // closure flag, joined by ':'.
    QStringList cartons() {
        return f.warehouseColumn(
            QStringLiteral("SELECT D.CODICEABARRE || ':' || C.SEGNAPK || ':' || C.CODICEORDINE || ':' || "
                           "C.CODICELAVORAZIONE || ':' "
                           "|| C.CODICEDESTINATARIO || ':' || C.CHIUSURACARTONE FROM CARTONIPKLIST C "
                           "JOIN DETTPKLIST L ON L.CODICECARTONE = C.CODICE JOIN DETTCOLL D ON D.CODICECOLLO "
                           "= L.CODICECOLLO "
                           "ORDER BY D.CODICECOLLO"));
    }
};

TEST(VirtualPickingRules, CartonLabel) {
    // SignAndCounter puts the sign before the counter padded to six digits, so "AB" and 42 give
    // "AB000042"; SameAsParcel returns the barcode unchanged.
    EXPECT_EQ(TPickingOrdini::cartonLabel(TPickingOrdini::SignAndCounter, QStringLiteral("AB"), 42,
                                          QStringLiteral("0123456789")),
              QStringLiteral("AB000042"));
    EXPECT_EQ(TPickingOrdini::cartonLabel(TPickingOrdini::SameAsParcel, QStringLiteral("AB"), 42,
                                          QStringLiteral("0123456789")),
              QStringLiteral("0123456789"));
}

TEST_F(VirtualPicking, EachOrderGetsARunAndEachParcelAClosedCarton) {
    acquireTwoOrders();
    // With the counter at 41, the three cartons get 42, 43 and 44 in parcel order, after the
    // depositor's sign "DM".
    f.warehouse(QStringLiteral("SET GENERATOR CODICECARTONIPKLISTCOUNTER TO 41"));
    const OperationResult result = f.pick(TPickingOrdini::SignAndCounter);
    ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    EXPECT_EQ(joined(f.ui.questions), "Avviare il picking virtuale di 2 ordini?");

    // Each run records the order number, its parcel count (2 and 1), the finished status, the
    // clock time, the depositor and the recipient.
    EXPECT_EQ(
        joined(f.warehouseColumn(QStringLiteral(
            "SELECT R.ORDINEDEPOSITANTE || ':' || R.NCOLLILAVORAZIONE || ':' || R.STATUS || ':' || "
            "R.DATAORALANCIOLAVORAZIONE || ':' || R.DEPOSITANTE || ':' || R.CODICEDESTINATARIO || ':' || "
            "R.DESTINATARIO FROM LANCILAVORAZIONE R ORDER BY R.ID"))),
        joined({QStringLiteral("1:2:LAVORAZIONE FINITA:2024-03-11 09:30:15.0000:DEMO:1:Negozio Centro"),
                QStringLiteral("2:1:LAVORAZIONE FINITA:2024-03-11 09:30:15.0000:DEMO:2:Negozio Centro")}));
    // Every parcel tagged with its order's run at the one start time, and cartoned under it.
    EXPECT_EQ(f.warehouseCount(QStringLiteral(
                  "SELECT COUNT(*) FROM DETTCOLL D JOIN LANCILAVORAZIONE R ON R.ID = D.IDLAVORAZIONE "
                  "AND R.ORDINEZELKO = D.CODICEORDINEIMPEGNO "
                  "AND D.DATAORAINIZIOLAVORAZIONE = R.DATAORALANCIOLAVORAZIONE")),
              3);
    const QStringList all = cartons();
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(all[0].startsWith(QStringLiteral("P1A:DM000042:"))) << all[0].toStdString();
    EXPECT_TRUE(all[1].startsWith(QStringLiteral("P1B:DM000043:"))) << all[1].toStdString();
    EXPECT_TRUE(all[2].startsWith(QStringLiteral("P2A:DM000044:"))) << all[2].toStdString();
    // Every carton is closed, belongs to DEMO, and links its parcel with a link time.
    EXPECT_EQ(
        f.warehouseCount(QStringLiteral(
            "SELECT COUNT(*) FROM CARTONIPKLIST C JOIN DETTCOLL D ON D.CODICEORDINEIMPEGNO = C.CODICEORDINE "
            "AND D.IDLAVORAZIONE = C.CODICELAVORAZIONE JOIN DETTPKLIST L ON L.CODICECARTONE = C.CODICE "
            "AND L.CODICECOLLO = D.CODICECOLLO WHERE C.CHIUSURACARTONE = 1 AND C.CODICEDEPOSITANTE = 'DEMO' "
            "AND L.DATAORACOLLEGAMENTO IS NOT NULL")),
        3);

    // Picked once: a second run finds every order worked, skips them all and writes nothing.
    ASSERT_EQ(f.pick().outcome, Outcome::Done);
    // The counts are unchanged: still three cartons and two runs.
    EXPECT_EQ(f.warehouseCount(QStringLiteral("SELECT COUNT(*) FROM CARTONIPKLIST")), 3);
    EXPECT_EQ(f.warehouseCount(QStringLiteral("SELECT COUNT(*) FROM LANCILAVORAZIONE")), 2);
}

TEST_F(VirtualPicking, TheParcelBarcodeLabelsTheCartonUnlessSignAndCounter) {
    acquireTwoOrders();
    // With SameAsParcel, each carton's label equals its parcel's barcode.
    ASSERT_EQ(f.pick(TPickingOrdini::SameAsParcel).outcome, Outcome::Done);
    QStringList labels;
    for (const QString& carton : cartons())
        labels << carton.section(QLatin1Char(':'), 0, 1);
    EXPECT_EQ(joined(labels), "P1A:P1A\nP1B:P1B\nP2A:P2A");

    // Without a sign in CLIENTIDEP, SignAndCounter refuses with a message that names the
    // depositor.
    f.warehouse(QStringLiteral("UPDATE CLIENTIDEP SET SIGLASEGNACARTONE = NULL"));
    EXPECT_EQ(f.pick(TPickingOrdini::SignAndCounter).message,
              QStringLiteral("Il depositante \"DEMO\" non ha la sigla segna-cartone"));
}

// Parcels an earlier run took but did not carton are cartoned under that run, which is closed;
// no new run is made for them.
TEST_F(VirtualPicking, ParcelsOfAnEarlierRunAreCartonedUnderIt) {
    acquireTwoOrders();
    // Run 500 is open on order 1 and already holds both of its parcels.
    f.warehouse(QStringLiteral("INSERT INTO LANCILAVORAZIONE (ID, DEPOSITANTE, ORDINEZELKO, STATUS) "
                               "SELECT 500, 'DEMO', CODICE, 'LAVORAZIONE APERTA' FROM ORDINI "
                               "WHERE NUMEROORDINEDEP = '1'"));
    f.warehouse(QStringLiteral("UPDATE DETTCOLL SET IDLAVORAZIONE = 500, DATAORAINIZIOLAVORAZIONE = "
                               "'2024-03-01 08:00:00' WHERE CODICEABARRE IN ('P1A', 'P1B')"));
    ASSERT_EQ(f.pick().outcome, Outcome::Done);
    // Run 500 is closed without an order number; only order 2 gets a new run.
    EXPECT_EQ(joined(f.warehouseColumn(QStringLiteral(
                  "SELECT R.ID || ':' || COALESCE(R.ORDINEDEPOSITANTE, '') || ':' || R.STATUS FROM LANCILAVORAZIONE R "
                  "JOIN ORDINI O ON O.CODICE = R.ORDINEZELKO ORDER BY O.NUMEROORDINEDEP"))),
              "500::LAVORAZIONE FINITA\n1:2:LAVORAZIONE FINITA");
    EXPECT_EQ(joined(f.warehouseColumn(
                  QStringLiteral("SELECT D.CODICEABARRE || ':' || C.CODICELAVORAZIONE FROM "
                                 "CARTONIPKLIST C JOIN DETTPKLIST L ON L.CODICECARTONE = C.CODICE "
                                 "JOIN DETTCOLL D ON D.CODICECOLLO = L.CODICECOLLO "
                                 "ORDER BY D.CODICECOLLO"))),
              "P1A:500\nP1B:500\nP2A:1");
}

// What the check decides for each state of an order: blocking findings or skips, with their
// texts; blocked, nothing is written; with skips only, the run passes and writes nothing.
TEST_F(VirtualPicking, OrderStates) {
    f.warehouse(QStringLiteral("SET GENERATOR IDLANCILAVORAZIONECOUNTER TO 0"));
    const struct {
        int progNr;
        const char* setup; // statements on the warehouse database, ";"-separated, "%1" the order code
        const char* finding;
        bool blocking;
    } states[] = {
        {1, "", "L'ordine  (Shipment No \"1\") non è stato trovato", true},
        {2, "UPDATE ORDINI SET CLIENTEDEPOSITANTE = 'ALTRO' WHERE CODICE = %1",
         "L'ordine 102 (Shipment No \"2\") non è del depositante \"DEMO\" ma di \"ALTRO\"", true},
        {3, "UPDATE ORDINI SET PROPRIETA1 = '0' WHERE CODICE = %1",
         "L'ordine 103 (Shipment No \"3\") è standard", true},
        {4, "UPDATE ORDINI SET LISTADIPRELIEVO = 1 WHERE CODICE = %1",
         "L'ordine 104 (Shipment No \"4\") è già collegato ad una lista di prelievo", false},
        {5,
         "UPDATE ORDINI SET RS = 1 WHERE CODICE = %1;"
         "INSERT INTO RIGORDV (CODICE, ORDINE, NRIGA) VALUES (9005, %1, 1)",
         "L'ordine 105 (Shipment No \"5\") è di tipo RS e non può essere elaborato se non è completamente "
         "evadibile",
         true},
        {6,
         "UPDATE ORDINI SET TIPOAPPARTAGGIO = 2 WHERE CODICE = %1;"
         "INSERT INTO LISTEAPPARTAGGI (ID, ORDINE) VALUES (6, %1);"
         "INSERT INTO DETTLISTEAPP (IDLISTA, CODICECOLLO) VALUES (6, 1)",
         "L'ordine 106 (Shipment No \"6\") ha una o più liste di appartaggio il cui posizionamento non è "
         "ancora "
         "stato completato",
         true},
        {7, "INSERT INTO SPACCADIFFSTO (ID, IDORDINE, SPACCAESEGUITO) VALUES (7, %1, 0)",
         "L'ordine 107 (Shipment No \"7\") ha un'operazione di spacca parcheggiata che non è ancora stata "
         "eseguita",
         true},
        {8, "", "L'ordine 108 (Shipment No \"8\") ha tutti i colli lavorati", false},
    };
    QStringList findings, skips;
    for (const auto& s : states) {
        // Order codes are 100 plus progNr; progNr 1 gets no ORDINI row, so its finding has an
        // empty code (the double space).
        f.add({.id = s.progNr, .progNr = s.progNr}, false);
        const int order = 100 + s.progNr;
        if (s.progNr != 1)
            f.warehouse(
                QStringLiteral("INSERT INTO ORDINI (CODICE, CLIENTEDEPOSITANTE, NUMEROORDINEDEP, PROPRIETA1) "
                               "VALUES (%1, 'DEMO', '%2', '1')")
                    .arg(order)
                    .arg(s.progNr));
        // The setup is split on ';', and every statement gets the order code in place of %1.
        for (const QString& sql : QString::fromUtf8(s.setup).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            f.warehouse(sql.arg(order));
        findings << QString::fromUtf8(s.finding);
        if (!s.blocking)
            skips << QString::fromUtf8(s.finding);
    }
    // Any blocking finding refuses the whole run; the memo lists every finding, skips included, in
    // setup order, and no run is written.
    const OperationResult refused = f.pick();
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_EQ(refused.message, QStringLiteral("Elaborazione non consentita"));
    EXPECT_EQ(joined(f.ui.memoLines), joined(findings));
    EXPECT_EQ(f.warehouseCount(QStringLiteral("SELECT COUNT(*) FROM LANCILAVORAZIONE")), 0);

    // Only the skips left: the file passes, its question counts every shipment, nothing is written.
    WarehouseFixture::run(f.installation.mainArchive(),
                          QStringLiteral("DELETE FROM CORVELANE WHERE PROG_NR NOT IN (4, 8)"));
    f.ui.questions.clear();
    ASSERT_EQ(f.pick().outcome, Outcome::Done);
    // Both skipped orders are still counted in the question.
    EXPECT_EQ(joined(f.ui.questions), "Avviare il picking virtuale di 2 ordini?");
    // The table counts stay at the setup's own rows (seven ORDINI, one RIGORDV), and every table
    // the pick fills stays at zero.
    EXPECT_EQ(f.written(),
              QStringLiteral("ORDINI=7 RIGORDV=1 RIGORD=0 MOVCOL=0 CLIENTIDES=0 LANCILAVORAZIONE=0 "
                             "CARTONIPKLIST=0 DETTPKLIST=0 impegnati=0 trasferite=0"));
}

} // namespace
