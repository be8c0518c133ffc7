/*
 * Tests the TABX parameter store and the context held by TTabXForm. Each test starts from a fresh
 * TestInstallation whose context is opened for user 1 through a ScriptedInteraction. Values are
 * written with SettaValoreTabX or SettaValoreMTabX, whose last argument picks a per-user or a
 * global row. They are read back with the matching ValoreTabX calls or by counting TABX rows
 * directly. Further tests cover context rows, generators, the window handle registry in the user
 * database, a user the installation does not know, and reads on a closed archive.
 */
#include "frame/TabX.h"
#include "platform/db/Statement.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

struct ParameterStore : ::testing::Test {
    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    // Members are initialised in declaration order, so installation and ui exist before
    // openContext uses them.
    std::unique_ptr<TTabXForm> context = installation.openContext(ui);
};

} // namespace

TEST_F(ParameterStore, ContextKnowsTheUserAndTheArchive) {
    EXPECT_EQ(context->GetNumUser(), 1);
    EXPECT_EQ(context->GetNomeUser(), QStringLiteral("demo"));
    EXPECT_EQ(context->GetNomeDitta(), QStringLiteral("Demo S.r.l."));
    EXPECT_EQ(context->GetV(QStringLiteral("Archivio")), installation.mainArchive());
    EXPECT_TRUE(context->IBDatabase1().isConnected());
    // Opening the context must not have shown any message.
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ParameterStore, ApostrophesAreStoredAsAcuteAccents) {
    ASSERT_TRUE(
        context->SettaValoreTabX(QStringLiteral("DirFileReplica"), QStringLiteral("C:\\l'archivio"), false));
    // Backslashes and line breaks are stored as given; only apostrophes become acute accents.
    EXPECT_EQ(context->ValoreTabX(QStringLiteral("DirFileReplica"), false), QStringLiteral("C:\\l´archivio"));
    ASSERT_TRUE(
        context->SettaValoreMTabX(QStringLiteral("ParametroCampiReplica"), QStringLiteral("a'b\nc"), false));
    EXPECT_EQ(context->ValoreMTabX(QStringLiteral("ParametroCampiReplica"), false), QStringLiteral("a´b\nc"));
}

TEST_F(ParameterStore, MissingKeysReadEmptyAndAbsentValuesAreNull) {
    EXPECT_EQ(context->ValoreTabX(QStringLiteral("NonEsiste"), false), QString());
    // A missing key reads as empty both globally and per user.
    EXPECT_EQ(context->ValoreTabX(QStringLiteral("NonEsiste"), true), QString());
    ASSERT_TRUE(
        context->SettaValoreTabX(QStringLiteral("EseguibileWordPad"), QStringLiteral("/usr/bin/x"), true));
    // Writing std::nullopt keeps the row and sets TESTO to NULL instead of deleting it, as the
    // count below checks.
    ASSERT_TRUE(context->SettaValoreTabX(QStringLiteral("EseguibileWordPad"), std::nullopt, true));
    fb::Statement q(
        context->IBTransaction1(),
        "SELECT COUNT(*) FROM TABX WHERE NOME = 'EseguibileWordPad' AND TESTO IS NULL AND UTENTE = 1");
    EXPECT_EQ(q.scalarInt(), 1);
}

TEST_F(ParameterStore, PerUserAndGlobalRowsAndTheGlobalWrite) {
    // Per-user rows of two users, then a global write of the same key.
    ASSERT_TRUE(context->SettaValoreTabX(QStringLiteral("Chiave"), QStringLiteral("utente1"), true));
    // A second user is added so that the same key can hold one per-user row for each user.
    installation.addUser(2, QStringLiteral("secondo"));
    {
        test::ScriptedInteraction otherUi;
        auto other = installation.openContext(otherUi, 2);
        ASSERT_TRUE(other->SettaValoreTabX(QStringLiteral("Chiave"), QStringLiteral("utente2"), true));
        EXPECT_EQ(other->ValoreTabX(QStringLiteral("Chiave"), true), QStringLiteral("utente2"));
    }
    // User 2's write leaves user 1's row untouched.
    EXPECT_EQ(context->ValoreTabX(QStringLiteral("Chiave"), true), QStringLiteral("utente1"));

    ASSERT_TRUE(context->SettaValoreTabX(QStringLiteral("Chiave"), QStringLiteral("tutti"), false));
    fb::Statement q(context->IBTransaction1(),
                    "SELECT COUNT(*) FROM TABX WHERE NOME = 'Chiave' AND TESTO = 'tutti'");
    EXPECT_EQ(q.scalarInt(), 2) << "a global write updates every row of the key";
    // After the global write, user 1's per-user read sees the new text as well.
    EXPECT_EQ(context->ValoreTabX(QStringLiteral("Chiave"), true), QStringLiteral("tutti"));
}

