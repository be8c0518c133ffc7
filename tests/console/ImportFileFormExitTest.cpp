/*
 * Tests the EXIT qualification section of the import form: its File Number field and its two
 * buttons, qualification and provisional valuation. One shipment with one carton is inserted
 * first. The test checks that both buttons refuse an empty field, then runs both on that shipment
 * and reads back the type and total weight written.
 */
#include "console/ui/ImportFileForm.h"
#include "tests/console/ConsoleFixture.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

// The section "Qualificazione EXIT": its two buttons on the File Number of its field.
TEST(ImportFileFormExit, QualificaAndValorizzazioneOnTheSectionsFileNumber) {
    ConsoleFixture f;
    {
        // The inserts commit in their own scope, before the form is built, so the form's queries
        // see them.
        fb::Transaction t(f.context->IBDatabase1());
        f.context->IBDatabase1().executeImmediate(
            t, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, TOT_QTY_SHIPMENT, TEL_CALL) "
               "VALUES (9101, 'SEZ', 1, 1, 1)");
        f.context->IBDatabase1().executeImmediate(t, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, "
                                                     "CODICE10_ORSETA, CRT_GROSS_WEIGHT, CRT_VOL) "
                                                     "VALUES (9101, 1, 'S1', 3, 0.2)");
        t.commit();
    }
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    auto* field = form.findChild<QLineEdit*>(QStringLiteral("Qualifica_Exit_EditCorvelaneName"));
    auto* qualifica = form.findChild<QPushButton*>(QStringLiteral("Qualifica_Exit_ButtonQualifica"));
    auto* valorizza =
        form.findChild<QPushButton*>(QStringLiteral("Qualifica_Exit_ButtonValorizzProvvisoria"));
    ASSERT_TRUE(field && qualifica && valorizza);

    // Without a File Number both refuse and give the field the focus.
    for (QPushButton* button : {qualifica, valorizza}) {
        f.ui.messages.clear();
        // Focus moves away from the field first, so the check proves the button put it back.
        form.setFocus();
        button->click();
        EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Specificare l'Corvelane File Number")});
        EXPECT_EQ(form.focusWidget(), field);
    }
    EXPECT_TRUE(f.ui.questions.isEmpty());

    field->setText(QStringLiteral("SEZ"));
    // Two yes answers, one for each button's confirmation question.
    f.ui.answers = {true, true};
    f.ui.messages.clear();
    qualifica->click();
    valorizza->click();
    EXPECT_EQ(f.ui.messageTexts(), (QStringList{QStringLiteral("Elaborazione completata"),
                                                QStringLiteral("Elaborazione completata")}));
    fb::Transaction t(f.context->IBDatabase1());
    fb::Statement shipment(t, "SELECT SHIPM_TYPE, TOT_WEIGHT_SHIPM FROM CORVELANE WHERE ID = 9101");
    shipment.execute();
    ASSERT_TRUE(shipment.fetch());
    // The qualification writes type "SA"; the valuation puts the carton weight into the shipment,
    // here the single carton's 3.
    EXPECT_EQ(shipment.text(0), QStringLiteral("SA"));
    EXPECT_EQ(shipment.decimal(1), Decimal(3));
}

} // namespace
