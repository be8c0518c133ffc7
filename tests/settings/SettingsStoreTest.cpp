/*
 * Checks the storage of the parameter screen. SettingsCatalogue lists the keys with their page and
 * kind, and SettingsStore writes values into TABX in one transaction, reads them back, normalises
 * them as the form shows them and refuses values by kind. ConnectionSecret masks the password in a
 * connection string and puts it back. The Settings fixture opens a TTabXForm on a test
 * installation and builds the store on it, and readBack saves a value and then reads it the way
 * the form does.
 */
#include "settings/SettingsStore.h"
#include "frame/SettingKeys.h"
#include "frame/TabX.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "settings/ConnectionSecret.h"
#include "settings/SettingsCatalogue.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Members are built in declaration order: the installation, then the context opened on it with ui,
// then the store on that context; any other order would use a member before it exists.
struct Settings : ::testing::Test {
    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    std::unique_ptr<TTabXForm> context = installation.openContext(ui);
    SettingsStore store{*context};

    void execute(const char* sql) { test::execute(context->IBDatabase1(), QString::fromUtf8(sql)); }
    qint64 count(const QString& sql) { return test::scalar(context->IBDatabase1(), sql); }
    // Looks the name up in the catalogue exactly as spelled.
    const SettingKey& key(const char* name) {
        const SettingKey* found = SettingsCatalogue::find(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // What the form shows for a key after the store holds `stored` (nothing: the key absent).
    QString readBack(const char* name, const std::optional<QString>& stored) {
        const SettingKey& k = key(name);
        if (stored) {
            // A value is saved only when present; with nullopt the key stays absent, and the
            // result shows what normalised makes of nothing stored.
            EXPECT_TRUE(store.save({{k.key(), *stored}}).saved());
        }
        // lineCodes supplies the LINCON codes that a line key is checked against.
        return SettingsStore::normalised(k, store.stored(k), store.lineCodes());
    }
};

} // namespace

TEST(SettingsCatalogue, HoldsTheFiftyOneKeysOnceOnTheFivePages) {
    QSet<QString> names;
    const QStringList pages = {QStringLiteral("Pagina 1"), QStringLiteral("Replica"),
                               QStringLiteral("Trasf. rapido in Depotrix"), QStringLiteral("Quercia"),
                               QStringLiteral("ZelkoDesk")};
    // Each key must sit on one of the five pages, and it is of kind Index exactly when it offers
    // two items.
    for (const SettingKey& key : SettingsCatalogue::all()) {
        names.insert(key.key());
        EXPECT_TRUE(pages.contains(QString::fromUtf8(key.page))) << key.name;
        EXPECT_EQ(key.kind == SettingKind::Index, key.itemList().size() == 2) << key.name;
    }
    // 51 entries and 51 distinct names, so no key appears twice.
    EXPECT_EQ(SettingsCatalogue::all().size(), 51u);
    EXPECT_EQ(names.size(), 51);
    // The acquisition reads the Replica flag under the catalogue's spelling.
    ASSERT_NE(SettingsCatalogue::find(QLatin1String(SettingKeys::AggiornaReplicaImportCorvelane)), nullptr);
    // The spelling with "CorveLane" is not in the catalogue.
    EXPECT_EQ(SettingsCatalogue::find(QStringLiteral("AggiornaReplicaImportCorveLane")), nullptr);
    EXPECT_EQ(SettingsCatalogue::find(QStringLiteral("DirExpCorveLane")), nullptr)
        << "kept by another screen";
}

TEST_F(Settings, EachKindRoundTripsAsTheFormShowsIt) {
    // A single line, L1, so a line key can hold L1 but not ZZ.
    execute("INSERT INTO LINCON (CODICE, DESCRIZIONE, COLORE) VALUES ('L1', 'Spedizioni', 255)");
    struct Case {
        const char* key;
        std::optional<QString> stored;
        QString shown;
    };
    // An apostrophe comes back as an acute accent (´), in texts and in memos alike. An absent text
    // reads as empty but an absent flag as "0", and values a flag or index cannot take ("true",
    // "x", "7") read as "0". An unknown line code reads as empty.
    const Case cases[] = {
        {"TitoloContExpOrbiTransit", QStringLiteral("l'ordine"), QStringLiteral("l´ordine")},
        {"OpRifFunzEst", std::nullopt, QString()},
        {"GenContattImportCorveLane", QStringLiteral("1"), QStringLiteral("1")},
        {"GenContattImportCorveLane", QStringLiteral("0"), QStringLiteral("0")},
        {"DisabilitaControlliImport", std::nullopt, QStringLiteral("0")},
        {"DisabilitaControlliImport", QStringLiteral("true"), QStringLiteral("0")},
        {"TipoLavCorveLane", QStringLiteral("1"), QStringLiteral("1")},
        {"TipoLavCorveLane", QStringLiteral("x"), QStringLiteral("0")},
        {"SorgenteBarcode", QStringLiteral("7"), QStringLiteral("0")},
        {"ParametroConnReplicaInput", QStringLiteral("DSN=replica\nUID=l'utente"),
         QStringLiteral("DSN=replica\nUID=l´utente")},
        {"LineaContExpOrbiTransit", QStringLiteral("L1"), QStringLiteral("L1")},
        {"LineaContCorveLane", QStringLiteral("ZZ"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readBack(c.key, c.stored), c.shown)
            << c.key << " " << c.stored.value_or(QStringLiteral("-")).toStdString();
    // A memo lives in MEMO, a text in TESTO.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TABX WHERE NOME = 'ParametroConnReplicaInput' "
                                   "AND MEMO IS NOT NULL AND TESTO IS NULL")),
              1);
}

