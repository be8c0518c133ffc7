#pragma once

#include <QString>

namespace corvelane {

class Interaction;
namespace fb {
class Attachment;
}

// The delivery-note checks of depositors whose ESPLOSIONE_ALPI is 1 or more: over the rows
// of a pre-load session, the delivery notes ALBARAN [101] and their quantities QTY_ALBARAN
// [102] are checked against Tot. Q.ty shipment [31] and against the files acquired earlier.
// The checks run in order and the first that finds rows writes one memo line per row and
// fails. They read the main archive in a transaction of their own and change nothing.
//
// The rows of a shipment are those with the same Shipment No, or, where the client gave none
// (the shipments were told apart by Cust. Deliv. Code [34] or ShipmentNumberCli [103]), the
// same IDShipmentNoZelko [82]: the number the integrated file carries in field 03 then.
class AlbaranChecks {
public:
    AlbaranChecks(fb::Attachment& mainArchive, Interaction& ui);

    // True when the session's delivery notes pass. `fileNumber` is the file's File Number as
    // stored (its first 4 characters are the year the delivery notes must be unique in);
    // `explosion` is the depositor's ESPLOSIONE_ALPI. Database errors propagate.
    bool run(qint64 session, const QString& fileNumber, int explosion);

private:
    fb::Attachment& m_mainArchive;
    Interaction& m_ui;
};

} // namespace corvelane
