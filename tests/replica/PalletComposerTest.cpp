/*
 * Tests how pallets are composed from the cartons of shipments and written to the dispenser
 * archive. Each test fills a main archive with shipments and cartons through the PalletDatabases
 * fixture. It then drives TPalletComposer over single shipments, or TPalletImporter and
 * registerFilePallets over a whole file, and checks the composed pallets, the messages and the
 * PALLET_T and PALLET_R rows read back. Generators are set before writing so that the expected
 * ids, sequence numbers and pallet marks are known in advance. The composer needs its archives and
 * its read and write transactions in its Settings before composeShipment is called.
 */
#include "replica/PalletComposer.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "replica/PalletImporter.h"
#include "replica/PalletRegistration.h"
#include "tests/replica/PalletFixture.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace corvelane;
using test::onPallet;
using test::PalletCarton;

namespace {

// Shipment ids 1 and 2 are the shipments numbered 7 and 8 of file "F1".
struct CompositionCase {
    // Names the generated test instance, so it may hold only letters, digits and underscores.
    std::string name;
    // Chooses which carton field becomes the row's code: CartonBarcode reads CODICE10_ORSETA,
    // ClientBarcode reads BARCODE_CLIENT, and another value (2 below) leaves the code empty
    // without a message.
    int barcodeSource;
    // Inserted in this order; each carton starts with the shipment id and the carton's progressive
    // number, which the messages quote.
    std::vector<PalletCarton> cartons;
    // "{shipment} {IDPLT}: {carton codes}" per composed pallet, "-" for a row without code.
    QStringList pallets;
    // Expected composer messages, in the order they are raised.
    QStringList messages;
};

// Converted from UTF-8 because some expected messages carry accented letters, such as the à of
// parità.
QString message(const char* text) {
    return QString::fromUtf8(text);
}

// A carton with no IDPLT but a non-zero measure is reported and left out, and so is one with an
// IDPLT but no code from the chosen source. A carton whose IDPLT and measures are all null or zero
// is skipped without a message, as in the last case. An empty IDPLT counts as missing, as the
// second carton of the first case shows.
const std::vector<CompositionCase> compositionCases = {
    {"CartonWithoutIdplt",
     TPalletComposer::CartonBarcode,
     {{1, 1, "B1", nullptr, nullptr, "120"}, {1, 2, "B2", nullptr, "", nullptr, nullptr, "150"}},
     {},
     {message("Pratica Shipment No [03] 7 rilevata riga detail con dati pallet ma IDPLT [93] non valorizzato "
              "(Progressivo 1)"),
      message("Pratica Shipment No [03] 7 rilevata riga detail con dati pallet ma IDPLT [93] non valorizzato "
              "(Progressivo 2)")}},
    {"CartonWithoutBarcode",
     TPalletComposer::CartonBarcode,
     {{1, 1, nullptr, "C1", "P1", "120"}, onPallet(1, 2, "B2", "P1")},
     {QStringLiteral("7 P1: B2")},
     {message(
         "Pratica Shipment No [03] 7 rilevata riga detail con dati palletma Barcode [09] non valorizzato "
         "(Progressivo 1)")}},
    {"CartonWithoutClientBarcode",
     TPalletComposer::ClientBarcode,
     {onPallet(1, 1, "B1", "P1")},
     {},
     {message("Pratica Shipment No [03] 7 rilevata riga detail con dati palletma BARCODE_CLIENT [44] non "
              "valorizzato (Progressivo 1)")}},
    {"ClientBarcodeIsTheCartonCode",
     TPalletComposer::ClientBarcode,
     {{1, 1, "B1", "C1", "P1", "120", "80", "150", "1.44", "250"}},
     {QStringLiteral("7 P1: C1")},
     {}},
    {"OtherSourceGivesRowsWithoutCode",
     2,
     {{1, 1, nullptr, nullptr, "P1", "120"}},
     {QStringLiteral("7 P1: -")},
     {}},
    {"SameIdpltEqualSizesIsOnePallet",
     TPalletComposer::CartonBarcode,
     {onPallet(1, 1, "B1", "P1"), {1, 2, "B2", nullptr, "P1", "120.000", "80.0", "150", "1.440", "250.00"}},
     {QStringLiteral("7 P1: B1 B2")},
     {}},
    {"MissingMeasuresCountAsZero",
     TPalletComposer::CartonBarcode,
     {{1, 1, "B1", nullptr, "P1"}, {1, 2, "B2", nullptr, "P1", "0", "0", "0", "0", "0"}},
     {QStringLiteral("7 P1: B1 B2")},
     {}},
    {"DifferingMeasureLeavesTheCartonOut",
     TPalletComposer::CartonBarcode,
     {onPallet(1, 1, "B1", "P1"),
      {1, 2, "B2", nullptr, "P1", "120", "80", "150.001", "1.44", "250"},
      onPallet(1, 3, "B3", "P1"),
      // Length and weight differ: only the first in the order of the checks is named.
      {1, 4, "B4", nullptr, "P1", "121", "80", "150", "1.44", "251"}},
     {QStringLiteral("7 P1: B1 B3")},
     {message("Pratica Shipment No [03] 7 rilevata discrepanza HPLT [96]tra le righe di detail a parità di "
              "IDPLT [93]"),
      message("Pratica Shipment No [03] 7 rilevata discrepanza LUPLT [94]tra le righe di detail a parità di "
              "IDPLT [93]")}},
    {"SameIdpltInTwoShipmentsIsTwoPallets",
     TPalletComposer::CartonBarcode,
     {onPallet(1, 1, "B1", "P1"), onPallet(2, 1, "B2", "P1"), onPallet(1, 2, "B3", "P2")},
     {QStringLiteral("7 P1: B1"), QStringLiteral("7 P2: B3"), QStringLiteral("8 P1: B2")},
     {}},
    {"CartonsWithoutPalletDataAreIgnored",
     TPalletComposer::CartonBarcode,
     {{1, 1, "B1"}, {1, 2, "B2", nullptr, nullptr, "0", "0", "0", "0", "0"}, {1, 3, nullptr}},
     {},
     {}},
};

// Lets gtest print a failing parameter by its name instead of as a raw byte dump of the struct.
void PrintTo(const CompositionCase& c, std::ostream* os) {
    *os << c.name;
}

// Each instance gets fresh archives from PalletDatabases and one CompositionCase from the list
// below.
class Composition : public test::PalletDatabases, public ::testing::WithParamInterface<CompositionCase> {};

TEST_P(Composition, ComposesPalletsFromTheCartons) {
    const CompositionCase& c = GetParam();
    addShipment(1, QStringLiteral("F1"), 7);
    addShipment(2, QStringLiteral("F1"), 8);
    for (const PalletCarton& carton : c.cartons)
        addCarton(carton);

    // The read transaction sees the committed shipments and cartons of the main archive; the write
    // transaction on the dispenser is handed over but never committed in this test.
    fb::Transaction read(*main);
    fb::Transaction write(*dispenser);
    TPalletComposer::Settings s;
    s.barcodeSource = c.barcodeSource;
    s.mainArchive = main.get();
    s.readTransaction = &read;
    s.dispenserArchive = dispenser.get();
    s.writeTransaction = &write;
    TPalletComposer composer(s);
    // Each call adds one shipment's pallets to those already composed, so shipment 7's pallets
    // come before shipment 8's in pallets().
    composer.composeShipment(1);
    composer.composeShipment(2);
    composer.composeShipment(99); // not in the archive: nothing

    QStringList pallets;
    // Renders each pallet in the form of CompositionCase::pallets; for example, shipment 7 with
    // IDPLT P1 and codes B1 and B2 becomes "7 P1: B1 B2".
    for (const TPalletData& pallet : composer.pallets()) {
        QStringList codes;
        for (const TPalletRDBData& row : pallet.rows)
            codes << (row.codiceKtwCrt.isEmpty() ? QStringLiteral("-") : row.codiceKtwCrt);
        pallets << pallet.header.shipmentNumber + QLatin1Char(' ') + pallet.header.idplt +
                       QStringLiteral(": ") + codes.join(QLatin1Char(' '));
    }
    EXPECT_EQ(pallets, c.pallets);
    // count() is the number of composed pallets, not of cartons.
    EXPECT_EQ(composer.count(), c.pallets.size());
    EXPECT_EQ(composer.messages(), c.messages);

    composer.clear();
    EXPECT_EQ(composer.count(), 0);
}

// The lambda names each instance after its case, giving for example
// Pallets/Composition.ComposesPalletsFromTheCartons/CartonWithoutIdplt.
INSTANTIATE_TEST_SUITE_P(Pallets, Composition, ::testing::ValuesIn(compositionCases),
                         [](const auto& testCase) { return testCase.param.name; });

using PalletWriting = test::PalletDatabases;

// Shipment 8 (id 1) carries CRT_ON_PLT 3 and TOTVOLPLT 2.5, shipment 7 (id 2) carries only
// TOTPESOPLT 480.125, and shipment 9 belongs to F2 and so lies outside this file.
TEST_F(PalletWriting, WritesEveryPalletOfTheFileWithNumbersFromTheGenerators) {
    addShipment(1, QStringLiteral("F1"), 8, "3", "2.5", nullptr);
    addShipment(2, QStringLiteral("F1"), 7, nullptr, nullptr, "480.125");
    addShipment(3, QStringLiteral("F2"), 9);
    addCarton(onPallet(1, 1, "B1", "P1"));
    addCarton(onPallet(1, 2, "B2", "P1"));
    addCarton(onPallet(2, 1, "B3", "P1"));
    addCarton(onPallet(3, 1, "B9", "P1"));
    // Each generator yields its set value plus one first: header ids start at 41, marks use
    // counter 123 and row sequence numbers start at 501.
    run(*dispenser, "SET GENERATOR PALLET_T_ID TO 40");
    run(*dispenser, "SET GENERATOR PKTWCOUNTER TO 122");
    run(*dispenser, "SET GENERATOR PALLET_R_ID_SEQUENZA TO 500");

    TPalletImporter importer(settings());
    importer.composeFile(QStringLiteral("F1"));
    // Two pallets result: P1 of shipment 7, and P1 of shipment 8, which holds both B1 and B2.
    EXPECT_EQ(importer.count(), 2);
    EXPECT_TRUE(importer.messages().isEmpty());
    EXPECT_TRUE(column(*dispenser, "SELECT ID FROM PALLET_T").isEmpty()); // composing writes nothing

    // If the write fails, its messages are printed to explain why.
    ASSERT_TRUE(importer.write()) << importer.messages().join(QLatin1Char('\n')).toStdString();

    // Read back through a connection of its own: only committed rows are visible there.
    auto check = test::openDatabase(folder.file(QStringLiteral("dispenser.fdb")));
    fb::Transaction t(*check);
    fb::Statement headers(t,
                          "SELECT ID, LINEA, DEPOSITANTE, SHIPMENTNUMBER, CRTONPLT, SEGNAPALLETKTW, IDPLT, "
                          "LUPLT, LAPLT, HPLT, VOLPLT, PESOPLT, TOTVOLPLT, TOTPESOPLT, OPERATORE "
                          "FROM PALLET_T ORDER BY ID");
    headers.execute();
    // Shipments in PROG_NR order: shipment 7 (id 2) first.
    ASSERT_TRUE(headers.fetch());
    EXPECT_EQ(headers.integer("ID"), 41);
    EXPECT_EQ(headers.text("LINEA"), QStringLiteral("Demo S.r.l."));
    EXPECT_EQ(headers.text("DEPOSITANTE"), QStringLiteral("DEP1"));
    EXPECT_EQ(headers.text("SHIPMENTNUMBER"), QStringLiteral("7"));
    EXPECT_TRUE(headers.isNull("CRTONPLT")); // no CRT_ON_PLT: no count, not 0
    // The mark joins P, the settings' prefix XY and the counter 123 padded to seven digits.
    EXPECT_EQ(headers.text("SEGNAPALLETKTW"), QStringLiteral("PXY0000123"));
    EXPECT_EQ(headers.text("IDPLT"), QStringLiteral("P1"));
    EXPECT_EQ(headers.decimal("LUPLT"), Decimal(120));
    EXPECT_EQ(headers.decimal("VOLPLT"), Decimal(1440, 3));
    // A total missing from the shipment is written as 0, unlike the carton count above.
    EXPECT_EQ(headers.decimal("TOTVOLPLT"), Decimal(0));
    EXPECT_EQ(headers.decimal("TOTPESOPLT"), Decimal(480125, 3));
    EXPECT_EQ(headers.integer("OPERATORE"), 5);
    ASSERT_TRUE(headers.fetch());
    EXPECT_EQ(headers.integer("ID"), 42);
    EXPECT_EQ(headers.text("SHIPMENTNUMBER"), QStringLiteral("8"));
    // Shipment 8's CRT_ON_PLT 3 and TOTVOLPLT 2.5 reach its header.
    EXPECT_EQ(headers.integer("CRTONPLT"), 3);
    EXPECT_EQ(headers.text("SEGNAPALLETKTW"), QStringLiteral("PXY0000124"));
    EXPECT_EQ(headers.decimal("TOTVOLPLT"), Decimal(25, 1));
    EXPECT_EQ(headers.decimal("TOTPESOPLT"), Decimal(0));
    EXPECT_FALSE(headers.fetch());

    // Rows follow their headers: B3 on pallet 41, then B1 and B2 on pallet 42, numbered 501 to
    // 503.
    EXPECT_EQ(
        column(*check, "SELECT ID_PALLET || ' ' || CODICEKTW_CRT || ' ' || ID_SEQUENZA FROM PALLET_R "
                       "ORDER BY ID_SEQUENZA"),
        (QStringList{QStringLiteral("41 B3 501"), QStringLiteral("42 B1 502"), QStringLiteral("42 B2 503")}));

    // Without company and depositor the header carries nulls, not empty texts.
    auto anonymous = settings(QString());
    anonymous.company.clear();
    TPalletImporter second(anonymous);
    second.composeFile(QStringLiteral("F2"));
    ASSERT_TRUE(second.write());
    // Id 43 and mark 125 continue the same generators, which carry over from the first importer to
    // the second.
    EXPECT_EQ(column(*check,
                     "SELECT COALESCE(LINEA, 'null') || ' ' || COALESCE(DEPOSITANTE, 'null') || ' ' || "
                     "SEGNAPALLETKTW FROM PALLET_T WHERE ID = 43"),
              QStringList{QStringLiteral("null null PXY0000125")});
}

TEST_F(PalletWriting, AFailedWriteCommitsNothing) {
    addShipment(1, QStringLiteral("F1"), 7);
    addCarton(onPallet(1, 1, "B1", "P1"));
    addCarton(onPallet(1, 2, "REJECTED", "P2"));
    // Rejects the row of the carton coded REJECTED, so writing pallet P2 fails after P1 is already
    // in.
    run(*dispenser,
        "ALTER TABLE PALLET_R ADD CONSTRAINT CK_PALLET_R_TEST CHECK (CODICEKTW_CRT <> 'REJECTED')");

    TPalletImporter importer(settings());
    importer.composeFile(QStringLiteral("F1"));
    // Composing does not touch the constraint, so both pallets are composed.
    ASSERT_EQ(importer.count(), 2);
    EXPECT_FALSE(importer.write());
    // The database error comes back as a single message that names the constraint.
    ASSERT_EQ(importer.messages().size(), 1);
    EXPECT_TRUE(importer.messages()[0].contains(QStringLiteral("CK_PALLET_R_TEST")))
        << importer.messages()[0].toStdString();

    // The first pallet was inserted before the failure: it went with the rollback.
    EXPECT_TRUE(column(*dispenser, "SELECT ID FROM PALLET_T").isEmpty());
    EXPECT_TRUE(column(*dispenser, "SELECT ID_PALLET FROM PALLET_R").isEmpty());
    // The numbers drawn are not given back.
    EXPECT_EQ(column(*dispenser, "SELECT GEN_ID(PALLET_T_ID, 0) FROM RDB$DATABASE"),
              QStringList{QStringLiteral("2")});
}

// F1 has a reportable carton plus pallets P1 and P2, F2 has only a carton without pallet data, and
// F3 has a pallet whose row the constraint rejects.
TEST_F(PalletWriting, TheAcquisitionReportsTheRegistrationInTheMemo) {
    addShipment(1, QStringLiteral("F1"), 7);
    addCarton({1, 1, "B1", nullptr, nullptr, "120"});
    addCarton(onPallet(1, 2, "B2", "P1"));
    addCarton(onPallet(1, 3, "B3", "P2"));
    addShipment(2, QStringLiteral("F2"), 8);
    addCarton({2, 1, "B4"});
    addShipment(3, QStringLiteral("F3"), 9);
    addCarton(onPallet(3, 1, "REJECTED", "P1"));
    run(*dispenser,
        "ALTER TABLE PALLET_R ADD CONSTRAINT CK_PALLET_R_TEST CHECK (CODICEKTW_CRT <> 'REJECTED')");

    struct Case {
        const char* file;
        // Number of registered pallets, or nullopt when the write fails.
        std::optional<int> result;
        QStringList memo; // after the empty line and "Verifica dati pallet"
    };
    const std::vector<Case> cases = {
        {"F1",
         2,
         {QStringLiteral("Rilevate segnalazioni:"),
          message(
              "Pratica Shipment No [03] 7 rilevata riga detail con dati pallet ma IDPLT [93] non valorizzato "
              "(Progressivo 1)"),
          QStringLiteral("Registrati 2 pallet")}},
        {"F2", 0, {QStringLiteral("Nessun pallet da registrare")}},
        {"F3",
         std::nullopt,
         {QStringLiteral("Registrazione pallet fallita:"), QStringLiteral("*CK_PALLET_R_TEST*")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::ScriptedInteraction user;
        // Each file gets fresh settings and a fresh ScriptedInteraction, which records the memo
        // lines and progress values.
        EXPECT_EQ(registerFilePallets(user, settings(), QString::fromLatin1(c.file)), c.result);
        ASSERT_EQ(user.memoLines.size(), c.memo.size() + 2)
            << user.memoLines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(user.memoLines[0], QString());
        EXPECT_EQ(user.memoLines[1], QStringLiteral("Verifica dati pallet"));
        for (int i = 0; i < c.memo.size(); ++i) {
            const QString& expected = c.memo[i];
            // A pattern between asterisks is matched as a substring: mid(1, size - 2) strips both,
            // so "*CK_PALLET_R_TEST*" looks for CK_PALLET_R_TEST.
            if (expected.startsWith(QLatin1Char('*')))
                EXPECT_TRUE(user.memoLines[i + 2].contains(expected.mid(1, expected.size() - 2)));
            else
                EXPECT_EQ(user.memoLines[i + 2], expected);
        }
        ASSERT_FALSE(user.progressValues.empty());
        EXPECT_EQ(user.progressValues.back(), -1); // the bar is hidden again
    }
    // Only F1's pallets remain: F2 wrote none, and F3's failed write was rolled back.
    EXPECT_EQ(column(*dispenser, "SELECT SHIPMENTNUMBER || ' ' || IDPLT FROM PALLET_T ORDER BY ID"),
              (QStringList{QStringLiteral("7 P1"), QStringLiteral("7 P2")}));
}

} // namespace

// The registration writes a shipment number's pallets before composing the next one. Two
// shipments may share a number (the import checks off make every line a shipment): their
// cartons with one IDPLT still make one pallet.
TEST_F(PalletWriting, TheRegistrationJoinsShipmentsThatShareANumber) {
    // Shipments 4 and 5 share number 10, so B1 and B2 must land on one P1 pallet, while shipment 6
    // (number 11) has both P1 and P2.
    addShipment(4, QStringLiteral("F4"), 10);
    addShipment(5, QStringLiteral("F4"), 10);
    addShipment(6, QStringLiteral("F4"), 11);
    addCarton(onPallet(4, 1, "B1", "P1"));
    addCarton(onPallet(5, 1, "B2", "P1"));
    addCarton(onPallet(6, 1, "B3", "P1"));
    addCarton(onPallet(6, 2, "B4", "P2"));

    test::ScriptedInteraction user;
    // Three pallets result: 10 P1, 11 P1 and 11 P2.
    EXPECT_EQ(registerFilePallets(user, settings(), QStringLiteral("F4")), 3);
    EXPECT_EQ(user.memoLines.last(), QStringLiteral("Registrati 3 pallet"));
    EXPECT_EQ(column(*dispenser,
                     "SELECT T.SHIPMENTNUMBER || ' ' || T.IDPLT || ' ' || R.CODICEKTW_CRT "
                     "FROM PALLET_T T JOIN PALLET_R R ON R.ID_PALLET = T.ID ORDER BY R.ID_SEQUENZA"),
              (QStringList{QStringLiteral("10 P1 B1"), QStringLiteral("10 P1 B2"), QStringLiteral("11 P1 B3"),
                           QStringLiteral("11 P2 B4")}));
    // The bar follows the shipments and ends hidden.
    EXPECT_TRUE(std::is_sorted(user.progressValues.begin(), user.progressValues.end() - 1));
    // The last value was left out of the sort check because it is -1, which hides the bar.
    EXPECT_EQ(user.progressValues.back(), -1);
}

// The cartons of a pallet that share a code go to the archive together: each still gets a row
// and a number of its own, in the order of the cartons, and a run ends where the code changes.
TEST_F(PalletWriting, CartonsSharingACodeKeepTheirOrderAndNumbers) {
    addShipment(7, QStringLiteral("F7"), 12);
    // B1 repeats on P1 around a B2, giving two runs of B1 on P1, and P2 then reuses B1 on another
    // pallet.
    addCarton(onPallet(7, 1, "B1", "P1"));
    addCarton(onPallet(7, 2, "B1", "P1"));
    addCarton(onPallet(7, 3, "B2", "P1"));
    addCarton(onPallet(7, 4, "B1", "P1"));
    addCarton(onPallet(7, 5, "B1", "P2"));
    // Row sequence numbers therefore start at 601 and follow the order of the cartons.
    run(*dispenser, "SET GENERATOR PALLET_R_ID_SEQUENZA TO 600");

    TPalletImporter importer(settings());
    importer.composeFile(QStringLiteral("F7"));
    ASSERT_TRUE(importer.write()) << importer.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(column(*dispenser,
                     "SELECT T.IDPLT || ' ' || R.CODICEKTW_CRT || ' ' || R.ID_SEQUENZA "
                     "FROM PALLET_T T JOIN PALLET_R R ON R.ID_PALLET = T.ID ORDER BY R.ID_SEQUENZA"),
              (QStringList{QStringLiteral("P1 B1 601"), QStringLiteral("P1 B1 602"), QStringLiteral("P1 B2 603"),
                           QStringLiteral("P1 B1 604"), QStringLiteral("P2 B1 605")}));
}
