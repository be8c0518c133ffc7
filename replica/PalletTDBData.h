#pragma once

#include "platform/Decimal.h"

#include <QString>

#include <optional>

namespace corvelane {

// One pallet header as stored in PALLET_T of the dispenser archive.
struct TPalletTDBData {
    // The pallet measures are NUMERIC(15,3) wherever they are stored; they are held and
    // compared at that scale so that equal measures always compare equal.
    static constexpr int MeasureScale = 3;

    qint64 id = 0;          // ID, drawn from PALLET_T_ID when the pallet is written
    QString linea;          // LINEA: the company
    QString depositante;    // DEPOSITANTE: the depositor code
    QString shipmentNumber; // SHIPMENTNUMBER: the shipment's PROG_NR as text
    // CRTONPLT: the shipment's CRT_ON_PLT; a shipment without one leaves it null, never 0,
    // which would read as "no cartons on the pallet".
    std::optional<qint64> crtOnPlt;
    QString segnaPalletKtw; // SEGNAPALLETKTW: "P", carton-mark prefix, PKTWCOUNTER as "0000000"
    QString idplt;          // IDPLT: the client's pallet identifier
    Decimal luplt{0, MeasureScale};
    Decimal laplt{0, MeasureScale};
    Decimal hplt{0, MeasureScale};
    Decimal volplt{0, MeasureScale};
    Decimal pesoplt{0, MeasureScale};
    Decimal totvolplt{0, MeasureScale};
    Decimal totpesoplt{0, MeasureScale};
    int operatore = 0; // OPERATORE: the user number
};

} // namespace corvelane
