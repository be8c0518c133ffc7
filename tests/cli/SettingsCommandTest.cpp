/*
 * Tests the settings command and the orbitransit-export command against a fresh test installation.
 * Values are set, listed and read back through the command line, and each stored value is then
 * checked directly in the archive's TABX table. Standard input feeds both the "-" values and the
 * password prompts. The tests also check that passwords are masked on output and never echoed.
 */
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/TestInstallation.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace corvelane;
using test::execute;

namespace {

using Result = test::CommandLineRun;

// A thin wrapper that makes standard input optional. An empty input means every prompt finds the
// input already ended.
Result run(const test::TestInstallation& installation, const QStringList& arguments,
           const QByteArray& input = {}) {
    return test::runCorvelane(installation, arguments, input);
}

// This reads the global row only (UTENTE IS NULL) and returns "(assente)" when the key has no such
// row. The key and column are placed into the SQL text directly.
QString stored(const QString& database, const char* key, const char* column = "TESTO") {
    auto attachment = test::openDatabase(database);
    fb::Transaction t(*attachment);
    fb::Statement q(t, QStringLiteral("SELECT %1 FROM TABX WHERE NOME = '%2' AND UTENTE IS NULL")
                           .arg(QLatin1String(column), QLatin1String(key))
                           .toStdString());
    q.execute();
    return q.fetch() ? q.text(0) : QStringLiteral("(assente)");
}

} // namespace

