// The ODBC layer against real drivers: SQLite3 ODBC on a file always, PostgreSQL when the test
// server runs.

#include "platform/odbc/Connection.h"
#include "platform/odbc/ConnectionString.h"
#include "platform/odbc/Error.h"
#include "platform/odbc/QueryBuilder.h"
#include "platform/odbc/Statement.h"
#include "platform/odbc/Transaction.h"
#include "tests/support/OdbcDatabase.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvelane::odbc {
namespace {

using test::OdbcDatabase;
using test::OdbcPeer;

// Non-Latin text and the characters a code page would lose, with quotes and a comment marker
// that must reach the server as data.
const QString kWorldText = QStringLiteral("é€ Ωμέγα мир 漢字 ´' \"'); --");

class OdbcLayer : public ::testing::TestWithParam<OdbcPeer> {
protected:
    void SetUp() override {
        // The SQLite peer always runs. The PostgreSQL peer is skipped unless its server is
        // configured.
        if (!OdbcDatabase::available(GetParam()))
            GTEST_SKIP() << "CORVELANE_TEST_PG is not set: no PostgreSQL server";
        m_database = std::make_unique<OdbcDatabase>(GetParam());
        m_connection.connect(m_database->connectionString());
        m_connection.execute(QStringLiteral("CREATE TABLE sample (id INTEGER PRIMARY KEY, name VARCHAR(60), "
                                            "amount DECIMAL(12,3), ratio DOUBLE PRECISION, big BIGINT, "
                                            "day DATE, stamp TIMESTAMP)"));
    }

    // Uses a separate connection, so only committed rows are counted.
    std::int64_t countFromSecondConnection() {
        Connection other;
        other.connect(m_database->connectionString());
        Statement count(other, QStringLiteral("SELECT COUNT(*) FROM sample"));
        return count.scalarInt();
    }

    void insertIds(std::initializer_list<int> ids) {
        Statement insert(m_connection, QStringLiteral("INSERT INTO sample (id, name) VALUES (?, ?)"));
        for (int id : ids) {
            // Parameters are bound by 0-based position, and each insert must affect exactly one
            // row.
            insert.bind(0, id).bind(1, QStringLiteral("row %1").arg(id)).execute();
            EXPECT_EQ(insert.affectedRows(), 1);
        }
    }

