/*
 * Tests the pallet positioning step: how a location label becomes a position code, which pallet
 * and position states refuse it, and what a completed positioning writes. The fixture fixes the
 * clock at 8 March 2024 and sets OpRifFunzEst to 7. It also adds four positions: B01 and B02 with
 * capacities 1 and 2, an inactive OFF, and APP for set-aside parcels. Pallets and parcels are
 * inserted by SQL per test. position runs the step through OperationRunner with one queued answer,
 * and movements renders the MOVPAL rows for comparison.
 */
#include "tests/support/FixedClock.h"
#include "tests/support/PrintTo.h"
#include "tests/warehouse/OrderFixture.h"
#include "warehouse/PosizionaPallet.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = OperationResult::Outcome;

namespace {

struct PalletPositioning : ::testing::Test {
    OrderFixture f;
    FixedClock clock{QDateTime(QDate(2024, 3, 8), QTime(10, 0))};

    PalletPositioning() {
        f.dataModule.setClock(clock);
        // 7 is the value the done positioning writes as OP2 on the pallet and as both operator
        // fields of the movement.
        f.setGlobal(QStringLiteral("OpRifFunzEst"), QStringLiteral("7"));
        // B01 holds one pallet and B02 holds two. OFF is inactive. APP, with APPARTAGGIO 1,
        // accepts only pallets holding set-aside parcels.
        for (const char* sql :
             {"INSERT INTO POSIZ (CODICE, ATTIVA, ESTENDIA, APPARTAGGIO) VALUES ('B01', 1, 1, 0)",
              "INSERT INTO POSIZ (CODICE, ATTIVA, ESTENDIA, APPARTAGGIO) VALUES ('B02', 1, 2, 0)",
              "INSERT INTO POSIZ (CODICE, ATTIVA, ESTENDIA, APPARTAGGIO) VALUES ('OFF', 0, 5, 0)",
              "INSERT INTO POSIZ (CODICE, ATTIVA, ESTENDIA, APPARTAGGIO) VALUES ('APP', 1, 5, 1)"})
            f.warehouse(QString::fromLatin1(sql));
    }

    // A pallet of `depositor`, entered and still in the warehouse unless told.
    void pallet(int code, const QString& label, const QString& extra = {}, const QString& values = {},
                const QString& depositor = QStringLiteral("DEMO")) {
        // extra and values add columns after ENTRATO and go together. ENTRATO is always 1, so a
        // pallet not yet entered has to be updated afterwards.
        f.warehouse(QStringLiteral("INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE, ENTRATO%4) "
                                   "VALUES (%1, '%2', '%3', 1%5)")
                        .arg(code)
                        .arg(label, depositor, extra.isEmpty() ? QString() : QStringLiteral(", ") + extra,
                             values.isEmpty() ? QString() : QStringLiteral(", ") + values));
    }
    void parcel(int code, int pallet, const QString& product, const QString& extra = {},
                const QString& values = {}) {
        // The barcode is C followed by the code, so parcel 3 is C3. extra and values work as for
        // pallet.
        f.warehouse(QStringLiteral("INSERT INTO DETTCOLL (CODICECOLLO, CODICEABARRE, DEPOSITANTE, ENTRATO, "
                                   "PALLET, PRODCOLLO%4) VALUES (%1, 'C%1', 'DEMO', 1, %2, '%3'%5)")
                        .arg(code)
                        .arg(pallet)
                        .arg(product, extra.isEmpty() ? QString() : QStringLiteral(", ") + extra,
                             values.isEmpty() ? QString() : QStringLiteral(", ") + values));
    }

