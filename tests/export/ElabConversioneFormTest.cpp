/*
 * Opens the conversion screen on a test installation whose main archive has the old snapshot
 * layout, and checks its texts and controls. It then runs a conversion through the screen's
 * buttons, with a fixed clock and a scripted user who answers Yes. WatchingUser records whether
 * the buttons were enabled at the moment the confirmation is asked. A second press must be
 * refused, and Chiudi must close and destroy the form.
 */
#include "export/ui/ElabConversioneForm.h"
#include "frame/DataModule.h"
#include "app/EntryPoints.h"
#include "tests/export/OldSnapshotArchive.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// The user of the form: answers Yes and notes whether the buttons were usable meanwhile.
class WatchingUser : public test::ScriptedInteraction {
public:
    // These are the buttons whose state is sampled at each question; the test fills the list
    // before clicking.
    std::vector<QPushButton*> buttons;
    std::vector<bool> enabledWhileAsked;

    // Appends one flag per button for every question, then answers as the scripted base does.
    bool ask(const QString& question, MessageKind kind) override {
        for (QPushButton* button : buttons)
            enabledWhileAsked.push_back(button->isEnabled());
        return ScriptedInteraction::ask(question, kind);
    }
};

} // namespace

TEST(ElabConversioneForm, ConvertsTheArchiveOfItsOpening) {
    test::TestInstallation installation;
    test::makeOldSnapshotLayout(*test::openDatabase(installation.mainArchive()));

    // The QPointer turns null once the form is destroyed, which the end of the test relies on.
    QPointer<QWidget> opened = openScreen(Screen::ElabConversione, 1, 9);
    auto* form = qobject_cast<TElabConversioneForm*>(opened.data());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Elaborazione conversione - Utente: demo - Ditta: Demo S.r.l."));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("LabelSpiegazione"))->text(),
              QStringLiteral("Questa elaborazione effettua la conversione di CORVELANE_ORIG e\n"
                             "CORVELANE_COLLI_ORIG per aggiungere i nuovi campi della \n"
                             "gestione snapshots. Si consiglia di fare un backup preventivo\n"
                             "dell'archivio e va accertato che nessuno stia utilizzando le tabelle."));
    EXPECT_EQ(form->findChild<QGroupBox*>(QStringLiteral("RadioVersioneFirebird"))->title(),
              QStringLiteral("Versione Firebird"));
    EXPECT_TRUE(form->findChild<QRadioButton*>(QStringLiteral("RadioVersioneFirebird3"))->isChecked())
        << "preselected from the server the archive runs on";
    auto* memo = form->findChild<QPlainTextEdit*>(QStringLiteral("MemoLog"));
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->isReadOnly());

    auto* converti = form->findChild<QPushButton*>(QStringLiteral("ButtonConverti"));
    auto* chiudi = form->findChild<QPushButton*>(QStringLiteral("ButtonChiudi"));
    ASSERT_TRUE(converti && chiudi);
    EXPECT_EQ(converti->text(), QStringLiteral("Converti"));
    EXPECT_EQ(chiudi->text(), QStringLiteral("Chiudi"));

    // With the clock fixed, every memo time stamp is 18:02:07.
    test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(18, 2, 7)));
    form->dataModule().setClock(clock);
    WatchingUser user;
    user.buttons = {converti, chiudi};
    user.answers = {true};
    form->setInteraction(user);

    converti->click();

    EXPECT_EQ(user.questions, QStringList{QStringLiteral("Avviare la conversione?")});
    EXPECT_EQ(user.enabledWhileAsked, std::vector<bool>({false, false}));
    EXPECT_EQ(user.messageTexts(), QStringList{QStringLiteral("Conversione completata")});
    // There are sixteen lines: Inizio, the thirteen steps, one notice for the step already done
    // (as the engine test shows for this layout), and Fine.
    ASSERT_EQ(user.memoLines.size(), 16);
    EXPECT_EQ(user.memoLines.first(), QStringLiteral("18:02:07 - Inizio"));
    EXPECT_EQ(user.memoLines.last(), QStringLiteral("18:02:07 - Fine"));
    EXPECT_TRUE(converti->isEnabled());
    EXPECT_TRUE(chiudi->isEnabled());

    // A second press is refused; the buttons come back all the same.
    converti->click();
    // The archive now has ID_SNAPSHOT, so this press ends in a second message ending "Conversione
    // non consentita".
    EXPECT_EQ(user.messageTexts().size(), 2);
    EXPECT_TRUE(user.messageTexts().last().endsWith(QStringLiteral("Conversione non consentita")));
    EXPECT_TRUE(converti->isEnabled());
    EXPECT_TRUE(chiudi->isEnabled());

    chiudi->click();
    // Closing defers the deletion, so deferred-delete events are processed before checking that
    // the form is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(opened.isNull());
}
