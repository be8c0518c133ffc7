/*
 * Exercises AcquisitionWriter end to end against a WritingFixture. Each test first sets the
 * fixture's request, file, global and findings options. It then builds shipment-file lines with
 * carton and passes them to setFile. It installs any hook or Replica marking on the writer and
 * calls write. Finally it reads back database rows as '|'-joined columns, the memo lines and the
 * messages the fixture's ui recorded. The summary and noPallets helpers rebuild the memo text
 * expected after acquiring. refuse makes chosen inserts fail through a trigger, and
 * RecordingReplica captures what the writer hands to the Replica marking.
 */
#include "intake/AcquisitionWriter.h"

#include "console/ImportConsole.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "intake/ReplicaTransferMarking.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/Windows1252.h"
#include "replica/ReplicaFilePallets.h"
#include "tests/intake/WritingFixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace corvelane;
using test::execute;
using test::Fields;
using test::shipmentFileLine;

namespace {

// A carton line of file "F1": shipment, barcode and quantity, the consignee "Negozio Centro"
// in Milano, and whatever else the test adds or overrides.
QByteArray carton(int shipment, const QString& barcode, const QString& quantity, const Fields& extra = {}) {
    // Position 4 defaults to ORD-A and position 82 to 900 plus the shipment. For shipment 7 that
    // gives 907, which the first test reads back in RIFORDINE_ORSETA and IDSHIPMENTNOZELKO.
    Fields fields = test::cartonFields(QStringLiteral("F1"), shipment, barcode, quantity,
                                       {{4, QStringLiteral("ORD-A")}, {82, QString::number(900 + shipment)}});
    // Extras are applied after the defaults, so a test can replace a default, as with ORD-B at
    // position 4, or blank a field with an empty QString.
    for (const auto& [position, value] : extra)
        fields[position] = value;
    // The line comes back as bytes, so a test can still patch it before setFile, as the
    // foreign-text test does.
    return shipmentFileLine(fields);
}

// Rebuilds fourteen memo lines, or fifteen when holders is positive, with an empty QString for
// each blank line. orders is passed as the whole line because its text is checked as written. The
// counts run in memo order: shipments created and failed, carton details added and failed,
// clients, provinces, clients failed, contacts, contacts failed.
QStringList summary(qint64 created, qint64 failed, qint64 cartons, qint64 cartonsFailed,
                    const QString& orders, qint64 clients, qint64 provinces, qint64 clientsFailed,
                    qint64 contacts, qint64 contactsFailed, qint64 holders = 0) {
    QStringList lines{QStringLiteral("Terminata acquisizione file"),
                      QString(),
                      QStringLiteral("Totale spedizioni create: %1").arg(created),
                      QStringLiteral("Totale spedizioni fallite: %1").arg(failed),
                      QStringLiteral("Totale dettagli colli aggiunti: %1").arg(cartons),
                      QStringLiteral("Totale dettagli colli falliti: %1").arg(cartonsFailed),
                      orders,
                      QString(),
                      QStringLiteral("Totale clienti acquisiti: %1").arg(clients)};
    // The holders line sits between clients and provinces. It appears only for a positive count,
    // which shifts every later line down by one.
    if (holders > 0)
        lines << QStringLiteral("Totale clienti intestatari acquisiti: %1").arg(holders);
    lines << QStringLiteral("Totale province valorizzate: %1").arg(provinces)
          << QStringLiteral("Totale clienti falliti: %1").arg(clientsFailed) << QString()
          << QStringLiteral("Totale contatti acquisiti: %1").arg(contacts)
          << QStringLiteral("Totale contatti falliti: %1").arg(contactsFailed);
    return lines;
}

// The three lines that follow the summary when no carton carries pallet data.
QStringList noPallets() {
    return {QString(), QStringLiteral("Verifica dati pallet"), QStringLiteral("Nessun pallet da registrare")};
}

// A customer's trigger that refuses some rows: the way a row fails inside a shipment.
void refuse(fb::Attachment& archive, const char* table, const char* condition) {
    // The exception is created first because the trigger body raises it by name. Its message text
    // is what the failure tests look for in the memo.
    execute(archive, "CREATE EXCEPTION RIFIUTATO 'riga rifiutata dal test'");
    // The condition is pasted into the trigger's IF as SQL text over NEW columns, e.g.
    // NEW.CODICE10_ORSETA = 'KO'. A matching insert into that table then raises RIFIUTATO.
    execute(archive, QStringLiteral("CREATE TRIGGER RIFIUTA FOR %1 BEFORE INSERT AS BEGIN IF (%2) THEN "
                                    "EXCEPTION RIFIUTATO; END")
                         .arg(QLatin1String(table), QLatin1String(condition)));
}

// A ReplicaTransferMarking that records rather than marks. Each call overwrites the test's list
// with the values received, so only the last call's values remain.
class RecordingReplica : public ReplicaTransferMarking {
public:
    explicit RecordingReplica(QStringList& marked) : m_marked(marked) {}
    void markTransferred(TTabXForm&, const QStringList& values) override { m_marked = values; }

private:
    // Held by reference, so the test reads its own list after write. That list must outlive the
    // writer that owns this object.
    QStringList& m_marked;
};

} // namespace