    // Queues the answer to the confirmation question. The callback calls NormalizzaUbicazione on
    // the step, and the cast holds because the step built here is a TPosizionaPallet.
    OperationResult position(const QString& label, const QString& location, bool answer = true) {
        f.ui.answers.push_back(answer);
        return OperationRunner(f.ui).run(
            std::make_unique<TPosizionaPallet>(f.dataModule, f.ui,
                                               TPosizionaPallet::Request{label, location}),
            [](WarehouseOperation& step) {
                return static_cast<TPosizionaPallet&>(step).NormalizzaUbicazione();
            });
    }
    // Each MOVPAL row as reason, date, depositor, pallet code, position and the two operator
    // fields, joined with '|'. The result is empty when there are no rows.
    QString movements() {
        return f
            .warehouseColumn(QStringLiteral("SELECT CAUSALE || ':' || DATA || ':' || DEPOSITANTE || ':' || "
                                            "CODICEPALLET || ':' || POSIZIONE || ':' || OP1 || ':' || OP2 "
                                            "FROM MOVPAL ORDER BY CODICE"))
            .join(QLatin1Char('|'));
    }
};

TEST_F(PalletPositioning, LocationLabelsBecomePositionCodes) {
    using Answers = std::deque<std::optional<QStringList>>;
    // Twelve characters with no digit at position 11 or 12, so the floor has to be asked for.
    const QString floorless = QStringLiteral("ABCDEFGHIJKL");
    const struct {
        const char* name;
        QString location;
        Answers answers;
        bool goesOn;
        QString expected;
        QStringList warnings;
    } cases[] = {
        {"11 characters are kept",
         QStringLiteral("ABCDEFGHIJK"),
         {},
         true,
         QStringLiteral("ABCDEFGHIJK"),
         {}},
        {"13 characters are kept",
         QStringLiteral("ABCDEFGHIJKLM"),
         {},
         true,
         QStringLiteral("ABCDEFGHIJKLM"),
         {}},
        {"a digit at 11 is the floor",
         QStringLiteral("ABCDEFGHIJ1L"),
         {},
         true,
         QStringLiteral("EFG1HI"),
         {}},
        {"a digit at 12 keeps the 11th",
         QStringLiteral("ABCDEFGHIJK2"),
         {},
         true,
         QStringLiteral("EFGKHI"),
         {}},
        {"cancel ends silently", floorless, {std::nullopt}, false, floorless, {}},
        {"an empty floor is asked again",
         floorless,
         {QStringList{QStringLiteral(" ")}, QStringList{QStringLiteral("3")}},
         true,
         QStringLiteral("EFG3HI"),
         {QStringLiteral("E' necessario inserire il piano della posizione \"ABCDEFGHIJKL\"")}},
        {"a floor is one character",
         floorless,
         {QStringList{QStringLiteral("34")}, QStringList{QStringLiteral(" 3 ")}},
         true,
         QStringLiteral("EFG3HI"),
         {QStringLiteral("Il piano della posizione \"ABCDEFGHIJKL\" deve essere di un solo carattere")}},
    };
    // For a 12-character label the code is characters 5 to 7, the floor, then characters 8 and 9.
    // For example, ABCDEFGHIJ1L gives EFG + 1 + HI. Labels of 11 and 13 characters pass unchanged.
    // A floor answer is trimmed, so ' 3 ' gives 3, while ' ' and '34' are refused and asked again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.ui.messages.clear();
        f.ui.fields = c.answers;
        TPosizionaPallet step(f.dataModule, f.ui, {QStringLiteral("PAL"), c.location});
        EXPECT_EQ(step.NormalizzaUbicazione(), c.goesOn);
        EXPECT_EQ(step.location(), c.expected);
        EXPECT_EQ(f.ui.messageTexts(), c.warnings);
        // An answer left in the queue means the step asked fewer times than the case expects.
        EXPECT_TRUE(f.ui.fields.empty());
    }

    // Through the button, a cancelled floor shows nothing, asks nothing and writes nothing.
    pallet(10, QStringLiteral("P10"));
    f.ui.messages.clear();
    f.ui.fields = {std::nullopt};
    // Cancelling the floor prompt makes the whole run Aborted, before the confirmation question is
    // reached.
    EXPECT_EQ(position(QStringLiteral("P10"), floorless).outcome, Outcome::Aborted);
    EXPECT_TRUE(f.ui.messages.empty());
    EXPECT_TRUE(f.ui.questions.isEmpty());
    EXPECT_EQ(movements(), QString());
}

