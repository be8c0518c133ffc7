#pragma once

#include <QString>

namespace corvelane {

// "Mappa campi invio a Replica": the fields of the shipment file that travel through Replica,
// with their alias in the Replica file, their type and the column of the module they land in,
// generated from the shipment file's field table and the built-in Replica field list.
class ReplicaFieldMap {
public:
    static QString text();
};

} // namespace corvelane
