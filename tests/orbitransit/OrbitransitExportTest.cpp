/*
 * Exercises the export of shipments waiting in CORVELANE to Orbitransit. One run writes a shipment
 * file and a picking file beside it, named after the clock's minute. It adds one CONTATT row per
 * shipment and marks each shipment ESPORTATA. The fixture loads kShipments, sets the four TabX
 * keys the contacts read, and gives each run one queued answer plus a callback that collects stage
 * labels. The tests also cover the failure paths: a failed contact leaves no contact, no status
 * change and no change to files from an earlier export, and an early exit writes nothing.
 */
#include "orbitransit/OrbitransitExport.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/TabX.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/Windows1252.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Two shipments waiting for export and one already exported: the first waiting shipment has a
// carton with its stock row and one without; the second has no cartons.
const char* const kShipments =
    "EXECUTE BLOCK AS BEGIN\n"
    "INSERT INTO LINCON (CODICE, DESCRIZIONE, COLORE) VALUES ('ORB', 'Orbitransit', 16711680);\n"
    "INSERT INTO CORVELANE (ID, STATUSSPEDIZIONE, CODICECLIENTE, TRACKING_NUMBER, CUSTOMER_NAME,\n"
    " CUSTOMER_REFERENCE_NUMBER, ORDER_NUMBER, NAME_OF_DELIVERY_ADDRESS, ADDRESS, DISTRICT, POSTAL_CODE, "
    "CITY,\n"
    " COUNTRY, COUNTRY_CODE, PHONE, E_MAIL, QUANTITY_SHIPPED_CARTOON, QUANTITY_SHIPPED_AS_CARTOON,\n"
    " QUANTITY_SHIPPED_AS_PALLET, SHOULD_BE_SENT_ON_PALLET, ESTIMATED_DISTRIB_DATE_VENLO, GROSS_WEIGHT, "
    "VOLUME,\n"
    " GOODS_VALUES, COD, DELIVERY_TO_ZELKOCARGO, DELIVERY_TO_CUSTOMER, POD, COD_DATE, CUST_DELIV_PROVINCE, "
    "BARCODE)\n"
    " VALUES (11, 'IN ESPORTA', 'C001', 'TRK1', 'Negozio Città', 'REF1', 'ORD1', 'Negozio Città', 'Via Roma "
    "1',\n"
    " 'Centro', '20121', 'Milano', 'Italia', 'IT', '02 123', 'a@b.it', 2, 2, 0, 1, '2024-03-04', 12.5, "
    "0.25,\n"
    " 100, 0, '2024-03-01', '2024-03-05', NULL, NULL, 'MI', 'BC0000011');\n"
    "INSERT INTO CORVELANE (ID, STATUSSPEDIZIONE, CUSTOMER_NAME, CITY, QUANTITY_SHIPPED_CARTOON)\n"
    " VALUES (12, 'IN ESPORTA', NULL, 'Roma', 0);\n"
    "INSERT INTO CORVELANE (ID, STATUSSPEDIZIONE, CUSTOMER_NAME) VALUES (13, 'ESPORTATA', 'Vecchia');\n"
    "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICEZELKO) VALUES (11, 1, 'ZK00000001');\n"
    "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICEZELKO) VALUES (11, 2, 'ZK00000002');\n"
    "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICEZELKO) VALUES (13, 1, 'ZK00000003');\n"
    "INSERT INTO CORVELANE_MAGAZZINO (ZELKOCARGO, REF_POSITION, PALLET) VALUES ('ZK00000001', 12, 'P-7');\n"
    "INSERT INTO CORVELANE_MAGAZZINO (ZELKOCARGO, REF_POSITION, PALLET) VALUES ('ZK00000003', 1, 'P-1');\n"
    "END";

// Members are initialised in declaration order. context needs installation and ui, and dataModule
// needs context and clock, so these declarations must stay in this order.
struct Export : ::testing::Test {
    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    std::unique_ptr<TTabXForm> context = installation.openContext(ui);
    test::FixedClock clock{QDateTime(QDate(2024, 3, 1), QTime(9, 15, 42))};
    TDataModuleCorvelane dataModule{*context, clock};
    QString folder = installation.home() + QStringLiteral("export/");