// The contact line L1 is inserted into LINCON before writing. Each contact written later carries
// its colour 255 in CONTATT.COLORE.
TEST(AcquisitionWriter, WritesShipmentsCartonsClientsContactsSnapshotsAndOrders) {
    test::WritingFixture f;
    execute(f.context->IBDatabase1(),
            "INSERT INTO LINCON (CODICE, DESCRIZIONE, COLORE) VALUES ('L1', 'Spedizioni', 255)");
    // With this flag and a contact line set, one contact per shipment is written, classified ACQ
    // on line L1.
    f.request.generateContacts = true;
    f.file.contactLine = QStringLiteral("L1");
    f.file.contactClassification = QStringLiteral("ACQ");
    // Shipment 7: three identical cartons and one more of another order; shipment 8 goes to
    // the same consignee.
    f.setFile({carton(7, QStringLiteral("B1"), QStringLiteral("3")),
               carton(7, QStringLiteral("B2"), QStringLiteral("1"), {{4, QStringLiteral("ORD-B")}}),
               carton(8, QStringLiteral("B3"), QStringLiteral("2,00"))});

    AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
    // write runs the whole acquisition. The outcome tests true on success and carries the file
    // number and summary checked at the end.
    const WritingOutcome written = f.write(writer);
    // On failure the recorded message texts are printed, to show why.
    ASSERT_TRUE(written) << f.ui.messageTexts().join('\n').toStdString();

    // Quantity 3 on B1 gives three carton rows and B2 gives one, so shipment 7 holds 4. '2,00' on
    // B3 reads as 2, for 6 details in all. Orders count per shipment and order: ORD-A and ORD-B in
    // 7 and ORD-A in 8 make 3. There is one client and two contacts.
    EXPECT_EQ(f.ui.memoLines,
              summary(2, 0, 6, 0, QStringLiteral("Totale dettagli ordini aggiunti: 3"), 1, 0, 0, 2, 0) +
                  noPallets());
    // A run with no failed row ends with one Information message. The failure test below ends with
    // a Warning instead.
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(f.ui.messages[0].text, QStringLiteral("Acquisizione completata"));

    // Both shipments share client IN_0000001 and take IDSHIPMENTNOZELKO 907 and 908 from position
    // 82 of their lines.
    EXPECT_EQ(f.rows("SELECT ID, CORVELANE_NAME, PROG_NR, CODICECLIENTE, DEFINIZIONEINIZIALE, TIPOINCASSO, "
                     "CODICEINTESTATARIO, IDSHIPMENTNOZELKO, CASH, DELIVERY_TO_ZELKOCARGO, GROSS_WEIGHT "
                     "FROM CORVELANE ORDER BY ID"),
              QStringList({"1|F1|7|IN_0000001|LIBERA|-|-|907|0|2024-03-05|-",
                           "2|F1|8|IN_0000001|LIBERA|-|-|908|0|2024-03-05|-"}));
    // PROGRESSIVO restarts at 1 in each shipment. Every carton of a line repeats that line's
    // barcode, quantity and order.
    EXPECT_EQ(
        f.rows("SELECT ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, QTY_CARTON_PER_MODEL, RIFORDINE_ORSETA "
               "FROM CORVELANE_COLLI ORDER BY ID_PRATICA, PROGRESSIVO"),
        QStringList({"1|1|B1|3|ORD-A", "1|2|B1|3|ORD-A", "1|3|B1|3|ORD-A", "1|4|B2|1|ORD-B", "2|1|B3|2|ORD-A",
                     "2|2|B3|2|ORD-A"}));
    EXPECT_EQ(
        f.rows("SELECT CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, NAZIONE, CF, EMAIL FROM CLIENTI"),
        QStringList({"IN_0000001|Negozio Centro|Via Roma 1|20121|Milano|MI|IT|-|-"}));
    // NCOLLI counts the cartons of each shipment-and-order pair, e.g. 3 for ORD-A in shipment 7.
    EXPECT_EQ(f.rows("SELECT ID, IDPRATICA, ORDINE, NCOLLI FROM CORVELANE_ORDINI ORDER BY ID"),
              QStringList({"1|1|ORD-A|3", "2|1|ORD-B|1", "3|2|ORD-A|2"}));
    // One contact per shipment, with PRATICA holding the shipment ID and the file name as TITOLO.
    // Date, time and both timestamps equal the fixture's fixed clock.
    EXPECT_EQ(f.rows("SELECT CODICE, LINEA, DATACONTATTO, ORACONTATTO, OPERATORE, DESTINATARIO, CLIFOR, "
                     "CODICECLIFOR, CLASSIFICAZIONECONTATTO, TITOLO, PRATICA, OP1, OP2, RAGSOC, "
                     "CODICEDESTPERRAGG, COLORE, INIZIOCONTATTO, FINECONTATTO FROM CONTATT ORDER BY CODICE"),
              QStringList({"1|L1|2024-03-05|14:30|demo|demo|C|IN_0000001|ACQ|spedizioni.csv|1|1|1|Negozio "
                           "Centro|1|255|2024-03-05 14:30:15|2024-03-05 14:30:15",
                           "2|L1|2024-03-05|14:30|demo|demo|C|IN_0000001|ACQ|spedizioni.csv|2|1|1|Negozio "
                           "Centro|1|255|2024-03-05 14:30:15|2024-03-05 14:30:15"}));
    // One snapshot per shipment, taken at the acquisition's start, with every carton.
    EXPECT_EQ(f.rows("SELECT ID_SNAPSHOT, TIPO, DATAORA, OPERATORE, ID, PROG_NR FROM CORVELANE_ORIG "
                     "ORDER BY ID_SNAPSHOT"),
              QStringList({"1|240305-1430-ORIG|2024-03-05 14:30:15|1|1|7",
                           "2|240305-1430-ORIG|2024-03-05 14:30:15|1|2|8"}));
    // Snapshot 1 copies all four cartons of shipment 7, and snapshot 2 the two of shipment 8.
    EXPECT_EQ(f.rows("SELECT ID_SNAPSHOT, COUNT(*) FROM CORVELANE_COLLI_ORIG GROUP BY 1 ORDER BY 1"),
              QStringList({"1|4", "2|2"}));

    // The File Number written and its totals for the result, the progress bar gone.
    EXPECT_EQ(written.fileNumber, QStringLiteral("F1"));
    EXPECT_EQ(written.summary.shipmentsCreated, 2);
    EXPECT_EQ(f.ui.progressValues.back(), -1);
}

