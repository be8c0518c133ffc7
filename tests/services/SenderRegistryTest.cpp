/*
 * Tests sender lookups in the ZelkoDesk archive through TDAOMittenteZelkoDesk, the per-sender
 * shipment counts of a preload session through TContaSpedizMitt, and code lookup in TMittInfoList.
 * Each fixture test first fills the archive with zelko() or restSettings(). It then takes a DAO
 * from connectedDao() and compares the text that errorOf() catches, where an empty text means
 * success. The cases fix the order of the checks and the exact messages the user sees.
 */
#include "services/TContaSpedizMitt.h"
#include "services/TMittInfo.h"
#include "tests/services/ZelkoDeskFixture.h"

#include <QFile>

using namespace corvelane;

namespace {

class SenderRegistryTest : public test::ZelkoDeskFixture {};

TEST_F(SenderRegistryTest, FixedSenderOfTheDepositor) {
    // M4 is inserted without CLIENTE_COLLEGATO, so its NULL link must read as linked to no
    // principal.
    zelko({"INSERT INTO SOGGETTI (CODICE, RAGSOC, T_MITTENTE, CLIENTE_COLLEGATO) VALUES ('M1', 'Uno', 1, "
           "'COMM1')",
           "INSERT INTO SOGGETTI (CODICE, RAGSOC, T_MITTENTE, CLIENTE_COLLEGATO) VALUES ('M2', 'Due', 0, "
           "'COMM1')",
           "INSERT INTO SOGGETTI (CODICE, RAGSOC, T_MITTENTE, CLIENTE_COLLEGATO) VALUES ('M3', 'Tre', 1, "
           "'ALTRO')",
           "INSERT INTO SOGGETTI (CODICE, RAGSOC, T_MITTENTE) VALUES ('M4', 'Quattro', 1)"});
    struct Case {
        const char* code;
        const char* principal;
        const char* error;
    };
    // The sender code is checked before the principal. M2 is linked but has T_MITTENTE 0, M3
    // belongs to another principal, and M9 is absent.
    const Case cases[] = {
        {"M1", "COMM1", ""},
        {"", "COMM1", "Codice mittente OrbiTransit non impostato (nel depositante)"},
        {"M1", "", "Codice committente OrbiTransit non impostato (nel depositante)"},
        {"M2", "COMM1",
         "Il mittente M2 configurato nel depositante è codificato in ZelkoDesk e correttamente collegato al "
         "committente COMM1, ma non è stato qualificato come soggetto mittente"},
        {"M3", "COMM1",
         "Il mittente M3 configurato nel depositante è codificato in ZelkoDesk ma non è collegato al "
         "committente "
         "COMM1 (cliente collegato)"},
        {"M4", "COMM1",
         "Il mittente M4 configurato nel depositante è codificato in ZelkoDesk ma non è collegato al "
         "committente "
         "COMM1 (cliente collegato)"},
        {"M9", "COMM1", "Il mittente M9 configurato nel depositante non è codificato in ZelkoDesk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The principal comes from the case, so the empty-principal case builds a DAO with an
        // empty principal.
        auto dao = connectedDao(QString::fromLatin1(c.principal));
        EXPECT_EQ(errorOf([&] { dao->checkFixedSender(QString::fromLatin1(c.code)); }),
                  QString::fromUtf8(c.error));
    }
}

TEST_F(SenderRegistryTest, SendersByNameAndByExternalCode) {
    // These rows give all five columns positionally; the second value is the external code that
    // nameByExternalCode looks up.
    zelko({"INSERT INTO SOGGETTI VALUES ('S1', 'E1', 'D''Amico', 1, 'COMM1')",
           "INSERT INTO SOGGETTI VALUES ('S2', 'E2', 'Dell''''Orto', 1, 'COMM1')",
           "INSERT INTO SOGGETTI VALUES ('S3', 'E3', 'Caffè \"Nero\" €', 1, 'COMM1')",
           "INSERT INTO SOGGETTI VALUES ('S4', 'E4', 'Altrui', 1, 'ALTRO')",
           "INSERT INTO SOGGETTI VALUES ('S5', 'E5', 'Cliente', 0, 'COMM1')"});
    auto dao = connectedDao();
    const struct {
        const char* name;
        bool known;
    } names[] = {
        {"D'Amico", true},   // stored as written
        {"Dell'Orto", true}, // stored with the apostrophe doubled
        {"Caffè \"Nero\" €", true}, {"D''Amico", false}, {"Altrui", false}, // another principal's
        {"Cliente", false},                                                 // not a sender
        {"x' OR '1'='1", false},
    };
    // A name is known only when its row has sender flag 1 and principal COMM1. The text built from
    // quotes is searched only as a name, and it finds nothing.
    for (const auto& n : names)
        EXPECT_EQ(dao->knownByName(QString::fromUtf8(n.name)), n.known) << n.name;

    // E4 belongs to another principal, E5 is not a sender and E9 does not exist, so none of them
    // gives a name.
    EXPECT_EQ(dao->nameByExternalCode(QStringLiteral("E3")),
              std::optional<QString>(QStringLiteral("Caffè \"Nero\" €")));
    EXPECT_EQ(dao->nameByExternalCode(QStringLiteral("E4")), std::nullopt);
    EXPECT_EQ(dao->nameByExternalCode(QStringLiteral("E5")), std::nullopt);
    EXPECT_EQ(dao->nameByExternalCode(QStringLiteral("E9")), std::nullopt);
}

TEST_F(SenderRegistryTest, RestSettingsAreRequiredInOrder) {
    const std::pair<const char*, const char*> all[] = {{"ServerRestZelkoDeskIP", "zelko.example"},
                                                       {"RestConvegno_User", "utente"},
                                                       {"RestConvegno_Password", "segreta"},
                                                       {"RestConvegno_IP", "10.0.0.9"}};
    const char* texts[] = {
        "l'indirizzo IP del Server Rest ZelkoDesk", "lo user per il log-in al Server Rest Convegno",
        "la password per il log-in al Server Rest Convegno", "l'indirizzo IP del Server Rest Convegno"};
    // Each round leaves exactly one key unusable, so the message must carry that key's text from
    // texts[]. For example, missing = 2 expects the password text.
    for (int missing = 0; missing < 4; ++missing) {
        SCOPED_TRACE(all[missing].first);
        auto archive = test::openDatabase(zelkoDeskPath());
        {
            fb::Transaction transaction(*archive);
            archive->executeImmediate(transaction, "DELETE FROM TABX");
            fb::Statement insert(transaction,
                                 "INSERT INTO TABX (NOME, UTENTE, TESTO) VALUES (:NOME, :UTENTE, :TESTO)");
            for (int i = 0; i < 4; ++i) {
                // The missing one is there for a user only, or empty: neither counts.
                insert.set("NOME", QString::fromLatin1(all[i].first))
                    .set("UTENTE", i == missing ? std::optional<qint64>(1) : std::optional<qint64>(0))
                    .set("TESTO",
                         i == missing && missing % 2 ? QString() : QString::fromLatin1(all[i].second));
                insert.execute();
            }
            transaction.commit();
        }
        // The test's own connection is closed before the DAO opens the archive.
        archive.reset();
        auto dao = connectedDao();
        EXPECT_EQ(errorOf([&] { dao->loadRestSettings(); }),
                  QStringLiteral("Non è stato impostato %1 (Impostazioni varie dello ZelkoDesk)")
                      .arg(QString::fromUtf8(texts[missing])));
    }
    // All four settings are written back, so loading succeeds and exposes the server value.
    restSettings({{"ServerRestZelkoDeskIP", "zelko.example"},
                  {"RestConvegno_User", "u"},
                  {"RestConvegno_Password", "p"},
                  {"RestConvegno_IP", "i"}});
    auto dao = connectedDao();
    dao->loadRestSettings();
    EXPECT_EQ(dao->restServer(), QStringLiteral("zelko.example"));
}

TEST_F(SenderRegistryTest, OperatorAddressDefaultsToTheCompanyAndIsRequired) {
    auto dao = connectedDao();
    // With no operator name set, the name is the company's, and the street comes from
    // CodSoggIndirizzo written in SetUp.
    dao->loadOperatorAddress();
    EXPECT_EQ(dao->operatorAddress().name, context->GetNomeDitta());
    EXPECT_EQ(dao->operatorAddress().street, QStringLiteral("Via Scarpe 1"));
    context->SettaValoreTabX(QStringLiteral("CodSoggNomeOperatore"), QStringLiteral("Logistica Nord"), false);
    dao->loadOperatorAddress();
    EXPECT_EQ(dao->operatorAddress().name, QStringLiteral("Logistica Nord"));
    // Clearing the postal code leaves the address incomplete, and loading then raises.
    context->SettaValoreTabX(QStringLiteral("CodSoggCap"), std::nullopt, false);
    EXPECT_EQ(
        errorOf([&] { dao->loadOperatorAddress(); }),
        QStringLiteral(
            "Non è stato impostato l'indirizzo dell'operatore per la codifica soggetti (Impostazioni)"));
}

TEST_F(SenderRegistryTest, ArchiveThatIsNotConfiguredOrMissing) {
    context->SettaValoreTabX(QStringLiteral("ArchivioZelkoDesk"), std::nullopt, false);
    EXPECT_EQ(errorOf([&] { connectedDao(); }),
              QStringLiteral("Non configurato collegamento ad Archivio ZelkoDesk (Impostazioni)"));
    const QString missing = installation.home() + QStringLiteral("dati/nessuno.fdb");
    context->SettaValoreTabX(QStringLiteral("ArchivioZelkoDesk"), missing, false);
    EXPECT_EQ(errorOf([&] { connectedDao(); }),
              QStringLiteral("Impossibile stabilire la connessione ad Archivio ZelkoDesk ") + missing);
    // A failed connection must not create the archive file.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(SenderRegistryTest, ArchiveWithoutSubjectsTableReportsTheError) {
    // With the subjects table gone, every sender lookup fails.
    zelko({"DROP TABLE SOGGETTI"});
    auto dao = connectedDao();
    EXPECT_FALSE(errorOf([&] { dao->knownByName(QStringLiteral("Uno")); }).isEmpty());
    // The DAO stays usable: its transaction was rolled back.
    EXPECT_EQ(errorOf([&] { dao->loadRestSettings(); }), QString());
}

TEST_F(SenderRegistryTest, ShipmentsPerSenderOfAPreloadSession) {
    {
        // The preload rows live in the main database, not in the ZelkoDesk archive.
        fb::Transaction transaction(context->IBDatabase1());
        fb::Statement insert(transaction, "INSERT INTO CORVELANE_PRELOAD (IDSESSIONE_PRELOAD, ID, SENDER, "
                                          "IDSHIPMENTNOZELKO) VALUES (:S, :ID, :SENDER, :SHIPMENT)");
        const struct {
            int session;
            const char* sender;
            int shipment;
        } rows[] = {{7, "Alfa", 1},  {7, "Alfa", 1}, {7, "Alfa", 2},   {7, "Beta", 3},
                    {7, "Gamma", 4}, {8, "Alfa", 9}, {7, "D'Amico", 5}};
        int id = 0;
        for (const auto& r : rows) {
            insert.set("S", r.session)
                .set("ID", ++id)
                .set("SENDER", QString::fromUtf8(r.sender))
                .set("SHIPMENT", r.shipment);
            insert.execute();
        }
        transaction.commit();
    }
    TContaSpedizMitt counter(*context, 7);
    EXPECT_EQ(counter.recognisedShipments(), 0); // an empty list
    // Alfa is added twice but counts once, which gives recognisedCount 2.
    for (const char* name : {"Alfa", "Alfa", "D'Amico"})
        counter.addRecognised(QString::fromUtf8(name));
    counter.addUnrecognised(QStringLiteral("Beta"));
    counter.addUnrecognised(QStringLiteral("Nessuno"));
    EXPECT_EQ(counter.recognisedCount(), 2);
    EXPECT_EQ(counter.recognisedShipments(), 3); // Alfa 1 and 2, D'Amico 5
    EXPECT_EQ(counter.unrecognisedCount(), 2);
    // Only Beta has a shipment (3); "Nessuno" has no rows in the session.
    EXPECT_EQ(counter.unrecognisedShipments(), 1);
}

TEST(TMittInfoList, FindsByExactCode) {
    TMittInfoList list;
    list.add({QStringLiteral("A1"), QStringLiteral("Uno"), QStringLiteral("Uno")});
    list.add({QStringLiteral("a2"), QStringLiteral("Due"), QStringLiteral("Due")});
    // The code match is case-sensitive, so "A2" does not find "a2".
    EXPECT_EQ(list.indexOf(QStringLiteral("a2")), 1);
    EXPECT_EQ(list.indexOf(QStringLiteral("A2")), -1);
    EXPECT_EQ(list.count(), 2);
}

} // namespace