    std::unique_ptr<OdbcDatabase> m_database;
    Connection m_connection;
};

TEST_P(OdbcLayer, NamesItsServer) {
    EXPECT_EQ(m_connection.dbmsName(), GetParam() == OdbcPeer::Sqlite ? "SQLite" : "PostgreSQL");
}

TEST_P(OdbcLayer, TypedValuesAndNullsRoundTripThroughParameters) {
    const QDateTime stamp(QDate(2024, 3, 5), QTime(23, 59, 58, 250), Qt::UTC);
    Statement insert(m_connection, QStringLiteral("INSERT INTO sample VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // Binds all seven columns in order. The timestamp carries 250 ms in UTC, and 9000000000 needs
    // a 64-bit integer.
    insert.bindAll(
        {1, kWorldText, Decimal(-9876125, 3), 0.25, std::int64_t{9000000000}, QDate(2024, 2, 29), stamp});
    insert.execute();
    EXPECT_EQ(insert.affectedRows(), 1);
    // Typed NULLs, as an optional gives them.
    insert.bindAll({2, std::optional<QString>(), std::optional<Decimal>(), std::optional<double>(),
                    std::optional<std::int64_t>(), QDate(), QDateTime()});
    insert.execute();

    // The text found by equality: it reached the server whole and literal.
    Statement select(m_connection,
                     QStringLiteral("SELECT id, name, amount, ratio, big, day, stamp FROM sample "
                                    "WHERE name = ? OR id = ? ORDER BY id"));
    // Row 1 can only match if the text arrived unchanged. Row 2 matches by its ID.
    select.bindAll({kWorldText, 2});
    select.execute();
    ASSERT_TRUE(select.fetch());
    // Column names are matched regardless of case: "ID" finds id.
    EXPECT_EQ(select.integer("ID"), 1);
    EXPECT_EQ(select.text("name"), kWorldText);
    EXPECT_EQ(select.decimal("amount"), Decimal(-9876125, 3));
    EXPECT_DOUBLE_EQ(select.number("ratio"), 0.25);
    EXPECT_EQ(select.integer("big"), 9000000000);
    EXPECT_EQ(select.date("day"), QDate(2024, 2, 29));
    EXPECT_EQ(select.timestamp("stamp"), stamp);
    // A date read as text comes back in ISO form.
    EXPECT_EQ(select.text("day"), "2024-02-29");
    EXPECT_FALSE(select.isNull(1));

    ASSERT_TRUE(select.fetch());
    // Every column after id in row 2 is NULL.
    for (int column = 1; column < select.columnCount(); ++column)
        EXPECT_TRUE(select.isNull(column)) << select.columnName(column).toStdString();
    EXPECT_EQ(select.optText("name"), std::nullopt);
    EXPECT_EQ(select.optDecimal("amount"), std::nullopt);
    EXPECT_EQ(select.optInteger("big"), std::nullopt);
    EXPECT_EQ(select.optDate("day"), std::nullopt);
    EXPECT_EQ(select.optTimestamp("stamp"), std::nullopt);
    // Reading NULL as plain text gives an empty string.
    EXPECT_EQ(select.text("name"), "");
    EXPECT_FALSE(select.fetch());
}

TEST_P(OdbcLayer, LongTextArrivesWhole) {
    m_connection.execute(QStringLiteral("CREATE TABLE notes (body TEXT)"));
    // "€ab" repeated 3000 times is 9000 characters.
    const QString body = QString(QStringLiteral("€ab")).repeated(3000); // past any first read buffer
    Statement insert(m_connection, QStringLiteral("INSERT INTO notes VALUES (?)"));
    insert.bind(0, body).execute();
    Statement select(m_connection, QStringLiteral("SELECT body FROM notes"));
    select.execute();
    ASSERT_TRUE(select.fetch());
    EXPECT_EQ(select.text(0), body);
}

TEST_P(OdbcLayer, BuilderBindsEachValueWhereItStands) {
    insertIds({1, 2, 3, 4});
    QStringList many;
    for (int i = 0; i < 1200; ++i)
        many << QStringLiteral("row %1").arg(i % 2 == 0 ? i : -i);
    QueryBuilder query;
    // value(3) adds one placeholder and one parameter. values(many) adds a comma-separated
    // placeholder for each of the 1200 items, making 1201 parameters.
    query << "SELECT COUNT(*) FROM sample WHERE id <> " << value(3) << " AND name IN (" << values(many)
          << ")";
    ASSERT_EQ(query.parameters().size(), 1201u);
    Statement count(m_connection, query);
    // The list holds "row i" for even i and "row -i" for odd i. Of the rows named "row 1" to "row
    // 4", only "row 2" and "row 4" match.
    EXPECT_EQ(count.scalarInt(), 2); // "row 2" and "row 4"; "row 0" is not there, row 3 is left out

    QueryBuilder update;
    update << "UPDATE sample SET name = " << value(kWorldText) << " WHERE id IN (" << values({1, 2}) << ")";
    // execute returns the number of affected rows: two here, none below.
    EXPECT_EQ(m_connection.execute(update), 2);
    QueryBuilder none;
    none << "UPDATE sample SET name = " << value("x") << " WHERE id = " << value(99);
    EXPECT_EQ(m_connection.execute(none), 0);

    QueryBuilder empty;
    // An empty values() list throws at once, since it would leave an empty IN ().
    EXPECT_THROW(empty << values(QStringList()), Error);
}

TEST_P(OdbcLayer, TransactionRollsBackUnlessCommitted) {
    {
        Transaction transaction(m_connection);
        insertIds({1});
        // A second transaction on the same connection throws while the first is active.
        EXPECT_THROW({ Transaction second(m_connection); }, Error); // one at a time
    }
    // The first transaction was destroyed without a commit, so its row is gone.
    EXPECT_EQ(countFromSecondConnection(), 0);
    {
        Transaction transaction(m_connection);
        insertIds({2});
        transaction.rollback();
        EXPECT_FALSE(transaction.isActive());
    }
    EXPECT_EQ(countFromSecondConnection(), 0);
    {
        Transaction transaction(m_connection);
        insertIds({3, 4});
        transaction.commit();
    }
    EXPECT_EQ(countFromSecondConnection(), 2);
    // Autocommit again after the transaction.
    insertIds({5});
    EXPECT_EQ(countFromSecondConnection(), 3);
}

TEST_P(OdbcLayer, ClosingTheConnectionRollsBackAndStatementsPrepareAgain) {
    Statement insert(m_connection, QStringLiteral("INSERT INTO sample (id) VALUES (?)"));
    Transaction transaction(m_connection);
    insert.bind(0, 1).execute();
    // Disconnecting rolls back the open transaction and ends it.
    m_connection.disconnect();
    EXPECT_FALSE(transaction.isActive());
    EXPECT_EQ(countFromSecondConnection(), 0);

    m_connection.connect(m_database->connectionString());
    // The statement prepares itself again on the new connection. With no transaction open, the
    // insert commits by itself.
    insert.bind(0, 2).execute();
    EXPECT_EQ(countFromSecondConnection(), 1);

    // A statement outliving its connection object only refuses to run.
    auto shortLived = std::make_unique<Connection>();
    shortLived->connect(m_database->connectionString());
    Statement orphan(*shortLived, QStringLiteral("SELECT COUNT(*) FROM sample"));
    shortLived.reset();
    // The statement outlives its Connection object and throws when run, instead of using it.
    EXPECT_THROW(orphan.execute(), Error);
}

TEST_P(OdbcLayer, ErrorsCarryStateCodeAndTheServersMessage) {
    try {
        Statement select(m_connection, QStringLiteral("SELECT * FROM missing_table"));
        select.execute();
        FAIL() << "no error";
    } catch (const Error& error) {
        // Any driver gives a 5-character SQLSTATE, and the message names the missing table.
        EXPECT_EQ(error.sqlState().size(), 5);
        EXPECT_TRUE(error.text().contains(QLatin1String("missing_table"))) << error.what();
        if (GetParam() == OdbcPeer::PostgreSql) {
            EXPECT_EQ(error.sqlState(), "42P01");
        }
    }
    insertIds({1});
    try {
        insertIds({1});
        FAIL() << "no error";
    } catch (const Error& error) {
        // PostgreSQL names the unique violation by its state, SQLite by its own code.
        if (GetParam() == OdbcPeer::PostgreSql) {
            EXPECT_EQ(error.sqlState(), "23505");
        } else {
            // SQLite's native code 19 is its constraint violation.
            EXPECT_EQ(error.nativeCode(), 19);
        }
        EXPECT_TRUE(error.text().contains(QLatin1String("unique"), Qt::CaseInsensitive)) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, OdbcLayer, ::testing::Values(OdbcPeer::Sqlite, OdbcPeer::PostgreSql),
                         [](const auto& peer) { return test::peerName(peer.param).toStdString(); });

TEST(OdbcConnect, FailuresNameTheCauseAndNeverThePassword) {
    Connection connection;
    try {
        // An unknown driver fails. The error names the driver but never the password value, even
        // though it contains a semicolon inside braces.
        connection.connect(QStringLiteral("DRIVER={No Such Driver};Server=x;UID=sa;PWD={Zx9;secret}"));
        FAIL() << "connected";
    } catch (const Error& error) {
        EXPECT_TRUE(error.text().contains(QLatin1String("No Such Driver"))) << error.what();
        EXPECT_FALSE(error.text().contains(QLatin1String("Zx9;secret"))) << error.what();
    }
    EXPECT_FALSE(connection.isConnected());

    if (!OdbcDatabase::available(OdbcPeer::PostgreSql))
        GTEST_SKIP() << "CORVELANE_TEST_PG is not set: no PostgreSQL server";
    OdbcDatabase database(OdbcPeer::PostgreSql);
    // A wrong password made from part of the real one. Neither must appear in the error.
    const QString wrong = QStringLiteral("Wr0ng-") + database.password().left(6);
    try {
        connection.connect(database.connectionString(wrong));
        FAIL() << "connected";
    } catch (const Error& error) {
        EXPECT_TRUE(error.text().contains(QLatin1String("password authentication failed"))) << error.what();
        EXPECT_FALSE(error.text().contains(wrong));
        EXPECT_FALSE(error.text().contains(database.password()));
        // SQLSTATE class 08 is a connection exception.
        EXPECT_EQ(error.sqlState().left(2), "08");
    }
}

TEST(OdbcConnectionString, ParsesBothSyntaxesAndWritesOdbc) {
    // Keys are matched regardless of case and values are trimmed. Braces let a value hold ';', and
    // "}}" inside braces stands for '}'. A key with no '=' is present with an empty value.
    const auto odbc = ConnectionString::parse(u"DRIVER={SQL Server};Server= host,1433 ;PWD={a;b}}c};Trusted");
    EXPECT_EQ(odbc.value(u"driver"), "SQL Server");
    EXPECT_EQ(odbc.value(u"SERVER"), "host,1433");
    EXPECT_EQ(odbc.value(u"pwd"), "a;b}c");
    EXPECT_TRUE(odbc.contains(u"Trusted"));
    // The writer keeps each key's spelling and wraps in braces again only the value that needs it.
    // A bare key gains "=".
    EXPECT_EQ(odbc.toOdbc(), "DRIVER=SQL Server;Server=host,1433;PWD={a;b}}c};Trusted=");

    // OLE DB syntax allows double- or single-quoted values, with a doubled quote standing for one.
    const auto oleDb = ConnectionString::parse(
        u"Provider=SQLOLEDB.1;Password=\"p;'w\"\"d\";User ID='sa';Data Source=srv\\INST",
        ConnectionString::Syntax::OleDb);
    EXPECT_EQ(oleDb.value(u"password"), "p;'w\"d");
    EXPECT_EQ(oleDb.value(u"user id"), "sa");
    EXPECT_EQ(oleDb.value(u"Data Source"), "srv\\INST");
    // secrets() gives the password values, so they can be masked in messages.
    EXPECT_EQ(oleDb.secrets(), QStringList{"p;'w\"d"});
}

TEST(OdbcConnectionString, ScrubMasksSecretsAndPasswordAssignments) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"login failed for sa with s3cret", "login failed for sa with ****"},
        {"bad string DRIVER=x;PWD=other;UID=sa", "bad string DRIVER=x;PWD=****;UID=sa"},
        {"Password = {a;b} rejected", "Password = **** rejected"},
        {"nothing secret here", "nothing secret here"},
    };
    // Both the listed secrets and any value assigned to PWD or Password, braced values included,
    // become "****". Other text is left unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionString::scrub(QString::fromUtf8(c.text), {QStringLiteral("s3cret")}), c.expected)
            << c.text;
}

} // namespace
} // namespace corvelane::odbc