    void SetUp() override {
        Formats::applyModuleFormats(); // as every entry point does: decimals with a comma
        QDir().mkpath(folder);
        execute(kShipments);
        // The four keys supply the contact's line, classification, action and title. The line code
        // "ORB" also selects the colour from LINCON.
        context->SettaValoreTabX(QStringLiteral("LineaContExpOrbiTransit"), QStringLiteral("ORB"), false);
        context->SettaValoreTabX(QStringLiteral("ClassContExpOrbiTransit"), QStringLiteral("EXPORT"), false);
        context->SettaValoreTabX(QStringLiteral("AzioneContExpOrbiTransit"), QStringLiteral("INVIO"), false);
        context->SettaValoreTabX(QStringLiteral("TitoloContExpOrbiTransit"), QStringLiteral("Export l'Orbi"),
                                 false);
    }
    void execute(const char* sql) { test::execute(context->IBDatabase1(), QString::fromUtf8(sql)); }
    qint64 count(const char* sql) { return test::scalar(context->IBDatabase1(), QString::fromUtf8(sql)); }
    // The answer is queued before the run, so it is there for the confirmation question.
    OrbitransitExportResult run(const QString& file, bool answer = true) {
        ui.answers.push_back(answer);
        OrbitransitExportRequest request;
        request.shipmentFile = file;
        request.stage = [this](const QString& label) { stages << label; };
        return OrbitransitExport(dataModule, ui).run(request);
    }
    static QByteArray bytes(const QString& path) {
        QFile file(path);
        // A missing file reads as "(assente)". A byte comparison then fails and shows the marker.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(assente)");
    }
    QStringList filesInFolder() const {
        // Hidden files are listed too, so a leftover temporary file would show.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QStringList stages;
};

} // namespace

