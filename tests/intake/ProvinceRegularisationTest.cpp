/*
 * Tests ProvinceRegularisation against the fixture's main archive and a warehouse database whose
 * postal-code table SetUp rewrites. Each test seeds CLIENTI and CORVELANE rows and runs the
 * regularisation through regularise(). It then compares the table contents with what the fixture's
 * UI recorded: memo lines, messages, progress values and unexpected calls. The first test covers
 * each rule and shows that a second run changes nothing. The second shows that a missing or unset
 * warehouse setting stops the run before any row changes, and that no database file is created.
 */
#include "intake/ProvinceRegularisation.h"

#include "tests/console/ConsoleFixture.h"
#include "tests/support/DatabaseQueries.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace corvelane;

namespace {

using Outcome = ProvinceRegularisation::Outcome;

// The postal codes of the host warehouse database: 20121 alone, two codes of one province
// under 351, two provinces under 471.
class Regularisation : public ::testing::Test {
protected:
    // The main archive handle is kept in the fixture for the whole test, while the warehouse
    // handle lives only inside SetUp.
    void SetUp() override {
        main = test::openDatabase(f.installation.mainArchive());
        auto warehouse = test::openDatabase(f.warehouseDatabase());
        // The table is emptied first so lookups depend only on these five rows. Prefix 351 maps
        // only to PD (35121, 35135), so 35100 resolves to PD. Prefix 471 maps to both FC and RN,
        // so 47199 is ambiguous.
        run(*warehouse, "EXECUTE BLOCK AS BEGIN\n"
                        "DELETE FROM CAP_PROVINCE;\n"
                        "INSERT INTO CAP_PROVINCE (CAP, PROVINCIA) VALUES ('20121', 'MI');\n"
                        "INSERT INTO CAP_PROVINCE (CAP, PROVINCIA) VALUES ('35121', 'PD');\n"
                        "INSERT INTO CAP_PROVINCE (CAP, PROVINCIA) VALUES ('35135', 'PD');\n"
                        "INSERT INTO CAP_PROVINCE (CAP, PROVINCIA) VALUES ('47121', 'FC');\n"
                        "INSERT INTO CAP_PROVINCE (CAP, PROVINCIA) VALUES ('47100', 'RN');\n"
                        "END");
    }

    static void run(fb::Attachment& database, const char* sql) {
        test::execute(database, QString::fromUtf8(sql));
    }

    // As the expected values show, each row comes back as its fields joined by '|', with NULL
    // shown as '-'.
    QStringList rows(const char* select) { return test::rows(*main, QString::fromUtf8(select)); }
    QStringList customers() { return rows("SELECT CODICE, CITTA, PROVINCIA FROM CLIENTI ORDER BY CODICE"); }
    QStringList shipments() {
        return rows("SELECT ID, CITY, CUST_DELIV_PROVINCE FROM CORVELANE ORDER BY ID");
    }

    // Memo and progress records are cleared so each call is checked on its own output; messages
    // are not cleared here, so tests that check them clear them themselves.
    Outcome regularise() {
        f.ui.memoLines.clear();
        f.ui.progressValues.clear();
        return ProvinceRegularisation(*f.context, f.ui).run();
    }

