/*
 * Presses the exit qualification and special parcels rows of the quick transfer form for F1, with
 * one yes queued for each. With a depositor threshold of 5 and a shipment quantity of 6, the
 * shipment must come out as PLT. Its carton R1 must then be copied once into COLLISPECIALI with
 * that qualification. Both confirmations must be asked in this order.
 */
#include "tests/warehouse/ExitFixture.h"
#include "warehouse/ui/TrasfRapidoForm.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

// "Qualificazione Exit" and "Import colli speciali" of the quick transfer console run their
// steps on the console's File Number.
TEST(ExitConsoleRows, QualificazioneExitThenImportColliSpeciali) {
    ExitFixture f;
    f.setDepositor(5);
    f.setGlobal(QStringLiteral("ConfigQualificaExit"), QStringLiteral("1"));
    f.add({.id = 1, .progNr = 1, .quantity = 6});
    f.addCarton(1, 1, QStringLiteral("R1"));
    TTrasfRapidoForm form(f.dataModule, QStringLiteral("F1"), f.ui);
    f.ui.answers = {true, true};
    form.findChild<QPushButton*>(QStringLiteral("ButtonQualificazioneExit"))->click();
    form.findChild<QPushButton*>(QStringLiteral("ButtonImportColliSpeciali"))->click();
    EXPECT_EQ(f.ui.questions, (QStringList{QStringLiteral("Eseguire la qualifica di 1 spedizioni?"),
                                           QStringLiteral("Avviare l'importazione di 1 colli speciali?")}));
    EXPECT_EQ(f.shipmType(1), QStringLiteral("PLT"));
    EXPECT_EQ(
        f.count(f.dispenserArchive(), QStringLiteral("SELECT COUNT(*) FROM COLLISPECIALI WHERE "
                                                     "CODICECARTONE = 'R1' AND QUALIFICACARTONE = 'PLT'")),
        1);
}

} // namespace
