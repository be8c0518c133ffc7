/*
 * Implements the virtual picking operation. Verifica reads the depositor's carton sign and
 * qualification flag. It then walks the file's shipments, looks each one up as an order, and fills
 * that shipment's slot only when the order passes every check. ChiediConferma asks using the
 * number of slots. Esegui prepares all statements once inside a single write and calls pick for
 * each filled slot. pick opens a run when needed, snapshots the order's parcels, makes one carton
 * and link per parcel, then closes each distinct run it saw. Verifica must come first, since pick
 * relies on m_slots and m_cartonSign.
 */
#include "warehouse/PickingOrdini.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "warehouse/OrderStatements.h"
#include "warehouse/ShipmentSelection.h"

#include <QDateTime>

#include <algorithm>

namespace corvelane {

namespace {

using Db = WarehouseOperation::Database;

} // namespace

TPickingOrdini::TPickingOrdini(TDataModuleCorvelane& dataModule, Interaction& ui, Request request)
    : WarehouseOperation(dataModule, ui), m_request(std::move(request)) {
    setFileNumber(m_request.fileNumber);
}

TPickingOrdini::~TPickingOrdini() = default;

// Only mode SignAndCounter builds a label; mode 0 and any other value return the parcel barcode
// unchanged. Example: sign "AB" and carton 42 in mode 1 give "AB000042", the code padded with '0'
// to six characters.
QString TPickingOrdini::cartonLabel(int cartonCode, const QString& sign, qint64 carton,
                                    const QString& parcelBarcode) {
    if (cartonCode == SignAndCounter)
        return sign + padLeft(QString::number(carton), 6, QLatin1Char('0'));
    return parcelBarcode;
}

bool TPickingOrdini::Verifica() {
    checkPreconditions();
    bool qualification = false;
    {
        // The braces close this statement before the shipment scan begins. A missing depositor
        // stops the check with an error.
        fb::Statement record(
            transaction(Db::Warehouse),
            "SELECT SIGLASEGNACARTONE, IMPORT_FIOCCO_QUALIFICA FROM CLIENTIDEP WHERE CODICE = :CODICE");
        record.set("CODICE", depositor());
        record.execute();
        if (!record.fetch())
            throw OperationError(QStringLiteral("Depositante \"%1\" non trovato").arg(depositor()));
        // The sign is trimmed, so a sign of blanks counts as empty in the check below.
        m_cartonSign = record.text(0).trimmed();
        qualification = record.integer(1) == 1;
    }
    // The sign is needed only when labels are built from it; mode SameAsParcel goes on without
    // one.
    if (m_request.cartonCode == SignAndCounter && m_cartonSign.isEmpty())
        throw OperationError(
            QStringLiteral("Il depositante \"%1\" non ha la sigla segna-cartone").arg(depositor()));

    ShipmentSelection::Request selection;
    selection.fileNumber = fileNumber();
    selection.nameColumn = shipmentNameColumn();
    // The selection is narrowed only when the depositor's IMPORT_FIOCCO_QUALIFICA is exactly 1.
    selection.onlyBrtAndPlt = qualification;
    ShipmentSelection shipments(context().IBDatabase1(), selection);
    const qint64 total = shipments.count();
    // Slots are sized to the count up front, all empty. Slot i belongs to the i-th fetched row, so
    // a shipment left out keeps its empty slot and its place. If fewer rows are fetched than
    // counted, the trailing slots stay empty.
    m_slots.assign(std::size_t(total), std::nullopt);

    OrderLookup lookup(transaction(Db::Warehouse), depositor(), OrderSql::pickingOrderColumns());
    fb::Statement& rows = shipments.open();
    progressStart();
    // The loop stops at whichever comes first: the counted total or the end of the rows.
    for (qint64 i = 0; i < total && rows.fetch(); ++i) {
        const QString n = rows.text("PROG_NR");
        auto order = [&](const QString& code) {
            return QStringLiteral("L'ordine %1 (Shipment No \"%2\") ").arg(code, n);
        };
        progressStep(i + 1, total);
        if (!lookup.find(n)) {
            blockingFinding(order({}) + QStringLiteral("non è stato trovato"));
            continue;
        }
        fb::Statement& o = lookup.row();
        const QString code = o.text("CODICE");
        const QString owner = o.text("CLIENTEDEPOSITANTE");
        const qint64 dalav = o.integer("TOT_COLLI_DALAV");
        const qint64 nocart = o.integer("TOT_COLLI_NOCART");
        // The checks run in this order and the first match decides. Only skip findings (already on
        // a pick list, or all parcels worked) and blocking findings leave the slot empty; only an
        // order passing every check gets a slot.
        if (owner != depositor())
            blockingFinding(
                order(code) +
                QStringLiteral("non è del depositante \"%1\" ma di \"%2\"").arg(depositor(), owner));
        else if (o.text("PROPRIETA1").trimmed() != QLatin1String("1"))
            blockingFinding(order(code) + QStringLiteral("è standard"));
        else if (o.integer("LISTADIPRELIEVO") >= 1)
            skipFinding(order(code) + QStringLiteral("è già collegato ad una lista di prelievo"));
        else if (o.integer("RS") == 1 && o.integer("TOT_COLLI_MANCANTI") > 0)
            blockingFinding(
                order(code) +
                QStringLiteral("è di tipo RS e non può essere elaborato se non è completamente evadibile"));
        else if ((o.integer("TIPOAPPARTAGGIO") == 1 || o.integer("TIPOAPPARTAGGIO") == 2) &&
                 o.integer("TOT_APP_DAPOSIZ") > 0)
            blockingFinding(order(code) +
                            QStringLiteral("ha una o più liste di appartaggio il cui posizionamento "
                                           "non è ancora stato completato"));
        else if (o.integer("TOT_SPACCA_DIFF") >= 1)
            blockingFinding(
                order(code) +
                QStringLiteral("ha un'operazione di spacca parcheggiata che non è ancora stata eseguita"));
        else if (dalav == 0 && nocart == 0)
            skipFinding(order(code) + QStringLiteral("ha tutti i colli lavorati"));
        else
            m_slots[std::size_t(i)] =
                Slot{o.integer("CODICE"), o.text("CLIENTEDESTINATARIO"), o.text("RAGSOC"), n, dalav > 0};
        // The cursor is closed so the lookup can run again for the next shipment.
        o.closeCursor();
    }
    // A file whose orders are all left out passes: there is simply nothing to write.
    endChecks(false, {});
    return true;
}

// Example: a file of 10 shipments with 3 left out still asks about 10 orders.
bool TPickingOrdini::ChiediConferma() {
    // Every shipment of the file counts, those left out included.
    return interaction().ask(QStringLiteral("Avviare il picking virtuale di %1 ordini?")
                                 .arg(Formats::count(qint64(m_slots.size()))));
}

bool TPickingOrdini::Esegui() {
    // Counters restart on each press, so counters() reports only the latest run.
    m_counters = {};
    // The start time is taken once, before any order is written, and is passed to every pick call.
    const QDateTime start = dataModule().clock().now();
    write(QStringLiteral("Errore durante il picking virtuale:"), [&] {
        m_parcels = &prepare(Db::Warehouse, OrderSql::parcelsWithoutCarton());
        m_insertRun = &prepare(Db::Warehouse, OrderSql::insertPickingRun());
        m_tagParcels = &prepare(Db::Warehouse, OrderSql::tagFreeParcels());
        m_insertCarton = &prepare(Db::Warehouse, OrderSql::insertCarton());
        m_link = &prepare(Db::Warehouse, OrderSql::linkParcelToCarton());
        m_closeRun = &prepare(Db::Warehouse, OrderSql::closePickingRun());
        m_runCode = &prepare(Db::Warehouse, OrderSql::nextValue(QStringLiteral("IDLANCILAVORAZIONECOUNTER")));
        m_cartonCode =
            &prepare(Db::Warehouse, OrderSql::nextValue(QStringLiteral("CODICECARTONIPKLISTCOUNTER")));
        // The depositor is the same for every order, so it is bound once here; pick rebinds only
        // the other parameters.
        m_insertRun->set("DEPOSITANTE", depositor());
        m_insertCarton->set("DEPOSITANTE", depositor());
        progressStart();
        const qint64 total = qint64(m_slots.size());
        qint64 done = 0;
        for (const std::optional<Slot>& slot : m_slots) {
            // A shipment left out has no order: nothing of it is bound or written.
            if (slot)
                pick(*slot, start);
            // The progress step advances for empty slots too, so the bar reaches the total.
            progressStep(++done, total);
        }
    });
    return true;
}

void TPickingOrdini::pick(const Slot& slot, const QDateTime& start) {
    const QString order = QString::number(slot.order);
    if (slot.parcelsToProcess) {
        // The run code is drawn from its generator before the insert, so the same value names the
        // new run and tags its parcels.
        const qint64 run = m_runCode->scalarInt();
        try {
            m_insertRun->set("ID", run)
                .set("DESTINATARIO",
                     slot.consigneeName.isEmpty() ? std::nullopt : std::optional(slot.consigneeName))
                .set("ORDINEDEPOSITANTE", slot.shipmentNo)
                .set("ORDINE", slot.order)
                .set("INIZIO", start)
                .set("CODICEDESTINATARIO", slot.consignee);
            m_insertRun->execute();
            // The parcels of the order are tagged with the run just created and the shared start
            // time.
            m_tagParcels->set("ORDINE", slot.order).set("ID", run).set("INIZIO", start);
            m_tagParcels->execute();
        } catch (const fb::Error& e) {
            failOnDatabaseError(QStringLiteral("Errore durante la creazione picking per l'ordine %1 (Shipment No \"%2\"):")
                     .arg(order, slot.shipmentNo),
                 e);
        }
        ++m_counters.runs;
    }

    // Read whole before writing: the cartons made below must not change what is read.
    struct Parcel {
        std::optional<qint64> run;
        qint64 code = 0;
        QString barcode;
    };
    std::vector<Parcel> parcels;
    m_parcels->set("ORDINE", slot.order);
    m_parcels->execute();
    while (m_parcels->fetch())
        parcels.push_back({m_parcels->optInteger("IDLAVORAZIONE"), m_parcels->integer("CODICECOLLO"),
                           m_parcels->text("CODICEABARRE")});
    m_parcels->closeCursor();

    // Collects the distinct run codes of the parcels in the order first seen, using a linear
    // search. Example: parcels with runs 7, 7, none, 9 give {7, 9}; each of these is closed once
    // below. The parcel with no run gets a carton whose LAVORAZIONE is null.
    std::vector<qint64> runs;
    for (const Parcel& parcel : parcels) {
        if (parcel.run && std::find(runs.begin(), runs.end(), *parcel.run) == runs.end())
            runs.push_back(*parcel.run);
        // Each parcel draws its own carton code, so cartons and parcels stay one to one.
        const qint64 carton = m_cartonCode->scalarInt();
        try {
            m_insertCarton->set("CODICE", carton)
                .set("SEGNAPK", cartonLabel(m_request.cartonCode, m_cartonSign, carton, parcel.barcode))
                .set("DESTINATARIO", slot.consignee)
                .set("ORDINE", slot.order)
                .set("LAVORAZIONE", parcel.run);
            m_insertCarton->execute();
        } catch (const fb::Error& e) {
            failOnDatabaseError(QStringLiteral(
                     "Errore durante la creazione cartone per il collo \"%1\" (Shipment No \"%2\"):")
                     .arg(parcel.barcode, slot.shipmentNo),
                 e);
        }
        try {
            m_link->set("CARTONE", carton).set("CODICECOLLO", parcel.code);
            m_link->execute();
        } catch (const fb::Error& e) {
            failOnDatabaseError(QStringLiteral(
                     "Errore durante l'associazione collo-cartone per il collo \"%1\" (Shipment No \"%2\"):")
                     .arg(parcel.barcode, slot.shipmentNo),
                 e);
        }
        ++m_counters.cartons;
    }

    // Runs are closed only after every carton of the order has been made and linked.
    for (qint64 run : runs) {
        try {
            m_closeRun->set("ID", run);
            m_closeRun->execute();
        } catch (const fb::Error& e) {
            failOnDatabaseError(QStringLiteral("Errore durante la chiusura del picking %1 relativo all'ordine %2\" "
                                "(Shipment No \"%3\"):")
                     .arg(run)
                     .arg(order, slot.shipmentNo),
                 e);
        }
        ++m_counters.closed;
    }
}

} // namespace corvelane