TEST_F(ParameterStore, WritesAreVisibleToAnotherOpeningAtOnce) {
    test::ScriptedInteraction otherUi;
    // A second context for the same user must see the first context's write without reopening, so
    // the write is committed by the time SettaValoreTabX returns.
    auto other = installation.openContext(otherUi);
    EXPECT_EQ(other->ValoreTabX(QStringLiteral("TipoLavCorveLane"), false), QString());
    ASSERT_TRUE(context->SettaValoreTabX(QStringLiteral("TipoLavCorveLane"), QStringLiteral("1"), false));
    EXPECT_EQ(other->ValoreTabX(QStringLiteral("TipoLavCorveLane"), false), QStringLiteral("1"));
}

TEST_F(ParameterStore, ContextRowsAndGenerators) {
    ContextRow row;
    row.Tipo = QStringLiteral("SFT");
    row.Nome = QStringLiteral("BinDir");
    row.Utente = 1;
    row.Testo = QStringLiteral("a");
    context->Inserisci(row);
    row.Testo = QStringLiteral("b");
    context->Inserisci(row); // same (Tipo, Nome, Utente): overwritten
    EXPECT_EQ(context->GetV(QStringLiteral("BinDir")), QStringLiteral("b"));
    // SetV succeeds only for a name that is already present, and GetV of an unknown name is empty.
    EXPECT_TRUE(context->SetV(QStringLiteral("BinDir"), QStringLiteral("c")));
    EXPECT_FALSE(context->SetV(QStringLiteral("Nessuna"), QStringLiteral("c")));
    EXPECT_EQ(context->GetV(QStringLiteral("Nessuna")), QString());

    // Each ValoreGeneratore call advances the generator by one and returns the value as text.
    const qint64 first = context->ValoreGeneratore(QStringLiteral("CODICETABXCOUNTER")).toLongLong();
    EXPECT_EQ(context->ValoreGeneratore(QStringLiteral("CODICETABXCOUNTER")).toLongLong(), first + 1);
}

TEST_F(ParameterStore, WindowRegistryAndUnknownUsers) {
    {
        auto users = test::openDatabase(installation.userDatabase());
        fb::Transaction t(*users);
        // The row for window 77 is committed in the user database first, since
        // ScritturaHandleDiApertura only fills the handle of an existing row.
        fb::Statement insert(t, "INSERT INTO TESSIVARFUNZ (IDFINESTRA) VALUES (77)");
        insert.execute();
        t.commit();
    }
    EXPECT_TRUE(context->ScritturaHandleDiApertura(QStringLiteral("77"), QStringLiteral("123456")));
    // For window 78 there is no row; the call still succeeds and inserts nothing.
    EXPECT_TRUE(
        context->ScritturaHandleDiApertura(QStringLiteral("78"), QStringLiteral("1"))); // no row: nothing
    // A new attachment reads the handle back, so the write must have been committed.
    auto users = test::openDatabase(installation.userDatabase());
    fb::Transaction t(*users);
    fb::Statement q(t, "SELECT HANDLEFINESTRA FROM TESSIVARFUNZ WHERE IDFINESTRA = 77");
    q.execute();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.text(0), QStringLiteral("123456"));

    test::ScriptedInteraction unknownUi;
    // User 999 is unknown: names and the archive setting read empty, the archive stays closed,
    // reads return empty and writes return false.
    auto unknown = installation.openContext(unknownUi, 999);
    EXPECT_EQ(unknown->GetNomeUser(), QString());
    EXPECT_EQ(unknown->GetNomeDitta(), QString());
    EXPECT_EQ(unknown->CaricaParametro(QStringLiteral("Archivio")), QString());
    // No archive setting: the error, and no stray archive created anywhere.
    EXPECT_EQ(unknownUi.messageTexts(), QStringList{QStringLiteral("Errore apertura archivio")});
    EXPECT_FALSE(unknown->IBDatabase1().isConnected());
    EXPECT_EQ(unknown->ValoreTabX(QStringLiteral("X"), false), QString());
    EXPECT_FALSE(unknown->SettaValoreTabX(QStringLiteral("X"), QStringLiteral("1"), false));
}

// An archive that went away is not a missing setting: the read says which key and why.
TEST_F(ParameterStore, AReadOnAClosedArchiveReportsTheError) {
    ASSERT_TRUE(context->SettaValoreTabX(QStringLiteral("TipoLavCorveLane"), QStringLiteral("1"), false));
    // Unlike the unknown user's archive, an archive that was connected and is then closed makes
    // every read throw ParameterReadError, carrying the key and the cause with a carriage return
    // between them.
    context->IBDatabase1().disconnect();
    for (const bool perUser : {false, true}) {
        SCOPED_TRACE(perUser ? "per user" : "global");
        try {
            context->ValoreTabX(QStringLiteral("TipoLavCorveLane"), perUser);
            ADD_FAILURE() << "read without an error";
        } catch (const ParameterReadError& e) {
            EXPECT_EQ(e.key(), QStringLiteral("TipoLavCorveLane"));
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral(
                          "Impossibile leggere il parametro \"TipoLavCorveLane\":\rArchivio non collegato"));
        }
    }
    EXPECT_THROW(context->ValoreMTabX(QStringLiteral("ParametroConnReplica"), false), ParameterReadError);
}
