/*
 * Tests order acquisition (TAcquisizioneOrdini) through OrderFixture. The pure rules, the services
 * tag and the nation code, are called directly. The full runs add shipments to the fixture's
 * archive, call importOrders, and read back the warehouse tables: orders, their two kinds of line,
 * committed parcels, movements, consignees, and the flags set on the archived shipments. A run is
 * either Done, or Refused or Failed, and in the second case f.written() must equal
 * OrderFixture::nothingWritten(). Findings reach the ui's memo lines before any confirmation
 * question. importOrders takes an optional order date string and a flag that dates each shipment
 * by its exit date.
 */
#include "tests/warehouse/OrderFixture.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = OperationResult::Outcome;
using Shipment = OrderFixture::Shipment;

namespace {

// Joins with newlines into a std::string, so a failed EXPECT_EQ prints both sides as readable
// multi-line text rather than as lists.
std::string joined(const QStringList& texts) {
    return texts.join(QLatin1Char('\n')).toStdString();
}

struct OrderAcquisition : ::testing::Test {
    OrderFixture f;
};

// Services is filled by position. The cases expect an empty tag when nothing is set, and a single
// word for each single condition. When several conditions hold, "VARIOUS" appears instead, for
// example a nonzero first field together with a second field of 1, or the last case. A sixth field
// of "PLT" appends "PLT", while "BRT" adds nothing, and a second field of 1 alone gives "TEL".
TEST(OrderAcquisitionRules, ServicesTag) {
    using S = TAcquisizioneOrdini::Services;
    const struct {
        S services;
        const char* tag;
    } cases[] = {
        {S{}, ""},
        {S{0, 1, false, {}, 0, QStringLiteral("PLT")}, "TEL PLT"},
        {S{12.5, 1, false, {}, 0, {}}, "VARIOUS"},
        {S{12.5, 0, false, {}, 0, {}}, "COD"},
        {S{0, 0, true, {}, 0, {}}, "SHIPDATE"},
        {S{0, 0, false, QStringLiteral("citofonare"), 0, {}}, "NOTES"},
        {S{0, 0, false, {}, 1, QStringLiteral("BRT")}, "DELIV_APPOINT"},
        {S{0, 0, false, {}, 0, QStringLiteral("PLT")}, "PLT"},
        {S{1, 0, true, {}, 1, QStringLiteral("PLT")}, "VARIOUS PLT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAcquisizioneOrdini::servicesTag(c.services), QString::fromLatin1(c.tag)) << c.tag;
}

// Several spellings of Italy give "IT", and a two-letter code comes back in upper case. An empty
// country gives a present but empty string. "Germany" and the three-letter "DEU" give nullopt,
// which callers treat as invalid.
TEST(OrderAcquisitionRules, Nation) {
    const struct {
        const char* country;
        std::optional<QString> nation;
    } cases[] = {
        {"italia", QStringLiteral("IT")}, {"Italy", QStringLiteral("IT")}, {"I", QStringLiteral("IT")},
        {"ita", QStringLiteral("IT")},    {"de", QStringLiteral("DE")},    {"", QString()},
        {"Germany", std::nullopt},        {"DEU", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAcquisizioneOrdini::nation(QString::fromLatin1(c.country)), c.nation) << c.country;
}

// Two shipments for one consignee (full consignee code), one for another: three orders, two
// consignees, every parcel committed with its lines and movements, the shipments flagged.
TEST_F(OrderAcquisition, TurnsShipmentsIntoOrdersWithCommittedParcels) {
    // With this flag, consigneeFull becomes the order's consignee code, which is why the rows show
    // C001 and C002.
    f.setDepositorFlag(QStringLiteral("CODICEDESTINATARIOFULL"), 1);
    // Another depositor's order already holds NUMERO 41, and the new orders are expected to take
    // 42, 43 and 44. Numbering therefore continues across depositors.
    f.warehouse(QStringLiteral("INSERT INTO ORDINI (CODICE, NUMERO, CLIENTEDEPOSITANTE, NUMEROORDINEDEP) "
                               "VALUES (900, 41, 'ALTRO', '9')"));
    f.add({.id = 1,
           .progNr = 1,
           .cartons = {QStringLiteral("S1A"), QStringLiteral("S1B")},
           .consigneeFull = QStringLiteral("C001")});
    // Same consignee as shipment 1 under another name. The CLIENTIDES check below expects the name
    // from the first shipment.
    f.add({.id = 2,
           .progNr = 2,
           .cartons = {QStringLiteral("S2A")},
           .consigneeFull = QStringLiteral("C001"),
           .name = QStringLiteral("Altro nome")});
    f.add({.id = 3,
           .progNr = 3,
           .cartons = {QStringLiteral("S3A")},
           .consigneeFull = QStringLiteral("C002"),
           .country = QStringLiteral("de"),
           .shipmType = QStringLiteral("PLT")});

    // The question counts three orders, one per shipment, even though two share a consignee.
    const OperationResult result = f.importOrders();
    ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    EXPECT_EQ(joined(f.ui.questions),
              joined(QStringList{QStringLiteral("Avviare l'importazione di 3 ordini?")}));

    // SERVIZI_AGG carries "PLT" only for the PLT shipment and is NULL (shown as '-') for the
    // others. PRIORITA stays NULL on all three.
    EXPECT_EQ(
        joined(f.warehouseColumn(QStringLiteral(
            "SELECT NUMEROORDINEDEP || ';' || CLIENTEDESTINATARIO || ';' || NUMERO || ';' || DATA || ';' || "
            "DATAORDINEDEP || ';' || TIPO || ';' || STATUS || ';' || PROPRIETA1 || ';' || "
            "COALESCE(SERVIZI_AGG, '-') || ';' || COALESCE(PRIORITA, -1) FROM ORDINI "
            "WHERE CLIENTEDEPOSITANTE = 'DEMO' ORDER BY CODICE"))),
        joined((QStringList{QStringLiteral("1;C001;42;2024-03-10;2024-03-05;TECNICO;0;1;-;-1"),
                            QStringLiteral("2;C001;43;2024-03-10;2024-03-05;TECNICO;0;1;-;-1"),
                            QStringLiteral("3;C002;44;2024-03-10;2024-03-05;TECNICO;0;1;PLT;-1")})));
    // NRIGA restarts with each order; both kinds of line name the parcel.
    const QString lines =
        QStringLiteral("SELECT O.NUMEROORDINEDEP || ':' || R.NRIGA || ':' || D.CODICEABARRE%1 "
                       "FROM %2 R JOIN ORDINI O ON O.CODICE = R.ORDINE "
                       "JOIN DETTCOLL D ON D.CODICECOLLO = R.CODICECOLLO ORDER BY R.CODICE");
    const QStringList expectedLines{QStringLiteral("1:1:S1A"), QStringLiteral("1:2:S1B"),
                                    QStringLiteral("2:1:S2A"), QStringLiteral("3:1:S3A")};
    EXPECT_EQ(joined(f.warehouseColumn(lines.arg(QString(), QStringLiteral("RIGORD")))),
              joined(expectedLines));
    // Each requested line adds the barcode again as the article code, and "--" for a NULL variant
    // and size, because the conversion flag is off. For example, "1:1:S1A" becomes
    // "1:1:S1A:S1A:--".
    QStringList requested;
    for (const QString& l : expectedLines)
        requested << l + QLatin1Char(':') + l.section(QLatin1Char(':'), 2) + QStringLiteral(":--");
    EXPECT_EQ(joined(f.warehouseColumn(lines.arg(
                  QStringLiteral(" || ':' || R.CODICEARTICOLO || ':' || "
                                 "COALESCE(R.VARIANTEARTICOLO, '-') || COALESCE(R.TAGLIAARTICOLO, '-')"),
                  QStringLiteral("RIGORDV")))),
              joined(requested));
    // Committed, moved to the order's consignee, the previous one kept.
    EXPECT_EQ(
        joined(f.warehouseColumn(QStringLiteral(
            "SELECT D.CODICEABARRE || ':' || O.NUMEROORDINEDEP || ':' || D.DESTINATARIO || ':' || "
            "D.DESTINATARIOPRECEDENTE FROM DETTCOLL D JOIN ORDINI O ON O.CODICE = D.CODICEORDINEIMPEGNO "
            "ORDER BY D.CODICECOLLO"))),
        joined((QStringList{QStringLiteral("S1A:1:C001:MAG"), QStringLiteral("S1B:1:C001:MAG"),
                            QStringLiteral("S2A:2:C001:MAG"), QStringLiteral("S3A:3:C002:MAG")})));
    // One "IMP" per parcel; one NSEQUENZA per order.
    EXPECT_EQ(f.warehouseCount(QStringLiteral("SELECT COUNT(*) FROM MOVCOL WHERE CAUSALE = 'IMP' AND "
                                              "DEPOSITANTE = 'DEMO' AND NUOVODESTINATARIO IS NOT NULL")),
              4);
    // Order 1 has two parcels and so two movements, but both share one NSEQUENZA, giving "1:1:2".
    EXPECT_EQ(
        joined(f.warehouseColumn(QStringLiteral(
            "SELECT O.NUMEROORDINEDEP || ':' || COUNT(DISTINCT M.NSEQUENZA) || ':' || COUNT(*) FROM MOVCOL M "
            "JOIN ORDINI O ON O.CODICE = M.CODICEORDINE GROUP BY O.NUMEROORDINEDEP ORDER BY 1"))),
        joined((QStringList{QStringLiteral("1:1:2"), QStringLiteral("2:1:1"), QStringLiteral("3:1:1")})));
    // Three distinct sequences in all, so no two orders share one.
    EXPECT_EQ(f.warehouseCount(QStringLiteral("SELECT COUNT(DISTINCT NSEQUENZA) FROM MOVCOL")), 3);
    // The consignee once, from the first shipment that named it.
    EXPECT_EQ(joined(f.warehouseColumn(
                  QStringLiteral("SELECT CODICE || ':' || RAGSOC || ':' || NAZIONE || ':' || CODICEDEP "
                                 "FROM CLIENTIDES ORDER BY CODICE"))),
              joined((QStringList{QStringLiteral("C001:Negozio Centro:IT:DEMO"),
                                  QStringLiteral("C002:Negozio Centro:DE:DEMO")})));
    // All three shipments are flagged as transferred and closed. The second importOrders then
    // finds nothing left for file "F19".
    EXPECT_EQ(
        f.archiveCount(QStringLiteral(
            "SELECT COUNT(*) FROM CORVELANE WHERE TRASFERITOINDEPOTRIX = 1 AND STATUS_PRATICA = 'EVASA' "
            "AND RITRASFERIREINDEPOTRIX = 0 AND DATATRASFDEPOTRIX IS NOT NULL "
            "AND DATARITRASFERIMENTOINDEPOTRIX IS NOT NULL")),
        3);

    // A second run finds nothing left.
    EXPECT_EQ(f.importOrders().message,
              QStringLiteral(
                  "Non è stato individuato nessun ordine da acquisire per l'Corvelane File Number \"F19\""));
}

// DEMO already has consignee '1', and only another depositor has '2'. The run is expected to add
// '2' for DEMO and to keep the existing '1' row with its own name, so the lookup is per depositor.
TEST_F(OrderAcquisition, AConsigneeTheDepositorHasIsNotCreatedAgain) {
    f.warehouse(
        QStringLiteral("INSERT INTO CLIENTIDES (CODICEDEP, CODICE, RAGSOC) VALUES ('DEMO', '1', 'Già qui')"));
    f.warehouse(
        QStringLiteral("INSERT INTO CLIENTIDES (CODICEDEP, CODICE, RAGSOC) VALUES ('ALTRO', '2', 'Altrui')"));
    f.add({.id = 1, .progNr = 1, .cartons = {QStringLiteral("S1")}});
    f.add({.id = 2, .progNr = 2, .cartons = {QStringLiteral("S2")}});
    ASSERT_EQ(f.importOrders().outcome, Outcome::Done);
    EXPECT_EQ(joined(f.warehouseColumn(
                  QStringLiteral("SELECT CODICEDEP || ':' || CODICE || ':' || RAGSOC FROM CLIENTIDES "
                                 "ORDER BY CODICEDEP, CODICE"))),
              joined((QStringList{QStringLiteral("ALTRO:2:Altrui"), QStringLiteral("DEMO:1:Già qui"),
                                  QStringLiteral("DEMO:2:Negozio Centro")})));
}

// The address is set through add(). City, phone and mail are set by a direct UPDATE on the
// archive. The expected lengths are 40 to 32, 40 to 32, 20 to 16, and 100 left at 100.
TEST_F(OrderAcquisition, ConsigneeValuesAreCutToTheirColumns) {
    f.add(
        {.id = 1, .progNr = 1, .cartons = {QStringLiteral("S1")}, .address = QString(40, QLatin1Char('A'))});
    WarehouseFixture::run(f.installation.mainArchive(),
                          QStringLiteral("UPDATE CORVELANE SET CITY = '%1', PHONE = '%2', E_MAIL = '%3'")
                              .arg(QString(40, QLatin1Char('C')), QString(20, QLatin1Char('9')),
                                   QString(100, QLatin1Char('m'))));
    ASSERT_EQ(f.importOrders().outcome, Outcome::Done);
    EXPECT_EQ(joined(f.warehouseColumn(
                  QStringLiteral("SELECT CHAR_LENGTH(INDIRIZZO) || ':' || CHAR_LENGTH(CITTA) || ':' || "
                                 "CHAR_LENGTH(TELEFONO1) || ':' || CHAR_LENGTH(MAIL) FROM CLIENTIDES"))),
              joined(QStringList{QStringLiteral("32:32:16:100")}));
}

// Every state a carton's parcel can be in that keeps it from an order, all reported, then the
// refusal; nothing is written.
TEST_F(OrderAcquisition, ParcelStatesAreReportedThenRefused) {
    // Each parcel below is put into one state that keeps it from an order. "IGNOTO" is never
    // added, so it stands for an unknown barcode.
    f.addParcel(QStringLiteral("ALTRUI"), QStringLiteral("STATUSAPPARTAGGIO"), QStringLiteral("0"));
    f.warehouse(QStringLiteral("UPDATE DETTCOLL SET DEPOSITANTE = 'ALTRO' WHERE CODICEABARRE = 'ALTRUI'"));
    f.addParcel(QStringLiteral("NONENTRATO"));
    f.warehouse(QStringLiteral("UPDATE DETTCOLL SET ENTRATO = 0 WHERE CODICEABARRE = 'NONENTRATO'"));
    f.addParcel(QStringLiteral("APPARTATO"), QStringLiteral("STATUSAPPARTAGGIO"), QStringLiteral("1"));
    f.addParcel(QStringLiteral("USCITO"));
    f.warehouse(QStringLiteral("UPDATE DETTCOLL SET USCITO = 1 WHERE CODICEABARRE = 'USCITO'"));
    f.addParcel(QStringLiteral("IMPEGNATO"), QStringLiteral("CODICEORDINEIMPEGNO"), QStringLiteral("77"));
    // A parcel on pallet 2 and one with no pallet both give the same "not positioned" text.
    f.addParcel(QStringLiteral("NONPOSIZ"));
    f.warehouse(QStringLiteral("UPDATE DETTCOLL SET PALLET = 2 WHERE CODICEABARRE = 'NONPOSIZ'"));
    f.addParcel(QStringLiteral("SENZAPALLET"));
    f.warehouse(QStringLiteral("UPDATE DETTCOLL SET PALLET = NULL WHERE CODICEABARRE = 'SENZAPALLET'"));
    f.add({.id = 1,
           .progNr = 5,
           .cartons = {QStringLiteral("ALTRUI"), QStringLiteral("APPARTATO"), QStringLiteral("IGNOTO"),
                       QStringLiteral("IMPEGNATO"), QStringLiteral("NONENTRATO"), QStringLiteral("NONPOSIZ"),
                       QStringLiteral("SENZAPALLET"), QStringLiteral("USCITO")}},
          false);

    const OperationResult result = f.importOrders();
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.message, QStringLiteral("Elaborazione non consentita"));
    // Every carton of the shipment is reported, in the order the cartons were listed, before the
    // refusal. Checking stops at nothing short of the last carton.
    const QString p = QStringLiteral("L'ordine depositante con Shipment No \"5\" fa riferimento al collo ");
    EXPECT_EQ(
        joined(f.ui.memoLines),
        joined((QStringList{
            p + QStringLiteral("\"ALTRUI\" che non appartiene al depositante di riferimento \"DEMO\" ma "
                               "a \"ALTRO\""),
            p + QStringLiteral("\"APPARTATO\" che è appartato"),
            p + QStringLiteral("\"IGNOTO\" che non è codificato in Depotrix"),
            p + QStringLiteral("\"IMPEGNATO\" che è già impegnato"),
            p + QStringLiteral("\"NONENTRATO\" che non è ancora entrato"),
            p + QStringLiteral("\"NONPOSIZ\" che non è posizionato"),
            p + QStringLiteral("\"SENZAPALLET\" che non è posizionato"),
            p + QStringLiteral("\"USCITO\" che è già uscito")})));
    EXPECT_TRUE(f.ui.questions.isEmpty());
    // Clears the commitment the test itself gave IMPEGNATO, so that written() compares only what
    // the step wrote.
    f.warehouse(QStringLiteral("UPDATE DETTCOLL SET CODICEORDINEIMPEGNO = NULL"));
    EXPECT_EQ(f.written(), OrderFixture::nothingWritten());
}

// The findings of a shipment besides its parcels, each with its text, and the bad order dates.
TEST_F(OrderAcquisition, ShipmentFindingsAndBadInput) {
    f.setDepositorFlag(QStringLiteral("IMPORT_FIOCCO_CONVERSIONE"), 1);
    f.setDepositorFlag(QStringLiteral("CODICEDESTINATARIOFULL"), 1);
    f.warehouse(QStringLiteral("INSERT INTO TODOCOD (CODICEUPC, CODICEDEPOSITANTE, PRODCOLLO, TAGLIA) "
                               "VALUES ('NOTO', 'DEMO', 'ART01VAR1X', '42')"));
    f.warehouse(
        QStringLiteral("INSERT INTO ORDINI (CODICE, NUMERO, CLIENTEDEPOSITANTE, NUMEROORDINEDEP, DATA, "
                       "DATAORDINEDEP) VALUES (900, 12, 'DEMO', '2', '2024-03-06', '2024-03-05')"));
    f.add({.id = 1, .progNr = 1, .cartons = {QStringLiteral("NOTO")}, .country = QStringLiteral("Germany")});
    f.add({.id = 2,
           .progNr = 2,
           .cartons = {QStringLiteral("SCONOSCIUTO")},
           .consigneeFull = QStringLiteral("C2")});

    EXPECT_EQ(f.importOrders().message, QStringLiteral("Elaborazione non consentita"));
    EXPECT_EQ(
        joined(f.ui.memoLines),
        joined((QStringList{
            QStringLiteral("L'ordine depositante con Shipment No \"1\" del 05/03/2024 non ha il "
                           "CUST_DELIVERY_CODE_FULL"),
            QStringLiteral(
                "L'ordine depositante con Shipment No \"1\" del 05/03/2024 contiene una sigla nazione "
                "non valida (\"Germany\")"),
            QStringLiteral(
                "L'ordine depositante con Shipment No \"2\" del 05/03/2024 è già stato caricato con "
                "l'ordine interno 12 del 06/03/2024"),
            QStringLiteral("L'ordine depositante con Shipment No \"2\" contiene un EAN non riconosciuto "
                           "(\"SCONOSCIUTO\")")})));

    // An empty date and dates that do not parse, including an impossible day, each give their own
    // message.
    const struct {
        const char* date;
        const char* message;
    } dates[] = {{"", "Specificare la data ord."},
                 {"31/02/2024", "Specificare una data ord. valida"},
                 {"domani", "Specificare una data ord. valida"}};
    for (const auto& d : dates)
        EXPECT_EQ(f.importOrders(QString::fromLatin1(d.date)).message, QString::fromUtf8(d.message))
            << d.date;
    // Removes the order inserted by the test so that written() sees only the step's effect.
    f.warehouse(QStringLiteral("DELETE FROM ORDINI"));
    EXPECT_EQ(f.written(), OrderFixture::nothingWritten());
}

TEST_F(OrderAcquisition, ConversionGivesArticleVariantAndSize) {
    f.setDepositorFlag(QStringLiteral("IMPORT_FIOCCO_CONVERSIONE"), 1);
    f.warehouse(QStringLiteral("INSERT INTO TODOCOD (CODICEUPC, CODICEDEPOSITANTE, PRODCOLLO, TAGLIA) "
                               "VALUES ('EAN1', 'DEMO', 'ART01VAR1X', '42')"));
    f.add({.id = 1, .progNr = 1, .cartons = {QStringLiteral("EAN1")}});
    ASSERT_EQ(f.importOrders().outcome, Outcome::Done);
    EXPECT_EQ(
        joined(f.warehouseColumn(QStringLiteral("SELECT CODICEARTICOLO || ':' || VARIANTEARTICOLO || ':' || "
                                                "TAGLIAARTICOLO FROM RIGORDV"))),
        joined(QStringList{QStringLiteral("ART01:VAR1:42")}));
}

// With the qualification only "BRT" and "PLT" shipments go; a file without any left to
// transfer is refused before any shipment is read.
TEST_F(OrderAcquisition, QualificationGate) {
    // None of the first three shipments opens the gate: one has another type, one is a qualifying
    // type with logistics service "RS", and one has no type. The file is refused with no memo
    // lines.
    f.setDepositorFlag(QStringLiteral("IMPORT_FIOCCO_QUALIFICA"), 1);
    f.add({.id = 1, .progNr = 1, .cartons = {QStringLiteral("SA1")}, .shipmType = QStringLiteral("SA")});
    f.add({.id = 2,
           .progNr = 2,
           .cartons = {QStringLiteral("RS1")},
           .shipmType = QStringLiteral("BRT"),
           .logisticsService = QStringLiteral("RS")});
    f.add({.id = 3, .progNr = 3, .cartons = {QStringLiteral("NONE")}});
    const QString refusal = QStringLiteral(
        "Non sono state rilevate spedizioni BRT o PLT importabili per l'Corvelane File Number \"F19\"");
    EXPECT_EQ(f.importOrders().message, refusal);
    EXPECT_TRUE(f.ui.memoLines.isEmpty());

    // A PLT shipment opens the gate, and shipment 2, previously held back, now goes with it.
    // Shipments 1 and 3 stay out. The third call is refused because nothing qualifying is left.
    f.add({.id = 4, .progNr = 4, .cartons = {QStringLiteral("PLT1")}, .shipmType = QStringLiteral("PLT")});
    ASSERT_EQ(f.importOrders().outcome, Outcome::Done);
    // The RS shipment does not open the gate, but once it is open every BRT and PLT goes.
    EXPECT_EQ(joined(f.warehouseColumn(QStringLiteral("SELECT NUMEROORDINEDEP FROM ORDINI ORDER BY CODICE"))),
              joined((QStringList{QStringLiteral("2"), QStringLiteral("4")})));
    EXPECT_EQ(f.importOrders().message, refusal);
}

// With the automatic date a shipment without a valid exit date is left out and the others go,
// dated by their exit date.
TEST_F(OrderAcquisition, AutomaticDateSkipsShipmentsWithoutExitDate) {
    // Shipment 1 has no exit date, shipment 3 has unreadable exit text and no date, and shipment
    // 2's exit date dates both its order and its movement.
    f.add({.id = 1, .progNr = 1, .cartons = {QStringLiteral("S1")}});
    f.add({.id = 2, .progNr = 2, .cartons = {QStringLiteral("S2")}, .info4m = QStringLiteral("12/04/2024")});
    f.add({.id = 3,
           .progNr = 3,
           .cartons = {QStringLiteral("S3")},
           .info4m = QStringLiteral("presto"),
           .date = std::nullopt});
    ASSERT_EQ(f.importOrders({}, true).outcome, Outcome::Done);
    EXPECT_EQ(joined(f.ui.questions),
              joined(QStringList{QStringLiteral("Avviare l'importazione di 1 ordini?")}));
    EXPECT_EQ(
        joined(f.warehouseColumn(QStringLiteral("SELECT O.NUMEROORDINEDEP || ':' || O.DATA || ':' || M.DATA "
                                                "FROM ORDINI O JOIN MOVCOL M ON M.CODICEORDINE = O.CODICE"))),
        joined(QStringList{QStringLiteral("2:2024-04-12:2024-04-12")}));
    // The skips were listed before the question.
    f.ui.memoLines.clear();
    // The shipments skipped on the first run are still there, so a second run lists them again
    // and, with nothing left to import, is refused. Shipment 3's missing date leaves a double
    // space in its text.
    EXPECT_EQ(f.importOrders({}, true).outcome, Outcome::Refused);
    EXPECT_EQ(joined(f.ui.memoLines),
              joined((QStringList{
                  QStringLiteral("L'ordine depositante con Shipment No \"1\" del 05/03/2024 non ha la data "
                                 "di uscita: verrà escluso"),
                  QStringLiteral("L'ordine depositante con Shipment No \"3\" del  non ha una data di uscita "
                                 "valida: verrà escluso")})));
}

// A consignee that cannot be written undoes the whole file in both databases.
TEST_F(OrderAcquisition, AFailingConsigneeRollsBackEverything) {
    // The trigger rejects consignee '2', which is written while shipment 2 is handled, after
    // shipment 1's order and parcels. written() still expects nothing kept.
    f.warehouse(QStringLiteral("CREATE EXCEPTION E_DESTINATARIO 'destinatario rifiutato'"));
    f.warehouse(QStringLiteral("CREATE TRIGGER T_CLIENTIDES FOR CLIENTIDES BEFORE INSERT AS BEGIN "
                               "IF (NEW.CODICE = '2') THEN EXCEPTION E_DESTINATARIO; END"));
    f.add({.id = 1, .progNr = 1, .cartons = {QStringLiteral("S1"), QStringLiteral("S1B")}});
    f.add({.id = 2, .progNr = 2, .cartons = {QStringLiteral("S2")}});
    const OperationResult result = f.importOrders();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    // The error prefix names both the consignee code and the shipment number.
    EXPECT_TRUE(result.message.startsWith(
        QStringLiteral("Errore durante l'inserimento del destinatario \"2\" (Shipment No 2):\r")))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QStringLiteral("destinatario rifiutato")));
    EXPECT_EQ(f.written(), OrderFixture::nothingWritten());
}

} // namespace

