#pragma once

#include "warehouse/WarehouseOperation.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace corvelane {

// "Import ordini": each shipment of an acquired file not yet transferred becomes a customer
// order of the host warehouse database ("TECNICO", numbered after the greatest NUMERO), with
// one requested line (RIGORDV) and one parcel line (RIGORD) per carton; each carton's parcel
// is committed to the order and moved to its consignee with an "IMP" movement (one NSEQUENZA
// per order), the consignees the depositor lacks are created once, and the shipment is marked
// transferred and 'EVASA'. The host warehouse database and the main archive are written in
// one transaction over both: a failure keeps nothing of the file.
//
// Every carton must be a parcel of the depositor that has entered, stands on a positioned
// pallet and is free (neither set aside, nor out, nor committed). With the depositor's
// qualification only "BRT" and "PLT" shipments go; with its conversion the carton's EAN gives
// article, variant and size through TODOCOD; with its full consignee code the consignee is
// CUST_DELIVERY_CODE_FULL instead of the Shipment No.
class TAcquisizioneOrdini : public WarehouseOperation {
public:
    struct Request {
        QString fileNumber;
        // The order date as the user wrote it ("dd/MM/yyyy"); not read with automaticDate.
        QString orderDate;
        // "Data ordine automatica": each order is dated by its shipment's exit date (INFO4M);
        // a shipment without one is left out.
        bool automaticDate = false;
    };

    // What a run wrote.
    struct Counters {
        int orders = 0;
        int lines = 0;
        int consigneesCreated = 0;
    };

    TAcquisizioneOrdini(TDataModuleCorvelane& dataModule, Interaction& ui, Request request);
    ~TAcquisizioneOrdini() override;

    bool Verifica() override;
    bool ChiediConferma() override;
    bool Esegui() override;

    int orderCount() const { return int(m_orders.size()); }
    const Counters& counters() const { return m_counters; }

    // The additional services of a shipment as the order's SERVIZI_AGG: "COD", "TEL",
    // "SHIPDATE", "NOTES", "DELIV_APPOINT", "VARIOUS" when more than one holds, followed by
    // " PLT" for a pallet shipment.
    struct Services {
        double cod = 0;
        int telCall = 0;
        bool shipDate = false;
        QString deliveryNote;
        int delivAppoint = 0;
        QString shipmType;
    };
    static QString servicesTag(const Services& services);
    // The consignee's nation: "IT" for the ways Italy is written, the country's two letters in
    // upper case, or nothing for a country written out in full (a blocking finding).
    static std::optional<QString> nation(const QString& country);

private:
    struct Line {
        QString articleCode; // CODICE10_ORSETA, without conversion
        QString article;     // with conversion
        QString variant;
        QString size;
        qint64 parcel = 0; // CODICECOLLO
    };
    struct Order {
        QString shipmentNo;
        std::optional<QDate> depositorDate;
        QString consignee;
        int priority = 0;
        QString services;
        QString notes;
        std::vector<Line> lines;
        qint64 shipmentId = 0;
        QDate exitDate;
    };
    struct Consignee {
        QString code;
        QString name, address, postalCode, city, province, nation, phone, mail;
        QString firstShipmentNo; // of the first order that named it
    };

    void checkQualification();
    void checkShipment(fb::Statement& shipment);

    Request m_request;
    bool m_clientBarcode = false; // SorgenteBarcode: the serial is BARCODE_CLIENT
    bool m_qualification = false;
    bool m_conversion = false;
    bool m_fullConsigneeCode = false;
    QDate m_orderDate;
    std::vector<Order> m_orders;
    std::vector<Consignee> m_consignees;
    Counters m_counters;
    fb::Statement* m_cartons = nullptr;
    fb::Statement* m_existing = nullptr;
    fb::Statement* m_product = nullptr;
    fb::Statement* m_parcel = nullptr;
};

} // namespace corvelane
