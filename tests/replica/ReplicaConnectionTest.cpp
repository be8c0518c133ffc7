/*
 * Tests three things: how the Replica connection setting is turned into an ODBC string, the SQL
 * spelling ReplicaDialect picks for each server, and ReplicaConnection opening from a string or
 * from the installation's parameters. ReplicaDialectOnPeers builds the shipment view on SQLite
 * and, when a PostgreSQL server is configured, on PostgreSQL. It then queries through the
 * dialect's date bounds, prefix match and quoted alias to see that exactly the intended rows come
 * back. The last test points at a closed local port so that the FreeTDS driver loads and reports a
 * connection error.
 */
#include "replica/ReplicaConnection.h"

#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "platform/odbc/Error.h"
#include "platform/odbc/Statement.h"
#include "replica/ReplicaConnectionString.h"
#include "tests/support/OdbcDatabase.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <gtest/gtest.h>

#include <set>

using namespace corvelane;
using odbc::QueryBuilder;
using odbc::sqlText;
using odbc::value;
using test::OdbcDatabase;
using test::OdbcPeer;

namespace {

// For SQL Server providers, toOdbc rewrites the OLE DB string using the given driver name. Data
// Source splits into SERVER and PORT, dropping "tcp:" and turning "(local)" or "." into localhost.
// An instance name is kept only when no port is given. Integrated Security becomes
// Trusted_Connection. Quoted passwords are unquoted, with a doubled "'" read as one, and braced
// when they hold ";". MSDASQL keeps only its ODBC part, ODBC strings pass unchanged, and a bare
// trimmed word becomes a DSN.
TEST(ReplicaConnectionString, OleDbBecomesFreeTdsAndOdbcStandsAsItIs) {
    const struct {
        const char* setting;
        const char* odbc;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial "
         "Catalog=ZR_STOCKSYSTEM;"
         "Data Source=srv01",
         "DRIVER=FreeTDS;SERVER=srv01;DATABASE=ZR_STOCKSYSTEM;UID=sa;PWD=pw"},
        {"Provider=SQLNCLI11;Data Source=tcp:10.0.0.5,1444;Initial Catalog=ZR;User ID=u;Password=\"a;b\"",
         "DRIVER=FreeTDS;SERVER=10.0.0.5;PORT=1444;DATABASE=ZR;UID=u;PWD={a;b}"},
        {"Provider=MSOLEDBSQL;Data Source=srv\\SQLEXPRESS;Integrated Security=SSPI;Application "
         "Name=Corvelane",
         "DRIVER=FreeTDS;SERVER=srv\\SQLEXPRESS;Trusted_Connection=Yes;APP=Corvelane"},
        {"Provider=SQLOLEDB;Data Source=(local)\\INST,1500;User ID=sa;Password='it''s'",
         "DRIVER=FreeTDS;SERVER=localhost;PORT=1500;UID=sa;PWD=it's"},
        {"Data Source=.;Initial Catalog=ZR;User ID=sa;Password=x",
         "DRIVER=FreeTDS;SERVER=localhost;DATABASE=ZR;UID=sa;PWD=x"},
        {"Provider=MSDASQL;DSN=Replica;UID=u", "DSN=Replica;UID=u"},
        {"DRIVER={PostgreSQL Unicode};Server=h;Database=d;Uid=u;Pwd={p;w}",
         "DRIVER={PostgreSQL Unicode};Server=h;Database=d;Uid=u;Pwd={p;w}"},
        {"DSN=ReplicaSqlite", "DSN=ReplicaSqlite"},
        {"  Replica  ", "DSN=Replica"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplicaConnectionString::toOdbc(QString::fromUtf8(c.setting), QStringLiteral("FreeTDS")),
                  QString::fromUtf8(c.odbc))
            << c.setting;
    }
    // A provider outside those handled throws rather than producing a string.
    EXPECT_THROW(
        ReplicaConnectionString::toOdbc(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"),
                                        QStringLiteral("FreeTDS")),
        std::runtime_error);
}

