#pragma once

#include <QString>

namespace corvelane {

// The statements of customer orders and their picking, by what they do, so that every step
// that works on orders (acquisition, picking, confirmation, pick lists) runs the same text.
// Every value is a ":NAME" parameter; "´" stands for the apostrophe in File Numbers.
namespace OrderSql {

// The next value of a generator, drawn inside the run's own transaction: a generator is outside
// every transaction, so the value is never given back even when the run is rolled back, and no
// transaction of its own has to be started (and written) for each code.
QString nextValue(const QString& generator);

// --- Shipments of the main archive ---------------------------------------------------------

// The qualification gate: one row per qualification ("BRT", "SA", "PLT", "PLT-SA", and NULL
// for none) with the file's shipments (TOT_SPEDIZIONI) and those already transferred as
// orders (TOT_ACQUISITE); shipments of the RS service and without Shipment No do not count.
// The File Number is the block's input parameter :FILENUMBER.
QString qualificationGate(const QString& nameColumn);

// The file's shipments not yet transferred as orders, by Shipment No, with the columns an
// order is made of (INFO4M too with `exitDate`); only "BRT" and "PLT" with `onlyBrtAndPlt`.
QString shipmentsToTransfer(const QString& nameColumn, bool onlyBrtAndPlt, bool exitDate);
// The number of rows of `select`, with its parameters.
QString countOf(const QString& select);
// A shipment's cartons: CODICE10_ORSETA and the parcel's serial as SERIALE (CODICE10_ORSETA,
// or BARCODE_CLIENT with `clientBarcode`). :ID_PRATICA.
QString cartonsOfShipment(bool clientBarcode);
// A shipment turned into an order: transferred today, 'EVASA'. :ID.
QString markShipmentTransferred();

// --- Orders of the host warehouse database -------------------------------------------------

// An order already made for the depositor's number and date. :NUMEROORDINEDEP,
// :DATAORDINEDEP, :DEPOSITANTE.
QString existingOrder();
// The product and size of an EAN. :CODICEUPC, :DEPOSITANTE.
QString productOfEan();
// A parcel by barcode, with its pallet's position and 0 for unset flags. :CODICEABARRE.
QString parcelByBarcode();
// A new order; its NUMERO is one more than the greatest, computed inside the insert.
QString insertOrder();
QString insertRequestedLine();
QString insertParcelLine();
// A parcel committed to an order: its consignee becomes the order's, the old one is kept in
// DESTINATARIOPRECEDENTE. :CODICECOLLO, :ORDINE, :DESTINATARIO, :OP.
QString commitParcel();
// The "IMP" movement of a committed parcel.
QString commitmentMovement();
QString consigneeCount();
QString insertConsignee();

// --- Picking --------------------------------------------------------------------------------

// The columns of an order that picking decides on (for OrderLookup): its consignee's name and
// five counts: requested lines without parcel (TOT_COLLI_MANCANTI), set-aside parcels not yet
// placed (TOT_APP_DAPOSIZ), deferred splits not done (TOT_SPACCA_DIFF), committed parcels
// not in a picking run (TOT_COLLI_DALAV), parcels in a run but in no carton
// (TOT_COLLI_NOCART).
QString pickingOrderColumns();
// The order's parcels in no carton, by run and barcode. :ORDINE.
QString parcelsWithoutCarton();
// A picking run of an order, "LAVORAZIONE APERTA", counting the parcels it takes inside the
// insert. :ID, :DEPOSITANTE, :DESTINATARIO, :ORDINEDEPOSITANTE, :ORDINE, :INIZIO,
// :CODICEDESTINATARIO.
QString insertPickingRun();
// The order's free parcels tagged with the run. :ORDINE, :ID, :INIZIO.
QString tagFreeParcels();
// A closed carton of the order. :CODICE, :SEGNAPK, :DEPOSITANTE, :DESTINATARIO, :ORDINE,
// :LAVORAZIONE.
QString insertCarton();
// A parcel put in a carton now. :CARTONE, :CODICECOLLO.
QString linkParcelToCarton();
// A run closed: "LAVORAZIONE FINITA". :ID.
QString closePickingRun();

// --- Confirmation and pick lists ------------------------------------------------------------

// The columns of an order that confirmation decides on (for OrderLookup): its depositor's date
// and eight counts over its requested lines and committed parcels: lines without parcel
// (TOT_COLLI_MANCANTI), set-aside parcels (TOT_APPARTAGGI), deferred splits not done
// (TOT_SPACCA_DIFF), parcels in no carton (TOT_COLLI_NOCART), parcels in an open carton
// (TOT_CARTONIAPERTI), parcels (TOT_COLLI), cartons (TOT_CARTONI), parcels in no picking run
// (TOT_COLLI_DALAV).
QString confirmationOrderColumns();
// An order confirmed with its parcels and cartons. :COLLI, :CARTONI, :OP, :CODICE.
QString confirmOrder();
// The depositor's document on the order's picking runs. :DATA, :NUMERO, :ORDINE.
QString invoiceOnPickingRuns();

// The columns of an order that pick list creation decides on (for OrderLookup).
QString pickListOrderColumns();
// The parcels committed to an order, by code. :ORDINE.
QString committedParcels();
// A pick list. :CODICE, :CODICEABARRE, :DATACREAZIONE, :DEPOSITANTE, :DATASPEDIZIONE.
QString insertPickList();
// An order linked to a pick list. :LISTA, :OP, :CODICE.
QString linkOrderToPickList();
// The orders of a Shipment No, with their list and date. :NUMEROORDINEDEP. With
// committedParcels(), the parcels of a Shipment No's orders: two lookups each served by its
// index, where one join may let the planner walk every parcel for each shipment.
QString ordersOfShipment();

} // namespace OrderSql

} // namespace corvelane
