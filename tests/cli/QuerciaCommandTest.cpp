/*
 * Tests the quercia-list and quercia-export commands on delivery notes inserted straight into the
 * main archive, then feeds an exported file back to the acquisition. addNotes gives RT/1 two notes
 * and RT/2 one, and setGlobal stores a setting through a freshly opened context. The first test
 * runs list, export, processed list and acquisition in that order, and each step relies on the
 * state the one before it left. The second test checks refusals, then blocks every DATI_SPEDIZ
 * update with a trigger to see an export whose status cannot be saved.
 */
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Two delivery notes of "RT/1" for two consignees, one invoiced to a holder, and one note of
// "RT/2".
void addNotes(const QString& archive) {
    // Note 201 has lines of 2 and 1 and note 202 one line of 4, which the acquisition below
    // reports as totals 3 and 4; only 201 carries a COD amount.
    const char* statements[] = {
        "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, NUMEROCIVICO, CAP, CITTA, PROVINCIA, CODICEPAESE) "
        "VALUES ('K1', 'Negozio Centro', 'Via Roma', '1', '20121', 'Milano', 'MI', 'IT')",
        "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, CODICEPAESE) "
        "VALUES ('K2', 'Boutique Roma', 'Via del Corso 10', '00184', 'Roma', 'RM', 'IT')",
        "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('H1', 'Holding SpA')",
        "INSERT INTO ANAMAG VALUES ('A1', '38', 'STY1', 'NERO', 'Scarpa', 'BC381')",
        "INSERT INTO ANAMAG VALUES ('A1', '39', 'STY1', 'NERO', 'Scarpa', 'BC391')",
        "INSERT INTO ANAMAG VALUES ('B2', 'M', 'STY2', 'BLU', 'Borsa', 'BCM')",
        "INSERT INTO DDT VALUES (201, 'K1', NULL, 100, 11, '2024-04-02')",
        "INSERT INTO DDT VALUES (202, 'K2', 'H1', 0, 12, '2024-04-03')",
        "INSERT INTO DDT VALUES (203, 'K2', NULL, 0, 13, '2024-04-04')",
        "INSERT INTO RIGHEDDT VALUES (201, 'A1', '38', 2)",
        "INSERT INTO RIGHEDDT VALUES (201, 'A1', '39', 1)",
        "INSERT INTO RIGHEDDT VALUES (202, 'B2', 'M', 4)",
        "INSERT INTO RIGHEDDT VALUES (203, 'B2', 'M', 1)",
        "INSERT INTO DATI_SPEDIZ (ID, ID_DOC, IDENTIFICATIVO_EXPORT, DATA_EXPORT, SOGGETTO_EXPORT, "
        "VALORECONTRASSEGNO, VALUTACONTRASSEGNO, RIF_ORD_DEST) "
        "VALUES (1, 201, 'RT/1', '2024-04-05', 'DEP', 45.50, 'EUR', 'ORD-1')",
        "INSERT INTO DATI_SPEDIZ (ID, ID_DOC, IDENTIFICATIVO_EXPORT, DATA_EXPORT, SOGGETTO_EXPORT, "
        "RIF_ORD_DEST) "
        "VALUES (2, 202, 'RT/1', '2024-04-05', 'DEP', 'ORD-2')",
        "INSERT INTO DATI_SPEDIZ (ID, ID_DOC, IDENTIFICATIVO_EXPORT, DATA_EXPORT, SOGGETTO_EXPORT) "
        "VALUES (3, 203, 'RT/2', '2024-04-06', 'DEP')",
    };
    // Each statement runs through its own test::execute call.
    for (const char* statement : statements)
        test::execute(archive, QString::fromUtf8(statement));
}

void setGlobal(const test::TestInstallation& installation, const QString& key, const QString& value) {
    test::ScriptedInteraction ui;
    // The context only lives for this call; later command runs are expected to read the stored
    // setting.
    installation.openContext(ui)->SettaValoreTabX(key, value, false);
}

} // namespace