// forDbms picks the server from the DBMS name. SQL Server and Adaptive Server use "database..view"
// and brackets with "]" doubled. PostgreSQL uses the schema and double quotes. SQLite uses the
// bare view name.
TEST(ReplicaDialect, SpellsNamesAndConditionsTheServersWay) {
    const struct {
        const char* dbms;
        const char* view;
        const char* alias;
    } cases[] = {
        {"Microsoft SQL Server", "ZR_STOCKSYSTEM..vw_tesrig_spedizione_Custom2", "[01_File]]Number]"},
        {"PostgreSQL", "ZR_STOCKSYSTEM.vw_tesrig_spedizione_Custom2", "\"01_File]Number\""},
        {"SQLite", "vw_tesrig_spedizione_Custom2", "\"01_File]Number\""},
        {"Adaptive Server Enterprise", "ZR_STOCKSYSTEM..vw_tesrig_spedizione_Custom2", "[01_File]]Number]"},
    };
    for (const auto& c : cases) {
        const ReplicaDialect dialect = ReplicaDialect::forDbms(QString::fromLatin1(c.dbms));
        EXPECT_EQ(dialect.view(QStringLiteral("vw_tesrig_spedizione_Custom2")), c.view) << c.dbms;
        EXPECT_EQ(dialect.alias(QStringLiteral("01_File]Number")), c.alias) << c.dbms;
    }
    // On PostgreSQL a double quote inside an alias is doubled.
    EXPECT_EQ(ReplicaDialect(ReplicaDialect::Server::PostgreSql).alias(QStringLiteral("a\"b")), "\"a\"\"b\"");

    // onOrBefore turns an inclusive day into a strict bound on the next day: 29 Feb 2024 gives "<
    // 1 Mar 2024", so date-times late on the 29th still qualify. The leap day checks the roll into
    // the next month.
    const QueryBuilder to = ReplicaDialect::onOrBefore(QStringLiteral("cu2_DateExport"), QDate(2024, 2, 29));
    EXPECT_EQ(to.sql(), "cu2_DateExport < ?");
    EXPECT_EQ(to.parameters(), std::vector<odbc::Value>{QDate(2024, 3, 1)});
    const QueryBuilder from = ReplicaDialect::onOrAfter(QStringLiteral("cu2_DateExport"), QDate(2024, 2, 29));
    EXPECT_EQ(from.sql(), "cu2_DateExport >= ?");
    // The prefix is bound as a parameter with "%" appended, not written into the SQL text.
    const QueryBuilder prefix =
        ReplicaDialect::startsWith(QStringLiteral("cu2_numcartone"), QStringLiteral("06"));
    EXPECT_EQ(prefix.sql(), "cu2_numcartone LIKE ?");
    EXPECT_EQ(prefix.parameters(), std::vector<odbc::Value>{QStringLiteral("06%")});
}

// The view on a real server, reached through ReplicaConnection: on PostgreSQL a real view in
// the schema ZR_STOCKSYSTEM over a table with date-times, on SQLite a table.
class ReplicaDialectOnPeers : public ::testing::TestWithParam<OdbcPeer> {
protected:
    void SetUp() override {
        if (!OdbcDatabase::available(GetParam()))
            GTEST_SKIP() << "CORVELANE_TEST_PG is not set: no PostgreSQL server";
        database = std::make_unique<OdbcDatabase>(GetParam());
        replica.open(database->connectionString());
        odbc::Connection& c = replica.connection();
        const QString columns = QStringLiteral("(cu2_idspedizione VARCHAR(20), cu2_codsoc VARCHAR(10), "
                                               "cu2_DateExport TIMESTAMP, cu2_numcartone VARCHAR(20))");
        // On PostgreSQL this creates a real view over a table in schema ZR_STOCKSYSTEM, matching
        // the dialect's schema prefix; on SQLite it creates a plain table under the view's name.
        if (GetParam() == OdbcPeer::PostgreSql) {
            c.execute(QStringLiteral("CREATE SCHEMA ZR_STOCKSYSTEM"));
            c.execute(QStringLiteral("CREATE TABLE ZR_STOCKSYSTEM.righe ") + columns);
            c.execute(QStringLiteral("CREATE VIEW ZR_STOCKSYSTEM.vw_tesrig_spedizione_Custom2 AS "
                                     "SELECT * FROM ZR_STOCKSYSTEM.righe"));
        } else {
            c.execute(QStringLiteral("CREATE TABLE vw_tesrig_spedizione_Custom2 ") + columns);
        }
        // view() goes through the dialect, so the INSERT uses the same qualified name as the
        // query.
        odbc::Statement insert(c, QStringLiteral("INSERT INTO ") + view() +
                                      QStringLiteral(" VALUES (?, ?, ?, ?)"));
        const auto at = [](int day, int hour, int minute) {
            return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::UTC);
        };
        // Only A2 and A3 are company SOC, prefixed KT, and dated from 5 to 6 March at any hour.
        // Every other row fails exactly one of those conditions, including the boundary times
        // either side.
        const std::vector<std::vector<odbc::Value>> rows = {
            {"A1", "SOC", at(4, 23, 59), "KT001"},  // the day before
            {"A2", "SOC", at(5, 0, 0), "KT002"},    // the first day
            {"A3", "SOC", at(6, 23, 59), "KT003"},  // late on the last day
            {"A4", "SOC", at(7, 0, 0), "KT004"},    // the day after
            {"A5", "SOC", at(5, 10, 0), "XKT005"},  // another prefix
            {"A6", "ALTRA", at(5, 10, 0), "KT006"}, // another company
        };
        for (const auto& row : rows)
            insert.bindAll(row).execute();
    }

    QString view() const { return replica.view(QString::fromLatin1(ReplicaConnection::kShipmentView)); }

    std::unique_ptr<OdbcDatabase> database;
    ReplicaConnection replica;
};