// Runs once with ForzaCreazioneCliOgniSpediz at 0 and once at 1. At 0 the two shipments resolve to
// one client, IN_0000001. At 1 each shipment gets its own consignee. Shipment 7, whose line
// carries an address and a VAT number at positions 129 to 134, also gets an invoice-holder client,
// IN_0000002, named on its consignee and on the shipment.
TEST(AcquisitionWriter, ConsigneesAreSharedUnlessEveryShipmentGetsItsOwnClient) {
    // forced is the global's value; clients and shipments are the expected rows; the two counts
    // feed summary.
    struct Case {
        const char* forced;
        QStringList clients;
        QStringList shipments;
        qint64 clientCount, holderCount;
    };
    const Case cases[] = {
        {"0", {"IN_0000001|Negozio Centro|-"}, {"7|IN_0000001|-", "8|IN_0000001|-"}, 1, 0},
        // Forced: a consignee per shipment, and for a customer with an address of its own an
        // invoice holder named on the consignee.
        {"1",
         {"IN_0000001|Negozio Centro|IN_0000002", "IN_0000002|Calzature Rossi|-",
          "IN_0000003|Negozio Centro|-"},
         {"7|IN_0000001|IN_0000002", "8|IN_0000003|-"},
         2,
         1},
    };
    // A fresh fixture per pass keeps the cases from sharing rows or counters, so both cases start
    // numbering clients at IN_0000001.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced);
        test::WritingFixture f;
        f.setGlobal(QStringLiteral("ForzaCreazioneCliOgniSpediz"), QString::fromLatin1(c.forced));
        f.setFile({carton(7, QStringLiteral("B1"), QStringLiteral("1"),
                          {{129, QStringLiteral("Corso Como 5")},
                           {130, QStringLiteral("20154")},
                           {131, QStringLiteral("Milano")},
                           {132, QStringLiteral("MI")},
                           {133, QStringLiteral("Italia")},
                           // A foreign VAT number, longer than a fiscal code.
                           {134, QStringLiteral("GB-VAT-123456789012")}}),
                   carton(8, QStringLiteral("B2"), QStringLiteral("1"))});
        AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
        ASSERT_TRUE(f.write(writer));
        EXPECT_EQ(f.rows("SELECT CODICE, RAGSOC, INTESTATARIOFATTURA FROM CLIENTI ORDER BY CODICE"),
                  c.clients);
        EXPECT_EQ(f.rows("SELECT PROG_NR, CODICECLIENTE, CODICEINTESTATARIO FROM CORVELANE ORDER BY ID"),
                  c.shipments);
        // Only fourteen lines are compared. With a holder, the expected list has fifteen lines,
        // and the cut drops its last one.
        EXPECT_EQ(f.ui.memoLines.mid(0, 14),
                  summary(2, 0, 2, 0, QStringLiteral("Totale dettagli ordini aggiunti: 2"), c.clientCount, 0,
                          0, 0, 0, c.holderCount)
                      .mid(0, 14));
        // Only the holder takes the line's own address fields. The VAT number, longer than a
        // fiscal code, is stored whole in CF.
        if (c.holderCount > 0) {
            EXPECT_EQ(
                f.rows("SELECT INDIRIZZO, CAP, CITTA, PROVINCIA, NAZIONE, CF FROM CLIENTI WHERE CODICE = "
                       "'IN_0000002'"),
                QStringList({"Corso Como 5|20154|Milano|MI|Italia|GB-VAT-123456789012"}));
        }
    }
}

