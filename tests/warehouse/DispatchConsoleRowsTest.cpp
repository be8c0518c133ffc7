/*
 * Drives the quick transfer form through three of its rows on one fixture whose order has already
 * been imported and picked. Before each click the test queues on the fixture's UI stub the replies
 * that the step will ask for. Each step is then checked in the warehouse database. The steps share
 * the same data and run in this order: pallet positioning, order confirmation, then linking orders
 * to a picking list. At the end the recorded questions must be exactly the three confirmations, in
 * order, with no unexpected UI call.
 */
#include "tests/support/PrintTo.h"
#include "tests/warehouse/OrderFixture.h"
#include "warehouse/ui/TrasfRapidoForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

// "Posiziona pallet", "Conferma ordini" and "Collega ord. a lista prel." of the quick transfer
// console run their steps with the parameters of their rows.
TEST(DispatchConsoleRows, PositionConfirmAndListWithTheRowsParameters) {
    OrderFixture f;
    // Pallet 2 is marked as entered but has no position, so the positioning row has something to
    // place.
    f.warehouse(QStringLiteral("UPDATE PALLET SET ENTRATO = 1, POSIZIONE = NULL WHERE CODICE = 2"));
    // An active position EFG3HI exists; the first assertion expects pallet 2 to end up there.
    f.warehouse(QStringLiteral("INSERT INTO POSIZ (CODICE, ATTIVA, ESTENDIA) VALUES ('EFG3HI', 1, 1)"));
    f.add({.id = 1, .progNr = 1, .cartons = {QStringLiteral("P1")}});
    ASSERT_EQ(f.importOrders().outcome, OperationResult::Outcome::Done);
    ASSERT_EQ(f.pick().outcome, OperationResult::Outcome::Done);
    // Drops the questions asked during import and pick, so the final check sees only the form's
    // three.
    f.ui.questions.clear();

    TTrasfRapidoForm form(f.dataModule, QString::fromLatin1(OrderFixture::kFile), f.ui);
    auto button = [&](const char* name) { return form.findChild<QPushButton*>(QLatin1String(name)); };
    form.findChild<QLineEdit*>(QStringLiteral("EditPalletIngresso"))->setText(QStringLiteral("PAL2"));
    form.findChild<QLineEdit*>(QStringLiteral("EditUbicazionePallet"))->setText(QStringLiteral("ABCDEFGHIJKL"));
    // Reply for a field prompt raised by positioning; the expected position EFG3HI differs from
    // the typed location, so the step must combine the typed text with this reply.
    f.ui.fields.push_back(QStringList{QStringLiteral("3")});
    // Yes to the positioning confirmation; each later click queues its own yes.
    f.ui.answers.push_back(true);
    button("ButtonPosizionaPallet")->click();
    EXPECT_EQ(f.warehouseColumn(QStringLiteral("SELECT POSIZIONE FROM PALLET WHERE CODICE = 2")),
              QStringList{QStringLiteral("EFG3HI")});

    form.findChild<QLineEdit*>(QStringLiteral("EditNumDoc"))->setText(QStringLiteral("F9"));
    // With the first choice of this radio group, the typed document number F9 must reach
    // NUMEROFATTURADEP.
    form.findChild<QRadioButton*>(QStringLiteral("RadioDDTDepSuNumDoc_0"))->setChecked(true);
    f.ui.answers.push_back(true);
    button("ButtonConfermaOrdini")->click();
    EXPECT_EQ(f.warehouseColumn(QStringLiteral("SELECT NUMEROFATTURADEP FROM LANCILAVORAZIONE")),
              QStringList{QStringLiteral("F9")});

    form.findChild<QCheckBox*>(QStringLiteral("CheckGeneraUscita"))->setChecked(true);
    form.findChild<QRadioButton*>(QStringLiteral("RadioAssDataSped_1"))->setChecked(true);
    f.ui.answers.push_back(true);
    button("ButtonCollegaOrdListaPrel")->click();
    // COALESCE turns a missing value into 0 or '-', so one string checks both USCITO and
    // DATASPEDIZIONE: the literal 1: followed by today's date as yyyy-MM-dd.
    EXPECT_EQ(f.warehouseColumn(QStringLiteral("SELECT COALESCE(USCITO, 0) || ':' || "
                                               "COALESCE(DATASPEDIZIONE, '-') FROM DETTCOLL "
                                               "WHERE CODICEABARRE = 'P1'")),
              QStringList{QDate::currentDate().toString(QStringLiteral("'1:'yyyy-MM-dd"))});
    // Linking the orders must leave the mass exit button hidden.
    EXPECT_FALSE(button("ButtonUscitaMassiva")->isVisibleTo(&form));
    EXPECT_EQ(f.ui.questions,
              (QStringList{QStringLiteral("Effettuare il posizionamento del pallet \"PAL2\" sulla posizione "
                                          "\"EFG3HI\"?"),
                           QStringLiteral("Avviare la conferma di 1 ordini?"),
                           QStringLiteral("Avviare la creazione di 1 liste di prelievo?")}));
    // On failure, every unexpected UI call is printed joined with '|'.
    EXPECT_TRUE(f.ui.unexpected.isEmpty()) << f.ui.unexpected.join(QLatin1Char('|')).toStdString();
}

} // namespace
