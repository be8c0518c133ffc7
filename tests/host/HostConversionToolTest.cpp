#include "host/HostWindow.h"
#include "host/ScreenLauncher.h"
#include "tests/support/TestInstallation.h"

#include <QApplication>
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

    QString caption;
    QTimer::singleShot(0, [&caption] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            caption = dialog->windowTitle();
            dialog->close();
        }
    });
    button->click();
    EXPECT_EQ(caption, QStringLiteral("Conversione file - Ditta: Demo S.r.l."));
}