TEST(SettingsCommand, SetsCheckedValuesAndRefusesTheOthers) {
    test::TestInstallation installation;
    // A line with code ORB must exist so that ORB is accepted as a line value while NOPE is
    // refused.
    execute(installation.mainArchive(),
            "INSERT INTO LINCON (CODICE, DESCRIZIONE) VALUES ('ORB', 'Orbitransit')");
    struct Case {
        QStringList arguments;
        QByteArray input;
        int exitCode;
    };
    // The cases run in order against one installation. A boolean option accepts "1" but not
    // "true". A password given on the command line is refused, while the same kind of value read
    // from standard input through "-" is accepted. An unknown subcommand exits with 2, whereas
    // invalid values exit with 1.
    const Case cases[] = {
        {{"settings", "set", "TitoloContExpOrbiTransit", "l'export"}, {}, 0},
        {{"settings", "set", "LineaContExpOrbiTransit", "ORB"}, {}, 0},
        {{"settings", "set", "LineaContCorveLane", "NOPE"}, {}, 1},
        {{"settings", "set", "TipoLavCorveLane", "x"}, {}, 1},
        {{"settings", "set", "ConfigPackListMass", "true"}, {}, 1},
        {{"settings", "set", "ConfigPackListMass", "1"}, {}, 0},
        {{"settings", "set", "NonEsiste", "1"}, {}, 1},
        {{"settings", "set", "ParametroConnReplicaInput", "DSN=r;PWD=chiaro"}, {}, 1},
        {{"settings", "set", "ParametroConnReplicaInput", "-"}, "DSN=replica;UID=sa;PWD=segreta\n", 0},
        {{"settings", "set", "ParametroCampiReplica", "-"}, "a AS 'x',\nb AS 'y'\n", 0},
        {{"settings", "bogus"}, {}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(installation, c.arguments, c.input).exitCode, c.exitCode)
            << c.arguments.join(' ').toStdString();

    // The apostrophe is stored as an acute accent (´), here and in the memo value below.
    EXPECT_EQ(stored(installation.mainArchive(), "TitoloContExpOrbiTransit"), QStringLiteral("l´export"));
    EXPECT_EQ(stored(installation.mainArchive(), "LineaContExpOrbiTransit"), QStringLiteral("ORB"));
    EXPECT_EQ(stored(installation.mainArchive(), "LineaContCorveLane"), QStringLiteral("(assente)"));
    EXPECT_EQ(stored(installation.mainArchive(), "TipoLavCorveLane"), QStringLiteral("(assente)"));
    EXPECT_EQ(stored(installation.mainArchive(), "ConfigPackListMass"), QStringLiteral("1"));
    // Values read through "-" go to the MEMO column with the final newline removed.
    EXPECT_EQ(stored(installation.mainArchive(), "ParametroConnReplicaInput", "MEMO"),
              QStringLiteral("DSN=replica;UID=sa;PWD=segreta"));
    EXPECT_EQ(stored(installation.mainArchive(), "ParametroCampiReplica", "MEMO"),
              QStringLiteral("a AS ´x´,\nb AS ´y´"));

    // Listing and reading never show the password.
    const Result list = run(installation, {"settings", "list"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(
        list.out.contains(QStringLiteral("ParametroConnReplicaInput=DSN=replica;UID=sa;PWD=********\n")))
        << list.out.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("ConfigQualificaExit=0\n")));
    // In the listing, memo continuation lines are indented by four spaces. The key count below
    // relies on this to skip those lines.
    EXPECT_TRUE(list.out.contains(QStringLiteral("ParametroCampiReplica=a AS ´x´,\n    b AS ´y´\n")));
    EXPECT_FALSE(list.out.contains(QStringLiteral("segreta")) ||
                 list.err.contains(QStringLiteral("segreta")));
    int keys = 0;
    for (const QString& line : list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        keys += line.startsWith(QLatin1Char(' ')) ? 0 : 1; // memo lines after the first are indented
    EXPECT_EQ(keys, 51);
    const Result get = run(installation, {"settings", "get", "ParametroConnReplicaInput"});
    EXPECT_EQ(get.out, QStringLiteral("DSN=replica;UID=sa;PWD=********\n"));
    // An unset key reads as its default, which is "0" here even though TABX has no row for it.
    EXPECT_EQ(run(installation, {"settings", "get", "TipoLavCorveLane"}).out, QStringLiteral("0\n"));
}

TEST(SettingsCommand, TheGuardedOptionTakesTheUsersPasswordFromStandardInput) {
    test::TestInstallation installation;
    const QStringList set = {"settings", "set", "ControlloFratelliLista", "1"};
    // The guarded option is refused outright while the current user has no password.
    Result noPassword = run(installation, set);
    EXPECT_EQ(noPassword.exitCode, 1);
    EXPECT_TRUE(noPassword.err.contains(
        QStringLiteral("L'utente corrente non ha una password impostata: impossibile cambiare opzione")));

    execute(installation.userDatabase(), "UPDATE UTENTI SET PWDUTENTE = 'segreta' WHERE CODICE = 1");
    // Neither the empty line nor the wrong password is accepted. When the input then runs out, the
    // change is cancelled and nothing is stored.
    const Result refused = run(installation, set, "\nsbagliata\n");
    EXPECT_EQ(refused.exitCode, 1) << "the input ended: cancelled";
    EXPECT_TRUE(refused.err.contains(QStringLiteral("E' necessario autorizzare con password")));
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Password errata")));
    EXPECT_EQ(stored(installation.mainArchive(), "ControlloFratelliLista"), QStringLiteral("(assente)"));

    // A wrong attempt is followed by a new prompt, so the second line's correct password is
    // accepted.
    const Result granted = run(installation, set, "sbagliata\nsegreta\n");
    EXPECT_EQ(granted.exitCode, 0) << granted.err.toStdString();
    EXPECT_EQ(stored(installation.mainArchive(), "ControlloFratelliLista"), QStringLiteral("1"));
    EXPECT_FALSE(granted.out.contains(QStringLiteral("segreta")) ||
                 granted.err.contains(QStringLiteral("segreta")));
}

TEST(OrbitransitCommand, ExportsAndPrintsTheTwoPaths) {
    test::TestInstallation installation;
    execute(
        installation.mainArchive(),
        "INSERT INTO CORVELANE (ID, STATUSSPEDIZIONE, CUSTOMER_NAME) VALUES (1, 'IN ESPORTA', 'Negozio')");
    const QString file = installation.home() + QStringLiteral("orbi.csv");
    EXPECT_EQ(run(installation, {"orbitransit-export", file}).exitCode, 1) << "declined without --yes";
    const Result exported = run(installation, {"orbitransit-export", "--yes", file});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // A successful export prints two paths, one per line: the requested file, and a file whose
    // name begins with "Pick " in the installation home.
    const QStringList paths = exported.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0], file);
    EXPECT_TRUE(paths[1].startsWith(installation.home() + QStringLiteral("Pick ")));
    EXPECT_TRUE(QFile::exists(paths[0]) && QFile::exists(paths[1]));
    EXPECT_TRUE(exported.err.contains(QStringLiteral("Esportazione completata")));
    // A second run finds nothing to export, so the first run must have changed the shipment's
    // status.
    const Result nothing = run(installation, {"orbitransit-export", "--yes", file});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_TRUE(nothing.err.contains(QStringLiteral("Non è stata rilevata nessuna spedizione da esportare")));
    // This run also exits with 1 because nothing is left to export; the missing folder is never
    // reached.
    EXPECT_EQ(
        run(installation, {"orbitransit-export", "--yes", installation.home() + "manca/x.csv"}).exitCode, 1)
        << "nothing left to export";
}