// Each case answers No at the confirmation, so accepted cases write nothing and every case sees
// the same pallets and positions.
TEST_F(PalletPositioning, PalletAndPositionStatesDecide) {
    pallet(10, QStringLiteral("ALTRO"), {}, {}, QStringLiteral("XYZ"));
    // NONENTR is inserted as entered and then set not entered, because pallet always writes
    // ENTRATO 1.
    pallet(11, QStringLiteral("NONENTR"), QStringLiteral("POSIZIONE"), QStringLiteral("NULL"));
    f.warehouse(QStringLiteral("UPDATE PALLET SET ENTRATO = 0 WHERE CODICE = 11"));
    pallet(12, QStringLiteral("USCITO"), QStringLiteral("USCITO"), QStringLiteral("1"));
    pallet(13, QStringLiteral("QUI"), QStringLiteral("POSIZIONE"), QStringLiteral("'B01'"));
    pallet(14, QStringLiteral("OK"));
    parcel(1, 14, QStringLiteral("PR1"));
    pallet(15, QStringLiteral("APPART"));
    parcel(2, 15, QStringLiteral("PR1"), QStringLiteral("IDLISTAAPPARTAGGIO"), QStringLiteral("9"));
    // A set-aside parcel already in a carton no longer counts as set aside.
    pallet(16, QStringLiteral("INCARTONE"));
    parcel(3, 16, QStringLiteral("PR1"), QStringLiteral("IDLISTAAPPARTAGGIO"), QStringLiteral("9"));
    f.warehouse(QStringLiteral("INSERT INTO DETTPKLIST (CODICECARTONE, CODICECOLLO) VALUES (1, 3)"));
    // SULLAB02 fills one of B02's two places, so B02 can take one more pallet.
    pallet(17, QStringLiteral("SULLAB02"), QStringLiteral("POSIZIONE"), QStringLiteral("'B02'"));

    const struct {
        QString label;
        QString location;
        QString refusal; // empty: accepted (and declined, so that nothing is written)
    } cases[] = {
        {QStringLiteral("MANCA"), QStringLiteral("B02"),
         QStringLiteral("Il pallet \"MANCA\" non è codificato")},
        {QStringLiteral("ALTRO"), QStringLiteral("B02"),
         QStringLiteral(
             "Il pallet \"ALTRO\" è del depositante \"XYZ\" mentre il depositante corrente è \"DEMO\"")},
        {QStringLiteral("NONENTR"), QStringLiteral("B02"),
         QStringLiteral("Il pallet \"NONENTR\" non è ancora entrato")},
        {QStringLiteral("USCITO"), QStringLiteral("B02"),
         QStringLiteral("Il pallet \"USCITO\" è già uscito")},
        {QStringLiteral("QUI"), QStringLiteral("B01"),
         QStringLiteral("La posizione \"B01\" è già occupata dal pallet \"QUI\"")},
        {QStringLiteral("OK"), QStringLiteral("NOPOS"),
         QStringLiteral("La posizione \"NOPOS\" non è codificata")},
        {QStringLiteral("OK"), QStringLiteral("OFF"), QStringLiteral("La posizione \"OFF\" non è attiva")},
        {QStringLiteral("APPART"), QStringLiteral("B02"),
         QStringLiteral(
             "Il pallet \"APPART\" contiene dei colli appartati, mentre la \"B02\" non è dedicata agli "
             "appartaggi")},
        {QStringLiteral("OK"), QStringLiteral("APP"),
         QStringLiteral("Il pallet \"OK\" non contiene colli appartati, mentre la \"APP\" è dedicata agli "
                        "appartaggi")},
        {QStringLiteral("APPART"), QStringLiteral("APP"), {}},
        {QStringLiteral("INCARTONE"), QStringLiteral("B02"), {}},
        {QStringLiteral("OK"), QStringLiteral("B01"), QStringLiteral("La posizione \"B01\" è già occupata")},
        // Capacity 2 holding one pallet takes another.
        {QStringLiteral("OK"), QStringLiteral("B02"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.label + QLatin1Char(' ') + c.location).toStdString());
        f.ui.messages.clear();
        f.ui.questions.clear();
        // Accepted cases stop at the question and end Declined.
        const OperationResult result = position(c.label, c.location, false);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(result.outcome, Outcome::Declined) << result.message.toStdString();
            EXPECT_EQ(
                f.ui.questions,
                QStringList{QStringLiteral("Effettuare il posizionamento del pallet \"%1\" sulla posizione "
                                           "\"%2\"?")
                                .arg(c.label, c.location)});
        } else {
            EXPECT_EQ(result.outcome, Outcome::Refused);
            EXPECT_EQ(f.ui.messageTexts(), QStringList{c.refusal});
            // A refusal before the question leaves the queued No unused, so it is cleared.
            f.ui.answers.clear();
        }
    }

    // Holding two it is full.
    f.warehouse(QStringLiteral("UPDATE PALLET SET POSIZIONE = 'B02' WHERE CODICE = 15"));
    f.ui.messages.clear();
    // When other pallets fill the position, the message names none of them. The variant naming a
    // pallet appeared for QUI, which already stands on B01.
    EXPECT_EQ(position(QStringLiteral("OK"), QStringLiteral("B02")).outcome, Outcome::Refused);
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("La posizione \"B02\" è già occupata")});
    // No case so far has written a movement.
    EXPECT_EQ(movements(), QString());
    // An empty label or location is refused before anything is read.
    for (const auto& [label, location, text] :
         {std::tuple{QString(), QStringLiteral("B02"), QStringLiteral("Specificare il pallet")},
          std::tuple{QStringLiteral("OK"), QString(), QStringLiteral("Specificare l'ubicazione pallet")}}) {
        f.ui.messages.clear();
        f.ui.answers.clear();
        EXPECT_EQ(position(label, location).outcome, Outcome::Refused);
        EXPECT_EQ(f.ui.messageTexts(), QStringList{text});
    }
}

