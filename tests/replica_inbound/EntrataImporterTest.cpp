/*
 * Tests the inbound receipt import. Each test stages rows through ReceiptFixture, then runs an
 * EntrateReplicaSession in a fixed order: start, selection, a queued answer, then acquire.
 * Afterwards written() reads back what landed in the documents, warehouse and main-archive
 * databases as rows with columns joined by "|". Generator values read before the import let the
 * expectations predict new codes as counter+1. The parameterised suites cover the three document
 * kinds and the clashes between documents; the other tests cover a failing document being rolled
 * back and the checks made against the existing warehouse data.
 */
#include "replica/inbound/EntrateReplicaSession.h"

#include "tests/replica_inbound/ReceiptFixture.h"
#include "tests/support/DatabaseQueries.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = EntrateAcquisitionResult::Outcome;

namespace {

// GEN_ID with an increment of 0 reads a Firebird generator's current value without advancing it,
// so the next code the import takes is this value plus one.
qint64 generator(const QString& database, const char* name) {
    return scalar(database,
                  QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(name)));
}

// What one document leaves in the three databases, each row's columns joined by "|".
struct Written {
    QStringList docsol, indoc, dettcoll, movcol, senders, staged;
};

// Only rows created after fromDocsol count: DOCSOL is filtered on CODICE, and INDOC and the staged
// table subtract fromDocsol from their reference. With the counter at 500, a new DOCSOL 501 shows
// up in INDOC and in the staged rows as "1". NULL columns come back as "-", so an unlinked staged
// row reads "DM0002|-". MOVCOL is joined to DETTCOLL so movements show the parcel's barcode.
Written written(ReceiptFixture& f, qint64 fromDocsol) {
    Written w;
    w.docsol = rows(
        f.documents(),
        QStringLiteral("SELECT CODICE, CODICEDEPOSITANTE, DATADOC, NUMERODOC, SEGNADOC, DESTINATARIO, "
                       "CAUSALE, CODICEFORNITOREPROVENIENZA, CODICECLIENTEPROVENIENZA, SOSPESO, "
                       "NUMEROCARTONI, REF_TRUCK1, CMR_REF_FILE_1, DATACREAZIONEDOCENTRATA, DATAARRIVOMERCE, "
                       "NUMEROCARTONIARRIVATI, NCOLLIDOCND, NCARTONIDOCND, STAMPATO FROM DOCSOL "
                       "WHERE CODICE > %1 AND NUMERODOC STARTING WITH 'R' ORDER BY CODICE")
            .arg(fromDocsol));
    w.indoc =
        rows(f.warehouse(),
             QStringLiteral(
                 "SELECT RIFDOCSOL - %1, DEPOSITANTE, DATADOC, NUMERODOC, TIPODOCUMENTO, CAUSALE, "
                 "CODICEFORNITOREPROVENIENZA, CODICECLIENTEPROVENIENZA, NUMEROCARTONI, NCOLLIDOCND, "
                 "NCARTONIDOCND, REF_TRUCK1 FROM INDOC WHERE RIFDOCSOL > %1 AND NUMERODOC STARTING WITH 'R' "
                 "ORDER BY ID")
                 .arg(fromDocsol));
    w.dettcoll =
        rows(f.warehouse(), QStringLiteral("SELECT DEPOSITANTE, PALLET, PRODCOLLO, CODICEABARRE, "
                                           "CODICEABARREDEP, DESTINATARIO, DATAULTIMAMODIFICA, ENTRATO, "
                                           "USCITO, STAMPATAETICHETTA, OP1, OP2, TIPOCOLLO, SCOMPOSTO, "
                                           "INGRESSOCONDESTNOASS FROM DETTCOLL WHERE CODICEABARRE LIKE 'DM%' "
                                           "ORDER BY CODICECOLLO"));
    w.movcol = rows(f.warehouse(),
                    QStringLiteral("SELECT M.CAUSALE, M.DATA, M.DEPOSITANTE, D.CODICEABARRE, "
                                   "M.CODICEPALLETDESTINAZ, M.DATADOC, M.NDOC, M.OP1 FROM MOVCOL M "
                                   "JOIN DETTCOLL D ON D.CODICECOLLO = M.CODICECOLLO ORDER BY M.CODICE"));
    w.senders =
        rows(f.warehouse(), QStringLiteral("SELECT 'F', CODICE, RAGIONESOCIALE FROM FORNITORI UNION ALL "
                                           "SELECT 'C', CODICE, RAGSOC FROM CLIENTIDES"));
    w.staged = rows(f.mainArchive(), QStringLiteral("SELECT BCZELKO, ID_DOC_ENTRATA_DEPOTRIX - %1 FROM "
                                                    "CORVELANEENTRATEREPLICA ORDER BY ID")
                                         .arg(fromDocsol));
    return w;
}

