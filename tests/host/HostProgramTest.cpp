/*
 * Opens each of the four screens through ScreenLauncher, which loads the module library at run
 * time. For each one it checks that a visible top-level window with the full title appears. It
 * also checks that the TESSIVARFUNZ row for the returned opening holds that window's winId, and
 * that closing the screen frees it.
 */
#include "host/ScreenLauncher.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestInstallation.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace corvelane;

// The host program's way in: the module loaded at run time, an opening registered in the
// window registry, the entry point called with (user, opening), the screen's handle written back.
TEST(HostProgram, OpensEachScreenThroughTheLoadedLibrary) {
    test::TestInstallation installation;
    ScreenLauncher launcher(installation.userDatabase(),
                            QStringLiteral(CORVELANE_BINARY_DIR "/bin/libCorvelane"));
    const QStringList titles = {QStringLiteral("Import file"), QStringLiteral("Impostazioni"),
                                QStringLiteral("Export per Orbitransit"), QStringLiteral("Elaborazione conversione")};
    for (int i = 0; i < 4; ++i) {
        QString error;
        // entryPoints()[i] is paired with titles[i]. A result that is not positive counts as a
        // failure, and error says why.
        const int opening = launcher.open(ScreenLauncher::entryPoints()[i], 1, &error);
        ASSERT_GT(opening, 0) << error.toStdString();

        QWidget* screen = nullptr;
        // The window is matched on the whole title including the user and company suffix, and the
        // last visible match wins.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == titles[i] + QStringLiteral(" - Utente: demo - Ditta: Demo S.r.l."))
                screen = w;
        ASSERT_TRUE(screen) << titles[i].toStdString();

        // A separate connection is used, so the check sees only what the launcher committed to the
        // user database.
        auto users = test::openDatabase(installation.userDatabase());
        fb::Transaction t(*users);
        fb::Statement q(t, "SELECT HANDLEFINESTRA FROM TESSIVARFUNZ WHERE IDFINESTRA = :ID");
        q.set("ID", opening).execute();
        ASSERT_TRUE(q.fetch());
        EXPECT_EQ(q.text(0), QString::number(screen->winId()));

        QPointer<QWidget> guard = screen;
        screen->close();
        // Pending deferred deletions are handled now, so a screen that schedules its own deletion
        // on close is already gone when the QPointer is tested.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull()) << "a closed screen frees itself";
    }
}