// Parcel 3 has left, so MONO1 holds only PR1 and becomes MONO. MULTI1 holds two products and
// becomes MULTI. TIPATO keeps its given type XYZ.
TEST_F(PalletPositioning, ThePalletTakesThePositionItsTypeAndAMovement) {
    pallet(20, QStringLiteral("MONO1"));
    parcel(1, 20, QStringLiteral("PR1"));
    parcel(2, 20, QStringLiteral("PR1"));
    parcel(3, 20, QStringLiteral("PR2"), QStringLiteral("USCITO"), QStringLiteral("1")); // gone: not counted
    pallet(21, QStringLiteral("MULTI1"));
    parcel(4, 21, QStringLiteral("PR1"));
    parcel(5, 21, QStringLiteral("PR2"));
    pallet(22, QStringLiteral("TIPATO"), QStringLiteral("TIPOREFERENZA, POSIZIONE"),
           QStringLiteral("'XYZ', 'B01'"));
    parcel(6, 22, QStringLiteral("PR1"));
    parcel(7, 22, QStringLiteral("PR2"));

    for (const auto& [label, location] :
         {std::pair{"MONO1", "B02"}, std::pair{"MULTI1", "B02"}, std::pair{"TIPATO", "APP2"}}) {
        // APP2 is added only now, as an active position with capacity 1.
        if (QLatin1String(location) == QLatin1String("APP2"))
            f.warehouse(QStringLiteral("INSERT INTO POSIZ (CODICE, ATTIVA, ESTENDIA) VALUES ('APP2', 1, 1)"));
        const OperationResult result = position(QString::fromLatin1(label), QString::fromLatin1(location));
        ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    }
    EXPECT_EQ(
        f.warehouseColumn(QStringLiteral("SELECT SEGNAPALLET || ':' || POSIZIONE || ':' || TIPOREFERENZA "
                                         "|| ':' || OP2 FROM PALLET WHERE CODICE BETWEEN 20 AND 22 ORDER BY CODICE"))
            .join(QLatin1Char('|')).toStdString(),
        "MONO1:B02:MONO:7|MULTI1:B02:MULTI:7|TIPATO:APP2:XYZ:7");
    // Each movement has reason POS, the fixed date, depositor DEMO, the pallet code, the new
    // position, and 7 in both operator fields.
    EXPECT_EQ(movements(), QStringLiteral("POS:2024-03-08:DEMO:20:B02:7:7|POS:2024-03-08:DEMO:21:B02:7:7|"
                                          "POS:2024-03-08:DEMO:22:APP2:7:7"));
}

// A trigger rejects every MOVPAL insert. The pallet must keep position B01, no type and no OP2, so
// its update is not kept without the movement.
TEST_F(PalletPositioning, AFailedMovementLeavesThePalletAsItWas) {
    pallet(20, QStringLiteral("P20"), QStringLiteral("POSIZIONE"), QStringLiteral("'B01'"));
    parcel(1, 20, QStringLiteral("PR1"));
    f.warehouse(QStringLiteral("CREATE EXCEPTION NO_MOVPAL 'movimento rifiutato'"));
    f.warehouse(QStringLiteral("CREATE TRIGGER REFUSE_MOVPAL FOR MOVPAL BEFORE INSERT AS BEGIN "
                               "EXCEPTION NO_MOVPAL; END"));
    const OperationResult result = position(QStringLiteral("P20"), QStringLiteral("B02"));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    // The message starts with the pallet label and a carriage return, and it carries the
    // database's own text further on.
    EXPECT_TRUE(result.message.startsWith(
        QStringLiteral("Impossibile storicizzare il movimento di posizionamento del pallet \"P20\":\r")))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QStringLiteral("movimento rifiutato")))
        << result.message.toStdString();
    EXPECT_EQ(
        f.warehouseColumn(QStringLiteral("SELECT POSIZIONE || ':' || COALESCE(TIPOREFERENZA, '-') || ':' || "
                                         "COALESCE(OP2, 0) FROM PALLET WHERE CODICE = 20")),
        QStringList{QStringLiteral("B01:-:0")});
}

} // namespace