// With esplosioneAlpi set, position 102 (QTY_ALBARAN) decides how many cartons a line makes, and
// each carton takes a code of its own. B1 therefore gives 2 cartons despite quantity 5, and B2
// gives 1. The barcodes B1 and B2 are replaced by the generated codes.
TEST(AcquisitionWriter, DeliveryNoteExplosionGivesEachCartonACodeOfItsOwn) {
    test::WritingFixture f;
    // After a restart at 41 the test expects the first code to be 42. The three cartons then get
    // DM0000042 to DM0000044, zero-padded to seven digits.
    execute(*f.file.warehouse, "ALTER SEQUENCE CODICECOLLOCOUNTER RESTART WITH 41");
    f.file.depositor.esplosioneAlpi = 1;
    f.setFile({carton(7, QStringLiteral("B1"), QStringLiteral("5"),
                      {{101, QStringLiteral("ALB-1")}, {102, QStringLiteral("2")}}),
               carton(7, QStringLiteral("B2"), QStringLiteral("1"),
                      {{101, QStringLiteral("ALB-2")}, {102, QString()}})});
    AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
    ASSERT_TRUE(f.write(writer));
    // QTY_ALBARAN decides the cartons (an empty one counts as 1), the quantity stays.
    EXPECT_EQ(f.rows("SELECT PROGRESSIVO, CODICE10_ORSETA, QTY_CARTON_PER_MODEL, ALBARAN, QTY_ALBARAN "
                     "FROM CORVELANE_COLLI ORDER BY PROGRESSIVO"),
              QStringList({"1|DM0000042|5|ALB-1|2", "2|DM0000043|5|ALB-1|2", "3|DM0000044|1|ALB-2|-"}));
}

// Position 36 at 1 marks cash: shipment 1 gets CASH 1, TIPOINCASSO CONTANTI and COD 80. Otherwise
// the amount at position 19 decides. 0,009 is stored as 0.01 yet gets no type, while 0,01 gets
// CONTRASSEGNO, so the type does not follow the stored value. Shipment 4, with no amount, gets
// neither.
TEST(AcquisitionWriter, CollectionTypeFollowsCashAndCashOnDelivery) {
    test::WritingFixture f;
    f.setFile({carton(1, QStringLiteral("B1"), QStringLiteral("1"),
                      {{36, QStringLiteral("1")}, {19, QStringLiteral("80,00")}}),
               carton(2, QStringLiteral("B2"), QStringLiteral("1"), {{19, QStringLiteral("0,009")}}),
               carton(3, QStringLiteral("B3"), QStringLiteral("1"), {{19, QStringLiteral("0,01")}}),
               carton(4, QStringLiteral("B4"), QStringLiteral("1"), {{36, QStringLiteral("0")}})});
    AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
    ASSERT_TRUE(f.write(writer));
    EXPECT_EQ(f.rows("SELECT PROG_NR, CASH, COD, TIPOINCASSO FROM CORVELANE ORDER BY PROG_NR"),
              QStringList({"1|1|80|CONTANTI", "2|0|0.01|-", "3|0|0.01|CONTRASSEGNO", "4|0|-|-"}));
}

// Exit checks are enabled and address errors are non-blocking. Postcode problems therefore go into
// ERRORI_M while the shipment is still written.
TEST(AcquisitionWriter, ProvincesComeFromPostcodesAndAddressErrorsAreKeptOnTheShipment) {
    test::WritingFixture f;
    f.file.depositor.abilitaControlliExit = 1;
    f.request.addressErrorsNonBlocking = true;
    f.setFile({// Filled from the postcode table, for the shipment and its client.
               carton(1, QStringLiteral("B1"), QStringLiteral("1"),
                      {{35, QString()}, {14, QStringLiteral("00184")}}),
               // Not Italian: left as it is.
               carton(2, QStringLiteral("B2"), QStringLiteral("1"),
                      {{35, QString()}, {14, QStringLiteral("00184")}, {16, QStringLiteral("FR")}}),
               // Unknown postcode and a province the postcode does not belong to.
               carton(3, QStringLiteral("B3"), QStringLiteral("1"), {{14, QStringLiteral("99999")}}),
               carton(4, QStringLiteral("B4"), QStringLiteral("1"), {{14, QStringLiteral("184")}}),
               carton(5, QStringLiteral("B5"), QStringLiteral("1"), {{14, QString()}})});
    AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
    ASSERT_TRUE(f.write(writer));
    // Shipment 1 has no province and Italian postcode 00184, so RM is filled in for it and its
    // client; this is the one province counted. Shipment 2 is FR and stays empty. Shipments 3 to 5
    // keep the default MI and record an unknown postcode, 184 that the check assigns to RM, and a
    // missing postcode.
    EXPECT_EQ(f.rows("SELECT PROG_NR, CUST_DELIV_PROVINCE, ERRORI_M, P.PROVINCIA FROM CORVELANE C "
                     "JOIN CLIENTI P ON P.CODICE = C.CODICECLIENTE ORDER BY PROG_NR"),
              QStringList({"1|RM|-|RM", "2|-|-|-", "3|MI|Cap non riconosciuto|MI",
                           "4|MI|Cap errato (appartiene alla provincia RM)|MI", "5|MI|Cap mancante|MI"}));
    EXPECT_TRUE(f.ui.memoLines.contains(QStringLiteral("Totale province valorizzate: 1")));
}