TEST_P(ReplicaDialectOnPeers, DatesPrefixAndAliasesSelectTheRightRows) {
    // The dialect comes from the server actually connected, and must agree with the test
    // parameter.
    EXPECT_EQ(replica.dialect().server(), GetParam() == OdbcPeer::PostgreSql
                                              ? ReplicaDialect::Server::PostgreSql
                                              : ReplicaDialect::Server::Sqlite);
    QueryBuilder q;
    // The alias starts with a digit, so it needs the dialect's quoting to be read back by name as
    // "71_Info3M".
    q << "SELECT cu2_idspedizione AS " << sqlText(replica.dialect().alias(QStringLiteral("71_Info3M")))
      << " FROM " << sqlText(view()) << " WHERE cu2_codsoc = " << value("SOC") << " AND "
      << ReplicaDialect::onOrAfter(QStringLiteral("cu2_DateExport"), QDate(2024, 3, 5)) << " AND "
      << ReplicaDialect::onOrBefore(QStringLiteral("cu2_DateExport"), QDate(2024, 3, 6)) << " AND "
      << ReplicaDialect::startsWith(QStringLiteral("cu2_numcartone"), QStringLiteral("KT"));
    odbc::Statement select(replica.connection(), q);
    select.execute();
    std::set<QString> ids;
    while (select.fetch())
        ids.insert(select.text("71_Info3M"));
    EXPECT_EQ(ids, (std::set<QString>{"A2", "A3"}));
}

// Each instance is named after its peer, so skipped PostgreSQL runs are easy to tell apart.
INSTANTIATE_TEST_SUITE_P(Peers, ReplicaDialectOnPeers,
                         ::testing::Values(OdbcPeer::Sqlite, OdbcPeer::PostgreSql),
                         [](const auto& peer) { return test::peerName(peer.param).toStdString(); });

// The demo's ParametroConnReplica points at a SQLite Replica. 5 counts the demo company's rows not
// yet transferred (cu2_fltrasfhost = 0).
TEST(ReplicaConnection, OpensTheDemosReplicaFromTheParameterAndNeedsIt) {
    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    auto context = installation.openContext(ui);

    ReplicaConnection replica;
    replica.open(*context);
    EXPECT_EQ(replica.dialect().server(), ReplicaDialect::Server::Sqlite);
    QueryBuilder q;
    q << "SELECT COUNT(*) FROM "
      << sqlText(replica.view(QString::fromLatin1(ReplicaConnection::kShipmentView)))
      << " WHERE cu2_codsoc = " << value(DemoInstallation::kReplicaCompany) << " AND cu2_fltrasfhost = 0";
    odbc::Statement count(replica.connection(), q);
    EXPECT_EQ(count.scalarInt(), 5); // the sample file's cartons

    // Once the parameter is cleared, open throws with the parameter's name, and the connection
    // opened earlier is no longer open.
    ASSERT_TRUE(context->SettaValoreMTabX(QStringLiteral("ParametroConnReplica"), QString(), false));
    try {
        replica.open(*context);
        FAIL() << "opened without a connection string";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Manca il parametro ParametroConnReplica");
    }
    EXPECT_FALSE(replica.isOpen());
    // The receipts' connection is a parameter of its own (the demo sets it too).
    ReplicaConnection input(QStringLiteral("ParametroConnReplicaInput"));
    input.open(*context);
    EXPECT_TRUE(input.isOpen());
    ASSERT_TRUE(context->SettaValoreMTabX(QStringLiteral("ParametroConnReplicaInput"), QString(), false));
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the exception
    // type.
    EXPECT_THROW(
        {
            try {
                input.open(*context);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Manca il parametro ParametroConnReplicaInput");
                throw;
            }
        },
        std::runtime_error);
}

// Port 1 refuses the connection, so the error comes from the FreeTDS driver. Its text must name
// the driver and say it could not connect. It must leave out the password and carry an SQLSTATE of
// class "08", a connection exception.
TEST(ReplicaConnection, FreeTdsLoadsAndReportsAClosedPortWithoutThePassword) {
    ReplicaConnection replica;
    // Port 1 of this machine: nothing listens there.
    const QString setting =
        QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;Initial Catalog=ZR_STOCKSYSTEM;"
                       "User ID=sa;Password=Unable-7x");
    try {
        replica.open(setting);
        FAIL() << "connected";
    } catch (const odbc::Error& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("[FreeTDS]")))
            << e.what(); // the driver loaded and answered
        EXPECT_TRUE(e.text().contains(QLatin1String("Unable to connect"))) << e.what();
        EXPECT_FALSE(e.text().contains(QLatin1String("Unable-7x"))) << e.what();
        EXPECT_EQ(e.sqlState().left(2), "08");
    }
}

} // namespace