// Shipments 11 and 12 are IN ESPORTA. Shipment 13 is already ESPORTATA and is left out, so 2
// shipments are exported along with shipment 11's 2 cartons.
TEST_F(Export, WritesBothFilesTheContactsAndTheStatusesTogether) {
    const QString file = folder + QStringLiteral("export.csv");
    const OrbitransitExportResult result = run(file);
    ASSERT_EQ(result.outcome, OrbitransitExportResult::Outcome::Exported) << result.message.toStdString();
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Avviare l'esportazione di 2 spedizioni?")});
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Esportazione completata")});
    // The empty label comes last, after both files are written.
    EXPECT_EQ(stages, (QStringList{QStringLiteral("Esportazione file OrbiTransit"),
                                   QStringLiteral("Esportazione file Picking"), QString()}));
    EXPECT_EQ(ui.progressValues.back(), -1);
    EXPECT_EQ(result.shipments, 2);
    EXPECT_EQ(result.cartons, 2);

    // Shipment file: 27 values each followed by ";", NULL as nothing, the module's formats.
    const QByteArray first =
        text::toWindows1252(u"TRK1;Negozio Città;REF1;ORD1;Negozio Città;Via Roma "
                            u"1;Centro;20121;Milano;Italia;IT;02 123;a@b.it;2;2;0;1;"
                            u"04/03/2024;12,5;0,25;100;0;01/03/2024;05/03/2024;;;MI;\r\n");
    // Shipment 12 has only CITY "Roma", the 9th field, and the carton quantity 0, the 14th field,
    // so every other field is empty.
    const QByteArray second = ";;;;;;;;Roma;;;;;0;;;;;;;;;;;;;;\r\n";
    const QByteArray shipments = bytes(file);
    // Either row order is accepted, because the test fixes no order for the shipment file.
    EXPECT_TRUE(shipments == first + second || shipments == second + first)
        << text::fromWindows1252(shipments).toStdString();

    // Picking file beside it, named after the clock; the carton without a stock row first.
    const QString picking = folder + QStringLiteral("Pick 2024.03.01 09.15 export.csv");
    EXPECT_EQ(result.pickingFile, picking);
    // Carton 2 has no CORVELANE_MAGAZZINO row, so its position, pallet and Zelko code are empty.
    // Shipment 12 has no cartons, so it adds no picking line.
    EXPECT_EQ(bytes(picking),
              text::toWindows1252(
                  u"POSIZIONE;PALLET;SEGNACOLLO_ZELKO;CUSTOMER_NAME;ADDRESS;CITY;ORDER_NR;BARCODE_10;"
                  u"TOT_CARTONI;SHOULD_BE_SENT_ON_PALLET;\r\n"
                  u";;;Negozio Città;Via Roma 1;Milano;ORD1;BC0000011;2;1;\r\n"
                  u"12;P-7;ZK00000001;Negozio Città;Via Roma 1;Milano;ORD1;BC0000011;2;1;\r\n"));
    EXPECT_EQ(filesInFolder().join(QLatin1Char('|')),
              QStringLiteral("Pick 2024.03.01 09.15 export.csv|export.csv"))
        << "no temporary file left";

    // One contact per shipment, column by column.
    fb::Transaction t(context->IBDatabase1(), fb::TransactionOptions::readCommitted());
    fb::Statement contacts(
        t, "SELECT LINEA, DATACONTATTO, ORACONTATTO, OPERATORE, DESTINATARIO, CLIFOR, CODICECLIFOR, "
           "CLASSIFICAZIONECONTATTO, AZIONE, TITOLO, PRATICA, OP1, OP2, RAGSOC, CODICEDESTPERRAGG, "
           "COLORE, INIZIOCONTATTO, FINECONTATTO, CODICE FROM CONTATT ORDER BY PRATICA");
    contacts.execute();
    for (const int id : {11, 12}) {
        ASSERT_TRUE(contacts.fetch());
        EXPECT_EQ(contacts.text(0), QStringLiteral("ORB"));
        // The contact date follows the system date, while the contact time below comes from the
        // fixed clock, 09:15.
        EXPECT_EQ(contacts.date(1), QDate::currentDate());
        EXPECT_EQ(contacts.text(2), QStringLiteral("09:15"));
        EXPECT_EQ(contacts.text(3), QStringLiteral("demo"));
        EXPECT_EQ(contacts.text(4), QStringLiteral("demo"));
        EXPECT_EQ(contacts.text(5), QStringLiteral("C"));
        // CODICECLIFOR comes from CODICECLIENTE, which shipment 12 leaves null.
        EXPECT_EQ(contacts.optText(6),
                  id == 11 ? std::optional<QString>(QStringLiteral("C001")) : std::nullopt);
        EXPECT_EQ(contacts.text(7), QStringLiteral("EXPORT"));
        EXPECT_EQ(contacts.text(8), QStringLiteral("INVIO"));
        // The apostrophe in the stored title comes back as an acute accent.
        EXPECT_EQ(contacts.text(9), QStringLiteral("Export l´Orbi"));
        EXPECT_EQ(contacts.integer(10), id);
        EXPECT_EQ(contacts.integer(11), 1);
        EXPECT_EQ(contacts.integer(12), 1);
        // RAGSOC comes from CUSTOMER_NAME, which shipment 12 leaves null.
        EXPECT_EQ(contacts.optText(13),
                  id == 11 ? std::optional<QString>(QStringLiteral("Negozio Città")) : std::nullopt);
        EXPECT_EQ(contacts.integer(14), 1);
        EXPECT_EQ(contacts.integer(15), 16711680);
        EXPECT_FALSE(contacts.isNull(16));
        // Start and end are the same instant, with the milliseconds cut to zero.
        EXPECT_EQ(contacts.timestamp(16), contacts.timestamp(17));
        EXPECT_EQ(contacts.timestamp(16).time().msec(), 0);
        EXPECT_GT(contacts.integer(18), 0);
    }
    EXPECT_FALSE(contacts.fetch());
    // 3 counts shipments 11 and 12, just exported, plus shipment 13, exported before.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CORVELANE WHERE STATUSSPEDIZIONE = 'ESPORTATA'"), 3);

    // Nothing is left waiting.
    ui.messages.clear();
    ui.answers.clear();
    // No answer is queued and no stage callback is given. With nothing waiting, the run ends
    // before asking anything.
    const OrbitransitExportResult again = OrbitransitExport(dataModule, ui).run({file, {}});
    EXPECT_EQ(again.outcome, OrbitransitExportResult::Outcome::Nothing);
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral("Non è stata rilevata nessuna spedizione da esportare")});
    // The second run added no contact.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CONTATT"), 2);
}

TEST_F(Export, UnsetContactKeysAreNull) {
    // Removing every ContExpOrbiTransit key leaves the contact's line, classification, action and
    // title null. With no line code, COLORE is null too.
    execute("DELETE FROM TABX WHERE NOME LIKE '%ContExpOrbiTransit'");
    ASSERT_EQ(run(folder + QStringLiteral("export.csv")).outcome, OrbitransitExportResult::Outcome::Exported);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CONTATT WHERE LINEA IS NULL AND COLORE IS NULL AND TITOLO IS NULL "
                    "AND AZIONE IS NULL AND CLASSIFICAZIONECONTATTO IS NULL"),
              2);
}