// One document kind and what importing it must write. The token {client} in any list stands for
// the client code the import generates.
struct KindCase {
    const char* name;
    const char* type;
    const char* senderCode;
    const char* senderName;
    // Declared carton count: 0 gives NUMEROCARTONI NULL and NCARTONIDOCND 1, while 2 is copied
    // into NUMEROCARTONI and NUMEROCARTONIARRIVATI.
    int crtsDocs;
    QStringList docsolTail; // from CAUSALE on
    QStringList indocTail;  // from CAUSALE on
    QStringList senders;
};

class ImportByKind : public ::testing::TestWithParam<KindCase> {};

// Two parcels staged with the same default document number form one document, so selection holds
// the single entry "1".
TEST_P(ImportByKind, WritesTheDocumentIntoTheThreeDatabases) {
    const KindCase& c = GetParam();
    ReceiptFixture f;
    // Both counters are read before anything is imported so that the expected codes can be derived
    // from them.
    const qint64 docsol = generator(f.documents(), "CODICEDOCSOLCOUNTER");
    const qint64 clients = generator(f.warehouse(), "CODICECLIENTIDESCOUNTER");
    for (const char* barcode : {"DM0001", "DM0002"}) {
        ReceiptFixture::Staged row;
        row.type = c.type;
        row.senderCode = c.senderCode;
        row.senderName = c.senderName;
        row.barcode = barcode;
        row.crtsDocs = c.crtsDocs;
        // REF_TRUCK1 keeps only the first 20 characters, "Corriere Espresso Na".
        row.courier = "Corriere Espresso Nazionale Veloce";
        // Only the first parcel carries a customer barcode, so DETTCOLL's CODICEABARREDEP reads
        // "C-1" for DM0001 and "-" for DM0002.
        row.customerBarcode = QByteArray(barcode) == "DM0001" ? "C-1" : nullptr;
        f.stage(row);
    }
    EntrateReplicaSession session(*f.dataModule, f.ui);
    ASSERT_TRUE(session.start()) << f.ui.memoLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(session.selection(), QStringList{"1"});
    // The answer is queued before acquire, which asks the confirmation question checked below and
    // goes ahead only on a yes.
    f.ui.answers.push_back(true);
    EXPECT_EQ(session.acquire().outcome, Outcome::Done);
    EXPECT_EQ(f.ui.questions, QStringList{"Effettuare l'acquisizione di 1 documenti di entrata?"});
    EXPECT_EQ(f.ui.messageTexts(), QStringList{"Operazione completata"});
    // A successful acquisition leaves the session with no documents pending.
    EXPECT_TRUE(session.documents().empty());

    const QString code = QString::number(docsol + 1);
    QStringList senders = c.senders;
    // The generated client code is "DM" plus the counter+1 padded to 7 digits: with the counter at
    // 41 it becomes DM0000042.
    senders.replaceInStrings(QStringLiteral("{client}"),
                             QStringLiteral("DM%1").arg(clients + 1, 7, 10, QLatin1Char('0')));
    QStringList docsolTail = c.docsolTail, indocTail = c.indocTail;
    docsolTail.replaceInStrings(QStringLiteral("{client}"),
                                QStringLiteral("DM%1").arg(clients + 1, 7, 10, QLatin1Char('0')));
    indocTail.replaceInStrings(QStringLiteral("{client}"),
                               QStringLiteral("DM%1").arg(clients + 1, 7, 10, QLatin1Char('0')));
    const Written w = written(f, docsol);
    // SEGNADOC is the new DOCSOL code padded to 6 digits followed by "DMI": code 501 gives
    // "000501DMI".
    EXPECT_EQ(
        w.docsol,
        QStringList{(QStringList{code, "DEMO", "2026-12-10", "R1",
                                 QStringLiteral("%1DMI").arg(docsol + 1, 6, 10, QLatin1Char('0')), "-"} +
                     docsolTail)
                        .join(QLatin1Char('|'))});
    EXPECT_EQ(
        w.indoc,
        QStringList{(QStringList{"1", "DEMO", "2026-12-10", "R1", "T"} + indocTail).join(QLatin1Char('|'))});
    // DATAULTIMAMODIFICA is the server's CURRENT_DATE.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(w.dettcoll, (QStringList{"DEMO|-|DEMOPROD01|DM0001|C-1|-|" + today + "|1|0|0|1|1|A|0|1",
                                       "DEMO|-|DEMOPROD01|DM0002|-|-|" + today + "|1|0|0|1|1|A|0|1"}));
    // The movement date 2026-12-11 matches the arrival date in the document tails, not DATADOC.
    EXPECT_EQ(w.movcol, (QStringList{"IN|2026-12-11|DEMO|DM0001|-|2026-12-10|R1|1",
                                     "IN|2026-12-11|DEMO|DM0002|-|2026-12-10|R1|1"}));
    EXPECT_EQ(w.senders, senders);
    // Both staged rows now point at the new DOCSOL, shown relative to the starting counter as 1.
    EXPECT_EQ(w.staged, (QStringList{"DM0001|1", "DM0002|1"}));
}

