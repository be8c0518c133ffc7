/*
 * Checks each shipment of a file against its order in the host warehouse database. The orders that
 * are ready to confirm are kept in slots that match the shipments' positions. Those orders are
 * then confirmed, and the document date and number are written on their picking runs. Verifica
 * reports what blocks or leaves out a shipment and fills the slots; Esegui reads only the slots,
 * so it needs a Verifica on the same object first. The reference mode decides both which checks
 * apply and where each order's document date and number come from.
 */
#include "warehouse/ConfermaOrdini.h"

#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "warehouse/OrderStatements.h"
#include "warehouse/ShipmentSelection.h"

namespace corvelane {

namespace {

using Db = WarehouseOperation::Database;

} // namespace

TConfermaOrdini::TConfermaOrdini(TDataModuleCorvelane& dataModule, Interaction& ui, Request request)
    : WarehouseOperation(dataModule, ui), m_request(std::move(request)) {
    setFileNumber(m_request.fileNumber);
}

bool TConfermaOrdini::Verifica() {
    checkFileNumber();
    const int mode = m_request.referenceMode;
    // Only Manual mode uses the typed number; the other modes take it from the shipment or from
    // the order.
    if (mode == Manual && m_request.documentNumber.trimmed().isEmpty())
        throw OperationError(QStringLiteral("Specificare il numero fattura"));
    // The depositor is read first because the CLIENTIDEP query and the order lookup below are both
    // keyed on it.
    readDepositor();
    openWarehouse();
    bool qualification = false;
    {
        fb::Statement record(transaction(Db::Warehouse),
                             "SELECT IMPORT_FIOCCO_QUALIFICA FROM CLIENTIDEP WHERE CODICE = :CODICE");
        record.set("CODICE", depositor());
        record.execute();
        if (!record.fetch())
            throw OperationError(QStringLiteral("Depositante \"%1\" non trovato").arg(depositor()));
        // A value of 1 narrows the file to the shipments that the selection's onlyBrtAndPlt keeps.
        qualification = record.integer(0) == 1;
    }

    ShipmentSelection::Request selection;
    selection.fileNumber = fileNumber();
    selection.nameColumn = shipmentNameColumn();
    selection.onlyBrtAndPlt = qualification;
    selection.columns = QStringLiteral("ID, PROG_NR, EXTRA_REF_ORD, DELIVERY_TO_ZELKOCARGO");
    ShipmentSelection shipments(context().IBDatabase1(), selection);
    const qint64 total = shipments.count();
    // One empty slot per shipment counted; the loop index i is the shipment's position, so a
    // shipment left out keeps its empty slot.
    m_slots.assign(std::size_t(total), std::nullopt);

    OrderLookup lookup(transaction(Db::Warehouse), depositor(), OrderSql::confirmationOrderColumns());
    fb::Statement& rows = shipments.open();
    progressStart();
    for (qint64 i = 0; i < total && rows.fetch(); ++i) {
        progressStep(i + 1, total);
        const QString n = rows.text("PROG_NR");
        const QString extraRef = rows.text("EXTRA_REF_ORD");
        const std::optional<QDate> delivery = rows.optDate("DELIVERY_TO_ZELKOCARGO");
        // A shipment with no order gets no slot and is reported without an order code.
        if (!lookup.find(n)) {
            blockingFinding(QStringLiteral("L'ordine con Shipment No \"%1\" non è stato trovato").arg(n));
            continue;
        }
        fb::Statement& o = lookup.row();
        const QString code = o.text("CODICE");
        auto order = [&](const QString& what) {
            return QStringLiteral("L'ordine %1 (Shipment No \"%2\") ").arg(code, n) + what;
        };
        const std::optional<QDate> orderDate = o.optDate("DATAORDINEDEP");
        const QString owner = o.text("CLIENTEDEPOSITANTE");
        // The checks run in this order, and only the first that fails is reported. An order that
        // is already confirmed goes to skipFinding; every other failure goes to blockingFinding.
        // An order that passes them all fills its slot.
        if (mode == ExtraRefOrd && extraRef.isEmpty())
            blockingFinding(
                QStringLiteral(
                    "La spedizione Shipment No \"%1\" non ha il campo Extra Ref. Ord. [30] valorizzato")
                    .arg(n));
        else if (mode == ExtraRefOrd && extraRef.size() > kExtraRefLength)
            blockingFinding(
                QStringLiteral("La spedizione Shipment No \"%1\" ha il campo Extra Ref. Ord. [30] "
                               "troppo lungo (max 20 car.) (\"%2\")")
                    .arg(n, extraRef));
        else if (mode == DepositorOrder && !orderDate)
            blockingFinding(order(QStringLiteral("non ha la data ordine depositante")));
        else if (mode == ShipmentDate && !delivery)
            blockingFinding(
                QStringLiteral("La spedizione Shipment No \"%1\" non ha il campo Date [02] valorizzato")
                    .arg(n));
        else if (owner != depositor())
            blockingFinding(
                order(QStringLiteral("non è del depositante \"%1\" ma di \"%2\"").arg(depositor(), owner)));
        else if (o.text("PROPRIETA1").trimmed() != QLatin1String("1"))
            blockingFinding(order(QStringLiteral("è standard")));
        else if (o.integer("STATUS") == 1)
            skipFinding(order(QStringLiteral("è già confermato")));
        else if (o.integer("TOT_COLLI_MANCANTI") >= 1)
            blockingFinding(order(QStringLiteral("non è completamente evaso")));
        else if (o.integer("TOT_SPACCA_DIFF") >= 1)
            blockingFinding(order(
                QStringLiteral("ha un'operazione di spacca parcheggiata che non è ancora stata eseguita")));
        else if (o.integer("TOT_COLLI_DALAV") >= 1 || o.integer("TOT_COLLI_NOCART") >= 1)
            blockingFinding(order(QStringLiteral("non ha tutti i colli lavorati")));
        else if (o.integer("TOT_APPARTAGGI") >= 1)
            blockingFinding(order(QStringLiteral("ha dei colli appartati")));
        else if (o.integer("TOT_CARTONIAPERTI") >= 1)
            blockingFinding(order(QStringLiteral("ha dei cartoni ancora aperti")));
        else
            m_slots[std::size_t(i)] =
                Slot{o.integer("CODICE"), n,       o.integer("TOT_COLLI"), o.integer("TOT_CARTONI"), extraRef,
                     orderDate,           delivery};
        // Closed once the order's columns are read, before the next shipment is looked up.
        o.closeCursor();
    }
    // A file whose orders are all confirmed already passes: the run changes nothing.
    endChecks(false, {});
    return true;
}

bool TConfermaOrdini::ChiediConferma() {
    // Every shipment of the file counts, those left out included.
    return interaction().ask(
        QStringLiteral("Avviare la conferma di %1 ordini?").arg(Formats::count(qint64(m_slots.size()))));
}

bool TConfermaOrdini::Esegui() {
    // Read once, so in the Manual and ExtraRefOrd modes every order of the run gets the same date.
    const QDate today = dataModule().clock().now().date();
    write(QStringLiteral("Errore durante la conferma degli ordini:"), [&] {
        fb::Statement& confirm = prepare(Db::Warehouse, OrderSql::confirmOrder());
        fb::Statement& invoice = prepare(Db::Warehouse, OrderSql::invoiceOnPickingRuns());
        // The operator is bound once for the whole run; the counts and the code are bound per
        // slot.
        confirm.set("OP", operatorCode());
        progressStart();
        const qint64 total = qint64(m_slots.size());
        qint64 done = 0;
        for (const std::optional<Slot>& slot : m_slots) {
            progressStep(++done, total);
            // Empty slots still move the bar, which runs over every shipment of the file.
            if (!slot)
                continue;
            const QString c = QString::number(slot->order);
            const QString& n = slot->shipmentNo;
            try {
                confirm.set("COLLI", slot->parcels).set("CARTONI", slot->cartons).set("CODICE", slot->order);
                confirm.execute();
            } catch (const fb::Error& e) {
                failOnDatabaseError(QStringLiteral("Errore durante l'aggiornamento dell'ordine %1\" (Shipment No \"%2\"):")
                         .arg(c, n),
                     e);
            }
            // Manual keeps today and the typed number, and ExtraRefOrd keeps today with the
            // shipment's Extra Ref. The two other modes use the Shipment No, with either the
            // order's depositor date or the shipment's delivery date; Verifica required that date
            // to be present.
            std::optional<QDate> date = today;
            QString number = m_request.documentNumber;
            switch (m_request.referenceMode) {
            case ExtraRefOrd:
                number = slot->extraRef;
                break;
            case DepositorOrder:
                date = slot->orderDate;
                number = n;
                break;
            case ShipmentDate:
                date = slot->deliveryDate;
                number = n;
                break;
            default:
                break;
            }
            // Runs after the order's confirmation, inside the same write call, for the same order
            // code.
            try {
                invoice.set("DATA", date).set("NUMERO", number).set("ORDINE", slot->order);
                invoice.execute();
            } catch (const fb::Error& e) {
                failOnDatabaseError(QStringLiteral("Errore durante l'aggiornamento dei picking relativi all'ordine %1\" "
                                    "(Shipment No \"%2\"):")
                         .arg(c, n),
                     e);
            }
        }
    });
    return true;
}

} // namespace corvelane