// With import checks disabled, lines are not grouped by Shipment No. The three lines become three
// shipments even though the first two share number 7.
TEST(AcquisitionWriter, WithImportChecksDisabledEveryLineIsAShipment) {
    test::WritingFixture f;
    f.file.importChecksDisabled = true;
    f.setFile({carton(7, QStringLiteral("B1"), QStringLiteral("2")),
               carton(7, QStringLiteral("B2"), QStringLiteral("0")),
               carton(7, QStringLiteral("B3"), QStringLiteral("x"), {{3, QStringLiteral("x")}})});
    AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
    ASSERT_TRUE(f.write(writer));
    // Quantities that do not read become 1 without a word; a Shipment No that does not read
    // counts as 0.
    EXPECT_EQ(
        f.rows("SELECT C.ID, C.PROG_NR, COUNT(*) FROM CORVELANE C JOIN CORVELANE_COLLI K ON K.ID_PRATICA = "
               "C.ID GROUP BY 1, 2 ORDER BY 1"),
        QStringList({"1|7|2", "2|7|1", "3|0|1"}));
    // Quantities 2, 0 and x give 2 + 1 + 1 = 4 cartons. Only lines up to shipments created are
    // compared, so the empty orders text is never checked.
    EXPECT_EQ(f.ui.memoLines.mid(0, 3), summary(3, 0, 4, 0, {}, 1, 0, 0, 0, 0).mid(0, 3));
}

// Shipment 7's lines are split by a line of shipment 8. Its snapshot still holds all three of its
// cartons, B1 once and B3 twice, in carton order.
TEST(AcquisitionWriter, ASnapshotHoldsEveryCartonOfAShipmentWhoseLinesAreApart) {
    test::WritingFixture f;
    f.setFile({carton(7, QStringLiteral("B1"), QStringLiteral("1")),
               carton(8, QStringLiteral("B2"), QStringLiteral("1")),
               carton(7, QStringLiteral("B3"), QStringLiteral("2"))});
    AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
    ASSERT_TRUE(f.write(writer));
    EXPECT_EQ(f.rows("SELECT O.PROG_NR, K.PROGRESSIVO, K.CODICE10_ORSETA FROM CORVELANE_ORIG O "
                     "JOIN CORVELANE_COLLI_ORIG K ON K.ID_SNAPSHOT = O.ID_SNAPSHOT ORDER BY 1, 2"),
              QStringList({"7|1|B1", "7|2|B3", "7|3|B3", "8|1|B2"}));
}

// Every row of a failed shipment is removed, including those from lines written before the
// failure, its contact, orders and snapshot. A client it made stays only if a surviving shipment
// uses it: shipment 9's own client goes.
TEST(AcquisitionWriter, AShipmentThatFailsGoesOutWholeAndItsLaterLinesAreSkipped) {
    test::WritingFixture f;
    f.request.generateContacts = true;
    f.file.contactLine = QStringLiteral("L1");
    f.file.contactClassification = QStringLiteral("ACQ");
    refuse(f.context->IBDatabase1(), "CORVELANE_COLLI", "NEW.CODICE10_ORSETA = 'KO'");
    f.setFile({// Shipment 7 makes the client, shipment 8 reuses it; 7 fails on its third line.
               carton(7, QStringLiteral("B1"), QStringLiteral("2")),
               carton(8, QStringLiteral("B2"), QStringLiteral("1")),
               carton(7, QStringLiteral("KO"), QStringLiteral("3")),
               carton(7, QStringLiteral("B4"), QStringLiteral("1")),
               // Shipment 9 makes a client of its own and fails in its second line: both go.
               carton(9, QStringLiteral("B5"), QStringLiteral("1"), {{12, QStringLiteral("Outlet Sud")}}),
               carton(9, QStringLiteral("KO"), QStringLiteral("1"), {{12, QStringLiteral("Outlet Sud")}})});
    AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
    ASSERT_TRUE(f.write(writer));

    // Shipment 8 keeps ID 2, the one it got while shipment 7 held ID 1, as ID_PRATICA, PRATICA and
    // IDPRATICA show.
    EXPECT_EQ(f.rows("SELECT PROG_NR, CODICECLIENTE FROM CORVELANE"), QStringList({"8|IN_0000001"}));
    EXPECT_EQ(f.rows("SELECT ID_PRATICA, CODICE10_ORSETA FROM CORVELANE_COLLI"), QStringList({"2|B2"}));
    EXPECT_EQ(f.rows("SELECT CODICE FROM CLIENTI"), QStringList({"IN_0000001"}));
    EXPECT_EQ(f.rows("SELECT PRATICA FROM CONTATT"), QStringList({"2"}));
    EXPECT_EQ(f.rows("SELECT IDPRATICA, NCOLLI FROM CORVELANE_ORDINI"), QStringList({"2|1"}));
    EXPECT_EQ(f.rows("SELECT PROG_NR FROM CORVELANE_ORIG"), QStringList({"8"}));
    EXPECT_EQ(test::count(f.context->IBDatabase1(), "CORVELANE_COLLI_ORIG"), 1);

    ASSERT_EQ(f.ui.memoLines.size(), 7 + 14 + 3) << f.ui.memoLines.join('\n').toStdString();
    EXPECT_EQ(f.ui.memoLines[0], QStringLiteral("Riga 3: errore durante l'aggiunta del dettaglio colli:"));
    EXPECT_TRUE(f.ui.memoLines[1].contains(QStringLiteral("riga rifiutata dal test")))
        << f.ui.memoLines[1].toStdString();
    EXPECT_EQ(f.ui.memoLines[2], QStringLiteral("Spedizione scartata"));
    EXPECT_EQ(f.ui.memoLines[3], QStringLiteral("Creazione colli non effettuata"));
    EXPECT_EQ(f.ui.memoLines[4], QStringLiteral("Riga 6: errore durante l'aggiunta del dettaglio colli:"));
    EXPECT_EQ(f.ui.memoLines[6], QStringLiteral("Spedizione scartata"));
    // 7 had 2 + 3 + 1 cartons, 9 had 1 + 1; the clients acquired are those that stay.
    EXPECT_EQ(f.ui.memoLines.mid(7, 14),
              summary(1, 2, 1, 8, QStringLiteral("Totale dettagli ordini aggiunti: 1"), 1, 0, 0, 1, 0));
    // After failed rows the run still completes, but ends with a Warning.
    EXPECT_EQ(f.ui.messages.back().kind, MessageKind::Warning);
    EXPECT_EQ(f.ui.messages.back().text, QStringLiteral("Acquisizione completata"));
}

