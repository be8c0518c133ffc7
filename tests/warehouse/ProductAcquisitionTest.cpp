/*
 * Tests the product acquisition, which reads a file's cartons from the archive, writes product
 * rows into the warehouse tables PRODCOL and ORSETACOD, and then marks the file's shipments as
 * transferred. The ProductAcquisition fixture wraps an EntryFixture. Its run queues a yes answer
 * for the confirmation question and drives TAcquisizioneProdCol through OperationRunner. Its
 * flagged counts the archive rows marked as transferred today. Each test seeds shipments, cartons
 * and sometimes existing warehouse rows or globals, then checks the outcome, the memo lines shown
 * to the user and the rows left in both databases.
 */
#include "tests/warehouse/EntryFixture.h"
#include "warehouse/AcquisizioneProdCol.h"
#include "warehouse/OperationRunner.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = OperationResult::Outcome;
using Variant = TAcquisizioneProdCol::Variant;

namespace {

// Expected refusal message when a product is already held for this depositor and force update is
// off. It is compared verbatim, so the operation's wording and this text must change together.
const QString kAlreadyPresent =
    QStringLiteral("Attenzione: sono stati rilevati dei prodotti già presenti. Per procedere con "
                   "l'elaborazione è necessario "
                   "settare il flag \"Forza aggiornamento barcode già acquisiti\"");

struct ProductAcquisition : ::testing::Test {
    EntryFixture f;

