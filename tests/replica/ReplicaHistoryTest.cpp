/*
 * Tests the Replica return history. ReplicaAcquisition reads a shipment file into
 * CORVELANE_RIT_REPLICA and CORVELANE_COLLI_RIT_REPLICA, one header per shipment, linked by file
 * name and PROG_NR to its live CORVELANE row. PassaggioACrm later carries ready headers back into
 * the live shipment, its cartons, the contact tables and the dispenser's pallets. ReplicaHistory
 * gives each test its own demo installation, a fixed clock and the dispenser archive, with helpers
 * to seed live shipments, write files and read tables as "a|b" rows. FailedReturn spoils the state
 * between acquisition and carry-back.
 */
#include "app/IntakeAcquisitionRunner.h"
#include "frame/DataModule.h"
#include "frame/HostDatabases.h"
#include "frame/TableDefinition.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "intake/ReplicaAcquisition.h"
#include "intake/ShipmentFields.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/Statement.h"
#include "replica/ImportDaReplica.h"
#include "replica/PassaggioACrm.h"
#include "replica/RitornoReplica.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/Databases.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/ShipmentLines.h"
#include "tests/support/TestInstallation.h"

#include <gtest/gtest.h>

using namespace corvelane;
using test::Fields;

namespace {

// The fixed run time; it shows up in the contact's date, time and start, in the CORVELANE_ORIG
// kind and in DATAORA_PASS_A_CRM.
const QDateTime kNow(QDate(2024, 3, 7), QTime(10, 15, 30), Qt::UTC);

// A carton line of shipment `shipment` of file "RF1" on pallet P1 of its shipment.
Fields line(int shipment, const QString& barcode, const Fields& extra = {}) {
    // Positions 93 to 98 carry pallet P1 and its sizes, with the volume written with a decimal
    // comma. extra then overrides single positions.
    Fields fields = test::cartonFields(QStringLiteral("RF1"), shipment, barcode, QStringLiteral("1"),
                                       {{93, QStringLiteral("P1")},
                                        {94, QStringLiteral("120")},
                                        {95, QStringLiteral("80")},
                                        {96, QStringLiteral("150")},
                                        {97, QStringLiteral("1,44")},
                                        {98, QStringLiteral("250")}});
    for (const auto& [position, value] : extra)
        fields[position] = value;
    return fields;
}

// The demo installation of the test's own with a fixed clock and the dispenser archive open,
// as the console holds it.
class ReplicaHistory : public ::testing::Test {
protected:
    void SetUp() override {
        // Opens the dispenser archive alongside the context's main archive, as the console does.
        ASSERT_TRUE(HostDatabases::connectPath(context->connector(), dispenser,
                                               DemoInstallation(installation.home()).dispenserArchive()));
    }

    fb::Attachment& archive() { return context->IBDatabase1(); }

    // A live shipment as the hand-picked acquisition left it: the consignee of cartonFields,
    // three cartons and an old pallet.
    qint64 addShipment(const QString& file, int progNr, const QString& status = QStringLiteral("NULL")) {
        // IDs are counted from 100, one per call: the first shipment is 101, and its pallet gets
        // ID 900 + 101.
        const qint64 id = ++m_lastShipment;
        test::execute(
            archive(),
            QStringLiteral("INSERT INTO CORVELANE (ID, CORVELANE_NAME, DELIVERY_TO_ZELKOCARGO, PROG_NR, "
                           "CUSTOMER_NAME, NAME_OF_DELIVERY_ADDRESS, ADDRESS, POSTAL_CODE, CITY, COUNTRY, "
                           "CUST_DELIV_PROVINCE, PHONE, E_MAIL, REF_PERSON, CODICECLIENTE, CRT_ON_PLT, "
                           "TOTVOLPLT, TOTPESOPLT, STATUS_PRATICA) VALUES (%1, '%2', '2024-03-05', %3, "
                           "'Calzature Rossi', 'Negozio Centro', 'Via Roma 1', '20121', 'Milano', 'IT', "
                           "'MI', '02 111', 'a@b.it', 'Anna', 'CL1', 2, 2.5, 500, %4)")
                .arg(id)
                .arg(file)
                .arg(progNr)
                .arg(status));
        // Three old cartons OLD1 to OLD3 with CODICEZELKO "Z", plus one pallet "OLD", so that a
        // carry-back can be seen to replace them.
        for (int carton = 1; carton <= 3; ++carton)
            test::execute(archive(),
                          QStringLiteral("INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, "
                                         "CODICE10_ORSETA, CODICEZELKO) VALUES (%1, %2, 'OLD%2', 'Z')")
                              .arg(id)
                              .arg(carton));
        test::execute(dispenser,
                      QStringLiteral("INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER, IDPLT) "
                                     "VALUES (%1, 'DEMO', '%2', 'OLD')")
                          .arg(900 + id)
                          .arg(progNr));
        return id;
    }

