#pragma once

#include <QString>

#include <vector>

namespace corvelane {

// Every statement the warehouse steps run, by the database it runs on, so that one test can
// prepare them all against the host databases' layout. A step adds its statements here.
struct WarehouseStatement {
    enum class Target { Archive, Warehouse, Documents, HostUsers, Dispenser };
    Target target;
    QString sql;
};

std::vector<WarehouseStatement> warehouseStatements();

// The company of a host operator in the host installation's user database.
QString hostCompanySql();
// The depositor's record.
QString depositorRecordSql();

} // namespace corvelane