    // Queues one yes answer before each run, so every call in a test gets its own answer to the
    // confirmation question. Without arguments it runs the quick transfer variant on file F1.
    OperationResult run(bool force, Variant variant = Variant::QuickTransfer,
                        const QString& fileNumber = QStringLiteral("F1")) {
        f.ui.answers.push_back(true);
        return OperationRunner(f.ui).run(std::make_unique<TAcquisizioneProdCol>(
            f.dataModule, f.ui, TAcquisizioneProdCol::Request{fileNumber, force, variant}));
    }
    QString warehouseText(const QString& sql) { return EntryFixture::text(f.warehouseDatabase(), sql); }
    // Counts the file's shipment rows with TRASFERITOPRODCOL = 1 and today's DATATRASFPRODCOL. A
    // result of 0 means the file was not marked. The count is per shipment row, so a file with two
    // shipments can reach 2, as the last test shows.
    qint64 flagged(const QString& fileNumber = QStringLiteral("F1")) {
        return f.archiveCount(QStringLiteral("SELECT COUNT(*) FROM CORVELANE WHERE CORVELANE_NAME = '%1' AND "
                                             "TRASFERITOPRODCOL = 1 AND DATATRASFPRODCOL = CURRENT_DATE")
                                  .arg(fileNumber));
    }
};

TEST_F(ProductAcquisition, InsertsUpdatesOrRefusesByWhatIsKnownAndForceUpdate) {
    enum class Known { Nowhere, ThisDepositor, OtherDepositor };
    // Only a product already present for this depositor (DEMO) with force off is refused. A
    // PRODCOL row held for another depositor does not count as present, so that case inserts a new
    // DEMO row next to it.
    const struct {
        Known known;
        bool force;
        Outcome outcome;
    } cases[] = {
        {Known::Nowhere, false, Outcome::Done},          {Known::Nowhere, true, Outcome::Done},
        {Known::ThisDepositor, false, Outcome::Refused}, {Known::ThisDepositor, true, Outcome::Done},
        {Known::OtherDepositor, false, Outcome::Done},   {Known::OtherDepositor, true, Outcome::Done},
    };
    // The case number gives each case its own shipment id, file name Fn and barcode BCn, so rows
    // left by earlier cases in the shared fixture never match later checks.
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        SCOPED_TRACE(n);
        const QString file = QStringLiteral("F%1").arg(n);
        const QString barcode = QStringLiteral("BC%1").arg(n);
        f.addShipment(n, file, 1);
        // Two cartons carry the same barcode, so the expected single PRODCOL row shows that
        // products are written per barcode, not per carton.
        f.addCarton(n, 1,
                    {.barcode = barcode, .model = QStringLiteral("SNK"), .color = QStringLiteral("Nero")});
        f.addCarton(n, 2,
                    {.barcode = barcode, .model = QStringLiteral("SNK"), .color = QStringLiteral("Nero")});
        // Only the ThisDepositor case seeds ORSETACOD with 'VECCHIO' file names. This lets the
        // later check show that an update keeps NOMEFILEINIZIALE and replaces NOMEULTIMOFILE.
        if (c.known == Known::ThisDepositor) {
            EntryFixture::run(
                f.warehouseDatabase(),
                QStringLiteral("INSERT INTO ORSETACOD (ID, NOMEFILEINIZIALE, NOMEULTIMOFILE, BAR10, "
                               "ARTICLE) VALUES (%1, 'VECCHIO', 'VECCHIO', '%2', 'OLD')")
                    .arg(1000 + n)
                    .arg(barcode));
        }
        // The existing PRODCOL row has OP1 = OP2 = 5 and the description 'vecchia'. Its depositor
        // is DEMO or ALTRO, which decides whether the operation sees the product as present.
        if (c.known != Known::Nowhere) {
            EntryFixture::run(
                f.warehouseDatabase(),
                QStringLiteral("INSERT INTO PRODCOL (CODICEPRODCOLLO, CODICEDEPOSITANTE, DESCRIZIONE, "
                               "OP1, OP2) VALUES ('%1', '%2', 'vecchia', 5, 5)")
                    .arg(barcode,
                         c.known == Known::ThisDepositor ? QStringLiteral("DEMO") : QStringLiteral("ALTRO")));
        }
        // Operator 7 is the value expected in OP2 of every written row, and in OP1 of newly
        // inserted rows.
        f.setGlobal(QStringLiteral("OpRifFunzEst"), QStringLiteral("7"));
        // Cleared so the memo checks see only this case's lines.
        f.ui.memoLines.clear();
        const OperationResult result = run(c.force, Variant::QuickTransfer, file);
        ASSERT_EQ(result.outcome, c.outcome) << result.message.toStdString();

        const QString demoRow =
            QStringLiteral(" FROM PRODCOL WHERE CODICEPRODCOLLO = '%1' AND CODICEDEPOSITANTE = 'DEMO'")
                .arg(barcode);
        // A refusal writes nothing: the description stays 'vecchia', ORSETACOD keeps 'VECCHIO' and
        // the file stays unmarked. The continue skips the success checks below.
        if (c.outcome == Outcome::Refused) {
            EXPECT_EQ(result.message, kAlreadyPresent);
            EXPECT_TRUE(f.ui.memoLines.contains(
                QStringLiteral("- Dati già presenti in ORSETACOD e/o PRODCOL per il prodotto")));
            EXPECT_TRUE(f.ui.memoLines.contains(QStringLiteral("BARCODE: \"%1\"").arg(barcode)));
            EXPECT_EQ(warehouseText(QStringLiteral("SELECT DESCRIZIONE") + demoRow),
                      QStringLiteral("vecchia"));
            EXPECT_EQ(
                warehouseText(
                    QStringLiteral("SELECT NOMEULTIMOFILE FROM ORSETACOD WHERE BAR10 = '%1'").arg(barcode)),
                QStringLiteral("VECCHIO"));
            EXPECT_EQ(flagged(file), 0);
            continue;
        }
        // Two cartons of one product: one row each.
        EXPECT_EQ(f.warehouseCount(QStringLiteral("SELECT COUNT(*)") + demoRow), 1);
        // The description is model and colour joined by a space, and OP2 is operator 7. The
        // classifications, the second description and the value are not set in the addCarton
        // calls, so they come from the fixture's carton defaults.
        EXPECT_EQ(
            warehouseText(QStringLiteral("SELECT DESCRIZIONE || '|' || ARTICOLO || '|' || CLASSIFICAZIONE1 "
                                         "|| '|' || CLASSIFICAZIONE2 || '|' || CLASSIFICAZIONE3 || '|' || "
                                         "DESCRIZIONE2 || '|' || VALORE || '|' || OP2") +
                          demoRow),
            QStringLiteral("SNK Nero|SNK|Scarpa|P1|A12|Assortimento 12|10.00|7"));
        // An updated row keeps its OP1 of 5, while a newly inserted DEMO row takes the operator,
        // 7. OtherDepositor inserts, so it gets 7.
        EXPECT_EQ(warehouseText(QStringLiteral("SELECT OP1") + demoRow),
                  c.known == Known::ThisDepositor ? QStringLiteral("5") : QStringLiteral("7"));
        // The initial file name is kept on update and set to this file on insert. The last file
        // name is always this file. For case 5 (OtherDepositor, no force) the expected text is
        // "F5|F5|SNK|12".
        EXPECT_EQ(
            warehouseText(QStringLiteral("SELECT NOMEFILEINIZIALE || '|' || NOMEULTIMOFILE || '|' || ARTICLE "
                                         "|| '|' || X FROM ORSETACOD WHERE BAR10 = '%1'")
                              .arg(barcode)),
            (c.known == Known::ThisDepositor ? QStringLiteral("VECCHIO|") : file + QLatin1Char('|')) + file +
                QStringLiteral("|SNK|12"));
        // The other depositor's row is left as it was.
        if (c.known == Known::OtherDepositor) {
            EXPECT_EQ(warehouseText(
                          QStringLiteral("SELECT DESCRIZIONE FROM PRODCOL WHERE CODICEPRODCOLLO = '%1' AND "
                                         "CODICEDEPOSITANTE = 'ALTRO'")
                              .arg(barcode)),
                      QStringLiteral("vecchia"));
        }
        EXPECT_EQ(flagged(file), 1);
        // On success the final memo line is the completion message.
        EXPECT_EQ(f.ui.memoLines.last(), QStringLiteral("Import terminato"));
    }
}