TEST(AcquisitionWriter, AClientThatCannotBeMadeDiscardsItsShipment) {
    test::WritingFixture f;
    refuse(f.context->IBDatabase1(), "CLIENTI", "NEW.RAGSOC = 'Outlet Sud'");
    f.setFile({carton(7, QStringLiteral("B1"), QStringLiteral("1"), {{12, QStringLiteral("Outlet Sud")}}),
               carton(7, QStringLiteral("B2"), QStringLiteral("2"), {{12, QStringLiteral("Outlet Sud")}}),
               carton(8, QStringLiteral("B3"), QStringLiteral("1"))});
    AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
    ASSERT_TRUE(f.write(writer));
    EXPECT_EQ(f.rows("SELECT PROG_NR FROM CORVELANE"), QStringList({"8"}));
    EXPECT_EQ(f.ui.memoLines[0], QStringLiteral("Riga 1: errore durante la creazione del cliente:"));
    EXPECT_EQ(f.ui.memoLines.mid(2, 3), QStringList({"Spedizione scartata", "Creazione colli non effettuata",
                                                     "Creazione colli non effettuata"}));
    EXPECT_EQ(f.ui.memoLines.mid(5, 14),
              summary(1, 1, 1, 3, QStringLiteral("Totale dettagli ordini aggiunti: 1"), 1, 0, 1, 0, 0));
}

// An exception thrown from the before-line hook is not a row failure; the whole write fails. Every
// table counted by tableCounts is as before, the session's STOSHIPMENTNOZELKO row goes from
// ASSEGNATO to ERRORE, and the exception text is shown as an Error message.
TEST(AcquisitionWriter, AnErrorThatEscapesLeavesNoRowOfTheFile) {
    test::WritingFixture f;
    execute(f.console->DatabaseDispenser(),
            "INSERT INTO STOSHIPMENTNOZELKO (IDSHIPMENTNOZELKO, SESSIONE, CORVELANE_NAME, STATUS) "
            "VALUES (907, 12, 'F1', 'ASSEGNATO')");
    f.file.session = 12;
    f.request.generateContacts = true;
    f.file.contactLine = QStringLiteral("L1");
    // Taken before setFile, so anything the failed write left behind would change the counts.
    const QStringList before = f.tableCounts();
    f.setFile({carton(7, QStringLiteral("B1"), QStringLiteral("2")),
               carton(8, QStringLiteral("B2"), QStringLiteral("1")),
               carton(9, QStringLiteral("B3"), QStringLiteral("1"))});
    AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
    // The hook throws only at row 3, so rows written for the earlier lines must be undone for the
    // counts to match.
    writer.setBeforeLine([](qint64 row) {
        if (row == 3)
            throw std::runtime_error("guasto simulato");
    });
    EXPECT_FALSE(f.write(writer));
    EXPECT_EQ(f.tableCounts(), before);
    EXPECT_EQ(test::rows(f.console->DatabaseDispenser(),
                         "SELECT STATUS FROM STOSHIPMENTNOZELKO WHERE SESSIONE = 12"),
              QStringList({"ERRORE"}));
    EXPECT_EQ(f.ui.messages.back().kind, MessageKind::Error);
    EXPECT_EQ(f.ui.messages.back().text, QStringLiteral("guasto simulato"));
}

