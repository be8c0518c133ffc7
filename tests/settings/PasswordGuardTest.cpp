/*
 * Tests that PasswordGuard::prove() asks for the current user's password until the answer matches
 * or the user cancels. Each case stores a password for user 1 and scripts the answers the prompt
 * callback hands back. It then checks the outcome, the warnings shown through the interaction and
 * how many times the prompt ran. All cases share one test installation, but each opens its own
 * context and interaction.
 */
#include "settings/PasswordGuard.h"
#include "frame/TabX.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <deque>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Writes the password of the user with CODICE 1 in its own committed transaction, so the guard
// sees it through the same context. The "no password" case passes an empty QString.
void setPassword(TTabXForm& context, const QString& password) {
    fb::Transaction t(context.IBDatabaseUser());
    fb::Statement update(t, "UPDATE UTENTI SET PWDUTENTE = :PWD WHERE CODICE = 1");
    update.set("PWD", password);
    update.execute();
    t.commit();
}

} // namespace

TEST(PasswordGuard, AsksUntilTheRightPasswordOrACancel) {
    struct Case {
        const char* name;
        QString password;
        std::deque<std::optional<QString>> typed;
        PasswordGuard::Outcome outcome;
        QStringList warnings;
        int prompts;
    };
    const QString wrong = QStringLiteral("Password errata");
    const QString empty = QStringLiteral("E' necessario autorizzare con password");
    // A null answer is a cancel. An empty answer warns and asks again. "Segreta" against "segreta"
    // shows that a capitalised variant is refused. With no password stored, the guard warns and
    // never prompts.
    const Case cases[] = {
        {"no password",
         QString(),
         {},
         PasswordGuard::Outcome::NoPassword,
         {QStringLiteral("L'utente corrente non ha una password impostata: impossibile cambiare opzione")},
         0},
        {"cancel", QStringLiteral("segreta"), {std::nullopt}, PasswordGuard::Outcome::Cancelled, {}, 1},
        {"empty, then right",
         QStringLiteral("segreta"),
         {QString(), QStringLiteral("segreta")},
         PasswordGuard::Outcome::Granted,
         {empty},
         2},
        {"wrong, then cancel",
         QStringLiteral("segreta"),
         {QStringLiteral("Segreta"), std::nullopt},
         PasswordGuard::Outcome::Cancelled,
         {wrong},
         2},
        {"right",
         QStringLiteral("segreta"),
         {QStringLiteral("segreta")},
         PasswordGuard::Outcome::Granted,
         {},
         1},
    };
    test::TestInstallation installation;
    for (const Case& c : cases) {
        // A fresh interaction per case, so messageTexts() holds only the warnings of this case.
        test::ScriptedInteraction ui;
        auto context = installation.openContext(ui);
        setPassword(*context, c.password);
        std::deque<std::optional<QString>> typed = c.typed;
        int prompts = 0;
        PasswordGuard guard(*context, ui, [&](const QString& title, const QString& prompt) {
            EXPECT_EQ(title, QStringLiteral("Password richiesta"));
            EXPECT_EQ(prompt, QStringLiteral("Inserire la password utente"));
            ++prompts;
            // Once the script runs out, the callback answers as a cancel, so a guard that asks too
            // often stops instead of looping; the prompt count still shows the extra call.
            std::optional<QString> answer = typed.empty() ? std::nullopt : typed.front();
            if (!typed.empty())
                typed.pop_front();
            return answer;
        });
        EXPECT_EQ(guard.prove(), c.outcome) << c.name;
        EXPECT_EQ(ui.messageTexts(), c.warnings) << c.name;
        EXPECT_EQ(prompts, c.prompts) << c.name;
    }
}
