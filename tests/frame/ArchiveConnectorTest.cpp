/*
 * Tests ArchiveConnector: how a network folder is rewritten into a server path, and how connect
 * opens, creates or gives up. Each connect reports through a ScriptedInteraction, whose recorded
 * messages and unasked-for questions are checked. Tests that need the Firebird server are skipped
 * unless test::FirebirdServer::required() allows them. Those tests point dati.ini in a temporary
 * folder at a database in the server's data folder and remove that file at the end. The last test
 * keeps a database attached from a separate isql-fb process to check the in-use case.
 */
#include "frame/ArchiveConnector.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/IniFile.h"
#include "tests/support/Databases.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace corvelane;
using Kind = ArchiveConnector::NetworkFolder::Kind;

TEST(ArchiveConnector, NetworkFoldersBecomeServerPaths) {
    struct Case {
        const char* folder;
        const char* pathOnServer;
        Kind kind;
        const char* result;
    };
    const Case cases[] = {
        {"\\\\C\\D\\dati\\", "", Kind::DriveShare, "C:D:\\dati\\"},
        {"\\\\SRV01\\E\\", "", Kind::DriveShare, "SRV01:E:\\"},
        {"\\\\SRV01\\archivi\\dati\\", "D:\\archivi\\dati\\", Kind::NamedShare, "SRV01:D:\\archivi\\dati\\"},
        {"\\\\SRV01\\archivi\\dati\\", "D:\\archivi\\dati", Kind::NamedShare, "SRV01:D:\\archivi\\dati\\"},
        {"//srv01/archivi/dati/", "/srv/archivi", Kind::NamedShare, "srv01:/srv/archivi/"},
        {"\\\\SRV01\\archivi\\dati\\", "", Kind::UnknownNamedShare, "\\\\SRV01\\archivi\\dati\\"},
        {"C:\\dati\\", "", Kind::Local, "C:\\dati\\"},
        {"/var/lib/corvelane/", "", Kind::Local, "/var/lib/corvelane/"},
    };
    for (const Case& c : cases) {
        const auto r = ArchiveConnector::rewriteNetworkFolder(QString::fromLatin1(c.folder),
                                                              QString::fromLatin1(c.pathOnServer));
        EXPECT_EQ(r.kind, c.kind) << c.folder;
        EXPECT_EQ(r.folder, QString::fromLatin1(c.result)) << c.folder;
    }
    // splitPath cuts after the last separator and keeps the separator on the folder side.
    EXPECT_EQ(ArchiveConnector::splitPath(QStringLiteral("C:\\dati\\archivio.fdb")),
              std::make_pair(QStringLiteral("C:\\dati\\"), QStringLiteral("archivio.fdb")));
    EXPECT_EQ(ArchiveConnector::splitPath(QStringLiteral("/srv/a.fdb")),
              std::make_pair(QStringLiteral("/srv/"), QStringLiteral("a.fdb")));
}