// Quotes, SQL-like text, control characters and non-Latin text are stored as plain values. TABX
// stays equal and every value comes back as read, except the File Number's apostrophe, which
// becomes ´. DESCRIPTION is cut to 64 characters with a memo warning.
TEST(AcquisitionWriter, ValuesAreStoredAsTheyArriveAndChangeNothingElse) {
    test::WritingFixture f;
    const QByteArray foreign = QStringLiteral("Москва 東京").toUtf8(); // read as Windows-1252, as every file
    const Fields odd{{1, QStringLiteral("F'1")},
                     {4, QStringLiteral("x' OR '1'='1")},
                     {11, QStringLiteral("O'Brien \"Shoes\"")},
                     {12, QStringLiteral("') OR 1=1 DROP TABLE CLIENTI --")},
                     {13, QStringLiteral("\x03Via dell'Orto 3\x01\x02mezzo\x04")},
                     {15, QStringLiteral("Città – Œuvre €")},
                     {28, QStringLiteral("@NOTE@")},
                     {61, QStringLiteral("\"'%_\\ --/* */").repeated(6)},
                     // No value holds a ";": it ends the field, and what follows the last
                     // field is not read.
                     {134, QStringLiteral("'); DELETE FROM TABX; --")}};
    QByteArray first = carton(7, QStringLiteral("B'1"), QStringLiteral("1"), odd);
    // The bytes are patched after the line is built, so the UTF-8 bytes reach the reader
    // unconverted and come back as their Windows-1252 reading.
    first.replace("@NOTE@", foreign);
    f.setFile({first, carton(8, QStringLiteral("B\"2"), QStringLiteral("1"), odd)});
    // Read before writing and compared at the end, to show the values' text changed nothing in
    // TABX.
    const QStringList parametersBefore = f.rows("SELECT CODICE, NOME, TESTO FROM TABX ORDER BY CODICE");
    AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
    const WritingOutcome written = f.write(writer);
    ASSERT_TRUE(written);

    // Read column by column through a Statement, so each stored value is compared whole as a
    // QString.
    fb::Transaction t(f.context->IBDatabase1());
    fb::Statement shipment(t,
                           "SELECT CORVELANE_NAME, CUSTOMER_NAME, NAME_OF_DELIVERY_ADDRESS, ADDRESS, CITY, "
                           "DELIVERY_NOTE, CUSTVAT FROM CORVELANE WHERE PROG_NR = 7");
    shipment.execute();
    ASSERT_TRUE(shipment.fetch());
    // The File Number keeps "´" for its apostrophe; everything else is kept as read, only
    // trimmed of the blanks and control characters around it.
    EXPECT_EQ(shipment.text(0), QStringLiteral("F´1"));
    EXPECT_EQ(shipment.text(1), QStringLiteral("O'Brien \"Shoes\""));
    EXPECT_EQ(shipment.text(2), QStringLiteral("') OR 1=1 DROP TABLE CLIENTI --"));
    EXPECT_EQ(shipment.text(3), QStringLiteral("Via dell'Orto 3\x01\x02mezzo"));
    EXPECT_EQ(shipment.text(4), QStringLiteral("Città – Œuvre €"));
    EXPECT_EQ(shipment.text(5), text::fromWindows1252(foreign));
    EXPECT_EQ(shipment.text(6), QStringLiteral("')"));
    // The first query's cursor is closed before a second statement runs in the same transaction.
    shipment.closeCursor();
    fb::Statement cartons(t, "SELECT CODICE10_ORSETA, RIFORDINE_ORSETA, DESCRIPTION FROM CORVELANE_COLLI "
                             "ORDER BY ID_PRATICA");
    cartons.execute();
    ASSERT_TRUE(cartons.fetch());
    EXPECT_EQ(cartons.text(0), QStringLiteral("B'1"));
    EXPECT_EQ(cartons.text(1), QStringLiteral("x' OR '1'='1"));
    // Thirteen characters repeated six times make 78; the stored DESCRIPTION keeps the first 64.
    EXPECT_EQ(cartons.text(2), QStringLiteral("\"'%_\\ --/* */").repeated(6).left(64));
    ASSERT_TRUE(cartons.fetch());
    EXPECT_EQ(cartons.text(0), QStringLiteral("B\"2"));
    cartons.closeCursor();

    // One client for both (found again by its odd name), orders by the stored File Number,
    // and the parameters untouched.
    EXPECT_EQ(f.rows("SELECT RAGSOC, INDIRIZZO FROM CLIENTI"),
              QStringList({QStringLiteral("') OR 1=1 DROP TABLE CLIENTI --|Via dell'Orto 3\x01\x02mezzo")}));
    EXPECT_EQ(f.rows("SELECT ORDINE, NCOLLI FROM CORVELANE_ORDINI"),
              QStringList({"x' OR '1'='1|1", "x' OR '1'='1|1"}));
    EXPECT_EQ(f.rows("SELECT CODICE, NOME, TESTO FROM TABX ORDER BY CODICE"), parametersBefore);
    EXPECT_EQ(written.fileNumber, QStringLiteral("F´1"));
    EXPECT_TRUE(f.ui.memoLines.contains(
        QStringLiteral(
            "Riga 1: valore \"%1\" troppo lungo per DESCRIPTION [61] (max 64 car.). Verrà troncato")
            .arg(QStringLiteral("\"'%_\\ --/* */").repeated(6))));
}

// For a post2020 depositor, shipment totals and carton figures come from findings.post2020 rather
// than the lines. Decimal(2000, 2) reads back as 20 and Decimal(500, 3) as 0.5. Each consolidated
// entry applies to every carton of its line, so all three B2 cartons get 13.5, 15 and 0.375.
TEST(AcquisitionWriter, APost2020FileTakesTheConsolidatedFigures) {
    test::WritingFixture f;
    f.file.depositor.standardCorvelane = QStringLiteral("post2020");
    Post2020Shipment shipment;
    shipment.shipmentNumber = 7;
    shipment.totalQuantity = 4;
    shipment.totalWeight = Decimal(2000, 2);
    shipment.totalVolume = Decimal(500, 3);
    shipment.cartons = {
        {0, std::nullopt, std::nullopt, Decimal(450, 2), Decimal(500, 2), Decimal(125, 3), false},
        {3, std::nullopt, std::nullopt, Decimal(1350, 2), Decimal(1500, 2), Decimal(375, 3), false}};
    f.findings.post2020 = Post2020Figures{{shipment}};
    // Position 31 is emptied on both lines, yet the figures still arrive from the consolidation.
    f.setFile({carton(7, QStringLiteral("B1"), QStringLiteral("0"), {{31, QString()}}),
               carton(7, QStringLiteral("B2"), QStringLiteral("3"), {{31, QString()}})});
    AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
    ASSERT_TRUE(f.write(writer));
    EXPECT_EQ(f.rows("SELECT TOT_QTY_SHIPMENT, TOT_WEIGHT_SHIPM, TOT_VOL_SHIPM FROM CORVELANE"),
              QStringList({"4|20|0.5"}));
    EXPECT_EQ(
        f.rows("SELECT CODICE10_ORSETA, QTY_CARTON_PER_MODEL, CRT_NET_WEIGHT, CRT_GROSS_WEIGHT, CRT_VOL "
               "FROM CORVELANE_COLLI ORDER BY PROGRESSIVO"),
        QStringList({"B1|1|4.5|5|0.125", "B2|3|13.5|15|0.375", "B2|3|13.5|15|0.375", "B2|3|13.5|15|0.375"}));
    // The consolidation's quantity of 0 becomes 1 without a word.
    EXPECT_EQ(f.ui.memoLines.first(), QStringLiteral("Terminata acquisizione file"));
}

