#pragma once

#include <QString>

namespace corvelane {

class TTabXForm;

// The few global parameters every warehouse step reads the same way.
namespace WarehouseSettings {

// A stored number read as an integer: 0 when the text is not one (empty included).
int toInteger(const QString& text);

// The host operator the module acts as: OpRifFunzEst when it is a number other than 0,
// otherwise the current user's number. It is written into OP1/OP2 of the host tables.
int operatorCode(TTabXForm& context);

// TipoLavCorveLane as an integer (0 when not one); 1 is Replica work.
int workType(TTabXForm& context);
constexpr int kReplicaWork = 1;

// The column of CORVELANE holding the File Number a step works on: CORVELANE_NAME, or
// CORVELANE_NAME01REPLICA in Replica work.
QString shipmentNameColumn(int workType);

// DepositanteDepotrix, the depositor of the warehouse.
QString depositor(TTabXForm& context);

} // namespace WarehouseSettings

} // namespace corvelane
