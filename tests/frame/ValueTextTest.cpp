/*
 * Checks how ValueText turns fetched column values into text under the module formats. One row
 * covers each column kind and a second row is all NULL. The static decimal and number helpers are
 * checked on their own. Every expected string uses a comma as the decimal separator and
 * day/month/year dates.
 */
#include "frame/Formats.h"
#include "frame/ValueText.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/Databases.h"

#include <gtest/gtest.h>

using namespace corvelane;

// Every kind of column once with a value and once NULL, read through one ValueText.
TEST(ValueText, WritesEachKindAsTheModuleWritesIt) {
    // The expected strings below depend on these formats being applied before any value is turned
    // into text.
    Formats::applyModuleFormats();
    test::TestFolder folder;
    test::createDatabase(folder.file(QStringLiteral("a.fdb")), SchemaKind::MainArchive);
    auto db = test::openDatabase(folder.file(QStringLiteral("a.fdb")));
    {
        // The table is created and committed in its own transaction so that the second
        // transaction, which inserts and selects, works on the finished table.
        fb::Transaction t(*db);
        db->executeImmediate(t, "CREATE TABLE K (N INTEGER, B BIGINT, D2 NUMERIC(15,2), D3 DECIMAL(18,3), "
                                "F DOUBLE PRECISION, D DATE, TM TIME, TS TIMESTAMP, C CHAR(5), V VARCHAR(20), "
                                "M BLOB SUB_TYPE TEXT)");
        t.commit();
    }
    fb::Transaction t(*db);
    fb::Statement insert(t, "INSERT INTO K VALUES (-7, 12345678901, 12.50, -0.250, 0.1, '2024-03-05', "
                            "'07:08:09', '2024-03-05 23:59:58', 'ab', 'Priorità ´x', 'riga 1\r\nriga 2')");
    insert.execute();
    fb::Statement nulls(t, "INSERT INTO K (N) VALUES (NULL)");
    nulls.execute();
    // NULLS LAST makes the -7 row come first and the row whose N is NULL come second, which is the
    // order the two loops below rely on.
    fb::Statement select(t, "SELECT * FROM K ORDER BY N NULLS LAST");
    select.execute();
    // The ValueText is built once on the executed statement, and text(i) is then read after each
    // fetch, so it gives the values of whichever row was fetched last.
    const ValueText text(select);
    ASSERT_EQ(text.columnCount(), 11);

    ASSERT_TRUE(select.fetch());
    // Trailing zeros are dropped: 12.50 gives "12,5" and -0.250 gives "-0,25". The CHAR(5) value
    // 'ab' comes back without padding, and the CRLF inside the text blob is kept.
    const QStringList expected{"-7",       "12345678901", "12,5",  "-0,25", "0,1", "05/03/2024", "07:08:09",
                               "05/03/2024 23:59:58", "ab", "Priorità ´x", "riga 1\r\nriga 2"};
    for (int i = 0; i < text.columnCount(); ++i)
        EXPECT_EQ(text(i), expected.at(i)) << "column " << i;

    // The second row was inserted with only N, itself NULL, so every column must read as a null
    // QString rather than an empty or zero text.
    ASSERT_TRUE(select.fetch());
    for (int i = 0; i < text.columnCount(); ++i)
        EXPECT_EQ(text(i), QString()) << "column " << i;
}

TEST(ValueText, DecimalsKeepTheirDigitsWithoutTrailingZeros) {
    Formats::applyModuleFormats();
    const struct {
        Decimal value;
        const char* text;
    } cases[] = {{Decimal(300, 2), "3"}, {Decimal(-5, 1), "-0,5"}, {Decimal(0, 3), "0"},
                 {Decimal(123456789012345, 4), "12345678901,2345"}};
    for (const auto& c : cases)
        EXPECT_EQ(ValueText::decimal(c.value), QString::fromUtf8(c.text));
    // Doubles follow the same rule: a comma separator, and no ",0" left on -3.0.
    EXPECT_EQ(ValueText::number(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(ValueText::number(-3.0), QStringLiteral("-3"));
}
