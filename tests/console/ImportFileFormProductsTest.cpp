/*
 * Tests the products section of the import form: its File Number field, its force checkbox and its
 * acquisition button. It inserts a cancelled shipment with one carton and a TABX setting, then
 * checks the warning for an empty field. It then runs the acquisition on F1 and reads back the
 * transferred flag and the rows written in the warehouse database.
 */
#include "console/ui/ImportFileForm.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/support/Databases.h"
#include "tests/support/PrintTo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvelane;

TEST(ImportFileForm, TheProductsSectionRunsTheAcquisitionAsTheUser) {
    test::ConsoleFixture f;
    {
        // Commits before the form is built, so its queries see these rows; GEN_ID takes the next
        // value of the TABX counter as the setting's code.
        fb::Transaction t(f.context->IBDatabase1());
        fb::Statement(t, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, STATUS_PRATICA) "
                         "VALUES (1, 'F1', 1, 'ANNULLATA')")
            .execute();
        fb::Statement(
            t, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, BARCODE_CLIENT) "
               "VALUES (1, 1, 'B1', 'C1')")
            .execute();
        fb::Statement(t, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                         "'PopolaTabAccessorie', '1')")
            .execute();
        t.commit();
    }
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    auto* field = form.findChild<QLineEdit*>(QStringLiteral("Import_ProdCol_EditCorvelaneName"));
    auto* run = form.findChild<QPushButton*>(QStringLiteral("Import_ProdCol_ButtonAcquisisci"));
    ASSERT_TRUE(field && run && form.findChild<QCheckBox*>(QStringLiteral("Import_ProdCol_ForzaAgg")));

    // An empty field: the warning, and the focus back to the field.
    run->click();
    EXPECT_TRUE(f.ui.shown(QStringLiteral("Specificare l'Corvelane File Number")));

    field->setText(QStringLiteral("F1"));
    // One yes answer for the confirmation the button asks.
    f.ui.answers = {true};
    run->click();
    EXPECT_TRUE(f.ui.shown(QStringLiteral("Elaborazione completata")))
        << f.ui.messageTexts().join('|').toStdString();
    // ORSETACOD always, the user as operator, the cancelled shipment marked too.
    {
        fb::Transaction t(f.context->IBDatabase1());
        // The shipment is marked as transferred even though its status is ANNULLATA.
        EXPECT_EQ(fb::Statement(t, "SELECT COUNT(*) FROM CORVELANE WHERE TRASFERITOPRODCOL = 1").scalarInt(),
                  1);
    }
    auto warehouse = test::openDatabase(f.warehouseDatabase());
    fb::Transaction t(*warehouse);
    // The carton's code B1 and its client barcode C1 land together in one ORSETACOD row.
    EXPECT_EQ(fb::Statement(t, "SELECT COUNT(*) FROM ORSETACOD WHERE BAR10 = 'B1' AND BARCODECLIENT = 'C1'")
                  .scalarInt(),
              1);
    EXPECT_EQ(fb::Statement(t, "SELECT OP2 FROM PRODCOL WHERE CODICEPRODCOLLO = 'B1'").scalarInt(), 1);
}