TEST_F(Settings, ConfirmingUnchangedWritesEveryKeyAndAbsentFlagsBecomeZero) {
    // Feeding each key's normalised value back is what confirming an untouched form does.
    const QStringList codes = store.lineCodes();
    SettingValues values;
    for (const SettingKey& key : SettingsCatalogue::all())
        values.insert(key.key(), SettingsStore::normalised(key, store.stored(key), codes));
    const SettingsSaveResult result = store.save(values);
    ASSERT_TRUE(result.saved()) << result.message.toStdString();
    // All 51 keys are written, each as a row with UTENTE NULL.
    EXPECT_EQ(result.keys, 51);
    QStringList names;
    for (const SettingKey& key : SettingsCatalogue::all())
        names << QLatin1Char('\'') + key.key() + QLatin1Char('\'');
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(DISTINCT NOME) FROM TABX WHERE UTENTE IS NULL AND NOME IN (%1)")
                  .arg(names.join(QLatin1Char(',')))),
        51);
    // ConfigPackListMass reads "0" after the save.
    EXPECT_EQ(context->ValoreTabX(QStringLiteral("ConfigPackListMass"), false), QStringLiteral("0"));
    // ArchivioLog holds the database path under the installation's home.
    EXPECT_EQ(context->ValoreTabX(QStringLiteral("ArchivioLog"), false),
              installation.home() + QStringLiteral("dati/magazzino.fdb"));
}

TEST_F(Settings, AFailedWriteStoresNothing) {
    ASSERT_TRUE(store.save({{QStringLiteral("TitoloContExpOrbiTransit"), QStringLiteral("prima")}}).saved());
    execute("CREATE EXCEPTION E_SCRITTURA 'scrittura rifiutata'");
    // The trigger rejects only OpRifFunzEst, so the other two keys would be written without it;
    // the checks below show that their writes are undone as well.
    execute("CREATE TRIGGER TABX_RIFIUTA FOR TABX BEFORE INSERT OR UPDATE AS BEGIN "
            "IF (NEW.NOME = 'OpRifFunzEst') THEN EXCEPTION E_SCRITTURA; END");
    const qint64 rowsBefore = count(QStringLiteral("SELECT COUNT(*) FROM TABX"));

    const SettingsSaveResult result =
        store.save({{QStringLiteral("TitoloContExpOrbiTransit"), QStringLiteral("dopo")},
                    {QStringLiteral("OpRifFunzEst"), QStringLiteral("5")},
                    {QStringLiteral("DirFileQuercia"), QStringLiteral("/q")}});
    EXPECT_FALSE(result.saved());
    // The message starts with a fixed prefix ending in "\r" and carries the exception's text from
    // the database.
    EXPECT_TRUE(
        result.message.startsWith(QStringLiteral("Errore interno durante il salvataggio dei parametri:\r")))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QStringLiteral("scrittura rifiutata")));
    EXPECT_EQ(context->ValoreTabX(QStringLiteral("TitoloContExpOrbiTransit"), false),
              QStringLiteral("prima"));
    // The same row count and the old title show that nothing of the save was kept.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TABX")), rowsBefore);
}

