/*
 * Tests two buttons of the import form's barcode section. One opens the carton export dialog
 * modally; a zero-delay timer drives it, because the click does not return until the dialog
 * closes. The other asks before filling in missing barcodes, and the test answers no after
 * inserting one carton without a barcode.
 */
#include "export/ui/ExportCorveLaneForm.h"
#include "app/CorvelaneWiring.h"
#include "console/ui/ImportFileForm.h"
#include "tests/console/ConsoleFixture.h"
#include "frame/TabX.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvelane;

// "Export Corvelane" opens the carton export modally, for the console's user, on the
// newest barcode range; closing it stores the folder.
TEST(ImportFileForm, ExportCorvelaneOpensTheExportDialog) {
    test::ConsoleFixture f;
    f.setPerUser(QStringLiteral("DirExpCorveLane"), f.installation.home());
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    QString caption, first, folder;
    // The timer fires inside the dialog's own event loop, once the dialog is the active modal
    // widget. The lambda reads the caption and fields, changes the folder, then closes the dialog,
    // which lets click() return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TExportCorveLaneForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        caption = dialog->windowTitle();
        first = dialog->findChild<QLineEdit*>(QStringLiteral("EditBarcodeInizio"))->text();
        folder = dialog->findChild<QLineEdit*>(QStringLiteral("EditDirDest"))->text();
        dialog->findChild<QLineEdit*>(QStringLiteral("EditDirDest"))->setText(QStringLiteral("/altrove"));
        dialog->findChild<QPushButton*>(QStringLiteral("ButtonChiudi"))->click();
    });
    auto* button = form.findChild<QPushButton*>(QStringLiteral("Barcode_Zelko_ButtonExportCorvelane"));
    ASSERT_TRUE(button);
    button->click();
    // The caption carries the fixture's user and company.
    EXPECT_EQ(caption, QStringLiteral("Export CorveLane - Utente: demo - Ditta: Demo S.r.l."));
    EXPECT_EQ(first, QStringLiteral("DM0000001"));
    EXPECT_EQ(folder, f.installation.home());
    // Closing stores the folder typed in the dialog, not the one it opened with.
    EXPECT_EQ(f.perUser(QStringLiteral("DirExpCorveLane")), QStringLiteral("/altrove"));
}

// "Metti barcode Zelko dove manca" asks with the archive's counts and the demo's sign.
TEST(ImportFileForm, MettiBarcodeZelkoAsksAboutTheCartonsWithoutBarcode) {
    test::ConsoleFixture f;
    {
        fb::Transaction t(f.context->IBDatabase1());
        f.context->IBDatabase1().executeImmediate(
            t, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO) VALUES (9001, 1)");
        t.commit();
    }
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    // A no answer leaves the archive unchanged, so only the question's text is checked.
    f.ui.answers.push_back(false);
    auto* button = form.findChild<QPushButton*>(QStringLiteral("Barcode_Zelko_ButtonMettiBarcodeZelko"));
    ASSERT_TRUE(button);
    button->click();
    // On failure, prints the messages shown instead.
    ASSERT_EQ(f.ui.questions.size(), 1) << f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(f.ui.questions[0].contains(QStringLiteral("Totale record senza barcode: 1\r")));
    EXPECT_TRUE(f.ui.questions[0].contains(QStringLiteral("Sigla segna-cartone: \"DM\"")))
        << f.ui.questions[0].toStdString();
}