// Both target files already hold an earlier export. A trigger then rejects the contact for
// shipment 12, which is written after shipment 11's, so the failure lands partway through.
TEST_F(Export, AContactThatFailsEndsTheExportWithNothingWrittenAndTheEarlierFileIntact) {
    const QString file = folder + QStringLiteral("export.csv");
    const QString picking = folder + QStringLiteral("Pick 2024.03.01 09.15 export.csv");
    for (const QString& path : {file, picking}) {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("esportazione precedente\r\n");
    }
    execute("CREATE EXCEPTION E_CONTATTO 'contatto rifiutato'");
    execute("CREATE TRIGGER CONTATT_RIFIUTA FOR CONTATT BEFORE INSERT AS BEGIN "
            "IF (NEW.PRATICA = 12) THEN EXCEPTION E_CONTATTO; END");

    const OrbitransitExportResult result = run(file);
    EXPECT_EQ(result.outcome, OrbitransitExportResult::Outcome::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    // The message starts with a fixed text naming shipment 12 and a carriage return, and the
    // database's message follows it.
    EXPECT_TRUE(ui.messages[0].text.startsWith(
        QStringLiteral("Errore interno durante la creazione del contatto relativo alla pratica 12:\r")))
        << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("contatto rifiutato")));
    // No contact survives, not even shipment 11's, and both shipments stay IN ESPORTA.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CONTATT"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CORVELANE WHERE STATUSSPEDIZIONE = 'IN ESPORTA'"), 2);
    EXPECT_EQ(bytes(file), QByteArray("esportazione precedente\r\n"));
    EXPECT_EQ(bytes(picking), QByteArray("esportazione precedente\r\n"));
    // Two files means the earlier files are untouched and no temporary file was left beside them.
    EXPECT_EQ(filesInFolder().size(), 2) << filesInFolder().join(QLatin1Char(',')).toStdString();
    // On failure too, the stages end with the empty label and the progress with -1.
    EXPECT_EQ(stages.back(), QString());
    EXPECT_EQ(ui.progressValues.back(), -1);
}

// An empty file name, a declined question and a folder that does not exist all end the run before
// anything is written. Only the declined case shows no message.
TEST_F(Export, EndsBeforeWritingWhenAskedNotToOrGivenNothing) {
    struct Case {
        const char* name;
        QString file;
        bool answer;
        OrbitransitExportResult::Outcome outcome;
        QString shown;
    };
    const Case cases[] = {
        {"no file", QString(), true, OrbitransitExportResult::Outcome::NoFile,
         QStringLiteral("Indicare il percorso ed il nome del file da creare per l'esportazione")},
        {"declined", folder + QStringLiteral("export.csv"), false, OrbitransitExportResult::Outcome::Declined,
         QString()},
        {"folder missing", folder + QStringLiteral("manca/export.csv"), true,
         OrbitransitExportResult::Outcome::Failed, QStringLiteral("Errore durante la creazione del file")},
    };
    // Messages and answers are cleared for each case, so each case sees only its own.
    for (const Case& c : cases) {
        ui.messages.clear();
        ui.answers.clear();
        const OrbitransitExportResult result = run(c.file, c.answer);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        if (c.shown.isEmpty())
            EXPECT_TRUE(ui.messages.empty()) << c.name;
        else
            EXPECT_TRUE(!ui.messages.empty() && ui.messages.back().text.startsWith(c.shown)) << c.name;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM CONTATT"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CORVELANE WHERE STATUSSPEDIZIONE = 'IN ESPORTA'"), 2);
    // The export folder holds no file after any of the three cases.
    EXPECT_TRUE(filesInFolder().isEmpty());
}

// The seconds are dropped from the name. 09:15:00 and 09:15:59 give the same picking file, so a
// second export in the same minute targets the same path.
TEST(OrbitransitExportNames, ThePickingFileIsNamedAfterTheMinute) {
    const QDateTime at(QDate(2024, 3, 1), QTime(9, 15, 59));
    EXPECT_EQ(OrbitransitExport::pickingFileFor(QStringLiteral("/dati/export.csv"), at),
              QStringLiteral("/dati/Pick 2024.03.01 09.15 export.csv"));
    // Two exports in the same minute share the name.
    EXPECT_EQ(OrbitransitExport::pickingFileFor(QStringLiteral("/dati/export.csv"), at.addSecs(-59)),
              OrbitransitExport::pickingFileFor(QStringLiteral("/dati/export.csv"), at));
}
