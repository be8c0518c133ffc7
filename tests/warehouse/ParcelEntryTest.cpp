/*
 * Runs the bulk parcel entry operation TIngressoColli end to end against the fixture's documents,
 * warehouse and archive databases. Each test seeds shipments and cartons through EntryFixture,
 * takes the passing Request from request(), changes what its case needs and hands it to run(),
 * which goes through OperationRunner with one yes answer queued. The checks read the outcome and
 * message, the questions and memo lines recorded by f.ui, and SQL queried back from the databases.
 * written() folds every table a run writes into one slash-separated string, so "0/0/0/0/0/0" shows
 * that a refused or failed run left nothing behind.
 */
#include "frame/Formats.h"
#include "tests/warehouse/EntryFixture.h"
#include "warehouse/IngressoColli.h"
#include "warehouse/OperationRunner.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = OperationResult::Outcome;
using Request = TIngressoColli::Request;

namespace {

// gtest builds a fresh fixture for every test, so each test starts from applyModuleFormats() and
// the seeded sample and pallet, with no rows left over from another test.
struct ParcelEntry : ::testing::Test {
    EntryFixture f;

    ParcelEntry() {
        Formats::applyModuleFormats();
        f.addSampleAndPallet();
    }

    // A request that passes every input check: file F1, the fixture's sample document code, pallet
    // PAL1 and document N2 of 05/03/2024, with arrival date and truck reference left as Request
    // defaults. Tests break one field at a time from here.
    static Request request(const QString& fileNumber = QStringLiteral("F1")) {
        Request r;
        r.fileNumber = fileNumber;
        r.sampleDocument = QString::number(EntryFixture::kSample);
        r.palletLabel = QStringLiteral("PAL1");
        r.documentNumber = QStringLiteral("N2");
        r.documentDate = QStringLiteral("05/03/2024");
        return r;
    }
    // Shipment 1 of F1 with cartons S1, S2, S3.
    void threeCartons() {
        f.addShipment(1, QStringLiteral("F1"), 1);
        for (int i = 1; i <= 3; ++i)
            f.addCarton(1, i, {.barcode = QStringLiteral("S%1").arg(i)});
    }
    // One true answer is appended for each run, accepting the confirmation question; a run refused
    // before asking never reads it. The callback is handed the operation and reads truckWarning()
    // from it only when the caller passed a flag to fill.
    OperationResult run(const Request& r, bool* warning = nullptr) {
        f.ui.answers.push_back(true);
        return OperationRunner(f.ui).run(std::make_unique<TIngressoColli>(f.dataModule, f.ui, r), {},
                                         [warning](WarehouseOperation& op) {
                                             if (warning)
                                                 *warning = static_cast<TIngressoColli&>(op).truckWarning();
                                         });
    }
    qint64 warehouseCount(const QString& sql) { return f.warehouseCount(sql); }
    QString warehouseText(const QString& sql) { return EntryFixture::text(f.warehouseDatabase(), sql); }
    QString documentsText(const QString& sql) { return EntryFixture::text(f.documentsDatabase(), sql); }
    // Everything a run writes, as counts.
    QString written() {
        // The counts, in order: F-named DOCSOL documents (F9 is excluded because
        // ChecksRefuseInOrderWithTheirMessages seeds it), INDOC, DETTCOLL and MOVCOL rows, PAL1
        // pallets marked entered, and archive shipments flagged as transferred. After a clean run
        // of three cartons this reads "1/1/3/3/1/1".
        return QStringLiteral("%1/%2/%3/%4/%5/%6")
            .arg(f.documentsCount(
                QStringLiteral("SELECT COUNT(*) FROM DOCSOL WHERE CORVELANE_NAME STARTING WITH 'F' "
                               "AND CORVELANE_NAME <> 'F9'")))
            .arg(warehouseCount(QStringLiteral("SELECT COUNT(*) FROM INDOC")))
            .arg(warehouseCount(QStringLiteral("SELECT COUNT(*) FROM DETTCOLL")))
            .arg(warehouseCount(QStringLiteral("SELECT COUNT(*) FROM MOVCOL")))
            .arg(warehouseCount(
                QStringLiteral("SELECT COUNT(*) FROM PALLET WHERE ENTRATO = 1 AND SEGNAPALLET = 'PAL1'")))
            .arg(
                f.archiveCount(QStringLiteral("SELECT COUNT(*) FROM CORVELANE WHERE TRASFERITODOC_ENT = 1")));
    }
};

// The checks run in a fixed order and the first failing one refuses the run, so each case breaks
// only its own check and relies on every earlier check passing with the defaults of request().
TEST_F(ParcelEntry, ChecksRefuseInOrderWithTheirMessages) {
    threeCartons();
    // Rows for the database checks to trip over: 901 belongs to another depositor, 902 already
    // holds DEMO's N1 of 05/03/2024, 903 is already linked to F9, and 904 belongs to the depositor
    // ZZZ.
    EntryFixture::run(f.documentsDatabase(),
                      QStringLiteral("INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE) VALUES (901, 'ALTRO')"));
    EntryFixture::run(f.documentsDatabase(),
                      QStringLiteral("INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE, DATADOC, "
                                     "NUMERODOC) VALUES (902, 'DEMO', '2024-03-05', 'N1')"));
    EntryFixture::run(f.documentsDatabase(), QStringLiteral("INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE, "
                                                            "CORVELANE_NAME) VALUES (903, 'DEMO', 'F9')"));
    EntryFixture::run(f.documentsDatabase(),
                      QStringLiteral("INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE) VALUES (904, 'ZZZ')"));
    // Pallets PAL2 of ALTRO and PAL3 of ZZZ, for the pallet depositor checks.
    EntryFixture::run(f.warehouseDatabase(),
                      QStringLiteral("INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE) "
                                     "VALUES (501, 'PAL2', 'ALTRO')"));
    EntryFixture::run(f.warehouseDatabase(),
                      QStringLiteral("INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE) "
                                     "VALUES (502, 'PAL3', 'ZZZ')"));
    const QString home = f.installation.home();
    const QString log = f.global(QStringLiteral("ArchivioLog"));
    const QString sol = f.global(QStringLiteral("ArchivioSol"));
    // Paths to databases that do not exist. The first ten cases point both archives at them, so an
    // input check that let its case through would end in a connection failure with a different
    // message.
    const QString missingLog = home + QStringLiteral("dati/nessun-magazzino.fdb");
    const QString missingSol = home + QStringLiteral("dati/nessun-documento.fdb");

    // key names a global that is set only for its own case and restored afterwards; value is what
    // it is set to and may be empty.
    const struct {
        std::function<void(Request&)> edit;
        QString message;
        const char* key = nullptr; // a global set for the case
        QString value;
    } cases[] = {
        // 1-5 and the field limits: no host database is opened (both point nowhere).
        {[](Request& r) { r.fileNumber.clear(); }, QStringLiteral("Specificare l'Corvelane File Number")},
        {[](Request& r) { r.sampleDocument = QStringLiteral(" "); },
         QStringLiteral("Specificare il codice documento campione")},
        {[](Request& r) { r.sampleDocument = QStringLiteral("9OO"); },
         QStringLiteral("Specificare un codice documento campione valido")},
        {[](Request& r) { r.documentDate.clear(); }, QStringLiteral("Specificare la data del documento")},
        {[](Request& r) { r.documentDate = QStringLiteral("31/02/2024"); },
         QStringLiteral("Specificare una data documento valida")},
        {[](Request& r) { r.documentNumber.clear(); }, QStringLiteral("Specificare il numero del documento")},
        {[](Request& r) { r.documentNumber = QString(31, QLatin1Char('9')); },
         QStringLiteral("Il numero del documento non può superare i 30 caratteri")},
        {[](Request& r) { r.arrivalDate = QStringLiteral("domani"); },
         QStringLiteral("Specificare una data arrivo merce valida")},
        {[](Request&) {}, QStringLiteral("Specificare la data arrivo merce"), "ConfigArrMerceManObbl",
         QStringLiteral("1")},
        {[](Request& r) { r.truckReference = QString(21, QLatin1Char('T')); },
         QStringLiteral("Il Ref. Truck Man. non può superare i 20 caratteri")},
        // 6 onwards.
        {[](Request&) {}, QStringLiteral("Manca l'impostazione del depositante Depotrix"),
         "DepositanteDepotrix", QString()},
        {[](Request&) {}, QStringLiteral("Impossibile connettersi all'archivio Depotrix"), "ArchivioLog",
         missingLog},
        {[](Request&) {}, QStringLiteral("Impossibile connettersi all'archivio Quadrivo"), "ArchivioSol",
         missingSol},
        {[](Request& r) { r.sampleDocument = QStringLiteral("999"); },
         QStringLiteral("Il documento con cod. 999 non è stato trovato")},
        {[](Request& r) { r.sampleDocument = QStringLiteral("901"); },
         QStringLiteral(
             "Il documento con cod. 901 è del depositante \"ALTRO\" mentre il depositante corrente è "
             "\"DEMO\"")},
        {[](Request& r) { r.documentNumber = QStringLiteral("N1"); },
         QStringLiteral("Attenzione: è già presente un documento di DEMO n° N1 del 05/03/2024")},
        {[](Request& r) { r.fileNumber = QStringLiteral("F9"); },
         QStringLiteral(
             "L'CorveLane_Name \"F9\" risulta essere già collegato al documento di entrata cod. 903")},
        {[](Request& r) { r.palletLabel = QStringLiteral("PAL9"); },
         QStringLiteral("Il pallet \"PAL9\" non è codificato")},
        {[](Request& r) { r.palletLabel = QStringLiteral("PAL2"); },
         QStringLiteral(
             "Il pallet \"PAL2\" è del depositante \"ALTRO\" mentre il depositante corrente è \"DEMO\"")},
        {[](Request& r) {
             // Document 904 and pallet PAL3 both belong to ZZZ, so with DepositanteDepotrix set to
             // ZZZ the document and pallet checks pass and the depositor lookup is what refuses.
             r.sampleDocument = QStringLiteral("904");
             r.palletLabel = QStringLiteral("PAL3");
         },
         QStringLiteral("Il depositante \"ZZZ\" non è stato trovato"), "DepositanteDepotrix",
         QStringLiteral("ZZZ")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // n++ < 10 holds for the first ten cases, indices 0 to 9; from the eleventh on, the real
        // archive paths are set again so the database checks can be reached.
        const bool inputsOnly = n++ < 10;
        f.setGlobal(QStringLiteral("ArchivioLog"), inputsOnly ? missingLog : log);
        f.setGlobal(QStringLiteral("ArchivioSol"), inputsOnly ? missingSol : sol);
        const QString key = c.key ? QString::fromLatin1(c.key) : QString();
        // The global's previous value is kept and put back after the run, so each later case sees
        // the original value.
        const QString before = c.key ? f.global(key) : QString();
        if (c.key)
            f.setGlobal(key, c.value);
        f.ui.fields.push_back(std::nullopt); // nobody names a server for a missing database
        Request r = request();
        c.edit(r);
        const OperationResult result = run(r);
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(result.message.toStdString(), c.message.toStdString());
        if (c.key)
            f.setGlobal(key, before);
        // Any unread server answer is dropped before the next case queues its own.
        f.ui.fields.clear();
    }
    // None of the runs created either missing database.
    EXPECT_FALSE(QFileInfo::exists(missingLog));
    EXPECT_FALSE(QFileInfo::exists(missingSol));
    // Every case was refused before anything was written.
    EXPECT_EQ(written(), QStringLiteral("0/0/0/0/0/0"));
}

// Two cartons of shipment 1 share barcode S1. The memo holds only the duplicate check's heading,
// its result line and the barcode, listed once, and the run reports the duplicate warning as its
// message.
TEST_F(ParcelEntry, ADuplicateSerialStopsBeforeAnyParcelLookup) {
    f.addShipment(1, QStringLiteral("F1"), 1);
    f.addCarton(1, 1, {.barcode = QStringLiteral("S1")});
    f.addCarton(1, 2, {.barcode = QStringLiteral("S1")});
    const OperationResult result = run(request());
    EXPECT_EQ(result.message,
              QStringLiteral("Attenzione: sono stati rilevati barcode colli doppi in Corvelane"));
    EXPECT_EQ(f.ui.memoLines,
              (QStringList{QStringLiteral("Verifica colli presenti con barcode doppio in Corvelane"),
                           QStringLiteral("Rilevati barcode colli doppi in Corvelane:"),
                           QStringLiteral("\"S1\"")}));
}

TEST_F(ParcelEntry, EntersTheCartonsAndRefusesARerun) {
    threeCartons();
    // The host gives new documents their goods value; the parcels take it as a number.
    EntryFixture::run(f.documentsDatabase(),
                      QStringLiteral("CREATE TRIGGER DOCSOL_VALORE FOR DOCSOL BEFORE INSERT AS "
                                     "BEGIN NEW.VALORECOLLO = 12.5; END"));
    const OperationResult result = run(request());
    // This is an ASSERT, because the checks below read rows that only a completed run writes.
    ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    EXPECT_EQ(f.ui.questions.last(), QStringLiteral("Effettuare l'ingresso massivo?"));
    EXPECT_EQ(f.ui.memoLines.last(), QStringLiteral("Ingresso massivo terminato"));
    // One document, one INDOC row, three parcels, three movements, pallet PAL1 entered and the
    // shipment flagged.
    EXPECT_EQ(written(), QStringLiteral("1/1/3/3/1/1"));
    // The new document takes N2 and the date from the request, has NOTE Campione and cause ENT, is
    // linked to F1 and is created today; on failure its creation date is printed.
    EXPECT_EQ(documentsText(QStringLiteral(
                  "SELECT NUMERODOC || '|' || DATADOC || '|' || NOTE || '|' || CAUSALE || "
                  "'|' || CORVELANE_NAME || '|' || IIF(DATACREAZIONEDOCENTRATA = CURRENT_DATE, 'SI', 'NO') "
                  "FROM DOCSOL WHERE CORVELANE_NAME = 'F1'")),
              QStringLiteral("N2|2024-03-05|Campione|ENT|F1|SI"))
        << documentsText(
               QStringLiteral("SELECT DATACREAZIONEDOCENTRATA FROM DOCSOL WHERE CORVELANE_NAME = 'F1'"))
               .toStdString();
    // The pallet is entered with the first parcel.
    EXPECT_EQ(
        warehouseText(QStringLiteral("SELECT MIN(VALOREMERCE) || '|' || MIN(PALLET) || '|' || MIN(TIPOCOLLO) "
                                     "FROM DETTCOLL")),
        QStringLiteral("12.50|500|A"));
    // Pallet 500 records the lowest parcel code as its first entered parcel and the document date,
    // 05/03/2024, as its entry date.
    EXPECT_EQ(warehouseText(
                  QStringLiteral("SELECT IIF(PRIMOCOLLOENTRATO = (SELECT MIN(CODICECOLLO) FROM DETTCOLL), "
                                 "'SI', 'NO') || '|' || DATAENTRATA FROM PALLET WHERE CODICE = 500")),
              QStringLiteral("SI|2024-03-05"));
    // The provisional hold on the PAL1 position ends at 0;
    // AFailureMidwayLeavesAllThreeDatabasesAsBefore finds it still at 1 after a failure.
    EXPECT_EQ(warehouseCount(QStringLiteral(
                  "SELECT COUNT(*) FROM POSIZ WHERE CODICE = 'PAL1' AND IMPEGNOPROVVISORIO = 0")),
              1);

    // A second run on F1, this time with automatic numbering, is refused because F1 is now linked
    // to the document just made.
    Request rerun = request();
    rerun.automaticNumber = true;
    const OperationResult again = run(rerun);
    EXPECT_EQ(again.outcome, Outcome::Refused);
    EXPECT_TRUE(
        again.message.startsWith(QStringLiteral("L'CorveLane_Name \"F1\" risulta essere già collegato")));
}

// Barcode S2 is already in DETTCOLL, so the run is refused and the memo lists S2 alone; S1 was
// never entered and is not listed.
TEST_F(ParcelEntry, CartonsAlreadyEnteredAreListedAndRefused) {
    threeCartons();
    EntryFixture::run(f.warehouseDatabase(),
                      QStringLiteral("INSERT INTO DETTCOLL (CODICECOLLO, CODICEABARRE) VALUES (1, 'S2')"));
    const OperationResult result = run(request());
    EXPECT_EQ(result.message, QStringLiteral("Attenzione: sono stati rilevati barcode colli già entrati"));
    EXPECT_TRUE(f.ui.memoLines.contains(QStringLiteral("Rilevati barcode colli già entrati:")));
    EXPECT_TRUE(f.ui.memoLines.contains(QStringLiteral("\"S2\"")));
    EXPECT_FALSE(f.ui.memoLines.contains(QStringLiteral("\"S1\"")));
}

// Each carton carries its entry date in info2d. "05/03/2024" and "5/3/2024" parse to the same day,
// so four cartons make three documents.
TEST_F(ParcelEntry, AutomaticDatesMakeOneDocumentPerParsedDate) {
    f.addShipment(1, QStringLiteral("F1"), 1);
    const char* dates[] = {"10/03/2024", "05/03/2024", "5/3/2024", "01/03/2024"};
    for (int i = 0; i < 4; ++i)
        f.addCarton(1, i + 1,
                    {.barcode = QStringLiteral("S%1").arg(i + 1), .info2d = QString::fromLatin1(dates[i])});
    Request r = request();
    r.automaticDates = true;
    r.automaticNumber = true;
    r.documentDate.clear();
    r.documentNumber.clear();
    const OperationResult result = run(r);
    ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    // Three documents and three INDOC rows, four parcels and four movements, one pallet and one
    // shipment.
    EXPECT_EQ(written(), QStringLiteral("3/3/4/4/1/1"));
    // Numbered by the counter and the depositor's sign, in date order.
    EXPECT_EQ(
        f.documentsCount(QStringLiteral("SELECT COUNT(*) FROM DOCSOL WHERE CODICE <> 900 AND NUMERODOC = "
                                        "SEGNADOC AND NUMERODOC = LPAD(CODICE, 6, '0') || 'DX' AND "
                                        "DATACREAZIONEDOCENTRATA = DATADOC")),
        3);
    // INDOC ids follow the dates in ascending order (2024-03-01, 2024-03-05, 2024-03-10), not the
    // order in which the cartons were added.
    EXPECT_EQ(warehouseText(
                  QStringLiteral("SELECT LIST(DATADOC, ',') FROM (SELECT DATADOC FROM INDOC ORDER BY ID)")),
              QStringLiteral("2024-03-01,2024-03-05,2024-03-10"));
    // Each document's movements share one sequence, dated as the document; every parcel is on
    // the pallet, in the document of its own date.
    EXPECT_EQ(warehouseCount(QStringLiteral("SELECT COUNT(DISTINCT NSEQUENZA) FROM MOVCOL")), 3);
    EXPECT_EQ(warehouseCount(QStringLiteral("SELECT COUNT(*) FROM (SELECT NDOC FROM MOVCOL GROUP BY NDOC "
                                            "HAVING COUNT(DISTINCT NSEQUENZA) = 1)")),
              3);
    // All four parcels join an IN movement that carries their own document's date and number; they
    // sit on pallet 500 and were last changed on that date.
    EXPECT_EQ(
        warehouseCount(QStringLiteral("SELECT COUNT(*) FROM MOVCOL M JOIN DETTCOLL D ON D.CODICECOLLO = "
                                      "M.CODICECOLLO JOIN INDOC I ON I.ID = D.CODICEDOCUMENTOINGRESSO WHERE "
                                      "M.CAUSALE = 'IN' AND M.DATA = I.DATADOC AND M.DATADOC = I.DATADOC AND "
                                      "M.NDOC = I.NUMERODOC AND D.PALLET = 500 AND D.DATAULTIMAMODIFICA = "
                                      "I.DATADOC")),
        4);
    // S3's "5/3/2024" lands in the same document as S2's "05/03/2024".
    EXPECT_EQ(warehouseText(
                  QStringLiteral("SELECT LIST(CODICEABARRE, ',') FROM (SELECT D.CODICEABARRE FROM DETTCOLL D "
                                 "JOIN INDOC I ON I.ID = D.CODICEDOCUMENTOINGRESSO WHERE I.DATADOC = "
                                 "'2024-03-05' ORDER BY 1)")),
              QStringLiteral("S2,S3"));
}

// Day 32 is no date, so with automatic dates the invalid INFO2D is quoted in the refusal and
// nothing is written.
TEST_F(ParcelEntry, AnInfo2dThatIsNoDateIsRefused) {
    f.addShipment(1, QStringLiteral("F1"), 1);
    f.addCarton(1, 1, {.barcode = QStringLiteral("S1"), .info2d = QStringLiteral("32/01/2024")});
    Request r = request();
    r.automaticDates = true;
    EXPECT_EQ(run(r).message,
              QStringLiteral("Attenzione: sono stati rilevati barcode colli con data entrata (INFO2D) "
                             "in Corvelane non valida (\"32/01/2024\")"));
    EXPECT_EQ(written(), QStringLiteral("0/0/0/0/0/0"));
}

// Three runs, each on its own file F1, F2 or F3. Matching truck references are copied to
// REF_TRUCK_CORVELANE with no warning, while differing or partly NULL ones raise the truck warning
// and store none. The manual reference is stored with its apostrophe turned into ´.
TEST_F(ParcelEntry, NumberingAndTruckReferences) {
    const struct {
        bool automaticNumber;
        QStringList trucks; // REF_TRUCK of each shipment ("" for NULL)
        QString manual;
        bool warning;
        QString stored; // NUMERODOC=SEGNADOC?|REF_TRUCK_CORVELANE|REF_TRUCK_MAN
    } cases[] = {
        {true, {QStringLiteral("TR1"), QStringLiteral("TR1")}, QString(), false, QStringLiteral("SI|TR1|")},
        {false,
         {QStringLiteral("TR1"), QStringLiteral("TR2")},
         QStringLiteral("L'Aquila"),
         true,
         QStringLiteral("NO||L´Aquila")},
        {false, {QStringLiteral("TR1"), QString()}, QString(), true, QStringLiteral("NO||")},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        SCOPED_TRACE(n);
        const QString file = QStringLiteral("F%1").arg(n);
        for (int s = 0; s < c.trucks.size(); ++s) {
            // Ids stay unique across cases; for example, case 2's two shipments are 20 and 21.
            const int id = n * 10 + s;
            f.addShipment(id, file, s + 1);
            f.addCarton(id, 1, {.barcode = QStringLiteral("S%1").arg(id)});
            // Only non-empty references are written; an empty entry leaves REF_TRUCK as the
            // fixture created it, which stands for NULL.
            if (!c.trucks[s].isEmpty())
                f.archiveRun(QStringLiteral("UPDATE CORVELANE SET REF_TRUCK = '%1' WHERE ID = %2")
                                 .arg(c.trucks[s])
                                 .arg(id));
        }
        Request r = request(file);
        r.automaticNumber = c.automaticNumber;
        r.documentNumber = QStringLiteral("N%1").arg(n);
        r.truckReference = c.manual;
        bool warning = false;
        const OperationResult result = run(r, &warning);
        ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
        // warning is filled from truckWarning() by run()'s callback.
        EXPECT_EQ(warning, c.warning);
        // The first field is SI only when the document number equals SEGNADOC and follows the
        // counter pattern; code 7, for example, gives "000007DX".
        EXPECT_EQ(documentsText(QStringLiteral(
                                    "SELECT IIF(NUMERODOC = SEGNADOC AND SEGNADOC = LPAD(CODICE, 6, '0') || "
                                    "'DX', 'SI', 'NO') || '|' || COALESCE(REF_TRUCK_CORVELANE, '') || '|' || "
                                    "COALESCE(REF_TRUCK_MAN, '') FROM DOCSOL WHERE CORVELANE_NAME = '%1'")
                                    .arg(file)),
                  c.stored);
    }
}

// The trigger nulls the parcel code of S2 only, so the insert fails after S1 has been handled. The
// run fails naming S2, and none of the three databases keeps any row from it.
TEST_F(ParcelEntry, AFailureMidwayLeavesAllThreeDatabasesAsBefore) {
    threeCartons();
    EntryFixture::run(f.warehouseDatabase(),
                      QStringLiteral("CREATE TRIGGER DETTCOLL_RIFIUTA FOR DETTCOLL BEFORE INSERT AS BEGIN "
                                     "IF (NEW.CODICEABARRE = 'S2') THEN NEW.CODICECOLLO = NULL; END"));
    const OperationResult result = run(request());
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(
        result.message.startsWith(QStringLiteral("Errore interno durante la creazione del collo \"S2\":\r")))
        << result.message.toStdString();
    EXPECT_EQ(written(), QStringLiteral("0/0/0/0/0/0"));
    // The PAL1 position keeps its provisional hold of 1, whereas a successful run leaves it at 0.
    EXPECT_EQ(warehouseCount(QStringLiteral(
                  "SELECT COUNT(*) FROM POSIZ WHERE CODICE = 'PAL1' AND IMPEGNOPROVVISORIO = 1")),
              1);
}

} // namespace
