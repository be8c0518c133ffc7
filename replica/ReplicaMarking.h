#pragma once

#include "intake/ReplicaTransferMarking.h"

#include <QString>
#include <QStringList>

namespace corvelane {

class ReplicaConnection;
class TTabXForm;

// Marks Replica rows as transferred (cu2_fltrasfhost 0 to 1) after an acquisition: those of the
// acquired shipments (cu2_idspedizione, the INFO3M of the shipments) or of the acquired file
// numbers (cu2_IdDateTime, field [119] of a Replica file), only of the company
// CodiceReplicaReplica. The values are bound in groups of at most 500, well under the 2,100
// parameters SQL Server takes in one statement, and every group runs in one transaction:
// all rows are marked or none.
class ReplicaMarking {
public:
    static constexpr int kGroup = 500;
    enum class Key { ShipmentId, FileNumber };

    // CodiceReplicaReplica; raises "Errore: Impostare campi Codice replica nelle impostazioni"
    // when it is empty.
    static QString companyCode(TTabXForm& context);
    // Marks the rows of `values` (empty ones skipped) on the open connection; returns the rows
    // marked. No values, no statement.
    static qint64 mark(ReplicaConnection& replica, const QString& companyCode, Key key,
                       const QStringList& values);
};

// The writing stage's marking of the acquired shipments' rows: opens the Replica connection
// of ParametroConnReplica, marks by INFO3M and closes it.
class ReplicaRowMarking : public ReplicaTransferMarking {
public:
    void markTransferred(TTabXForm& context, const QStringList& info3mValues) override;
};

} // namespace corvelane
