/*
 * Drives the inbound import form over a fixture with two staged rows. A document in error stays
 * out of every selection path (preselection, F3, double click, select all) and is drawn
 * differently. A missing depositor setting disables acquisition and is reported in the memo.
 */
#include "replica/inbound/ui/TEntrateReplicaForm.h"

#include "tests/replica_inbound/ReceiptFixture.h"
#include "tests/support/DatabaseQueries.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

QPushButton* buttonOf(QWidget& form, const char* name) {
    return form.findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST(EntrateReplicaForm, ADocumentInErrorCannotBeSelected) {
    ReceiptFixture f;
    f.stage(ReceiptFixture::Staged{});
    ReceiptFixture::Staged unknown;
    unknown.number = "R2";
    unknown.type = "XX";
    unknown.barcode = "DM0002";
    // Unknown type XX puts document R2 in error, while the default staged row stays clean.
    f.stage(unknown);

    TEntrateReplicaForm form(*f.dataModule, &f.ui);
    form.show();
    EXPECT_EQ(form.windowTitle(),
              QStringLiteral("Import entrate da Replica - Utente: demo - Ditta: Demo S.r.l."));
    ASSERT_TRUE(form.acquireButton()->isEnabled());
    QTableWidget* documents = form.documentsGrid();
    ASSERT_EQ(documents->rowCount(), 2);
    // Only the clean document, progressivo 1, is preselected.
    EXPECT_EQ(form.session().selection(), QStringList{"1"});

    // F3 on the document in error, then a double click on the good one.
    documents->setCurrentCell(1, 0);
    // Changing the current document row refills the carton grid with that document's cartons.
    EXPECT_EQ(form.cartonsGrid()->item(0, 1)->text(), QStringLiteral("DM0002"));
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(documents, &f3);
    EXPECT_EQ(f.ui.messageTexts(), QStringList{"Entrata non selezionabile"});
    documents->setCurrentCell(0, 0);
    // A double click toggles the clean document, so the preselected one is now removed.
    Q_EMIT documents->cellDoubleClicked(0, 0);
    EXPECT_TRUE(form.session().selection().isEmpty());

    buttonOf(form, "ButtonSelezTutto")->click();
    EXPECT_EQ(form.session().selection(), QStringList{"1"});
    // After select all, the document in error keeps a background different from the selected one.
    EXPECT_NE(documents->item(1, 1)->background(), documents->item(0, 1)->background());
    buttonOf(form, "ButtonDeselezTutto")->click();
    EXPECT_TRUE(form.session().selection().isEmpty());
}

TEST(EntrateReplicaForm, AStartUpErrorGoesToTheMemoAndDisablesTheAcquisition) {
    ReceiptFixture f;
    // Clearing DepositanteDepotrix before the form opens makes its start-up check fail.
    f.context->SettaValoreTabX(QStringLiteral("DepositanteDepotrix"), QString(), false);
    TEntrateReplicaForm form(*f.dataModule, &f.ui);
    form.show();
    EXPECT_FALSE(form.acquireButton()->isEnabled());
    EXPECT_EQ(f.ui.memoLines, QStringList{"Manca l'impostazione del depositante Depotrix"});
}

} // namespace