TEST_F(ProductAcquisition, PopolaTabAccessorieLeavesOrsetacodAlone) {
    // With PopolaTabAccessorie set, ORSETACOD is neither checked for presence nor written. A
    // barcode known only there is therefore counted as new, and its row keeps its old file name.
    f.setGlobal(QStringLiteral("PopolaTabAccessorie"), QStringLiteral("1"));
    f.addShipment(1, QStringLiteral("F1"), 1);
    f.addCarton(1, 1, {.barcode = QStringLiteral("B1")});
    // Known to ORSETACOD only: not looked at, so not present.
    EntryFixture::run(f.warehouseDatabase(),
                      QStringLiteral("INSERT INTO ORSETACOD (ID, NOMEULTIMOFILE, BAR10) "
                                     "VALUES (1, 'VECCHIO', 'B1')"));
    const OperationResult result = run(false);
    ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    // The confirmation question gives the total number of products and how many are already
    // present. Here the present count is 0 although ORSETACOD holds B1.
    EXPECT_EQ(f.ui.questions.last(),
              QStringLiteral("Avviare l'importazione di 1 prodotti? (0 di questi sono già presenti)"));
    EXPECT_EQ(f.warehouseCount(QStringLiteral("SELECT COUNT(*) FROM ORSETACOD")), 1);
    EXPECT_EQ(warehouseText(QStringLiteral("SELECT NOMEULTIMOFILE FROM ORSETACOD")),
              QStringLiteral("VECCHIO"));
    EXPECT_EQ(f.warehouseCount(QStringLiteral("SELECT COUNT(*) FROM PRODCOL WHERE CODICEPRODCOLLO = 'B1'")),
              1);
}

