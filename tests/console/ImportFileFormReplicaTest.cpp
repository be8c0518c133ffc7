/*
 * Tests the import form in work type 1: a placed generated file acquired through "Acquisisci",
 * then the return update button. The archive holds shipment RF1 with phone 02 111, and the file
 * carries one carton line for it with phone 02 999 in field 17. The phone read back shows whether
 * the acquisition wrote through to the shipment.
 */
#include "app/CorvelaneWiring.h"
#include "console/ImportConsole.h"
#include "console/ui/ImportFileForm.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/Databases.h"
#include "tests/support/ShipmentLines.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// A missing button fails the test with its name and returns only from this helper.
void click(QWidget& form, const char* name) {
    auto* button = form.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(button) << name;
    button->click();
}

} // namespace

// In Replica work a generated file goes through "Acquisisci" into the history and, in the mode
// the console starts with (Standard), back into its shipment; "Agg. ritorno Replica" then finds
// nothing left.
TEST(ImportFileFormReplica, AcquisisciAndTheReturnButtonWorkOnTheHistory) {
    test::ConsoleFixture f;
    // Work type 1, with a file not chosen by hand, sends Acquisisci down the generated-file path.
    f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("1"));
    test::execute(f.context->IBDatabase1(),
                  QStringLiteral("INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, "
                                 "PHONE) VALUES (1, 'RF1', 7, '02 111')"));
    test::TestFolder folder;
    const QString file = folder.file(QStringLiteral("replica.csv"));
    ASSERT_TRUE(test::writeShipmentFile(file, {QByteArrayLiteral("01_FileNumber;02_Date;03_ShipmentNO"),
                                               test::shipmentFileLine(test::cartonFields(
                                                   QStringLiteral("RF1"), 7, QStringLiteral("DM71"),
                                                   QStringLiteral("1"), {{17, QStringLiteral("02 999")}}))}));
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    // The file is placed, not chosen, so the console does not mark it as hand-picked.
    form.console().placeGeneratedFile(file);

    click(form, "Import_Corvelane_ButtonAcquisisci");

    EXPECT_TRUE(f.ui.memoLines.contains(QStringLiteral("Import completato")));
    EXPECT_TRUE(f.ui.memoLines.contains(QStringLiteral("Invoco aggiornamento di corvelane")));
    EXPECT_TRUE(f.ui.shown(QStringLiteral("Aggiornamento completato\nCoinvolte 1 pratiche")))
        << f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    // The shipment's phone now holds the file's value.
    EXPECT_EQ(
        test::rows(f.context->IBDatabase1(), QStringLiteral("SELECT PHONE FROM CORVELANE WHERE ID = 1")),
        QStringList({"02 999"}));

    click(form, "Import_Corvelane_ButtonAggRitornoReplica");

    // Acquisisci already applied everything, so the return update finds no shipment left.
    EXPECT_TRUE(f.ui.shown(QStringLiteral("Nessuna pratica da aggiornare")));
}
