/*
 * Drives the acquire and senders commands through each sender mode of the depositor, with the REST
 * service replaced by a loopback HTTP peer. The fixture prepares the warehouse and subject
 * archives, and each test then picks a mode with setMode and writes a shipment file with file().
 * The test queues the peer's replies in the order the command's requests are expected, and after
 * the run it compares the recorded request bodies and the printed totals. shipments() counts what
 * actually reached the main archive, which shows whether an acquisition stopped before writing.
 */
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/LoopbackHttpPeer.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/ShipmentLines.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace corvelane;
using test::CommandLineRun;
using test::Fields;
using test::LoopbackHttpPeer;

namespace {

// The demo installation whose depositor has a sender mode, with the principal COMM1, the
// REST settings of the ZelkoDesk archive pointing at a loopback peer and the operator's
// address; the ZelkoDesk archive knows the sender "Mittente Zero" (code E0) of COMM1.
class SendersCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // The command reads this port from the environment, so its REST calls reach the loopback
        // peer instead of a real server. TearDown removes the variable so it does not leak into
        // other tests.
        qputenv("CORVELANE_ZELKODESK_REST_PORT", QByteArray::number(peer.port()));
        DemoInstallation demo(installation.home());
        // The demo warehouse schema has no sender-mode column, so the fixture adds it here before
        // setMode can write to it.
        execute(demo.warehouseDatabase(), {"ALTER TABLE CLIENTIDEP ADD MODOGESTIONEMITTENTE SMALLINT"});
        // This sets every depositor row to principal COMM1 with fixed sender M9. M9 is
        // deliberately absent from the subject archive until a test inserts it.
        execute(demo.warehouseDatabase(), {"UPDATE CLIENTIDEP SET CODICECOMMITTENTEORBITRA = 'COMM1', "
                                           "CODICEMITTORBITRA = 'M9'"});
        // Subject S0 has external code E0 and name "Mittente Zero" under COMM1, so this sender
        // counts as already coded. The TABX rows give the REST client its host and credentials.
        execute(demo.zelkoDeskArchive(),
                {"INSERT INTO SOGGETTI VALUES ('S0', 'E0', 'Mittente Zero', 1, 'COMM1')",
                 "INSERT INTO TABX (NOME, TESTO) VALUES ('ServerRestZelkoDeskIP', '127.0.0.1')",
                 "INSERT INTO TABX (NOME, TESTO) VALUES ('RestConvegno_User', 'utente')",
                 "INSERT INTO TABX (NOME, TESTO) VALUES ('RestConvegno_Password', 'segreta')",
                 "INSERT INTO TABX (NOME, TESTO) VALUES ('RestConvegno_IP', '10.0.0.9')"});
        test::ScriptedInteraction ui;
        auto context = installation.openContext(ui);
        // These operator-address settings are stored globally, since the last argument is false
        // (not per user).
        for (const auto& [key, value] :
             {std::pair{"CodSoggNomeOperatore", "Logistica Nord"},
              std::pair{"CodSoggIndirizzo", "Via Scarpe 1"}, std::pair{"CodSoggCap", "20100"},
              std::pair{"CodSoggLocalita", "Milano"}, std::pair{"CodSoggProvincia", "MI"}})
            context->SettaValoreTabX(QString::fromLatin1(key), QString::fromLatin1(value), false);
    }
    void TearDown() override { qunsetenv("CORVELANE_ZELKODESK_REST_PORT"); }

    // This changes every depositor row at once. The demo has a single depositor, so the mode
    // applies to whichever depositor the command uses.
    void setMode(int mode) {
        execute(DemoInstallation(installation.home()).warehouseDatabase(),
                {QStringLiteral("UPDATE CLIENTIDEP SET MODOGESTIONEMITTENTE = %1")
                     .arg(mode)
                     .toLatin1()
                     .constData()});
    }

    // All statements run in one transaction and are committed together at the end.
    static void execute(const QString& database, std::initializer_list<const char*> statements) {
        auto attachment = test::openDatabase(database);
        fb::Transaction transaction(*attachment);
        for (const char* sql : statements)
            attachment->executeImmediate(transaction, sql);
        transaction.commit();
    }

    // This counts rows in the main archive's CORVELANE table, one per acquired shipment.
    qint64 shipments() const {
        auto archive = test::openDatabase(installation.mainArchive());
        fb::Transaction transaction(*archive);
        return fb::Statement(transaction, "SELECT COUNT(*) FROM CORVELANE").scalarInt();
    }

    // A file of one carton per shipment, each with its sender (SENDER [50], SENDER_CODE [106]).
    QString file(const QString& name, const QString& fileNumber,
                 const std::vector<std::pair<QString, QString>>& senders) const {
        // The import folder may not exist yet in a fresh installation, so it is created first.
        QDir().mkpath(installation.home() + QStringLiteral("import"));
        const QString path = installation.home() + QStringLiteral("import/") + name;
        QList<QByteArray> lines;
        // Shipment numbers start from 8101 and rise by one per sender. For example, three senders
        // give shipments 8101, 8102 and 8103, with barcodes B8101 to B8103.
        int shipment = 8100;
        for (const auto& [sender, code] : senders) {
            ++shipment;
            // Field 29 is set to "RS" on every carton, and fields 50 and 106 carry the sender name
            // and sender code.
            lines << test::shipmentFileLine(test::cartonFields(
                fileNumber, shipment, QStringLiteral("B%1").arg(shipment), QStringLiteral("1"),
                {{29, QStringLiteral("RS")}, {50, sender}, {106, code}}));
        }
        EXPECT_TRUE(test::writeShipmentFile(path, lines));
        return path;
    }

    CommandLineRun corvelane(const QStringList& arguments) const {
        return runCorvelane(installation, arguments);
    }

    test::TestInstallation installation;
    LoopbackHttpPeer peer;
};