TEST_F(Settings, ValuesAreCheckedByKind) {
    execute("INSERT INTO LINCON (CODICE, DESCRIZIONE) VALUES ('L1', 'Spedizioni')");
    const QStringList codes = store.lineCodes();
    struct Case {
        const char* key;
        const char* value;
        bool accepted;
    };
    // Flags take only "1" or "0", not "true" or an empty value. TipoLavCorveLane takes "1" but not
    // "2", "x" or "01". A line key takes an existing code or nothing, and free text and replica
    // fields take anything, quotes included.
    const Case cases[] = {
        {"ConfigArrMerceMan", "1", true},          {"ConfigArrMerceMan", "0", true},
        {"ConfigArrMerceMan", "true", false},      {"ConfigArrMerceMan", "", false},
        {"TipoLavCorveLane", "1", true},           {"TipoLavCorveLane", "2", false},
        {"TipoLavCorveLane", "x", false},          {"TipoLavCorveLane", "01", false},
        {"LineaContCorveLane", "L1", true},        {"LineaContCorveLane", "", true},
        {"LineaContCorveLane", "ZZ", false},       {"TitoloContExpOrbiTransit", "qualsiasi'", true},
        {"ParametroCampiReplica", "a AS b", true},
    };
    for (const Case& c : cases) {
        const auto refusal = SettingsStore::refusal(key(c.key), QString::fromUtf8(c.value), codes);
        // refusal returns an empty optional when the value is accepted, and the message otherwise.
        EXPECT_EQ(!refusal, c.accepted) << c.key << "=" << c.value;
    }
    EXPECT_EQ(*SettingsStore::refusal(key("LineaContCorveLane"), QStringLiteral("ZZ"), codes),
              QStringLiteral("La linea \"ZZ\" non esiste nella tabella LINCON"));
}

TEST(ConnectionSecret, ShowsAndListsThePasswordMaskedAndPutsItBack) {
    const QString stored =
        QStringLiteral("Provider=SQLOLEDB.1;Password=\"s3gr;eto\";User ID=sa;Data Source=srv");
    // split puts eight asterisks in place of the password in `shown` and keeps the original value,
    // quotes included, in `password`; the ';' inside the quotes does not end the value.
    const MaskedConnectionString masked = ConnectionSecret::split(stored);
    EXPECT_EQ(masked.shown,
              QStringLiteral("Provider=SQLOLEDB.1;Password=********;User ID=sa;Data Source=srv"));
    EXPECT_EQ(masked.password, QStringLiteral("\"s3gr;eto\""));
    EXPECT_EQ(ConnectionSecret::join(masked.shown, masked.password), stored);

    // Inside {a;b}}c} the "}}" stands for one brace, so the value runs to the single closing brace
    // and its ';' does not split it.
    const QString quoted = QStringLiteral("DRIVER=FreeTDS;UID=sa;PWD={a;b}}c};SERVER=x");
    const MaskedConnectionString odbc = ConnectionSecret::split(quoted);
    EXPECT_EQ(odbc.shown, QStringLiteral("DRIVER=FreeTDS;UID=sa;PWD=********;SERVER=x"));
    EXPECT_EQ(ConnectionSecret::join(odbc.shown, odbc.password), quoted);
    // A new password typed over the mask is taken; a string without one stays as it is.
    EXPECT_EQ(ConnectionSecret::join(QStringLiteral("DSN=r;PWD=nuova"), odbc.password),
              QStringLiteral("DSN=r;PWD=nuova"));
    EXPECT_EQ(ConnectionSecret::split(QStringLiteral("DSN=replica")).shown, QStringLiteral("DSN=replica"));
    // masked gives only the display form, without the password.
    EXPECT_FALSE(ConnectionSecret::masked(stored).contains(QStringLiteral("s3gr")));
}