    test::ConsoleFixture f;
    // Connection to the main archive, whose CLIENTI and CORVELANE rows the regularisation updates
    // and the helpers read back.
    std::unique_ptr<fb::Attachment> main;
};

// One customer per rule, and the shipments the same way.
TEST_F(Regularisation, FillsProvincesByEachRuleAndASecondRunChangesNothing) {
    run(*main,
        "EXECUTE BLOCK AS BEGIN\n"
        // exact postal code (the city is trimmed too)
        "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE) VALUES ('K01', '  Milano ', '20121', 'IT');\n"
        // unique three-digit prefix
        "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE) VALUES ('K02', 'Padova', '35100', 'IT');\n"
        // ambiguous prefix
        "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE) VALUES ('K03', 'Forlì', '47199', 'IT');\n"
        // postal code not found
        "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE) VALUES ('K04', 'Nessuna', '99999', 'IT');\n"
        // the bracket only
        "INSERT INTO CLIENTI (CODICE, CITTA, CODICEPAESE) VALUES ('K05', 'Lodi (LO)', 'IT');\n"
        // postal code and bracket: the postal code wins, the bracket goes
        "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE) VALUES ('K06', 'Milano (XX)', '20121', "
        "'IT');\n"
        // foreign: the postal code is not looked up, only a bracket counts
        "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE) VALUES ('K07', 'Paris', '20121', 'FR');\n"
        "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE) VALUES ('K08', 'Lugano (TI)', '6900', 'CH');\n"
        // phase two: a province already there, the bracket still in the city
        "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE, PROVINCIA) VALUES ('K09', 'Torino (TO)', "
        "'10121', "
        "'IT', 'TO');\n"
        // a bracket that holds no province
        "INSERT INTO CLIENTI (CODICE, CITTA, CODICEPAESE) VALUES ('K10', 'Roma (Roma)', 'IT');\n"
        // complete: not selected
        "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE, PROVINCIA) VALUES ('K11', 'Bologna', '40121', "
        "'IT', "
        "'BO');\n"
        // a row the database refuses to update
        "INSERT INTO CLIENTI (CODICE, CITTA, CODICEPAESE) VALUES ('K12', 'Bari (BA)', 'IT');\n"
        "INSERT INTO CORVELANE (ID, CITY, POSTAL_CODE, COUNTRY) VALUES (1, 'Milano', '20121', 'IT');\n"
        "INSERT INTO CORVELANE (ID, CITY, CUST_DELIV_PROVINCE) VALUES (2, 'Napoli (NA)', 'NA');\n"
        "INSERT INTO CORVELANE (ID, CITY, POSTAL_CODE, COUNTRY) VALUES (3, 'Forlì', '47150', 'IT');\n"
        "INSERT INTO CORVELANE (ID, POSTAL_CODE, COUNTRY) VALUES (4, '35100', 'IT');\n"
        "END");
    // The trigger makes every update of K12 raise an exception, so the run must report that row as
    // an internal error and carry on rather than stop.
    run(*main, "CREATE EXCEPTION RIGA_BLOCCATA 'riga bloccata'");
    run(*main, "CREATE TRIGGER BLOCCA_K12 FOR CLIENTI BEFORE UPDATE AS BEGIN "
               "IF (OLD.CODICE = 'K12') THEN EXCEPTION RIGA_BLOCCATA; END");

    // Done is expected despite the refused row, and no message is shown: every finding goes to the
    // memo only.
    ASSERT_EQ(regularise(), Outcome::Done);
    EXPECT_TRUE(f.ui.messages.empty()) << f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    // For example, K06 gets MI from 20121 and loses "(XX)". K07 is foreign with no bracket, so it
    // stays empty. K10's bracket is not accepted, so its city is left as it was.
    const QStringList expectedCustomers = {
        "K01|Milano|MI", "K02|Padova|PD",     "K03|Forlì|-",    "K04|Nessuna|-",
        "K05|Lodi|LO",   "K06|Milano|MI",     "K07|Paris|-",    "K08|Lugano|TI",
        "K09|Torino|TO", "K10|Roma (Roma)|-", "K11|Bologna|BO", "K12|Bari (BA)|-",
    };
    // Shipment 2 already has NA and only needs phase two to strip its bracket. Shipment 4 has no
    // city and gets PD from prefix 351.
    const QStringList expectedShipments = {"1|Milano|MI", "2|Napoli|NA", "3|Forlì|-", "4|-|PD"};
    EXPECT_EQ(customers(), expectedCustomers);
    EXPECT_EQ(shipments(), expectedShipments);

    // The database's own text of the refused row follows its finding on a line of its own.
    QStringList memo = f.ui.memoLines;
    // The finding line ends with a colon and the database's own error text follows on the next
    // line.
    const qsizetype refused = memo.indexOf(
        QStringLiteral("CORREZIONE | Cliente: \"K12\" -> errore interno durante la correzione automatica:"));
    ASSERT_GE(refused, 0);
    EXPECT_TRUE(memo.value(refused + 1).contains(QStringLiteral("riga bloccata")));
    // The database's wording is replaced by a placeholder so the whole memo can be compared
    // exactly.
    memo[refused + 1] = QStringLiteral("<errore>");
    // Customer phase one handles 10 rows: every row but K09, which already has a province, and
    // K11, which is complete. Of these, K03, K04, K10 and K12 are anomalies. K01, K02, K05, K06
    // and K08 are normalised, while K07 counts as neither. Phase two handles only K09. Shipments
    // 1, 3 and 4 go through phase one, and only shipment 2 goes through phase two.
    const QStringList expectedMemo = {
        "Avvio fase 1: correzione province e segnalazione anomalie",
        "",
        "CORREZIONE | Cliente: \"K03\" -> Cap \"471\" con province multiple",
        "CORREZIONE | Cliente: \"K04\" -> Cap \"99999\" non trovato",
        "CORREZIONE | Cliente: \"K10\" contiene una provincia non riconosciuta nel campo CITTA: \"Roma "
        "(Roma)\"",
        "CORREZIONE | Cliente: \"K12\" -> errore interno durante la correzione automatica:",
        "<errore>",
        "",
        "Clienti Fase 1 terminata",
        "- Clienti elaborati: 10",
        "- Anomalie rilevate: 4",
        "- Clienti normalizzati: 5",
        "",
        "Avvio fase 2: pulizia provincia inserita nel campo città",
        "",
        "Clienti Fase 2 terminata",
        "- Clienti elaborati: 1",
        "- Anomalie durante la pulizia: 0",
        "- Clienti puliti: 1",
        "Clienti Elaborazione completata",
        "Corvelane Avvio fase 1: correzione province e segnalazione anomalie",
        "",
        "CORREZIONE | Corvelane: \"3\" -> Cap \"471\" con province multiple",
        "",
        "Corvelane Fase 1 terminata",
        "- Corvelane elaborati: 3",
        "- Anomalie rilevate: 1",
        "- Corvelane normalizzati: 2",
        "",
        "Corvelane Avvio fase 2: pulizia provincia inserita nel campo città",
        "",
        "Corvelane Fase 2 terminata",
        "- Corvelane elaborati: 1",
        "- Anomalie durante la pulizia: 0",
        "- Corvelane puliti: 1",
        "Corvelane Elaborazione completata",
    };
    EXPECT_EQ(memo, expectedMemo);
    // Progress must reach 100 at some point and end at -1.
    EXPECT_NE(std::find(f.ui.progressValues.begin(), f.ui.progressValues.end(), 100),
              f.ui.progressValues.end());
    EXPECT_EQ(f.ui.progressValues.back(), -1);

    // Again: the rows still without a province are looked at and reported, nothing changes.
    ASSERT_EQ(regularise(), Outcome::Done);
    EXPECT_EQ(customers(), expectedCustomers);
    EXPECT_EQ(shipments(), expectedShipments);
    // The rows still lacking a province are K03, K04, K07, K10 and K12, hence 5. Only four of them
    // are anomalies, because K07 raises none. Only shipment 3 is left.
    for (const char* line : {"- Clienti elaborati: 5", "- Anomalie rilevate: 4", "- Clienti normalizzati: 0",
                             "- Clienti puliti: 0", "- Corvelane elaborati: 1", "- Corvelane normalizzati: 0",
                             "- Corvelane puliti: 0"})
        EXPECT_TRUE(f.ui.memoLines.contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

TEST_F(Regularisation, StopsWithoutAUsableWarehouseDatabaseAndCreatesNone) {
    run(*main,
        "EXECUTE BLOCK AS BEGIN\n"
        "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE) VALUES ('K01', 'Milano', '20121', 'IT');\n"
        "INSERT INTO CORVELANE (ID, CITY, POSTAL_CODE, COUNTRY) VALUES (1, 'Milano', '20121', 'IT');\n"
        "END");
    const QString missing = f.installation.home() + QStringLiteral("dati/mancante.fdb");
    struct Case {
        const char* name;
        std::optional<QString> archivioLog;
        const char* warning;
    };
    // An absent setting and an empty one produce the same warning; only a path that does not exist
    // produces the second one.
    const Case cases[] = {
        {"not set", std::nullopt, "Attenzione: l'archivio Depotrix non è impostato"},
        {"set to nothing", QString(), "Attenzione: l'archivio Depotrix non è impostato"},
        {"set to a missing file", missing, "Attenzione: l'archivio Depotrix impostato non esiste"},
    };
    const QStringList customersBefore = customers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.setGlobal(QStringLiteral("ArchivioLog"), c.archivioLog);
        f.ui.messages.clear();
        EXPECT_EQ(regularise(), Outcome::NoWarehouse);
        EXPECT_EQ(f.ui.messageTexts(), QStringList{QString::fromUtf8(c.warning)});
        EXPECT_TRUE(f.ui.memoLines.isEmpty());
        // No customer changes, because the check comes before any row is touched.
        EXPECT_EQ(customers(), customersBefore);
        // Neither the configured path nor a default name in the working directory may be created
        // as a side effect of the check.
        EXPECT_FALSE(QFile::exists(missing));
        EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("archivio.fdb"))));
    }

    // With no customer to regularise the shipments still are; with nothing at all to do the
    // warehouse database is not needed.
    f.setGlobal(QStringLiteral("ArchivioLog"), f.warehouseDatabase());
    // With every customer complete, the customer part only logs that there is nothing to do, and
    // the shipment still needs the warehouse lookup to get MI.
    run(*main, "UPDATE CLIENTI SET PROVINCIA = 'MI'");
    f.ui.messages.clear();
    EXPECT_EQ(regularise(), Outcome::Done);
    EXPECT_EQ(
        f.ui.memoLines.mid(0, 2),
        (QStringList{QStringLiteral("Nessun cliente da elaborare"),
                     QStringLiteral("Corvelane Avvio fase 1: correzione province e segnalazione anomalie")}));
    EXPECT_EQ(shipments(), QStringList{QStringLiteral("1|Milano|MI")});

    // The setting is removed again: shipment 1 already has MI, so with nothing left to do the run
    // still ends Done and gives no warning.
    f.setGlobal(QStringLiteral("ArchivioLog"), std::nullopt);
    EXPECT_EQ(regularise(), Outcome::Done);
    EXPECT_EQ(f.ui.memoLines, (QStringList{QStringLiteral("Nessun cliente da elaborare"),
                                           QStringLiteral("Nessun corvelane da elaborare")}));
    EXPECT_TRUE(f.ui.messages.empty());
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

} // namespace
