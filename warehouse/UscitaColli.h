#pragma once

#include "warehouse/WarehouseOperation.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace corvelane {

// "Uscita massiva alla data ord.": the parcels still in stock of a file's orders leave the
// warehouse at their order's date, for orders already linked to a pick list whose parcels
// did not go out with it. The same exit as pick list creation with the exit on (the parcel
// out, its "OUT" movement with one sequence number for the run, the emptied pallet marked),
// without touching pick lists or ship dates; one commit.
class TUscitaColli : public WarehouseOperation {
public:
    struct Request {
        QString fileNumber;
    };

    struct Parcel {
        qint64 code = 0;
        QString barcode;
        qint64 order = 0;
        QString shipmentNo;
        std::optional<QDate> orderDate;
        qint64 pallet = 0; // 0: none
    };

    TUscitaColli(TDataModuleCorvelane& dataModule, Interaction& ui, Request request);

    bool Verifica() override;
    bool ChiediConferma() override;
    bool Esegui() override;

    const std::vector<Parcel>& parcels() const { return m_parcels; }
    // Pallets marked out by the run.
    int palletsMarked() const { return m_palletsMarked; }

private:
    Request m_request;
    std::vector<Parcel> m_parcels;
    int m_palletsMarked = 0;
};

} // namespace corvelane