    QString writeFile(const std::vector<Fields>& lines, const QString& name = QStringLiteral("replica.csv")) {
        // A header line first, then one line per Fields in the given order.
        QList<QByteArray> bytes{QByteArrayLiteral("01_FileNumber;02_Date;03_ShipmentNO")};
        for (const Fields& fields : lines)
            bytes << test::shipmentFileLine(fields);
        const QString path = folder.file(name);
        EXPECT_TRUE(test::writeShipmentFile(path, bytes));
        return path;
    }

    // The request borrows pointers to the fixture's data module, dispenser and ui, which outlive
    // every run.
    AcquisitionRequest request(const QString& file, int mode) {
        AcquisitionRequest r;
        r.dataModule = &dataModule;
        r.dispenser = &dispenser;
        r.ui = &ui;
        r.file = file;
        r.workType = 1;
        r.replicaReturnMode = mode;
        return r;
    }

    // The acquisition alone (Test2 leaves the history ready and Replica alone).
    AcquisitionResult acquire(const QString& file, bool consolidate = false) {
        AcquisitionRequest r = request(file, int(ReplicaReturnMode::Test2));
        r.consolidateQuantity = consolidate;
        // Runs the acquisition only, with no carry-back.
        return ReplicaAcquisition(r, nullptr, {}).run();
    }

    // Stamps made by the carry-back come from the fixed clock, so they equal kNow.
    PassaggioACrmResult carryBack() { return PassaggioACrm(*context, dispenser, ui, clock).run(); }

