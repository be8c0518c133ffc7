/*
 * Base fixture for the ZelkoDesk sender tests. SetUp opens user 1's context, writes the operator
 * address into TabX and writes a complete REST configuration into the ZelkoDesk archive. zelko()
 * and restSettings() each open their own connection and commit, so a DAO made afterwards by
 * connectedDao() sees their rows. errorOf() reduces any std::exception to its text, so tests
 * compare messages.
 */
#pragma once

#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "services/TDAOMittenteZelkoDesk.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvelane::test {

// The demo installation's user 1 with its ZelkoDesk archive (ArchivioZelkoDesk), a principal
// "COMM1" and a REST configuration that points at 127.0.0.1.
class ZelkoDeskFixture : public testing::Test {
protected:
    void SetUp() override {
        context = installation.openContext(ui);
        // A failed ASSERT here stops the test before its body runs.
        ASSERT_TRUE(context->IBDatabase1().isConnected());
        for (const auto& [key, value] :
             {std::pair{"CodSoggIndirizzo", "Via Scarpe 1"}, std::pair{"CodSoggCap", "20100"},
              std::pair{"CodSoggLocalita", "Milano"}, std::pair{"CodSoggProvincia", "MI"}})
            context->SettaValoreTabX(QString::fromLatin1(key), QString::fromUtf8(value), false);
        // This configuration is complete, so any test that does not touch it can load the REST
        // settings.
        restSettings({{"ServerRestZelkoDeskIP", "127.0.0.1"},
                      {"RestConvegno_User", "utente"},
                      {"RestConvegno_Password", "segreta"},
                      {"RestConvegno_IP", "10.0.0.9"}});
    }

    QString zelkoDeskPath() const { return DemoInstallation(installation.home()).zelkoDeskArchive(); }

    // Runs statements on the ZelkoDesk archive, committed.
    void zelko(std::initializer_list<const char*> statements) {
        auto archive = openDatabase(zelkoDeskPath());
        fb::Transaction transaction(*archive);
        for (const char* sql : statements)
            archive->executeImmediate(transaction, sql);
        transaction.commit();
    }

    void restSettings(std::initializer_list<std::pair<const char*, const char*>> values) {
        auto archive = openDatabase(zelkoDeskPath());
        fb::Transaction transaction(*archive);
        // The whole TABX is replaced, and each row is stored with a NULL user, so every setting
        // applies to all users.
        archive->executeImmediate(transaction, "DELETE FROM TABX");
        fb::Statement insert(transaction,
                             "INSERT INTO TABX (NOME, UTENTE, TESTO) VALUES (:NOME, NULL, :TESTO)");
        for (const auto& [key, value] : values) {
            insert.set("NOME", QString::fromLatin1(key)).set("TESTO", QString::fromUtf8(value));
            insert.execute();
        }
        transaction.commit();
    }

    // A DAO for the principal, connected.
    std::unique_ptr<TDAOMittenteZelkoDesk> connectedDao(const QString& principal = QStringLiteral("COMM1")) {
        auto dao = std::make_unique<TDAOMittenteZelkoDesk>(*context);
        dao->setCodiceCommittente(principal);
        // connect() can throw, which is why tests wrap connectedDao() in errorOf().
        dao->connect();
        return dao;
    }

    // The error text `run` raises; empty when it raises none.
    template <typename Run> static QString errorOf(Run&& run) {
        try {
            run();
        } catch (const std::exception& error) {
            // what() is read as UTF-8, so accented messages compare equal to the expected texts.
            return QString::fromUtf8(error.what());
        }
        return {};
    }

    TestInstallation installation;
    ScriptedInteraction ui;
    std::unique_ptr<TTabXForm> context;
};

} // namespace corvelane::test
