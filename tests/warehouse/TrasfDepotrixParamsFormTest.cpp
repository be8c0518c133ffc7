/*
 * Drives the TTrasfDepotrixParamsForm dialog through its named child widgets. On construction the
 * dialog shows the stored keys, and its title carries the fixture's user and company. OK shows the
 * first broken rule's message through the fixture ui and keeps the dialog open, or saves and
 * accepts. Cancel rejects the dialog without writing anything.
 */
#include "warehouse/ui/TrasfDepotrixParamsForm.h"
#include "tests/warehouse/WarehouseFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

TEST(TrasfDepotrixParamsForm, ShowsTheStoredKeysAndItsGroups) {
    WarehouseFixture f;
    f.setGlobal(QStringLiteral("TrasfDepotrixParams_LisPrel"), QStringLiteral("1"));
    f.setGlobal(QStringLiteral("TrasfDepotrixParams_PalletIngresso"), QStringLiteral("P01"));
    // The form reads the keys when it is built, so the globals have to be set before construction.
    TTrasfDepotrixParamsForm form(f.dataModule, f.ui);
    EXPECT_EQ(
        form.windowTitle(),
        QStringLiteral("Configurazione trasferimento rapido automatico - Utente: demo - Ditta: Demo S.r.l."));
    for (const char* group :
         {"GroupIngresso", "GroupQualificazione", "GroupImportOrdini", "GroupPacking", "GroupLisPrel"})
        EXPECT_NE(form.findChild<QGroupBox*>(QLatin1String(group)), nullptr) << group;
    EXPECT_TRUE(form.findChild<QCheckBox*>(QStringLiteral("CheckLisPrel"))->isChecked());
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditPalletIngresso"))->text(),
              QStringLiteral("P01"));
    // No TipoRifDocConf key is stored, so the combo shows its first entry.
    EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("ComboTipoRifDocConf"))->currentText(),
              QStringLiteral("Nessuno"));
}

TEST(TrasfDepotrixParamsForm, OkWarnsOfTheFirstBrokenRuleAndStaysOpenThenSaves) {
    WarehouseFixture f;
    TTrasfDepotrixParamsForm form(f.dataModule, f.ui);
    form.show();
    // Index 1 turns the parcel exit on while CheckLisPrel is still off, which breaks the pick-list
    // rule.
    form.findChild<QComboBox*>(QStringLiteral("ComboUscitaColli"))->setCurrentIndex(1);
    form.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
    EXPECT_TRUE(f.ui.shown(
        QStringLiteral("Senza la creazione delle liste di prelievo, non è ammessa l'uscita dei colli")));
    EXPECT_TRUE(form.isVisible());
    // An empty QString means the key was never written by the refused OK.
    EXPECT_EQ(f.global(QStringLiteral("TrasfDepotrixParams_UscitaColli")), QString());

    // Once the rule holds, OK accepts the dialog and writes both keys as "1".
    form.findChild<QCheckBox*>(QStringLiteral("CheckLisPrel"))->setChecked(true);
    form.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(f.global(QStringLiteral("TrasfDepotrixParams_UscitaColli")), QStringLiteral("1"));
    EXPECT_EQ(f.global(QStringLiteral("TrasfDepotrixParams_LisPrel")), QStringLiteral("1"));
}

TEST(TrasfDepotrixParamsForm, CancelStoresNothing) {
    WarehouseFixture f;
    TTrasfDepotrixParamsForm form(f.dataModule, f.ui);
    form.show();
    form.findChild<QCheckBox*>(QStringLiteral("CheckPacking"))->setChecked(true);
    form.findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // The box checked before Cancel leaves the Packing key unset.
    EXPECT_EQ(f.global(QStringLiteral("TrasfDepotrixParams_Packing")), QString());
}

} // namespace