    QStringList headers() {
        // Headers come in the order they were written; ID is the linked live shipment, or 0 when
        // there is none.
        return test::rows(archive(),
                          QStringLiteral("SELECT PROG_NR, ID, STATUS_ACQUISIZIONE, TOT_QTY_SHIPMENT "
                                         "FROM CORVELANE_RIT_REPLICA ORDER BY ID_ACQUISIZIONE"));
    }
    QStringList cartons(qint64 shipment) {
        return test::rows(archive(),
                          QStringLiteral("SELECT PROGRESSIVO, CODICE10_ORSETA, CODICEZELKO FROM "
                                         "CORVELANE_COLLI WHERE ID_PRATICA = %1 ORDER BY PROGRESSIVO")
                              .arg(shipment));
    }
    QStringList pallets() {
        return test::rows(dispenser, QStringLiteral("SELECT SHIPMENTNUMBER, IDPLT FROM PALLET_T ORDER BY "
                                                    "SHIPMENTNUMBER, IDPLT"));
    }
    QStringList shipment(qint64 id) {
        return test::rows(archive(), QStringLiteral("SELECT PHONE, STATUS_PRATICA, CITY, CODICECLIENTE FROM "
                                                    "CORVELANE WHERE ID = %1")
                                         .arg(id));
    }

    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    test::FixedClock clock{kNow};
    // Declared after installation and ui because it is built from them; members are initialised in
    // declaration order.
    std::unique_ptr<TTabXForm> context = installation.openContext(ui);
    // Needs the context and the clock declared above it.
    TDataModuleCorvelane dataModule{*context, clock};
    fb::Attachment dispenser;
    test::TestFolder folder;

private:
    qint64 m_lastShipment = 100;
};

// Every field of the file has its shipment table's column, of the same type, in the history:
// a column added to the shipments without the history would be silently kept by the return.
TEST(ReplicaHistoryTables, KeepInStepWithTheShipmentTables) {
    // A fresh main archive built from the schema, independent of the fixture.
    test::TestFolder folder;
    test::createDatabase(folder.file(QStringLiteral("main.fdb")), SchemaKind::MainArchive);
    auto database = test::openDatabase(folder.file(QStringLiteral("main.fdb")));
    fb::Transaction t(*database);
    const auto shipments = TIBTableDef::read(*database, QStringLiteral("CORVELANE"), t);
    const auto cartons = TIBTableDef::read(*database, QStringLiteral("CORVELANE_COLLI"), t);
    const auto history = TIBTableDef::read(*database, QStringLiteral("CORVELANE_RIT_REPLICA"), t);
    const auto historyCartons =
        TIBTableDef::read(*database, QStringLiteral("CORVELANE_COLLI_RIT_REPLICA"), t);
    ASSERT_TRUE(shipments && cartons && history && historyCartons);
    // Master fields above position 128 are skipped. Every other field must exist in both the live
    // and the history table, with equal kind, length, precision and scale.
    for (const ShipmentField& field : ShipmentFields::all()) {
        if (field.level == FieldLevel::Master && field.position > 128)
            continue;
        const bool master = field.level == FieldLevel::Master;
        const QString column = QString::fromLatin1(field.column);
        SCOPED_TRACE(column.toStdString());
        const TIBFieldDef* live = (master ? *shipments : *cartons).field(column);
        const TIBFieldDef* kept = (master ? *history : *historyCartons).field(column);
        ASSERT_TRUE(live && kept);
        EXPECT_EQ(std::tie(kept->kind, kept->characterLength, kept->precision, kept->scale),
                  std::tie(live->kind, live->characterLength, live->precision, live->scale));
    }
    // The history's own bookkeeping columns, which have no counterpart in the file.
    for (const char* column : {"ID_ACQUISIZIONE", "DATAORA_ACQUISIZIONE", "OPERATORE", "STATUS_ACQUISIZIONE",
                               "DATAORA_PASS_A_CRM", "ID"})
        EXPECT_TRUE(history->field(QString::fromLatin1(column))) << column;
    for (const char* column : {"ID_ACQUISIZIONE", "ID_TESTATA", "ID_PRATICA", "PROGRESSIVO"})
        EXPECT_TRUE(historyCartons->field(QString::fromLatin1(column))) << column;
}

TEST_F(ReplicaHistory, LoadsOneHeaderPerShipmentLinkedToItsLiveShipment) {
    const qint64 first = addShipment(QStringLiteral("RF1"), 1);
    const qint64 second = addShipment(QStringLiteral("RF1"), 2);
    addShipment(QStringLiteral("RF0"), 9); // the same number in another file
    const QString file = writeFile({line(1, QStringLiteral("DM11")), line(1, QStringLiteral("DM12")),
                                    line(2, QStringLiteral("DM21")), line(1, QStringLiteral("DM13")),
                                    line(9, QStringLiteral("DM91"))});

    // Run with consolidation on; the log names the field it consolidates into.
    const AcquisitionResult result = acquire(file, true);

    EXPECT_EQ(result.outcome, AcquisitionResult::Outcome::Acquired) << ui.memoLines.join('\n').toStdString();
    EXPECT_EQ(result.fileNumber, QStringLiteral("RF1"));
    // Shipment 1's lines apart still make one header; 9 is not a shipment of RF1: ID 0. The
    // consolidation counts each header's lines.
    EXPECT_EQ(headers(), QStringList({QStringLiteral("1|%1|PRONTO_PER_CRM|3").arg(first),
                                      QStringLiteral("2|%1|PRONTO_PER_CRM|1").arg(second),
                                      QStringLiteral("9|0|PRONTO_PER_CRM|1")}));
    // Cartons are listed in acquisition order, but PROGRESSIVO counts within each shipment. DM13
    // is shipment 1's third carton although it is the file's fourth line. The volume "1,44" is
    // stored as 1.44.
    EXPECT_EQ(
        test::rows(
            archive(),
            QStringLiteral("SELECT H.PROG_NR, C.ID_PRATICA, C.PROGRESSIVO, C.CODICE10_ORSETA, C.VOLPLT "
                           "FROM CORVELANE_COLLI_RIT_REPLICA C JOIN CORVELANE_RIT_REPLICA H ON "
                           "H.ID_ACQUISIZIONE = C.ID_TESTATA ORDER BY C.ID_ACQUISIZIONE")),
        QStringList({QStringLiteral("1|%1|1|DM11|1.44").arg(first),
                     QStringLiteral("1|%1|2|DM12|1.44").arg(first),
                     QStringLiteral("2|%1|1|DM21|1.44").arg(second),
                     QStringLiteral("1|%1|3|DM13|1.44").arg(first), QStringLiteral("9|0|1|DM91|1.44")}));
    EXPECT_EQ(ui.memoLines.filter(QStringLiteral("consolidamento")),
              QStringList(
                  {QStringLiteral("Import corvelane con consolidamento quantità su 31_ TOT_QTY_SHIPMENT")}));
    EXPECT_EQ(ui.memoLines.last(), QStringLiteral("Import completato"));
}

TEST_F(ReplicaHistory, AShipmentWhoseLinesDifferStopsBeforeWriting) {
    // The third line gives shipment 1 a different city at position 15, so two lines of one
    // shipment disagree on a header field.
    const QString file = writeFile({line(1, QStringLiteral("DM11")), line(2, QStringLiteral("DM21")),
                                    line(1, QStringLiteral("DM12"), {{15, QStringLiteral("Roma")}})});

    EXPECT_EQ(acquire(file).outcome, AcquisitionResult::Outcome::Refused);

    // Two memo lines: the column with both values, then the differing line. Nothing reaches the
    // history.
    ASSERT_EQ(ui.memoLines.size(), 2);
    EXPECT_EQ(ui.memoLines[0], QStringLiteral("ControlloCampiTestataCorvelane - Colonna:15 Milano <> Roma"));
    EXPECT_TRUE(
        ui.memoLines[1].startsWith(QStringLiteral("ControlloCampiTestataCorvelane - Trovata riga diversa: "
                                                  "RF1;05/03/2024;1;")));
    EXPECT_EQ(test::count(archive(), QStringLiteral("CORVELANE_RIT_REPLICA")), 0);
}

TEST_F(ReplicaHistory, ListsThatDoNotAddUpAreCancelledAndGroupingsReported) {
    addShipment(QStringLiteral("RF1"), 1);
    // Positions 117, 118 and 110 hold the list number, the list's announced order total, and the
    // grouping.
    const auto listed = [](int shipment, const char* list, const char* total, const char* grouping) {
        return line(shipment, QStringLiteral("DM%1").arg(shipment),
                    {{117, QString::fromLatin1(list)},
                     {118, QString::fromLatin1(total)},
                     {110, QString::fromLatin1(grouping)}});
    };
    // L1 announces three orders and brings two; L2 is whole; L3's headers disagree.
    const QString file =
        writeFile({listed(1, "L1", "3", "G1"), listed(2, "L1", "3", "G1"), listed(3, "L2", "1", "G2"),
                   listed(4, "L3", "2", "G2"), listed(5, "L3", "3", "G2")});

    EXPECT_EQ(acquire(file).outcome, AcquisitionResult::Outcome::Acquired);

    // Check 1 cancels L1 (two headers where three were announced) and L3 (its totals of 2 and 3
    // disagree). L2, one of one, stays ready.
    EXPECT_EQ(
        test::rows(archive(), QStringLiteral("SELECT PROG_NR, STATUS_ACQUISIZIONE FROM CORVELANE_RIT_REPLICA "
                                             "ORDER BY PROG_NR")),
        QStringList({"1|ANNULLATO", "2|ANNULLATO", "3|PRONTO_PER_CRM", "4|ANNULLATO", "5|ANNULLATO"}));
    const QString query = QStringLiteral(
        "SELECT NUMLISTAREPLICA, MAX(TOTORDINILISTAREPLICA), MIN(TOTORDINILISTAREPLICA), COUNT(*) FROM "
        "CORVELANE_RIT_REPLICA WHERE STATUS_ACQUISIZIONE = 'DA_VALIDARE' AND DATAORA_ACQUISIZIONE = :DATAORA "
        "AND "
        "OPERATORE = :OPERATORE AND NUMLISTAREPLICA IS NOT NULL GROUP BY NUMLISTAREPLICA");
    // Each failure of check 1 is followed by the query it ran. Check 2 only reports G2 and cancels
    // nothing.
    EXPECT_EQ(
        ui.memoLines,
        QStringList({QStringLiteral("Controllo1 fallito: NumListaReplica L1  trovato TOTORDINILISTAREPLICA "
                                    "diverso dal numero di record importati"),
                     query,
                     QStringLiteral("Controllo1 fallito: NumListaReplica L3  trovato TOTORDINILISTAREPLICA "
                                    "diverso"),
                     query,
                     // Only the header of shipment 3 is left in G2, which no shipment carries.
                     QStringLiteral("Controllo2 fallito: raggruppamento G2 totale diverso da quelli rilevati "
                                    "in CORVELANE"),
                     QStringLiteral("Import completato")}));
}

// One bad file: name labels the trace, and memo is the first two memo lines expected.
struct BadInput {
    const char* name;
    std::vector<Fields> lines;
    QStringList memo;
};

TEST_F(ReplicaHistory, AValueThatDoesNotReadLeavesNothingOfTheRun) {
    // Position 19 gets a thousands separator, position 2 an impossible date, and position 10 a
    // word. The first two fail a header insert, numbered by header; the last fails the insert of
    // the second line.
    const std::vector<BadInput> cases = {
        {"ThousandsSeparator",
         {line(1, QStringLiteral("DM11")),
          line(2, QStringLiteral("DM21"), {{19, QStringLiteral("1.234,50")}})},
         {QStringLiteral("Testata 2: errore durante l'insert:"),
          QStringLiteral("conversion error from string \"1.234,50\"")}},
        {"NoSuchDate",
         {line(1, QStringLiteral("DM11"), {{2, QStringLiteral("31/02/2024")}})},
         {QStringLiteral("Testata 1: errore durante l'insert:"),
          QStringLiteral("conversion error from string \"31/02/2024\"")}},
        {"CartonQuantity",
         {line(1, QStringLiteral("DM11")), line(1, QStringLiteral("DM12"), {{10, QStringLiteral("due")}})},
         {QStringLiteral("Righe 2: errore durante l'insert:"),
          QStringLiteral("conversion error from string \"due\"")}},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        ui.memoLines.clear();
        const AcquisitionResult result = acquire(writeFile(c.lines));
        EXPECT_EQ(result.outcome, AcquisitionResult::Outcome::Failed);
        EXPECT_EQ(ui.memoLines.mid(0, 2), c.memo);
        // The whole run rolls back: a failure on header 2 leaves header 1 out as well.
        EXPECT_EQ(test::count(archive(), QStringLiteral("CORVELANE_RIT_REPLICA")), 0);
        EXPECT_EQ(test::count(archive(), QStringLiteral("CORVELANE_COLLI_RIT_REPLICA")), 0);
    }
}

TEST_F(ReplicaHistory, TheReturnCarriesOneHeaderBackExactly) {
    const qint64 id = addShipment(QStringLiteral("RF1"), 7);
    // The phone changed, the e-mail came back empty, the city is the same.
    ASSERT_EQ(acquire(writeFile({line(7, QStringLiteral("DM71"), {{17, QStringLiteral("02 999")}}),
                                 line(7, QStringLiteral("DM72"), {{17, QStringLiteral("02 999")}})}))
                  .outcome,
              AcquisitionResult::Outcome::Acquired);

    // Carries the single ready header back into shipment 7.
    const PassaggioACrmResult result = carryBack();

    EXPECT_EQ(result.outcome, PassaggioACrmResult::Outcome::Updated);
    EXPECT_TRUE(ui.shown(QStringLiteral("Aggiornamento completato\nCoinvolte 1 pratiche")));
    // PHONE takes the new value and STATUS_PRATICA becomes RITORNATA DA REPLICA; the city and
    // client code are unchanged.
    EXPECT_EQ(shipment(id), QStringList({"02 999|RITORNATA DA REPLICA|Milano|CL1"}));
    // An empty value in the file does not overwrite the live e-mail; file name and PROG_NR are
    // kept.
    EXPECT_EQ(
        test::rows(archive(), QStringLiteral("SELECT E_MAIL, CORVELANE_NAME, PROG_NR FROM CORVELANE WHERE "
                                             "ID = %1")
                                  .arg(id)),
        QStringList({"a@b.it|RF1|7"}));
    // Replaced in full; the column the history lacks is empty.
    EXPECT_EQ(cartons(id), QStringList({"1|DM71|-", "2|DM72|-"}));
    // One PRATICHE_EXTRA record for the change. Its referent, phone and mail are the shipment's
    // values from before the update (02 111).
    EXPECT_EQ(test::rows(archive(), QStringLiteral("SELECT ID_PRATICACORVELANE, TITOLO, REFERENTE, TELREF, "
                                                   "MAILREF, OPERATORE FROM PRATICHE_EXTRA")),
              QStringList({QStringLiteral("%1|MODIFICA DATI ORDINE|Anna|02 111|a@b.it|1").arg(id)}));
    // The contact is stamped with kNow: the date, the time as HH:mm, and the full start time.
    EXPECT_EQ(test::rows(archive(),
                         QStringLiteral(
                             "SELECT CAST(DATACONTATTO AS VARCHAR(10)), ORACONTATTO, OPERATORE, "
                             "DESTINATARIO, CLASSIFICAZIONECONTATTO, AZIONE, TITOLO, OP1, OP2, "
                             "CODICEDESTPERRAGG, CAST(INIZIOCONTATTO AS VARCHAR(24)), CHECK1, CHECK2, "
                             "DATO1, DATO2 FROM CONTATT WHERE PRATICA = (SELECT ID FROM PRATICHE_EXTRA)")),
              QStringList({"2024-03-07|10:15|demo|demo|MD ORD|RVD|MODIFICA DATI ORDINE|1|1|1|"
                           "2024-03-07 10:15:30.0000|0|0|APERTURA|VISIBILE"}));
    // The note lists each changed header field with its old and new value, then records that the
    // detail was replaced.
    EXPECT_EQ(test::rows(archive(), QStringLiteral("SELECT NOTE FROM CONTATT")),
              QStringList({"PHONE DA \"02 111\" A \"02 999\"\r\n\r\nSostituzione integrale dettaglio\r\n"}));
    // The old pallet of shipment 7 is replaced by the file's P1.
    EXPECT_EQ(pallets(), QStringList({"7|P1"}));
    // CORVELANE_ORIG keeps a copy of the updated shipment, whose kind is built from kNow as
    // yyMMdd-HHmm followed by DA_REPL.
    EXPECT_EQ(
        test::rows(archive(), QStringLiteral("SELECT TIPO, PHONE FROM CORVELANE_ORIG WHERE ID = %1").arg(id)),
        QStringList({"240307-1015-DA_REPL|02 999"}));
    EXPECT_EQ(test::rows(archive(), QStringLiteral("SELECT STATUS_ACQUISIZIONE, CAST(DATAORA_PASS_A_CRM AS "
                                                   "VARCHAR(24)) FROM CORVELANE_RIT_REPLICA")),
              QStringList({"PASSATO_A_CRM|2024-03-07 10:15:30.0000"}));

    // Nothing is ready any more.
    EXPECT_EQ(carryBack().outcome, PassaggioACrmResult::Outcome::NoneReady);
    EXPECT_TRUE(ui.shown(QStringLiteral("Nessuna pratica da aggiornare")));
}

TEST_F(ReplicaHistory, AShipmentNumberOfAnotherFileIsLeftAlone) {
    // Both live shipments have PROG_NR 7; only the one in file RF1 is linked to the file's
    // shipment 7.
    const qint64 other = addShipment(QStringLiteral("RF0"), 7);
    const qint64 linked = addShipment(QStringLiteral("RF1"), 7);
    ASSERT_EQ(acquire(writeFile({line(7, QStringLiteral("DM71"), {{17, QStringLiteral("02 999")}})})).outcome,
              AcquisitionResult::Outcome::Acquired);

    ASSERT_EQ(carryBack().outcome, PassaggioACrmResult::Outcome::Updated);

    EXPECT_EQ(shipment(linked), QStringList({"02 999|RITORNATA DA REPLICA|Milano|CL1"}));
    // The RF0 shipment keeps its phone, its empty status and its old cartons.
    EXPECT_EQ(shipment(other), QStringList({"02 111|-|Milano|CL1"}));
    EXPECT_EQ(cartons(other), QStringList({"1|OLD1|Z", "2|OLD2|Z", "3|OLD3|Z"}));
}

TEST_F(ReplicaHistory, OfTwoReturnsOfAShipmentTheNewerStays) {
    const qint64 id = addShipment(QStringLiteral("RF1"), 7);
    // Two acquisitions of the same shipment, with two different phones, leave two ready headers.
    for (const char* phone : {"02 222", "02 333"})
        ASSERT_EQ(
            acquire(writeFile({line(7, QStringLiteral("DM71"), {{17, QString::fromLatin1(phone)}})})).outcome,
            AcquisitionResult::Outcome::Acquired);

    ASSERT_EQ(carryBack().outcome, PassaggioACrmResult::Outcome::Updated);

    // The later header's phone is the one left on the shipment, and both headers end up passed to
    // CRM.
    EXPECT_EQ(shipment(id), QStringList({"02 333|RITORNATA DA REPLICA|Milano|CL1"}));
    EXPECT_EQ(test::count(archive(), QStringLiteral("CORVELANE_RIT_REPLICA"),
                          QStringLiteral("STATUS_ACQUISIZIONE = 'PASSATO_A_CRM'")),
              2);
}

// A run whose second shipment fails, after `spoil`, must leave both archives as they were and
// every header ready.
class FailedReturn : public ReplicaHistory {
protected:
    // Seeds shipments 201 and 202 of RF1 (numbers 7 and 8), one old carton and one old pallet for
    // 7, and acquires a file that changes both. It then applies spoil, runs the carry-back, and
    // checks that every table still holds its earlier content.
    void expectNothingKept(const std::function<void()>& spoil, const QString& message) {
        test::execute(archive(),
                      QStringLiteral("INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, PHONE) VALUES "
                                     "(201, 'RF1', 7, '02 111')"));
        test::execute(archive(),
                      QStringLiteral("INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, PHONE) VALUES "
                                     "(202, 'RF1', 8, '02 111')"));
        test::execute(archive(), QStringLiteral("INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, "
                                                "CODICE10_ORSETA) VALUES (201, 1, 'OLD1')"));
        test::execute(dispenser,
                      QStringLiteral("INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER, IDPLT) "
                                     "VALUES (1, 'DEMO', '7', 'OLD')"));
        ASSERT_EQ(acquire(writeFile({line(7, QStringLiteral("DM71"), {{17, QStringLiteral("02 999")}}),
                                     line(8, QStringLiteral("DM81"),
                                          {{17, QStringLiteral("02 999")}, {93, QStringLiteral("P8")}})}))
                      .outcome,
                  AcquisitionResult::Outcome::Acquired);
        // spoil runs after the acquisition, so the headers are ready when the carry-back meets the
        // change.
        spoil();

        const PassaggioACrmResult result = carryBack();

        EXPECT_EQ(result.outcome, PassaggioACrmResult::Outcome::Failed);
        EXPECT_TRUE(result.message.startsWith(message)) << result.message.toStdString();
        EXPECT_TRUE(ui.shown(result.message));
        // 202's status is whatever spoil set, kept in m_status; shipment 7's update must not
        // survive either.
        EXPECT_EQ(test::rows(archive(),
                             QStringLiteral("SELECT ID, PHONE, STATUS_PRATICA FROM CORVELANE ORDER BY ID")),
                  QStringList({"201|02 111|-", QStringLiteral("202|02 111|%1").arg(m_status)}));
        EXPECT_EQ(
            test::rows(archive(), QStringLiteral("SELECT ID_PRATICA, CODICE10_ORSETA FROM CORVELANE_COLLI")),
            QStringList({"201|OLD1"}));
        EXPECT_EQ(test::count(archive(), QStringLiteral("PRATICHE_EXTRA")), 0);
        EXPECT_EQ(test::count(archive(), QStringLiteral("CONTATT")), 0);
        EXPECT_EQ(test::count(archive(), QStringLiteral("CORVELANE_ORIG")), 0);
        EXPECT_EQ(test::count(archive(), QStringLiteral("CORVELANE_RIT_REPLICA"),
                              QStringLiteral("STATUS_ACQUISIZIONE = 'PRONTO_PER_CRM'")),
                  2);
        EXPECT_EQ(pallets(), QStringList({"7|OLD"}));
    }