// The export reaches the acquisition through the installation's conversion script: one
// shipment per delivery note, with its consignee, Extra Ref. Ord. and COD.
TEST(QuerciaCommand, ExportsAnIdentifierThatTheAcquisitionTakesThroughItsScript) {
    test::TestInstallation installation;
    addNotes(installation.mainArchive());
    setGlobal(installation, QStringLiteral("CorvelaneConfConvCSV"),
              QStringLiteral(CORVELANE_SOURCE_DIR "/tests/data/quercia/quercia.conf"));

    test::CommandLineRun run = test::runCorvelane(installation, {QStringLiteral("quercia-list")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The unprocessed identifiers, one line each: identifier, export date as day/month/year, and
    // subject.
    EXPECT_EQ(run.out, QStringLiteral("RT/1;05/04/2024;DEP\nRT/2;06/04/2024;DEP\n"));

    run = test::runCorvelane(
        installation, {QStringLiteral("quercia-export"), QStringLiteral("--yes"), QStringLiteral("RT/1")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The slash of RT/1 becomes an underscore in the file name, RT_1.csv.
    const QString path = DemoInstallation(installation.home()).querciaFolder() + QStringLiteral("RT_1.csv");
    EXPECT_EQ(run.out, QDir::toNativeSeparators(path) + QLatin1Char('\n'));

    run = test::runCorvelane(installation, {QStringLiteral("quercia-list"), QStringLiteral("--processed")});
    // After the export only RT/1 counts as processed.
    EXPECT_EQ(run.out, QStringLiteral("RT/1;05/04/2024;DEP\n"));

    run = test::runCorvelane(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                            QStringLiteral("--skip-first-line"), path});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // Note 202 is invoiced to H1, so its customer is Holding SpA while the delivery name stays
    // Boutique Roma. K1's house number joins its street as Via Roma 1, 45.50 comes back as 45.5,
    // and the missing COD shows as -.
    EXPECT_EQ(
        test::rows(installation.mainArchive(),
                   QStringLiteral("SELECT CORVELANE_NAME, PROG_NR, CUSTOMER_NAME, NAME_OF_DELIVERY_ADDRESS, "
                                  "ADDRESS, EXTRA_REF_ORD, COD, TOT_QTY_SHIPMENT FROM CORVELANE "
                                  "ORDER BY PROG_NR")),
        (QStringList{"RT/1|201|Negozio Centro|Negozio Centro|Via Roma 1|11-2024|45.5|3",
                     "RT/1|202|Holding SpA|Boutique Roma|Via del Corso 10|12-2024|-|4"}));
}

TEST(QuerciaCommand, WarnsDeclinesAndReportsAFailedStatus) {
    test::TestInstallation installation;
    addNotes(installation.mainArchive());
    // Without --yes the confirmation is answered No. --processed searches only processed
    // identifiers, and RT/1 is not yet among them. A missing identifier is a usage error with exit
    // 2.
    const struct {
        QStringList arguments;
        int exitCode;
        const char* err;
    } cases[] = {
        {{"quercia-export", "RT/1"}, 1, "-> No"},
        {{"quercia-export", "--yes", "NESSUNO"}, 1, "L'identificativo export \"NESSUNO\" non è nell'elenco"},
        {{"quercia-export", "--yes", "--processed", "RT/1"}, 1, "non è nell'elenco"},
        {{"quercia-export", "--yes"}, 2, "quercia-export needs one IDENTIFIER"},
    };
    for (const auto& c : cases) {
        const test::CommandLineRun run = test::runCorvelane(installation, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.err))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // None of the refused runs left a file in the export folder.
    EXPECT_EQ(QDir(DemoInstallation(installation.home()).querciaFolder()).entryList(QDir::Files),
              QStringList());

    test::execute(installation.mainArchive(), QStringLiteral("CREATE EXCEPTION E_BLOCCO 'stato bloccato'"));
    // The trigger raises on any update of DATI_SPEDIZ, so the export can write its file but cannot
    // record its status.
    test::execute(installation.mainArchive(),
                  QStringLiteral("CREATE TRIGGER DATI_SPEDIZ_BLOCCO FOR DATI_SPEDIZ BEFORE UPDATE AS "
                                 "BEGIN EXCEPTION E_BLOCCO; END"));
    const test::CommandLineRun run = test::runCorvelane(
        installation, {QStringLiteral("quercia-export"), QStringLiteral("--yes"), QStringLiteral("RT/2")});
    // The file stays written and its path is printed, yet the failed status update ends the run
    // with 2.
    EXPECT_EQ(run.exitCode, 2);
    const QString path = DemoInstallation(installation.home()).querciaFolder() + QStringLiteral("RT_2.csv");
    EXPECT_EQ(run.out, QDir::toNativeSeparators(path) + QLatin1Char('\n'));
    EXPECT_TRUE(run.err.contains(QStringLiteral("Il file risulta essere comunque esportato")))
        << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    // No row reached STATUS_ELAB = 1.
    EXPECT_EQ(test::rows(installation.mainArchive(), QStringLiteral("SELECT COUNT(*) FROM DATI_SPEDIZ "
                                                                    "WHERE STATUS_ELAB = 1")),
              QStringList{QStringLiteral("0")});
}