namespace {

// The demo's entry pallet is placed on a position when the installation is made, so that its
// sample file runs through to picking; a pallet already placed keeps its position.
TEST(OrderAcquisitionDemo, TheEntryPalletStandsOnAPosition) {
    // The first create is expected to place the entry pallet PAL2 on A01. After UbicazionePallet
    // is set to B02 and PAL3 becomes the entry pallet, a second create places PAL3 on B02, and
    // PAL2 keeps A01.
    OrderFixture f;
    f.setGlobal(QStringLiteral("PalletIngresso"), QStringLiteral("PAL2"));
    DemoInstallation(f.installation.home()).create();
    EXPECT_EQ(f.warehouseColumn(
                   QStringLiteral("SELECT SEGNAPALLET || ':' || POSIZIONE FROM PALLET WHERE SEGNAPALLET LIKE 'PAL%' ORDER BY CODICE"))
                  .join(QLatin1Char('|'))
                  .toStdString(),
              "PAL1:A01|PAL2:A01");
    f.setGlobal(QStringLiteral("UbicazionePallet"), QStringLiteral("B02"));
    f.warehouse(QStringLiteral("INSERT INTO PALLET (CODICE, SEGNAPALLET) VALUES (3, 'PAL3')"));
    f.setGlobal(QStringLiteral("PalletIngresso"), QStringLiteral("PAL3"));
    DemoInstallation(f.installation.home()).create();
    EXPECT_EQ(f.warehouseColumn(
                   QStringLiteral("SELECT SEGNAPALLET || ':' || POSIZIONE FROM PALLET WHERE SEGNAPALLET LIKE 'PAL%' ORDER BY CODICE"))
                  .join(QLatin1Char('|'))
                  .toStdString(),
              "PAL1:A01|PAL2:A01|PAL3:B02");
}

} // namespace
