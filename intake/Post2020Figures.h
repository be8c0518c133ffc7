#pragma once

#include "platform/Decimal.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace corvelane {

// The figures of one line (one carton entry) of a post-2020 shipment, after consolidation:
// what the line carried, completed by the derivations (weights and volumes from the shipment
// totals or the depositor's tare figures).
struct Post2020Carton {
    std::optional<qint64> quantity;       // Quantity [10]
    std::optional<qint64> pairs;          // PAIRS_QTY [60]
    std::optional<qint64> requestedPairs; // REQUESTED PAIRS [73]
    std::optional<Decimal> netWeight;     // CRT NET WEIGHT [75]
    std::optional<Decimal> grossWeight;   // CRT GROSS WEIGHT [76]
    std::optional<Decimal> volume;        // CRT VOL [77]
    // Set by the writing stage when it takes the entry for a line.
    bool used = false;
};

// One shipment of a post-2020 file: its master figures, consolidated over its lines, and one
// carton entry per line in file order.
struct Post2020Shipment {
    qint64 shipmentNumber = 0;                   // Shipment No [03], "." removed, 0 when invalid
    std::optional<qint64> cartonsOnPallet;       // CRT_ON_PLT [62]
    std::optional<qint64> totalQuantity;         // Tot. Q.ty shipment [31]
    std::optional<Decimal> totalWeight;          // TOT_WEIGHT_SHIPM [45]
    std::optional<Decimal> totalVolume;          // TOT_VOL_SHIPM [46]
    std::optional<qint64> pairsMaster;           // PAIRS MASTER [64]
    std::optional<qint64> totalRequestedPairs;   // TOTAL REQUESTED PAIRS [74]
    bool hasQuantity = false, hasPairs = false, hasRequestedPairs = false;
    bool hasNetWeight = false, hasGrossWeight = false, hasVolume = false;
    std::vector<Post2020Carton> cartons;

    // The first entry the writing stage has not taken yet, marked as taken; nothing when all
    // are taken.
    Post2020Carton* takeNextCarton() {
        for (Post2020Carton& carton : cartons)
            if (!carton.used) {
                carton.used = true;
                return &carton;
            }
        return nullptr;
    }
};

// The consolidated shipments of a post-2020 file in order of first appearance.
struct Post2020Figures {
    std::vector<Post2020Shipment> shipments;

    Post2020Shipment* find(qint64 shipmentNumber) {
        for (Post2020Shipment& s : shipments)
            if (s.shipmentNumber == shipmentNumber)
                return &s;
        return nullptr;
    }
};

} // namespace corvelane