// For a consignee the staged code X9 is not kept: the client is registered under the generated
// code. A supplier keeps S1 as its FORNITORI code.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ImportByKind,
    ::testing::Values(
        // A transfer names no sender; no cartons declared gives NUMEROCARTONI NULL, NCARTONIDOCND 1.
        KindCase{"Transfer",
                 "TM",
                 nullptr,
                 nullptr,
                 0,
                 {"Trasferimento fra magazzini TM", "-", "-", "0", "-", "Corriere Espresso Na", "-",
                  "2026-12-10", "2026-12-11", "-", "1", "1", "0"},
                 {"Trasferimento fra magazzini TM", "-", "-", "-", "1", "1", "Corriere Espresso Na"},
                 {}},
        KindCase{"Supplier",
                 "F",
                 "S1",
                 "Fornitore Uno",
                 2,
                 {"Fornitura F", "S1", "-", "0", "2", "Corriere Espresso Na", "-", "2026-12-10", "2026-12-11",
                  "2", "1", "0", "0"},
                 {"Fornitura F", "S1", "-", "2", "1", "0", "Corriere Espresso Na"},
                 {"F|S1|Fornitore Uno"}},
        KindCase{"Consignee",
                 "C",
                 "X9",
                 "Negozio Centro",
                 2,
                 {"Rientro merce da Cliente C", "-", "{client}", "0", "2", "Corriere Espresso Na", "-",
                  "2026-12-10", "2026-12-11", "2", "1", "0", "0"},
                 {"Rientro merce da Cliente C", "-", "{client}", "2", "1", "0", "Corriere Espresso Na"},
                 {"C|{client}|Negozio Centro"}}),
    [](const auto& param) { return std::string(param.param.name); });

