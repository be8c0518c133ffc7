/*
 * Tests the entry points that open screens on a test installation. The first test opens the same
 * screen twice and checks that each form has its own context and database connection, its title
 * and temp folder, and the process-wide number and date formats. It then closes the forms one by
 * one, flushing deferred deletes, to see each one freed while the other goes on working. The
 * second test checks that the upgrade form frees itself on close. The third gives enterScreen a
 * factory that throws and expects 0, one error message and no leftover windows, then opens a
 * working screen the same way.
 */
#include "app/EntryPoints.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/TabX.h"
#include "frame/ui/CorvelaneForm.h"
#include "platform/db/Statement.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QApplication>
#include <QPointer>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace corvelane;

TEST(EntryPoints, EachOpeningHasItsOwnContextAndTheModuleFormats) {
    test::TestInstallation installation;
    // Two openings of one screen. QPointer turns null once its form is deleted, which the checks
    // after closing rely on.
    QPointer<QWidget> first = openScreen(Screen::ImportFile, 1, 5);
    QPointer<QWidget> second = openScreen(Screen::ImportFile, 1, 6);
    ASSERT_TRUE(first && second);
    auto* a = qobject_cast<CorvelaneForm*>(first.data());
    auto* b = qobject_cast<CorvelaneForm*>(second.data());
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Import file - Utente: demo - Ditta: Demo S.r.l."));
    // Separate contexts and separate database objects, so one opening's work cannot reach the
    // other's.
    EXPECT_NE(&a->context(), &b->context());
    EXPECT_NE(&a->context().IBDatabase1(), &b->context().IBDatabase1());
    EXPECT_TRUE(a->context().IBDatabase1().isConnected());
    EXPECT_TRUE(a->openByHost());
    EXPECT_EQ(a->context().GetV(QStringLiteral("TempDir")), installation.home() + QStringLiteral("temp/"));

    // Process-wide formats: decimal comma, thousands full stop, day/month/year.
    EXPECT_EQ(Formats::toNumber(QStringLiteral("1,5")), 1.5);
    // A thousands separator followed by a decimal comma yields no number at all.
    EXPECT_FALSE(Formats::toNumber(QStringLiteral("1.500,5")).has_value());
    EXPECT_EQ(Formats::count(1500), QStringLiteral("1.500"));
    EXPECT_EQ(Formats::date(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));

    // Closing the first frees its opening and itself; the second goes on working.
    a->close();
    // The form is deleted through a posted event, so those events are delivered before the pointer
    // is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // The second opening's context still writes after the first is gone.
    EXPECT_TRUE(b->context().SettaValoreTabX(QStringLiteral("X"), QStringLiteral("1"), false));
    b->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
}

TEST(EntryPoints, TheUpgradeFormAlwaysFreesItself) {
    test::TestInstallation installation;
    QPointer<QWidget> form = openScreen(Screen::ElabConversione, 1, 9);
    auto* upgrade = qobject_cast<CorvelaneForm*>(form.data());
    ASSERT_TRUE(upgrade);
    EXPECT_FALSE(upgrade->openByHost());
    upgrade->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

// Nothing crosses into the host: a screen that fails to build is shown as an error, the host
// gets 0, and no window of the opening is left behind.
TEST(EntryPoints, AScreenThatThrowsOnConstructionIsShownAndTheHostGetsZero) {
    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    // Window count taken before, to prove the failed opening leaves none behind.
    const auto before = QApplication::topLevelWidgets().size();
    const ScreenFactory broken = [](Screen, TDataModuleCorvelane&) -> CorvelaneForm* {
        throw std::runtime_error("Maschera non costruita");
    };
    // The factory's exception is shown through ui and does not reach the host; the host gets 0.
    EXPECT_EQ(enterScreen(Screen::Impo, 1, 11, ui, broken), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Maschera non costruita"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);

    // The same road opens a working screen.
    ui.messages.clear();
    // A screen that builds also returns 0 and shows nothing.
    EXPECT_EQ(enterScreen(Screen::ElabConversione, 1, 12, ui), 0);
    EXPECT_TRUE(ui.messages.empty());
    // Closes the forms left open so later tests start without them.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<CorvelaneForm*>(widget))
            widget->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
