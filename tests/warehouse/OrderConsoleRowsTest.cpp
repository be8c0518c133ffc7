/*
 * Drives the quick transfer form the way a user would: it finds widgets by object name and clicks
 * them, against an OrderFixture holding one shipment of file F19 without INFO4M. The import button
 * must honour the automatic-date checkbox and the date field. The picking button must honour the
 * carton-mode radio button. Both are checked by reading back the orders, the carton labels and the
 * questions asked.
 */
#include "tests/warehouse/OrderFixture.h"
#include "warehouse/ui/TrasfRapidoForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

// "Import ordini" and "Picking virtuale" of the quick transfer console run their steps with the
// parameters of their rows.
TEST(OrderConsoleRows, ImportOrdiniThenPickingVirtuale) {
    OrderFixture f;
    f.add({.id = 1, .progNr = 1, .cartons = {QStringLiteral("P1")}});
    TTrasfRapidoForm form(f.dataModule, QString::fromLatin1(OrderFixture::kFile), f.ui);
    auto* automatic = form.findChild<QCheckBox*>(QStringLiteral("CheckDataOrdAuto"));
    auto* date = form.findChild<QDateEdit*>(QStringLiteral("EditDataOrd"));
    // The test stops here if either widget is not found by that name.
    ASSERT_TRUE(automatic && date);

    // With the automatic date the shipment without INFO4M is left out: no order to make.
    automatic->setChecked(true);
    form.findChild<QPushButton*>(QStringLiteral("ButtonImportOrdini"))->click();
    EXPECT_EQ(f.ui.messageTexts().join(QLatin1Char('|')).toStdString(),
              "Non è stato individuato nessun ordine da acquisire per l'Corvelane File Number \"F19\"");

    automatic->setChecked(false);
    date->setDate(QDate(2024, 3, 12));
    // The import that finds no order asks nothing, so the Yes is queued only now, for the import
    // with a manual date.
    f.ui.answers.push_back(true);
    form.findChild<QPushButton*>(QStringLiteral("ButtonImportOrdini"))->click();
    // The order takes the date chosen in the form, not the fixture's default.
    EXPECT_EQ(
        f.warehouseColumn(QStringLiteral("SELECT DATA FROM ORDINI")).join(QLatin1Char('|')).toStdString(),
        "2024-03-12");

    form.findChild<QRadioButton*>(QStringLiteral("RadioModoGenCartone_1"))->setChecked(true);
    f.ui.answers.push_back(true);
    form.findChild<QPushButton*>(QStringLiteral("ButtonPickingVirtuale"))->click();
    // With RadioModoGenCartone_1 chosen, the carton label is DM000001 rather than the parcel
    // serial P1.
    EXPECT_EQ(f.warehouseColumn(QStringLiteral("SELECT SEGNAPK FROM CARTONIPKLIST"))
                  .join(QLatin1Char('|'))
                  .toStdString(),
              "DM000001");
    // Only the two successful runs asked, one question each.
    EXPECT_EQ(f.ui.questions.join(QLatin1Char('|')).toStdString(),
              "Avviare l'importazione di 1 ordini?|Avviare il picking virtuale di 1 ordini?");
}

} // namespace
