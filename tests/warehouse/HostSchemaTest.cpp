#include "platform/db/Statement.h"
#include "tests/warehouse/WarehouseFixture.h"
#include "warehouse/WarehouseStatements.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

// Every statement of the warehouse steps prepares against the layout of its database: a
// column or table that the host databases' fixtures lack shows here, not in a step.
TEST(HostSchema, EveryWarehouseStatementPrepares) {
    WarehouseFixture f;
    auto warehouse = openDatabase(f.warehouseDatabase());
    auto documents = openDatabase(f.documentsDatabase());
    auto users = openDatabase(f.installation.userDatabase());
    auto dispenser = openDatabase(DemoInstallation(f.installation.home()).dispenserArchive());
    for (const WarehouseStatement& statement : warehouseStatements()) {
        fb::Attachment* db = nullptr;
        switch (statement.target) {
        case WarehouseStatement::Target::Archive:
            db = &f.context->IBDatabase1();
            break;
        case WarehouseStatement::Target::Warehouse:
            db = warehouse.get();
            break;
        case WarehouseStatement::Target::Documents:
            db = documents.get();
            break;
        case WarehouseStatement::Target::HostUsers:
            db = users.get();
            break;
        case WarehouseStatement::Target::Dispenser:
            db = dispenser.get();
            break;
        }
        fb::Transaction t(*db);
        try {
            fb::Statement prepared(t, statement.sql.toStdString());
        } catch (const fb::Error& e) {
            ADD_FAILURE() << statement.sql.toStdString() << "\n" << e.what();
        }
    }
}

} // namespace
