#pragma once

#include "warehouse/WarehouseOperation.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace corvelane {

// "Picking virtuale": the orders of a file are picked without scanning. Each order with
// committed parcels not yet in a picking run gets a run (LANCILAVORAZIONE) that takes them;
// every parcel of the order in no carton is put in a closed carton of its own (CARTONIPKLIST
// with its DETTPKLIST link), under its run; then every run met is closed. All runs of one
// press share one start time. The carton's label is the parcel's barcode, or with mode 1 the
// depositor's carton sign followed by the carton code as six digits.
class TPickingOrdini : public WarehouseOperation {
public:
    // "Modo generazione codice cartone".
    enum CartonCode { SameAsParcel = 0, SignAndCounter = 1 };

    struct Request {
        QString fileNumber;
        int cartonCode = SameAsParcel;
    };

    // What a run wrote.
    struct Counters {
        int runs = 0;    // picking runs created
        int cartons = 0; // cartons created, one per parcel
        int closed = 0;  // runs closed
    };

    TPickingOrdini(TDataModuleCorvelane& dataModule, Interaction& ui, Request request);
    ~TPickingOrdini() override;

    bool Verifica() override;
    bool ChiediConferma() override;
    bool Esegui() override;

    // One slot per shipment of the file; the shipments left out stay empty.
    int slotCount() const { return int(m_slots.size()); }
    const Counters& counters() const { return m_counters; }

    // SEGNAPK of a carton.
    static QString cartonLabel(int cartonCode, const QString& sign, qint64 carton,
                               const QString& parcelBarcode);

private:
    struct Slot {
        qint64 order = 0; // CODICE of ORDINI
        QString consignee;
        QString consigneeName;
        QString shipmentNo;
        bool parcelsToProcess = false;
    };
    void pick(const Slot& slot, const QDateTime& start);

    Request m_request;
    QString m_cartonSign;
    std::vector<std::optional<Slot>> m_slots;
    Counters m_counters;
    fb::Statement* m_parcels = nullptr;
    fb::Statement* m_insertRun = nullptr;
    fb::Statement* m_tagParcels = nullptr;
    fb::Statement* m_insertCarton = nullptr;
    fb::Statement* m_link = nullptr;
    fb::Statement* m_closeRun = nullptr;
    fb::Statement* m_runCode = nullptr;
    fb::Statement* m_cartonCode = nullptr;
};

} // namespace corvelane
