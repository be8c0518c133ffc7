#include "settings/GridSort.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"
#include "tests/support/Databases.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

GridColumnLayout sorted(const char* field, const char* origin, int mark) {
    GridColumnLayout row;
    row.fieldName = QString::fromLatin1(field);
    row.origin = QString::fromLatin1(origin);
    row.sortMark = mark;
    return row;
}

const std::vector<GridQueryColumn> kQuery = {
    {QStringLiteral("ID"), QStringLiteral("LOG_GEN_BARCODE.ID")},
    {QStringLiteral("DATA_ORA"), QStringLiteral("LOG_GEN_BARCODE.DATA_ORA")},
    {QStringLiteral("OPERATORE"), QStringLiteral("LOG_GEN_BARCODE.OPERATORE")},
    {QStringLiteral("Totale"), QString()}, // an expression, named in lower case
};

struct Case {
    const char* name;
    std::vector<GridColumnLayout> stored;
    const char* expected;
};

} // namespace

TEST(GridSort, ClauseFromTheStoredMarks) {
    const Case cases[] = {
        {"no sort",
         {sorted("ID", "LOG_GEN_BARCODE.ID", 0), sorted("OPERATORE", "LOG_GEN_BARCODE.OPERATORE", 0)},
         ""},
        {"single ascending",
         {sorted("ID", "LOG_GEN_BARCODE.ID", 0), sorted("OPERATORE", "LOG_GEN_BARCODE.OPERATORE", 1)},
         "ORDER BY \"OPERATORE\""},
        {"single descending",
         {sorted("DATA_ORA", "LOG_GEN_BARCODE.DATA_ORA", 2)},
         "ORDER BY \"DATA_ORA\" DESC"},
        {"single by field name when no origin is stored",
         {sorted("TOTALE", "", 2)},
         "ORDER BY \"Totale\" DESC"},
        {"multi by rank, sign gives the direction",
         {sorted("OPERATORE", "LOG_GEN_BARCODE.OPERATORE", -30), sorted("ID", "LOG_GEN_BARCODE.ID", 10),
          sorted("DATA_ORA", "LOG_GEN_BARCODE.DATA_ORA", -20)},
         "ORDER BY \"ID\",\"DATA_ORA\" DESC,\"OPERATORE\" DESC"},
        {"multi ascending",
         {sorted("DATA_ORA", "LOG_GEN_BARCODE.DATA_ORA", 20), sorted("ID", "LOG_GEN_BARCODE.ID", -10)},
         "ORDER BY \"ID\" DESC,\"DATA_ORA\""},
        {"stale origin in single mode", {sorted("VECCHIA", "LOG_GEN_BARCODE.VECCHIA", 1)}, ""},
        {"stale origin in multi mode is left out",
         {sorted("VECCHIA", "LOG_GEN_BARCODE.VECCHIA", 10), sorted("ID", "LOG_GEN_BARCODE.ID", -20)},
         "ORDER BY \"ID\" DESC"},
        {"an origin that is not a column of the query", {sorted("ID", "ALTRA.ID", 1)}, ""},
        {"stored text never reaches the clause", {sorted("ID", "ID; DELETE FROM TABX", 2)}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gridSortClause(c.stored, kQuery), QString::fromUtf8(c.expected)) << c.name;

    // A name the query returns twice is written as its position.
    const std::vector<GridQueryColumn> twice = {{QStringLiteral("ID"), QStringLiteral("A.ID")},
                                                {QStringLiteral("ID"), QStringLiteral("B.ID")}};
    EXPECT_EQ(gridSortClause({sorted("ID", "B.ID", 2)}, twice), QStringLiteral("ORDER BY 2 DESC"));
}

TEST(GridSort, PrimaryKeyOrderFollowsTheKeyNotTheColumns) {
    test::TestFolder folder;
    test::createDatabase(folder.file(QStringLiteral("a.fdb")), SchemaKind::MainArchive);
    auto db = test::openDatabase(folder.file(QStringLiteral("a.fdb")));
    {
        fb::Transaction t(*db);
        db->executeImmediate(t, "CREATE TABLE RIGHE (A INTEGER NOT NULL, B INTEGER NOT NULL, C VARCHAR(10), "
                                "CONSTRAINT PK_RIGHE PRIMARY KEY (B, A))");
        t.commit();
    }
    fb::Transaction t(*db);
    const QStringList key = primaryKeyOrder(t, QStringLiteral("RIGHE"));
    EXPECT_EQ(key, (QStringList{QStringLiteral("RIGHE.B"), QStringLiteral("RIGHE.A")}));
    const std::vector<GridQueryColumn> query = {{QStringLiteral("A"), QStringLiteral("RIGHE.A")},
                                                {QStringLiteral("B"), QStringLiteral("RIGHE.B")},
                                                {QStringLiteral("C"), QStringLiteral("RIGHE.C")}};
    EXPECT_EQ(gridSortClause({}, query, key), QStringLiteral("ORDER BY \"B\",\"A\""));
    // A stored sort wins over the key; a stale one leaves the key order.
    EXPECT_EQ(gridSortClause({sorted("C", "RIGHE.C", 1)}, query, key), QStringLiteral("ORDER BY \"C\""));
    EXPECT_EQ(gridSortClause({sorted("X", "RIGHE.X", 1)}, query, key),
              QStringLiteral("ORDER BY \"B\",\"A\""));
}