TEST(ArchiveConnector, OpensCreatesOrGivesUpWithItsMessages) {
    test::TestFolder folder;
    struct Case {
        QString name;
        QString folder;
        QString file;
        bool connected;
        QStringList messages;
        QString createdFile;
    };
    const QString missingFolder = folder.path() + QStringLiteral("non/esiste/");
    // The cases share one folder and run in order: the second opens the nuovo.fdb that the first
    // created, and the third shows an empty file name falling back to archivio.fdb.
    const Case cases[] = {
        {QStringLiteral("creation"), folder.path(), QStringLiteral("nuovo.fdb"), true,
         {QStringLiteral("Effettuata creazione data base")}, folder.file(QStringLiteral("nuovo.fdb"))},
        {QStringLiteral("opening an existing file"), folder.path(), QStringLiteral("nuovo.fdb"), true, {}, {}},
        {QStringLiteral("empty file name"), folder.path(), QString(), true,
         {QStringLiteral("Effettuata creazione data base")}, folder.file(QStringLiteral("archivio.fdb"))},
        {QStringLiteral("named share without its server path"), QStringLiteral("\\\\SRV01\\archivi\\"),
         QStringLiteral("a.fdb"), false,
         {QStringLiteral("Attenzione: il disco con gli archivi è stato condiviso in rete con un nome - archivi - e non "
                         "con la lettera che lo identifica. Si consiglia di correggere la condivisione oppure di "
                         "correggere manualmente la sezione Percorso Nel Server nel file Dati.ini accanto al database")},
         {}},
        {QStringLiteral("a folder that does not exist and no dati.ini"), missingFolder, QStringLiteral("a.fdb"), false,
         {QStringLiteral("Non trovato dati.ini"), QStringLiteral("Apertura / creazione del database non riuscita!")},
         {}},
    };
    for (const Case& c : cases) {
        test::ScriptedInteraction ui;
        ui.fields.push_back(std::nullopt); // the user cancels the server dialog if it comes
        fb::Attachment db;
        // connect's result must agree with the attachment's own state in every case, failures
        // included.
        EXPECT_EQ(ArchiveConnector(ui).connect(db, c.folder, c.file), c.connected) << c.name.toStdString();
        EXPECT_EQ(db.isConnected(), c.connected) << c.name.toStdString();
        EXPECT_EQ(ui.messageTexts(), c.messages) << c.name.toStdString();
        if (!c.createdFile.isEmpty()) {
            EXPECT_TRUE(QFile::exists(c.createdFile)) << c.name.toStdString();
        }
    }
    EXPECT_FALSE(QDir(missingFolder).exists()) << "nothing is created where the folder is missing";
}

TEST(ArchiveConnector, DatiIniNamesAServerAlias) {
    if (!test::FirebirdServer::required())
        GTEST_SKIP() << "set CORVELANE_TEST_SERVER to run against the Firebird server on 127.0.0.1";
    test::TestFolder folder;
    // The millisecond timestamp keeps each run's database on the server apart from those of
    // earlier runs.
    const QString remote = test::FirebirdServer::dataFolder() +
                           QStringLiteral("connector-%1.fdb").arg(QDateTime::currentMSecsSinceEpoch());
    text::IniFile ini(folder.file(QStringLiteral("dati.ini")));
    ini.setValue(QStringLiteral("CONFIG"), QStringLiteral("Nome Server"), QStringLiteral("localhost"));
    // Nome Server and Alias send the connection to the server, so the file name passed to connect
    // is ignored and never created in the folder.
    ini.setValue(QStringLiteral("CONFIG"), QStringLiteral("Alias"), remote);

    // Two passes: the first creates the database on the server and reports it, and the second
    // opens it with no message at all, whose join is an empty text.
    for (const char* expected : {"Effettuata creazione data base", ""}) {
        test::ScriptedInteraction ui;
        fb::Attachment db;
        ASSERT_TRUE(ArchiveConnector(ui).connect(db, folder.path(), QStringLiteral("ignorato.fdb"),
                                                 test::FirebirdServer::password()));
        // The database name is the server name, a colon and the alias.
        EXPECT_EQ(QString::fromStdString(db.database()), QStringLiteral("localhost:") + remote);
        EXPECT_EQ(ui.messageTexts().join(QString()), QString::fromUtf8(expected));
        fb::Transaction t(db);
        fb::Statement q(t, "SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        q.execute();
        ASSERT_TRUE(q.fetch());
        EXPECT_EQ(q.text(0), QStringLiteral("TCPv4")) << "reached through the server, not embedded";
    }
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("ignorato.fdb"))));
    QFile::remove(remote);
}

