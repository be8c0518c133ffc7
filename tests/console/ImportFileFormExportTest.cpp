#include "export/ui/ExportCorveLaneForm.h"
#include "app/CorvelaneWiring.h"
#include "console/ui/ImportFileForm.h"
#include "tests/console/ConsoleFixture.h"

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
    EXPECT_EQ(caption, QStringLiteral("Export CorveLane - Utente: demo - Ditta: Demo S.r.l."));
    EXPECT_EQ(first, QStringLiteral("DM0000001"));
    EXPECT_EQ(folder, f.installation.home());
    EXPECT_EQ(f.perUser(QStringLiteral("DirExpCorveLane")), QStringLiteral("/altrove"));
}