// Checks what the writer does after the commit, in the memo past the fourteen summary lines, in
// the messages and in PALLET_T. Replica is updated only when AggiornaReplicaImportCorvelane is 1.
// With a marking installed it receives R1,R2 from position 71; without one, the connection error
// is shown instead of memo lines. Sender mode 4 starts sender coding, which fails here and is
// counted.
TEST(AcquisitionWriter, AfterTheCommitReplicaRowsSendersAndPalletsAreReportedNotFaked) {
    struct Case {
        const char* name;
        const char* replicaKey; // the key set to "1"
        bool marking;           // a Replica marking installed
        int workType;
        int senderMode;
        QStringList lines; // memo after the summary
        QStringList marked;
        QString error;
    };
    // The memo after registering one pallet, PLT-1, shared by both cartons of shipment 7.
    const QStringList pallet{QString(), "Verifica dati pallet", "Registrati 1 pallet"};
    const Case cases[] = {
        {"marked",
         "AggiornaReplicaImportCorvelane",
         true,
         0,
         0,
         QStringList{"Aggiornato Replica: R1,R2"} + pallet,
         {"R1", "R2"},
         {}},
        {"no Replica connection",
         "AggiornaReplicaImportCorvelane",
         false,
         1,
         0,
         {},
         {},
         "Impossibile stabilire la connessione a Replica:\rCollegamento a Replica non configurato in questa "
         "installazione"},
        // The key as the settings form never writes it does nothing.
        {"other spelling",
         "AggiornaReplicaImportCorveLane",
         true,
         1,
         4,
         {"Inizio codifica soggetti (depositante con Modalità gestione Mittente \"Riconoscimento/creazione "
          "con "
          "Sender Code\")",
          "Codifica soggetti non configurata in questa installazione",
          "Fallita codifica soggetto SENDER_CODE [106] \"S-1\", SENDER [50] \"Mittente Uno\"",
          "Totale soggetti codificati: 0", "Totale codifiche soggetti fallite: 1"},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WritingFixture f;
        f.setGlobal(QString::fromLatin1(c.replicaKey), QStringLiteral("1"));
        f.request.workType = c.workType;
        f.file.depositor.modoGestioneMittente = c.senderMode;
        f.findings.sendersToCode = {{QStringLiteral("S-1"), QStringLiteral("Mittente Uno")}};
        // Both cartons of shipment 7 carry pallet PLT-1 with its figures at positions 93 to 96,
        // and position 71 carries the Replica value. That value is R1 here and R2 on shipment 8,
        // giving the marked list R1,R2.
        const Fields onPallet{{93, QStringLiteral("PLT-1")},
                              {94, QStringLiteral("120")},
                              {95, QStringLiteral("80")},
                              {96, QStringLiteral("150")},
                              {71, QStringLiteral("R1")}};
        Fields other = onPallet;
        other[71] = QStringLiteral("R2");
        f.setFile({carton(7, QStringLiteral("B1"), QStringLiteral("1"), onPallet),
                   carton(7, QStringLiteral("B2"), QStringLiteral("1"), onPallet),
                   carton(8, QStringLiteral("B3"), QStringLiteral("1"), {{71, QStringLiteral("R2")}})});
        // Stays empty unless the case installs a marking that the writer calls.
        QStringList marked;
        AcquisitionWriter writer(std::make_unique<ReplicaFilePallets>());
        if (c.marking)
            writer.setReplicaTransferMarking(std::make_unique<RecordingReplica>(marked));
        ASSERT_TRUE(f.write(writer));
        // Case "no Replica connection" expects nothing past the summary: under work type 1 no
        // pallet section is printed, and its Replica error goes to a message.
        EXPECT_EQ(f.ui.memoLines.mid(14), c.lines);
        EXPECT_EQ(marked, c.marked);
        // An empty error means the case requires no message.
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(f.ui.shown(c.error)) << f.ui.messageTexts().join('\n').toStdString();
        }
        // PALLET_T lives on the dispenser database, and a row is expected only under work type 0:
        // shipment 7's pallet under depositor DEMO.
        EXPECT_EQ(test::rows(f.console->DatabaseDispenser(),
                             "SELECT SHIPMENTNUMBER, IDPLT, DEPOSITANTE FROM PALLET_T"),
                  c.workType == 0 ? QStringList({"7|PLT-1|DEMO"}) : QStringList());
    }
}