TEST(ArchiveConnector, ARefusedLoginStopsTheConnectorWithTheServersReason) {
    if (!test::FirebirdServer::required())
        GTEST_SKIP() << "set CORVELANE_TEST_SERVER to run against the Firebird server on 127.0.0.1";
    test::TestFolder folder;
    const QString remote = test::FirebirdServer::dataFolder() +
                           QStringLiteral("login-%1.fdb").arg(QDateTime::currentMSecsSinceEpoch());
    {
        // The server database is made up front, so each case below only tests the login against a
        // database that exists.
        fb::Attachment made;
        made.create((QStringLiteral("localhost:") + remote).toStdString(),
                    {"SYSDBA", test::FirebirdServer::password().toStdString()});
    }
    // The same file name in the folder itself: a connector that went on after a refusal would
    // open it embedded.
    test::createDatabase(folder.file(QStringLiteral("archivio.fdb")), SchemaKind::MainArchive);
    const QString failure = QStringLiteral("Apertura / creazione del database non riuscita!\n");
    struct Case {
        const char* name;
        const char* server;
        QString password;
        bool connected;
        QString database; // where it ended up
        QString message;  // the start of the only message
    };
    // A refusal gives exactly one message, the failure line followed by the server's reason, and
    // leaves the attachment with no database name. The unreachable server instead falls through to
    // the local file.
    const Case cases[] = {
        {"no password", "localhost", QString(), false, {}, failure},
        {"wrong password", "localhost", QStringLiteral("sbagliata"), false, {}, failure},
        {"right password", "localhost", test::FirebirdServer::password(), true, QStringLiteral("localhost:") + remote,
         {}},
        // Not reached at all: the other ways are tried, and the local file opens.
        {"server down", "127.0.0.1/3059", QStringLiteral("qualsiasi"), true, folder.file(QStringLiteral("archivio.fdb")),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // dati.ini is rewritten for each case, so each case carries its own server name.
        text::IniFile ini(folder.file(QStringLiteral("dati.ini")));
        ini.setValue(QStringLiteral("CONFIG"), QStringLiteral("Nome Server"), QString::fromLatin1(c.server));
        ini.setValue(QStringLiteral("CONFIG"), QStringLiteral("Alias"), remote);
        test::ScriptedInteraction ui;
        fb::Attachment db;
        EXPECT_EQ(ArchiveConnector(ui).connect(db, folder.path(), QStringLiteral("archivio.fdb"), c.password),
                  c.connected);
        EXPECT_EQ(QString::fromStdString(db.database()), c.database);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_TRUE(ui.messages[0].text.startsWith(c.message)) << ui.messages[0].text.toStdString();
            EXPECT_GT(ui.messages[0].text.size(), c.message.size()) << "the server's reason follows";
        }
        // unexpected collects questions that the script did not provide for, so every case must
        // finish without asking anything.
        EXPECT_TRUE(ui.unexpected.isEmpty());
    }
    QFile::remove(remote);
}

TEST(ArchiveConnector, ADatabaseHeldByAnotherProgramIsNeitherMissingNorCreated) {
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("archivio.fdb"));
    test::createDatabase(path, SchemaKind::MainArchive);
    // Firebird's own query tool, with the engine's default configuration, opens the file for
    // itself alone.
    QProcess holder;
    // Without FIREBIRD in its environment, the tool uses the engine's installed configuration
    // instead of one that the test environment may point to.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("FIREBIRD"));
    holder.setProcessEnvironment(environment);
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("SELECT 'TENUTO' FROM RDB$DATABASE;\n");
    QByteArray seen;
    // Reading until the tool prints TENUTO proves that it is attached and holding the file before
    // the connector tries it; each wait gives up after 20 seconds.
    while (!seen.contains("TENUTO\n") && holder.waitForReadyRead(20000))
        seen += holder.readAll();
    ASSERT_TRUE(seen.contains("TENUTO")) << seen.toStdString();

    // With or without creation of missing databases, a locked file must not be taken for missing:
    // nothing is created, no server question is asked and no dati.ini is written.
    for (const bool creates : {true, false}) {
        test::ScriptedInteraction ui;
        fb::Attachment db;
        ArchiveConnector connector(ui);
        connector.setCreatesMissing(creates);
        EXPECT_FALSE(connector.connect(db, folder.path(), QStringLiteral("archivio.fdb")));
        EXPECT_EQ(ui.messageTexts(),
                  QStringList{QStringLiteral("L'archivio %1 è in uso da un altro programma").arg(path)});
        EXPECT_TRUE(ui.unexpected.isEmpty()) << "no question about the server";
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("dati.ini"))));
    }
    // Closing the tool's input ends its session and frees the file, after which the same connect
    // succeeds without any message.
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(20000));
    test::ScriptedInteraction ui;
    fb::Attachment db;
    EXPECT_TRUE(ArchiveConnector(ui).connect(db, folder.path(), QStringLiteral("archivio.fdb")));
    EXPECT_TRUE(ui.messages.empty());
}
