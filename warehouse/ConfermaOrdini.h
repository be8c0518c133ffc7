#pragma once

#include "warehouse/WarehouseOperation.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace corvelane {

// "Conferma ordini": the orders of a file whose parcels are all picked and packed are
// confirmed with their parcels and cartons, and the depositor's document (invoice or delivery
// note: date and number) is written on each order's picking runs. Where the reference comes
// from is the reference mode.
class TConfermaOrdini : public WarehouseOperation {
public:
    // "Modo acquisizione riferimento Doc".
    enum ReferenceMode {
        Manual = 0,         // today, the typed document number
        ExtraRefOrd = 1,    // today, the shipment's Extra Ref. Ord. [30] (20 characters at most)
        DepositorOrder = 2, // the order's depositor date, the Shipment No
        ShipmentDate = 3,   // the shipment's Date [02], the Shipment No [03]
    };
    static constexpr int kExtraRefLength = 20;

    struct Request {
        QString fileNumber;
        QString documentNumber; // "Num. fatt./doc."
        int referenceMode = Manual;
    };

    // One confirmed order.
    struct Slot {
        qint64 order = 0;
        QString shipmentNo; // PROG_NR
        qint64 parcels = 0;
        qint64 cartons = 0;
        QString extraRef;
        std::optional<QDate> orderDate;    // DATAORDINEDEP
        std::optional<QDate> deliveryDate; // DELIVERY_TO_ZELKOCARGO
    };

    TConfermaOrdini(TDataModuleCorvelane& dataModule, Interaction& ui, Request request);

    bool Verifica() override;
    bool ChiediConferma() override;
    bool Esegui() override;

    // One slot per shipment of the file; the shipments left out stay empty.
    const std::vector<std::optional<Slot>>& slots() const { return m_slots; }

private:
    Request m_request;
    std::vector<std::optional<Slot>> m_slots;
};

} // namespace corvelane