// descrizione joins model and colour with one space, treating a missing part like an empty one.
// Only when both parts are empty or missing does it return nullopt. For example, (nullopt, "Nero")
// gives " Nero" and ("SNK", nullopt) gives "SNK ".
TEST_F(ProductAcquisition, DescrizioneJoinsModelAndColour) {
    const struct {
        std::optional<QString> model, color, expected;
    } cases[] = {
        {QStringLiteral("SNK"), QStringLiteral("Nero"), QStringLiteral("SNK Nero")},
        {QString(), QStringLiteral("Nero"), QStringLiteral(" Nero")},
        {std::nullopt, QStringLiteral("Nero"), QStringLiteral(" Nero")},
        {QStringLiteral("SNK"), std::nullopt, QStringLiteral("SNK ")},
        {QString(), QString(), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAcquisizioneProdCol::descrizione(c.model, c.color), c.expected);
}

// Carton 2 has no barcode, so both its ORSETACOD and its PRODCOL insert fail, giving the count of
// 2 errors. B1 and B3 are still written, and any error leaves the file unmarked.
TEST_F(ProductAcquisition, AFailingRowIsLoggedTheOthersKeptAndTheFileLeftUnmarked) {
    f.addShipment(1, QStringLiteral("F1"), 1);
    f.addCarton(1, 1, {.barcode = QStringLiteral("B1")});
    f.addCarton(1, 2, {.barcode = std::nullopt});
    f.addCarton(1, 3, {.barcode = QStringLiteral("B3")});
    const OperationResult result = run(false);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(
        result.message,
        QStringLiteral("Import terminato con 2 errori: il file \"F1\" non è stato segnato come trasferito"));
    EXPECT_TRUE(f.ui.memoLines.contains(
        QStringLiteral("- Errore durante l'inserimento in ORSETACOD del prodotto \"\":")));
    EXPECT_TRUE(f.ui.memoLines.contains(
        QStringLiteral("- Errore durante l'inserimento in PRODCOL del prodotto \"\":")));
    EXPECT_EQ(f.warehouseCount(
                  QStringLiteral("SELECT COUNT(*) FROM PRODCOL WHERE CODICEPRODCOLLO IN ('B1', 'B3')")),
              2);
    EXPECT_EQ(f.warehouseCount(QStringLiteral("SELECT COUNT(*) FROM ORSETACOD WHERE BAR10 IN ('B1', 'B3')")),
              2);
    EXPECT_EQ(flagged(), 0);

    // The carton is mended; force update completes the file.
    f.archiveRun(
        QStringLiteral("UPDATE CORVELANE_COLLI SET CODICE10_ORSETA = 'B2' WHERE CODICE10_ORSETA IS NULL"));
    EXPECT_EQ(run(true).outcome, Outcome::Done);
    EXPECT_EQ(flagged(), 1);
}

TEST_F(ProductAcquisition, TheImportConsoleWritesTheUserAndMarksCancelledShipmentsToo) {
    f.setGlobal(QStringLiteral("OpRifFunzEst"), QStringLiteral("7"));
    f.setGlobal(QStringLiteral("PopolaTabAccessorie"), QStringLiteral("1"));
    f.addShipment(1, QStringLiteral("F1"), 1);
    // The second shipment of F1 is cancelled. flagged counts both of F1's rows, so a value of 2
    // means the cancelled shipment was marked as well.
    f.addShipment(2, QStringLiteral("F1"), 2, {}, QStringLiteral("ANNULLATA"));
    f.addCarton(1, 1, {.barcode = QStringLiteral("B1"), .barcodeClient = QStringLiteral("C1")});
    f.addCarton(2, 1, {.barcode = QStringLiteral("B2")});
    // The quick transfer runs first and the console second, and both use force because the second
    // run finds the products the first one wrote. The quick transfer writes OP2 = 7, leaves the
    // client barcode empty under PopolaTabAccessorie and marks only the live shipment. The console
    // writes OP2 = 1 and C1, and marks both shipments.
    for (Variant variant : {Variant::QuickTransfer, Variant::ImportConsole}) {
        const bool console = variant == Variant::ImportConsole;
        SCOPED_TRACE(console);
        const OperationResult result = run(true, variant);
        ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
        EXPECT_EQ(warehouseText(QStringLiteral("SELECT OP2 FROM PRODCOL WHERE CODICEPRODCOLLO = 'B1'")),
                  console ? QStringLiteral("1") : QStringLiteral("7"));
        // The console always fills ORSETACOD, with the client barcode.
        EXPECT_EQ(warehouseText(QStringLiteral("SELECT BARCODECLIENT FROM ORSETACOD WHERE BAR10 = 'B1'")),
                  console ? QStringLiteral("C1") : QString());
        EXPECT_EQ(flagged(), console ? 2 : 1);
    }
}

} // namespace