// R1 imports first. R2's second parcel then fails, and every row R2 had already written (its
// parcel DM0002 and its consignee) is undone, so R2's staged rows keep no link.
TEST(Import, AFailingCartonLeavesEveryDatabaseAsItWasAndKeepsEarlierDocuments) {
    ReceiptFixture f;
    const qint64 docsol = generator(f.documents(), "CODICEDOCSOLCOUNTER");
    // The warehouse refuses a second parcel with the same depositor's barcode.
    execute(f.warehouse(),
            QStringLiteral("CREATE UNIQUE INDEX UQ_TEST_DETTCOLL_DEP ON DETTCOLL (CODICEABARREDEP)"));
    ReceiptFixture::Staged first;
    first.barcode = "DM0001";
    first.customerBarcode = "C-1";
    f.stage(first);
    // The copy inherits R1's fields, and DM0003 below keeps customerBarcode C-2, which is what
    // makes the unique index reject it.
    ReceiptFixture::Staged second = first;
    second.number = "R2";
    second.type = "C";
    second.senderName = "Negozio Centro";
    second.barcode = "DM0002";
    second.customerBarcode = "C-2";
    f.stage(second);
    second.barcode = "DM0003";
    f.stage(second);

    EntrateReplicaSession session(*f.dataModule, f.ui);
    ASSERT_TRUE(session.start());
    EXPECT_EQ(session.selection(), (QStringList{"1", "2"}));
    f.ui.answers.push_back(true);
    const EntrateAcquisitionResult result = session.acquire();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    // imported counts only the documents committed before the failure.
    EXPECT_EQ(result.imported, 1);
    // The message starts with the failing barcode and a "\r", followed by further text. The whole
    // message is printed when the check fails.
    EXPECT_TRUE(
        result.message.startsWith(QStringLiteral("Errore interno durante la creazione del collo DM0003\r")))
        << result.message.toStdString();

    const Written w = written(f, docsol);
    EXPECT_EQ(w.docsol.size(), 1);
    EXPECT_TRUE(w.docsol.value(0).contains(QStringLiteral("|R1|")));
    EXPECT_EQ(w.indoc.size(), 1);
    EXPECT_EQ(w.dettcoll.size(), 1);
    EXPECT_EQ(w.movcol.size(), 1);
    EXPECT_EQ(w.senders, QStringList{"F|S1|Fornitore Uno"});
    EXPECT_EQ(w.staged, (QStringList{"DM0001|1", "DM0002|-", "DM0003|-"}));
}

struct ClashCase {
    const char* name;
    ReceiptFixture::Staged second;
    QString warning;
};

class CrossDocumentClash : public ::testing::TestWithParam<ClashCase> {};

// A clash between two selected documents stops the acquisition before any question is asked, so no
// answer is queued and nothing is written.
TEST_P(CrossDocumentClash, RefusesTheWholeAcquisition) {
    ReceiptFixture f;
    const qint64 docsol = generator(f.documents(), "CODICEDOCSOLCOUNTER");
    // A default row: document R1 with barcode DM0001 and supplier S1 "Fornitore Uno", as the
    // expected warnings show.
    f.stage(ReceiptFixture::Staged{});
    f.stage(GetParam().second);
    EntrateReplicaSession session(*f.dataModule, f.ui);
    ASSERT_TRUE(session.start());
    EXPECT_EQ(session.selection(), (QStringList{"1", "2"}));
    EXPECT_EQ(session.acquire().outcome, Outcome::NotAllowed);
    EXPECT_EQ(f.ui.messageTexts(), QStringList{GetParam().warning});
    EXPECT_TRUE(f.ui.questions.isEmpty());
    EXPECT_TRUE(written(f, docsol).docsol.isEmpty());
}

