/*
 * Checks the "Conversione file" button of the host window. It opens the conversion dialog for the
 * selected user's company, and the dialog's "Componi script" editor lists the tables of that
 * user's main archive. The dialog is modal, so the checks run from a zero-delay timer that fires
 * inside its event loop.
 */
#include "export/ui/ConvFileForm.h"
#include "host/HostWindow.h"
#include "host/ScreenLauncher.h"
#include "tests/support/TestInstallation.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvelane;

// The conversion dialog is a tool of the host program: it opens for the selected user's company.
TEST(HostProgram, OffersTheConversionDialog) {
    test::TestInstallation installation;
    ScreenLauncher launcher(installation.userDatabase(),
                            QStringLiteral(CORVELANE_BINARY_DIR "/bin/libCorvelane"));
    HostWindow window(installation.home(), launcher);
    window.show();
    auto* button = window.findChild<QPushButton*>(QStringLiteral("ConversioneFile"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Conversione file"));

    // "Componi script" finds the user's main archive: the guided editor lists its tables.
    const QString origin = installation.home() + QStringLiteral("dati.csv");
    QFile file(origin);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a;b\r\n");
    file.close();
    QString caption;
    QStringList tables;
    // The timer fires only once button->click() has entered the modal dialog's loop. If no
    // TConvFileForm is the active modal widget, the lambda returns, caption stays empty and the
    // title check fails.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TConvFileForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        caption = form->windowTitle();
        form->setOrigin(origin);
        // The runner stands in for showing the nested dialog, so nothing blocks. It copies the
        // ComboTabella items, then returns Rejected when the dialog has any combo box and Accepted
        // otherwise.
        form->setDialogRunner([&tables](QDialog& dialog) {
            if (auto* list = dialog.findChild<QComboBox*>(QStringLiteral("ComboTabella")))
                for (int i = 0; i < list->count(); ++i)
                    tables << list->itemText(i);
            return int(dialog.findChild<QComboBox*>() ? QDialog::Rejected : QDialog::Accepted);
        });
        form->findChild<QPushButton*>(QStringLiteral("ButtonComponiScript"))->click();
        // Closing the form ends its modal loop, which lets button->click() return so the
        // expectations can run.
        form->close();
    });
    button->click();
    EXPECT_EQ(caption, QStringLiteral("Conversione file - Ditta: Demo S.r.l."));
    EXPECT_TRUE(tables.contains(QStringLiteral("CORVELANE"))) << tables.join(' ').toStdString();
}
