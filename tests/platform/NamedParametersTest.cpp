/*
 * Tests NamedParameters::parse, which rewrites each :NAME in SQL to a positional ? and lists the
 * names in order, repeats included. Names are upper-cased, so :a becomes "A". Text inside single
 * or double quotes (doubled quotes included), line and block comments, and the body of an EXECUTE
 * BLOCK are left unchanged. Only the block's header parameters are rewritten, as the cases show.
 */
#include "platform/db/NamedParameters.h"

#include <gtest/gtest.h>

using corvelane::fb::NamedParameters;

TEST(NamedParameters, RewritesEachOccurrenceAndSkipsQuotesCommentsAndBlockBodies) {
    struct Case {
        const char* sql;
        const char* expected;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :a AND B = :B_1 OR C = :a", "SELECT * FROM T WHERE A = ? AND B = ? OR C = ?",
         {"A", "B_1", "A"}},
        {"SELECT ':X', \":Y\", 'it''s :Z' FROM T WHERE A = :W", "SELECT ':X', \":Y\", 'it''s :Z' FROM T WHERE A = ?",
         {"W"}},
        {"SELECT 1 -- :X\nFROM T /* :Y */ WHERE A = :Z", "SELECT 1 -- :X\nFROM T /* :Y */ WHERE A = ?", {"Z"}},
        {"execute block (N varchar(20) = :NUM) as declare v int; begin v = :N; end",
         "execute block (N varchar(20) = ?) as declare v int; begin v = :N; end",
         {"NUM"}},
        {"EXECUTE BLOCK AS DECLARE X INT; BEGIN SELECT 1 FROM T INTO :X; END",
         "EXECUTE BLOCK AS DECLARE X INT; BEGIN SELECT 1 FROM T INTO :X; END",
         {}},
        {"UPDATE T SET D = '10:30:00' WHERE A = :A", "UPDATE T SET D = '10:30:00' WHERE A = ?", {"A"}},
    };
    for (const Case& c : cases) {
        const auto parsed = NamedParameters::parse(c.sql);
        EXPECT_EQ(parsed.sql, c.expected) << c.sql;
        EXPECT_EQ(parsed.names, c.names) << c.sql;
    }
}
