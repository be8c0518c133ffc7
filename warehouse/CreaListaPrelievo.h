#pragma once

#include "warehouse/WarehouseOperation.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>
#include <vector>

namespace corvelane {

// "Collega ord. a lista prel.": the confirmed orders of a file are linked to pick lists
// (LISPREL, labelled "SL" and six digits) and, with "Genera uscita colli", their parcels leave
// the warehouse at once: each parcel marked out with an "OUT" movement at its order's date,
// one sequence number for the run, and every pallet left empty marked out.
//
// How many lists: in Replica work (case A) one per distinct NUMLISTAREPLICA [117] of the
// file's shipments; otherwise one per order with the exit (case B), one for all without
// (case C). The whole run is one commit.
class TCreaListaPrelievo : public WarehouseOperation {
public:
    // "Assegnazione data spedizione", only with the exit.
    enum ShipDate { NotAssigned = 0, Today = 1, OrderDate = 2 };
    enum class Case { A, B, C };

    struct Request {
        QString fileNumber;
        bool exit = false; // "Genera uscita colli"
        int shipDate = NotAssigned;
    };

    struct Parcel {
        qint64 code = 0;
        QString barcode;
        qint64 pallet = 0; // 0: none
    };
    struct Slot {
        qint64 order = 0;
        QString shipmentNo;
        std::optional<QDate> orderDate; // DATA of ORDINI
        std::vector<Parcel> parcels;    // with the exit only
        QString replicaList;            // NUMLISTAREPLICA
    };

    // What a run wrote.
    struct Counters {
        int lists = 0;
        int orders = 0;
        int parcels = 0;
        int pallets = 0; // marked out
    };

    TCreaListaPrelievo(TDataModuleCorvelane& dataModule, Interaction& ui, Request request);

    bool Verifica() override;
    bool ChiediConferma() override;
    bool Esegui() override;

    Case workCase() const;
    // One slot per shipment of the file; the shipments left out stay empty.
    const std::vector<std::optional<Slot>>& slots() const { return m_slots; }
    int listCount() const;
    const Counters& counters() const { return m_counters; }

    static QString listLabel(qint64 code);

private:
    // A list with its dates, from `first`, the first order it takes.
    qint64 createList(const Slot& first);
    void link(const Slot& slot, qint64 list);

    Request m_request;
    std::vector<std::optional<Slot>> m_slots;
    QStringList m_replicaLists; // case A, in order of first appearance
    Counters m_counters;

    QDate m_today;
    qint64 m_sequence = 0;
    std::unordered_map<qint64, qint64> m_lastOfPallet;
    fb::Statement* m_listCode = nullptr;
    fb::Statement* m_insertList = nullptr;
    fb::Statement* m_linkOrder = nullptr;
    fb::Statement* m_updateParcel = nullptr;
    fb::Statement* m_movement = nullptr;
    fb::Statement* m_markRead = nullptr;
    fb::Statement* m_mark = nullptr;
};

} // namespace corvelane