    // "-" is how the query helper prints a NULL status.
    QString m_status = QStringLiteral("-");
};

TEST_F(FailedReturn, AShipmentCancelledSinceStopsTheWholeRun) {
    m_status = QStringLiteral("ANNULLATA");
    // Cancelling 202 makes the lookup of shipment 8 fail with "Record non trovato in archivio",
    // and the whole run is undone.
    expectNothingKept(
        [this] {
            test::execute(archive(),
                          QStringLiteral("UPDATE CORVELANE SET STATUS_PRATICA = 'ANNULLATA' WHERE ID = 202"));
        },
        QStringLiteral("Aggiornamento fallito\nPratica Shipment No [03] 8:\nRecord non trovato in archivio"));
}

TEST_F(FailedReturn, ADispenserThatCannotCommitKeepsTheMainArchiveAsItWas) {
    expectNothingKept(
        [this] {
            test::execute(dispenser, QStringLiteral("CREATE EXCEPTION NO_COMMIT 'commit refused'"));
            // The commit trigger refuses only when pallet P8, from shipment 8, is present. The
            // failure therefore happens at the dispenser's commit, and the main archive must be
            // left as before as well.
            test::execute(dispenser, QStringLiteral("CREATE TRIGGER REFUSE ON TRANSACTION COMMIT AS BEGIN "
                                                    "IF (EXISTS (SELECT 1 FROM PALLET_T WHERE IDPLT = 'P8')) "
                                                    "THEN EXCEPTION NO_COMMIT; END"));
        },
        QStringLiteral("Aggiornamento fallito\n"));
}

// The Replica rows of file number R1 in the demo's Replica database, still to be transferred.
void addReplicaRows(const test::TestInstallation& installation) {
    odbc::Connection replica;
    replica.connect(DemoInstallation(installation.home()).replicaConnectionString());
    // Two not-yet-transferred rows, R1 and R2; only R1 is named by the file, so R2 must stay
    // untouched.
    replica.execute(QStringLiteral("INSERT INTO vw_tesrig_spedizione_Custom2 (cu2_codsoc, cu2_IdDateTime, "
                                   "cu2_fltrasfhost, cu2_idspedizione) VALUES ('DEMO', 'R1', 0, 'S1'), "
                                   "('DEMO', 'R2', 0, 'S2')"));
}

qint64 transferred(const test::TestInstallation& installation) {
    odbc::Connection replica;
    replica.connect(DemoInstallation(installation.home()).replicaConnectionString());
    // Counts the R1 rows flagged as transferred (cu2_fltrasfhost = 1).
    odbc::Statement count(replica, QStringLiteral("SELECT COUNT(*) FROM vw_tesrig_spedizione_Custom2 WHERE "
                                                  "cu2_IdDateTime = 'R1' AND cu2_fltrasfhost = 1"));
    return count.scalarInt();
}

// marked means Replica's R1 row was flagged; returned means the carry-back ran and updated the
// shipment.
struct ModeCase {
    ReplicaReturnMode mode;
    const char* flag; // AggiornaReplicaImportCorvelane
    bool marked;
    bool returned;
};

TEST_F(ReplicaHistory, TheModeAndTheFlagDecideTheMarkingAndTheReturn) {
    // Standard marks Replica only when the flag is 1 and always returns. Test1 and Test2 do
    // neither, and Test3 returns without marking.
    const ModeCase cases[] = {
        {ReplicaReturnMode::Standard, "1", true, true}, {ReplicaReturnMode::Standard, "0", false, true},
        {ReplicaReturnMode::Test1, "1", false, false},  {ReplicaReturnMode::Test2, "1", false, false},
        {ReplicaReturnMode::Test3, "1", false, true},
    };
    addReplicaRows(installation);
    int run = 0;
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SCOPED_TRACE(c.flag);
        // Each case starts from empty live tables, cancelled headers and R1 reset to 0, so it sees
        // only its own run.
        test::execute(dispenser, QStringLiteral("DELETE FROM PALLET_R"));
        test::execute(dispenser, QStringLiteral("DELETE FROM PALLET_T"));
        test::execute(archive(), QStringLiteral("DELETE FROM CORVELANE_COLLI"));
        test::execute(archive(), QStringLiteral("DELETE FROM CORVELANE"));
        test::execute(archive(),
                      QStringLiteral("UPDATE CORVELANE_RIT_REPLICA SET STATUS_ACQUISIZIONE = 'ANNULLATO'"));
        odbc::Connection replica;
        replica.connect(DemoInstallation(installation.home()).replicaConnectionString());
        replica.execute(QStringLiteral("UPDATE vw_tesrig_spedizione_Custom2 SET cu2_fltrasfhost = 0 WHERE "
                                       "cu2_IdDateTime = 'R1'"));
        ASSERT_TRUE(context->SettaValoreTabX(QStringLiteral("AggiornaReplicaImportCorvelane"),
                                             QString::fromLatin1(c.flag), false));
        const qint64 id = addShipment(QStringLiteral("RF1"), 7);
        // Each run gets a clock one second on from the previous one, so its stamps differ from
        // earlier runs'.
        clock.set(kNow.addSecs(++run));

        // runReplicaGenerated runs the acquisition and then, depending on mode and flag, the
        // marking and the carry-back. Position 119 carries R1, the Replica file number to mark.
        const AcquisitionResult result = IntakeAcquisitionRunner().runReplicaGenerated(
            request(writeFile({line(7, QStringLiteral("DM71"),
                                    {{17, QStringLiteral("02 999")}, {119, QStringLiteral("R1")}})}),
                    int(c.mode)));

        EXPECT_EQ(result.outcome, AcquisitionResult::Outcome::Acquired)
            << ui.memoLines.join('\n').toStdString();
        EXPECT_EQ(transferred(installation), c.marked ? 1 : 0);
        EXPECT_EQ(ui.memoLines.contains(QStringLiteral("Aggiornato Replica: R1")), c.marked);
        // value(0) gives an empty string if the shipment row were missing, so the check fails
        // instead of crashing.
        EXPECT_EQ(shipment(id).value(0).startsWith(QStringLiteral("02 999|RITORNATA DA REPLICA")),
                  c.returned);
        EXPECT_EQ(ui.memoLines.contains(QStringLiteral("Invoco aggiornamento di corvelane")), c.returned);
        ui.memoLines.clear();
    }
}

} // namespace
