/*
 * Tests ShipmentSelection, which builds a query for the shipments of one file number, read from a
 * chosen name column, with a count and an open statement over the same rows. It also tests
 * OrderLookup, which finds an order by its depositor number. The fixture adds eight shipments that
 * differ in file number, shipment number, service, status and replica name. select() calls count()
 * before open() and collects the IDs in fetch order.
 */
#include "warehouse/ShipmentSelection.h"
#include "platform/db/Statement.h"
#include "tests/warehouse/WarehouseFixture.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

struct Selection : ::testing::Test {
    WarehouseFixture f;

    Selection() {
        f.addShipment(1, QStringLiteral("F1"), 3, QStringLiteral("BRT"));
        f.addShipment(2, QStringLiteral("F1"), 1, QStringLiteral("STD"));
        // Shipment number 0, which the selection leaves out.
        f.addShipment(3, QStringLiteral("F1"), 0, QStringLiteral("BRT")); // no Shipment No
        f.addShipment(4, QStringLiteral("F1"), 4, QStringLiteral("PLT"),
                      QStringLiteral("ANNULLATA")); // cancelled
        // Left out, like the cancelled shipment above.
        f.addShipment(5, QStringLiteral("F1"), 5, QStringLiteral("PLT"), std::nullopt,
                      QStringLiteral("ELIMINATA"));
        f.addShipment(6, QStringLiteral("F1"), 2, QStringLiteral("PLT"), QStringLiteral("EVASA"), QString(),
                      QStringLiteral("R´1"));
        // Shipment 6 also has this replica name, so both are found through the replica column.
        f.addShipment(7, QStringLiteral("F2"), 6, QStringLiteral("PLT"), std::nullopt, std::nullopt,
                      QStringLiteral("R´1"));
        f.addShipment(8, QStringLiteral("F´3"), 1);
    }

    // (count, ids in order)
    std::pair<qint64, std::vector<qint64>> select(ShipmentSelection::Request request) {
        ShipmentSelection selection(f.context->IBDatabase1(), request);
        const qint64 n = selection.count();
        std::vector<qint64> ids;
        // The statement is a reference held by selection, so rows are read while selection is
        // still in scope.
        fb::Statement& rows = selection.open();
        while (rows.fetch())
            ids.push_back(rows.integer("ID"));
        return {n, ids};
    }
};

// For F1 the rows come back in shipment number order: 2 (No 1), 6 (No 2), 1 (No 3). Shipments 3, 4
// and 5 are left out. With onlyBrtAndPlt set, the STD shipment 2 drops out too. A stored ´ matches
// an apostrophe in the requested file number, as R'1 and F'3 show.
TEST_F(Selection, TheShipmentsOfAFileInShipmentNoOrder) {
    const struct {
        QString fileNumber;
        QString column;
        bool brtPlt;
        std::vector<qint64> ids;
    } cases[] = {
        {QStringLiteral("F1"), QStringLiteral("CORVELANE_NAME"), false, {2, 6, 1}},
        {QStringLiteral("F1"), QStringLiteral("CORVELANE_NAME"), true, {6, 1}},
        {QStringLiteral("R'1"), QStringLiteral("CORVELANE_NAME01REPLICA"), false, {6, 7}},
        {QStringLiteral("F'3"), QStringLiteral("CORVELANE_NAME"), false, {8}},
        {QStringLiteral("F9"), QStringLiteral("CORVELANE_NAME"), false, {}},
    };
    for (const auto& c : cases) {
        ShipmentSelection::Request request;
        request.fileNumber = c.fileNumber;
        request.nameColumn = c.column;
        request.onlyBrtAndPlt = c.brtPlt;
        const auto [n, ids] = select(request);
        EXPECT_EQ(ids, c.ids) << c.fileNumber.toStdString() << " " << c.brtPlt;
        EXPECT_EQ(n, qint64(c.ids.size()));
    }
}

TEST_F(Selection, TheCountIsTheSameStatementAsADerivedTable) {
    ShipmentSelection::Request request;
    request.onlyBrtAndPlt = true;
    // The count wraps the selection as a derived table, so it can never disagree with the rows
    // that open() returns.
    EXPECT_EQ(ShipmentSelection::countSql(request), QStringLiteral("SELECT COUNT(*) AS TOT FROM (") +
                                                        ShipmentSelection::sql(request) + QLatin1Char(')'));
    // The file number is bound as the :FILENUMBER parameter.
    EXPECT_TRUE(ShipmentSelection::sql(request).contains(QStringLiteral(":FILENUMBER")));
}

TEST_F(Selection, AnOrderIsTheDepositorsOwnElseAnyOther) {
    // Number 7 belongs to both ALTRO and DEMO; number 8 belongs only to ALTRO.
    WarehouseFixture::run(f.warehouseDatabase(),
                          QStringLiteral("INSERT INTO ORDINI (CODICE, CLIENTEDEPOSITANTE, NUMEROORDINEDEP) "
                                         "VALUES (10, 'ALTRO', '7')"));
    WarehouseFixture::run(f.warehouseDatabase(),
                          QStringLiteral("INSERT INTO ORDINI (CODICE, CLIENTEDEPOSITANTE, NUMEROORDINEDEP) "
                                         "VALUES (11, 'DEMO', '7')"));
    WarehouseFixture::run(f.warehouseDatabase(),
                          QStringLiteral("INSERT INTO ORDINI (CODICE, CLIENTEDEPOSITANTE, NUMEROORDINEDEP) "
                                         "VALUES (12, 'ALTRO', '8')"));
    auto db = openDatabase(f.warehouseDatabase());
    fb::Transaction t(*db);
    OrderLookup lookup(t, QStringLiteral("DEMO"), QStringLiteral("A.CODICE, A.CLIENTEDEPOSITANTE"));
    // For 7, DEMO's own order 11 wins over ALTRO's 10. For 8, ALTRO's order is taken because DEMO
    // has none. For 9 nothing is found.
    ASSERT_TRUE(lookup.find(QStringLiteral("7")));
    EXPECT_EQ(lookup.row().integer("CODICE"), 11);
    ASSERT_TRUE(lookup.find(QStringLiteral("8")));
    EXPECT_EQ(lookup.row().text("CLIENTEDEPOSITANTE"), QStringLiteral("ALTRO"));
    EXPECT_FALSE(lookup.find(QStringLiteral("9")));
}

} // namespace