// Defaults other than number, barcode and sender name carry over, so the second document keeps
// supplier code S1 and the same date.
ReceiptFixture::Staged secondDocument(const char* barcode, const char* senderName) {
    ReceiptFixture::Staged s;
    s.number = "R2";
    s.barcode = barcode;
    s.senderName = senderName;
    return s;
}

// The first case repeats barcode DM0001 in R2. The second keeps supplier code S1 but gives it a
// different name.
INSTANTIATE_TEST_SUITE_P(
    Clashes, CrossDocumentClash,
    ::testing::Values(
        ClashCase{"Barcode", secondDocument("DM0001", "Fornitore Uno"),
                  "Operazione non consentita\rIl BcZelko DM0001 compare in almeno 2 documenti di entrata:\r"
                  "- Nr R1 del 10/12/2026\r- Nr R2 del 10/12/2026"},
        ClashCase{
            "SupplierName", secondDocument("DM0002", "Fornitore Due"),
            "Operazione non consentita\rIl fornitore SenderNameCode S1 compare in almeno 2 documenti di "
            "entrata con SenderName differenti:\r- Nr R1 del 10/12/2026: \"Fornitore Uno\"\r"
            "- Nr R2 del 10/12/2026: \"Fornitore Due\""}),
    [](const auto& param) { return std::string(param.param.name); });

// Each staged document fails a different check during start, so none is selectable. The memo holds
// a header per document, one line per problem, then a blank line.
TEST(DatabaseCheck, RecordsWhatTheWarehouseAlreadyHolds) {
    ReceiptFixture f;
    // The supplier already exists under another name, which flags R2 because it stages the default
    // supplier S1 "Fornitore Uno".
    execute(f.warehouse(), QStringLiteral("INSERT INTO FORNITORI (CODICEDEPOSITANTE, CODICE, RAGIONESOCIALE) "
                                          "VALUES ('DEMO', 'S1', 'Vecchio Nome')"));
    ReceiptFixture::Staged existing; // the demo's document 1001 of 01/12/2026
    existing.number = "1001";
    existing.date = QDate(2026, 12, 1);
    f.stage(existing);
    ReceiptFixture::Staged renamed;
    renamed.number = "R2";
    f.stage(renamed);
    // Both parcels of R3 are staged under one document: one barcode already exists in the
    // warehouse and one has an unknown item, so both problems are listed under a single header.
    ReceiptFixture::Staged cartons;
    cartons.number = "R3";
    cartons.type = "TM";
    cartons.barcode = "ZKDEMO0001";
    f.stage(cartons);
    cartons.barcode = "DM0009";
    cartons.item = "NOPE";
    f.stage(cartons);

    EntrateReplicaSession session(*f.dataModule, f.ui);
    ASSERT_TRUE(session.start());
    EXPECT_TRUE(session.selection().isEmpty());
    EXPECT_EQ(
        f.ui.memoLines,
        (QStringList{"> Rpt nr. 1001 del 01/12/2026:", "Doc. n° 1001 del 01/12/2026 già esistente", "",
                     "> Rpt nr. R2 del 10/12/2026:",
                     "Il fornitore cod. S1 è già codificato con la rag. soc. \"Vecchio Nome\", mentre ora "
                     "presenta \"Fornitore Uno\"",
                     "", "> Rpt nr. R3 del 10/12/2026:", "Segnacollo \"ZKDEMO0001\" già presente in Depotrix",
                     "Prodotto collo \"NOPE\" non trovato in Depotrix", ""}));
    // Nothing selectable: the acquisition is refused.
    session.selectAll();
    // selectAll selects nothing here, so acquire reports there is nothing selectable and then that
    // no selection was made.
    EXPECT_EQ(session.acquire().outcome, Outcome::NotAllowed);
    EXPECT_EQ(f.ui.messageTexts(), (QStringList{"Nessuna entrata selezionabile",
                                                "Operazione non consentita\rNessuna selezione effettuata"}));
}

} // namespace