// This is the display name of mode 4. The senders check command prints it, and so does the heading
// of the coding report during acquisition.
const QString kMode4 = QStringLiteral("Riconoscimento/creazione con Sender Code");

TEST_F(SendersCommandTest, NewSendersAreCodedAfterTheAcquisition) {
    setMode(4);
    // The three replies are consumed in request order. The second reply carries Status "0", so the
    // second coding attempt fails with the service's message.
    peer.answer(200, R"({"Status":"1","Messaggio":""})");
    peer.answer(200, R"({"Status":"0","Messaggio":"Codice esterno già presente"})");
    peer.answer(200, R"({"Status":"1","Messaggio":""})");
    // There are five shipments but only three new codes. E0 is already in the archive, and the
    // second Alfa/N1 repeats the first one. So exactly three requests are expected: N1, N2 and N3.
    const QString path = file(QStringLiteral("mitt4.csv"), QStringLiteral("F-MITT-4"),
                              {{QStringLiteral("Alfa"), QStringLiteral("N1")},
                               {QStringLiteral("Mittente Zero"), QStringLiteral("E0")},
                               {QStringLiteral("Beta"), QStringLiteral("N2")},
                               {QStringLiteral("Caffè Gamma"), QStringLiteral("N3")},
                               {QStringLiteral("Alfa"), QStringLiteral("N1")}});

    const CommandLineRun run = corvelane({QStringLiteral("acquire"), QStringLiteral("--yes"), path});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // A failed subject coding does not block the acquisition, so all five shipments are stored.
    EXPECT_EQ(shipments(), 5);
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("\n\nInizio codifica soggetti (depositante con Modalità gestione "
                                        "Mittente \"%1\")\n"
                                        "Fallita codifica soggetto SENDER_CODE [106] \"N2\", SENDER [50] "
                                        "\"Beta\"\nCodice esterno già presente\n"
                                        "Totale soggetti codificati: 2\n"
                                        "Totale codifiche soggetti fallite: 1\n")
                             .arg(kMode4)))
        << run.out.toStdString();
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    // Requests follow the file's order. The last body is compared as UTF-8 bytes so that the
    // accented name is checked as sent.
    EXPECT_TRUE(requests[0].body.startsWith(R"({"RagSoc":"Alfa",)"));
    EXPECT_TRUE(requests[1].body.contains(R"("CodiceEsterno":"N2")"));
    EXPECT_TRUE(requests[2].body.startsWith(QStringLiteral(R"({"RagSoc":"Caffè Gamma",)").toUtf8()));
}

