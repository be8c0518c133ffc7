/*
 * Runs the entry rows of the quick transfer form on file F1 with two cartons, the sample document
 * and pallet PAL1. Product import runs first. Its repeat is refused with a warning about known
 * products until the force checkbox is set. Document creation then runs with a manual truck
 * reference. The click helper asserts that the named button exists, so a wrong name fails with
 * that name and not with a crash.
 */
#include "tests/warehouse/EntryFixture.h"
#include "warehouse/IngressoColli.h"
#include "warehouse/ui/TrasfRapidoForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

// An ASSERT in a void helper returns only from the helper; the test goes on after the failure.
void click(QWidget& form, const char* name) {
    auto* button = form.findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

TEST(TrasfRapidoForm, TheEntryRowsRunTheirStepsWithTheirFields) {
    EntryFixture f;
    f.addSampleAndPallet();
    f.addShipment(1, QStringLiteral("F1"), 1);
    // Two cartons, S1 and S2, so product import must write two PRODCOL rows.
    f.addCarton(1, 1, {.barcode = QStringLiteral("S1")});
    f.addCarton(1, 2, {.barcode = QStringLiteral("S2")});
    // Points the steps at the sample document and the pallet that addSampleAndPallet created.
    f.setGlobal(QStringLiteral("CodiceDocCampione"), QString::number(EntryFixture::kSample));
    f.setGlobal(QStringLiteral("PalletIngresso"), QStringLiteral("PAL1"));
    f.setGlobal(QStringLiteral("AssNumDocDaSegnaDoc"), QStringLiteral("1"));
    TTrasfRapidoForm form(f.dataModule, QStringLiteral("F1"), f.ui);

    f.ui.answers = {true};
    click(form, "ButtonImportProdottiCollo");
    EXPECT_TRUE(f.ui.shown(QStringLiteral("Elaborazione completata")))
        << f.ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(f.warehouseCount(QStringLiteral("SELECT COUNT(*) FROM PRODCOL")), 2);

    // Known products need the force flag.
    f.ui.messages.clear();
    // Repeat without the force flag: the products from the first run are now known, so the step
    // warns.
    click(form, "ButtonImportProdottiCollo");
    EXPECT_TRUE(f.ui.messageTexts().join('|').startsWith(
        QStringLiteral("Attenzione: sono stati rilevati dei prodotti")));
    form.findChild<QCheckBox*>(QStringLiteral("CheckForzaAggProdCol"))->setChecked(true);
    f.ui.messages.clear();
    f.ui.answers = {true};
    click(form, "ButtonImportProdottiCollo");
    EXPECT_TRUE(f.ui.shown(QStringLiteral("Elaborazione completata")));

    // The file has no truck reference: the red label rises after the checks.
    auto* label = form.findChild<QLabel*>(QStringLiteral("LabelAvvisoCreaDocIn"));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisibleTo(&form));
    // The apostrophe is expected back as an acute accent: L'Aquila is stored as L´Aquila in
    // REF_TRUCK_MAN.
    form.findChild<QLineEdit*>(QStringLiteral("EditRefTruckMan"))->setText(QStringLiteral("L'Aquila"));
    f.ui.messages.clear();
    f.ui.answers = {true};
    click(form, "ButtonCreaDocIn");
    EXPECT_TRUE(f.ui.shown(QStringLiteral("Elaborazione completata")))
        << f.ui.messageTexts().join('|').toStdString();
    // Both cartons of F1 land on pallet 500, which is PAL1.
    EXPECT_EQ(f.warehouseCount(QStringLiteral("SELECT COUNT(*) FROM DETTCOLL WHERE PALLET = 500")), 2);
    EXPECT_EQ(
        EntryFixture::text(f.documentsDatabase(),
                           QStringLiteral("SELECT REF_TRUCK_MAN FROM DOCSOL WHERE CORVELANE_NAME = 'F1'")),
        QStringLiteral("L´Aquila"));
    // The warning label appears only after document creation has run.
    EXPECT_TRUE(label->isVisibleTo(&form));
    EXPECT_EQ(label->text(), QString::fromUtf8(TIngressoColli::kTruckWarning));
}

} // namespace