TEST_F(SendersCommandTest, RecognisedSendersAreCountedWithTheirShipments) {
    // Mode 3 only recognises senders and codes nothing, so no peer reply is queued.
    setMode(3);
    // Codes are empty, so recognition goes by name. The two "Mittente Zero" shipments count as one
    // recognised sender with 2 shipments, and "Sconosciuto" counts as one unrecognised sender with
    // 1 shipment.
    const QString path = file(QStringLiteral("mitt3.csv"), QStringLiteral("F-MITT-3"),
                              {{QStringLiteral("Mittente Zero"), QString()},
                               {QStringLiteral("Mittente Zero"), QString()},
                               {QStringLiteral("Sconosciuto"), QString()}});
    const CommandLineRun run = corvelane({QStringLiteral("acquire"), QStringLiteral("--yes"), path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("Il depositante ha la Modalità gestione Mittente impostata "
                                        "sull'opzione \"Riconoscimento codice\"\n"
                                        "Nel file sono stati rilevati:\n"
                                        "- 1 mittenti riconosciuti con 2 spedizioni collegate\n"
                                        "- 1 mittenti non riconosciuti con 1 spedizioni collegate\n")))
        << run.out.toStdString();
    EXPECT_EQ(shipments(), 3);
}

TEST_F(SendersCommandTest, AMisconfiguredFixedSenderStopsBeforeAnythingIsWritten) {
    // Mode 1 uses the depositor's fixed sender M9, which the subject archive does not contain yet.
    setMode(1);
    const QString warning =
        QStringLiteral("Attenzione: il depositante Depotrix ha Modalità gestione Mittente "
                       "impostata su \"Fisso da depositante\" ma c'è un errore di "
                       "configurazione");
    const QString reason =
        QStringLiteral("Il mittente M9 configurato nel depositante non è codificato in ZelkoDesk");

    // The check reports the configuration error on standard error and exits with 1.
    CommandLineRun run = corvelane({QStringLiteral("senders"), QStringLiteral("check")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(warning) && run.err.contains(reason)) << run.err.toStdString();

    // The shipment file is written while the argument list is built, so the file exists before the
    // command runs. The acquisition must refuse before storing anything, which is why the shipment
    // count is checked to be 0.
    run = corvelane({QStringLiteral("acquire"), QStringLiteral("--yes"),
                     file(QStringLiteral("mitt1.csv"), QStringLiteral("F-MITT-1"),
                          {{QStringLiteral("Alfa"), QStringLiteral("N1")}})});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(warning) && run.err.contains(reason)) << run.err.toStdString();
    EXPECT_EQ(shipments(), 0);

    // Once M9 exists under principal COMM1, the configuration becomes valid and the check prints
    // the mode name.
    execute(DemoInstallation(installation.home()).zelkoDeskArchive(),
            {"INSERT INTO SOGGETTI VALUES ('M9', NULL, 'Fisso', 1, 'COMM1')"});
    run = corvelane({QStringLiteral("senders"), QStringLiteral("check")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Fisso da depositante\n"));
}

TEST_F(SendersCommandTest, CodesOneSubjectByHand) {
    setMode(4);
    // Only one reply is queued, because the E0 attempt must be rejected locally without a request.
    peer.answer(200, R"({"Status":"1","Messaggio":""})");
    CommandLineRun run = corvelane({QStringLiteral("senders"), QStringLiteral("check")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, kMode4 + QLatin1Char('\n'));

    // E0 already belongs to "Mittente Zero", so coding it under another name is refused with exit
    // 1 before any REST call is made.
    run = corvelane({QStringLiteral("senders"), QStringLiteral("code"), QStringLiteral("E0"),
                     QStringLiteral("Altro Nome")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("SENDER_CODE [106] \"E0\" è già codificato con Rag. Soc. \"Mittente Zero\"")))
        << run.err.toStdString();
    EXPECT_TRUE(peer.requests().empty());

    run = corvelane({QStringLiteral("senders"), QStringLiteral("code"), QStringLiteral("N7"),
                     QStringLiteral("D'Amico \"Scarpe\"")});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("Totale soggetti codificati: 1\n"))) << run.out.toStdString();
    ASSERT_EQ(peer.requests().size(), 1u);
    // In the JSON body the name's double quotes are escaped and the apostrophe is kept as is.
    EXPECT_TRUE(peer.requests()[0].body.startsWith(R"({"RagSoc":"D'Amico \"Scarpe\"",)"));

    // An HTTP 500 reply is reported as a failed coding and gives exit status 2, which is distinct
    // from the exit 1 used for refusals.
    peer.answer(500, "");
    run = corvelane(
        {QStringLiteral("senders"), QStringLiteral("code"), QStringLiteral("N8"), QStringLiteral("Otto")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("Fallita codifica soggetto SENDER_CODE [106] \"N8\", SENDER [50] "
                                        "\"Otto\"\nRichiesta REST (LuceroLogSrv) fallita HTTP 500\n"
                                        "Totale soggetti codificati: 0\n"
                                        "Totale codifiche soggetti fallite: 1\n")))
        << run.out.toStdString();
}

} // namespace
