/*
 * Takes out of the warehouse, in one write, the parcels still in stock for a file's orders.
 * Verifica walks each shipment of the file, then its orders on the warehouse database, then each
 * order's parcels. It keeps in m_parcels the parcels ready to leave and records a blocking finding
 * for each one that is not. Esegui then updates each kept parcel and writes its exit movement. At
 * the pallet's chosen parcel it also marks the pallet out. All of this happens inside one write
 * call.
 */
#include "warehouse/UscitaColli.h"

#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "warehouse/OrderStatements.h"
#include "warehouse/ParcelExit.h"
#include "warehouse/ShipmentSelection.h"

namespace corvelane {

namespace {

using Db = WarehouseOperation::Database;

} // namespace

TUscitaColli::TUscitaColli(TDataModuleCorvelane& dataModule, Interaction& ui, Request request)
    : WarehouseOperation(dataModule, ui), m_request(std::move(request)) {
    setFileNumber(m_request.fileNumber);
}

bool TUscitaColli::Verifica() {
    checkPreconditions();
    // Cleared so that a repeated Verifica does not add the same parcels twice.
    m_parcels.clear();

    // Every shipment of the file: the qualification filter does not apply here.
    ShipmentSelection::Request selection;
    selection.fileNumber = fileNumber();
    selection.nameColumn = shipmentNameColumn();
    ShipmentSelection shipments(context().IBDatabase1(), selection);
    const qint64 total = shipments.count();

    // The parcels not yet out of the orders of each Shipment No.
    fb::Statement orders(transaction(Db::Warehouse), OrderSql::ordersOfShipment().toStdString());
    fb::Statement parcels(transaction(Db::Warehouse), OrderSql::committedParcels().toStdString());
    fb::Statement& rows = shipments.open();
    progressStart();
    for (qint64 i = 0; i < total && rows.fetch(); ++i) {
        progressStep(i + 1, total);
        const QString n = rows.text("PROG_NR");
        struct Order {
            qint64 code;
            bool listed;
            std::optional<QDate> date;
        };
        // The orders are read in full and their cursor closed before any parcel query runs. A null
        // LISTADIPRELIEVO counts as not listed, the same as 0.
        std::vector<Order> found;
        orders.set("NUMEROORDINEDEP", n);
        orders.execute();
        while (orders.fetch())
            found.push_back({orders.integer("CODICE"), orders.optInteger("LISTADIPRELIEVO").value_or(0) != 0,
                             orders.optDate("DATA")});
        orders.closeCursor();
        for (const Order& order : found) {
            parcels.set("ORDINE", order.code);
            parcels.execute();
            while (parcels.fetch()) {
                // Parcels already out are skipped with no finding.
                if (parcels.integer("USCITO") != 0)
                    continue;
                const QString b = parcels.text("CODICEABARRE");
                auto parcel = [&](const QString& what) {
                    return QStringLiteral("Il collo \"%1\" (Shipment No \"%2\") ").arg(b, n) + what;
                };
                const QString owner = parcels.text("DEPOSITANTE");
                // Only the first failing check is reported for each parcel: wrong depositor, then
                // no pick list, then set aside (STATUSAPPARTAGGIO 1 or more). A null PALLET is
                // kept as 0, meaning no pallet.
                if (owner != depositor())
                    blockingFinding(parcel(
                        QStringLiteral("non è del depositante \"%1\" ma di \"%2\"").arg(depositor(), owner)));
                else if (!order.listed)
                    blockingFinding(parcel(QStringLiteral("non è collegato ad una lista di prelievo")));
                else if (parcels.integer("STATUSAPPARTAGGIO") >= 1)
                    blockingFinding(parcel(QStringLiteral("risulta essere appartato")));
                else
                    m_parcels.push_back({parcels.integer("CODICECOLLO"), b, order.code, n, order.date,
                                         parcels.optInteger("PALLET").value_or(0)});
            }
            parcels.closeCursor();
        }
    }
    // endChecks gets whether nothing was kept, together with the message for that case.
    endChecks(m_parcels.empty(), QStringLiteral("Non è stato individuato nessun collo da far uscire per "
                                                "l'Corvelane File Number \"%1\"")
                                     .arg(fileNumber()));
    return true;
}

bool TUscitaColli::ChiediConferma() {
    return interaction().ask(QStringLiteral("Avviare l'uscita massiva di %1 colli?")
                                 .arg(Formats::count(qint64(m_parcels.size()))));
}

bool TUscitaColli::Esegui() {
    m_palletsMarked = 0;
    // One date serves the whole run and is bound once as OGGI; only CODICECOLLO changes from
    // parcel to parcel.
    const QDate today = dataModule().clock().now().date();
    // Builds (pallet, parcel code) pairs in list order for lastParcels, which gives for each
    // pallet the parcel code at which the pallet mark is tried.
    std::vector<std::pair<qint64, qint64>> order;
    order.reserve(m_parcels.size());
    for (const Parcel& parcel : m_parcels)
        order.emplace_back(parcel.pallet, parcel.code);
    const auto lastOfPallet = ParcelExit::PalletExitMark::lastParcels(order);

    write(QStringLiteral("Errore durante l'uscita massiva dei colli:"), [&] {
        // A single sequence number is drawn before the loop and shared by every movement of the
        // run.
        const qint64 sequence =
            prepare(Db::Warehouse, OrderSql::nextValue(QStringLiteral("NSEQUENZAMOVCOLCOUNTER"))).scalarInt();
        fb::Statement& update =
            prepare(Db::Warehouse, ParcelExit::updateParcelSql(ParcelExit::ShipDate::Untouched));
        update.set("OGGI", today).set("OP", operatorCode());
        fb::Statement& movement = prepare(Db::Warehouse, ParcelExit::movementSql());
        movement.set("NSEQUENZA", sequence).set("DEPOSITANTE", depositor()).set("OP", operatorCode());
        ParcelExit::PalletExitMark mark(prepare(Db::Warehouse, ParcelExit::PalletExitMark::readSql()),
                                        prepare(Db::Warehouse, ParcelExit::PalletExitMark::markSql()),
                                        operatorCode());
        progressStart();
        const qint64 total = qint64(m_parcels.size());
        qint64 done = 0;
        for (const Parcel& parcel : m_parcels) {
            const QString& n = parcel.shipmentNo;
            try {
                update.set("CODICECOLLO", parcel.code);
                update.execute();
            } catch (const fb::Error& e) {
                failOnDatabaseError(QStringLiteral("Errore durante l'aggiornamento del collo %1 (Shipment No \"%2\"):")
                         .arg(parcel.barcode, n),
                     e);
            }
            try {
                // The movement takes the order's date, which may be absent.
                movement.set("DATA", parcel.orderDate)
                    .set("CODICECOLLO", parcel.code)
                    .set("ORDINE", parcel.order);
                movement.execute();
            } catch (const fb::Error& e) {
                failOnDatabaseError(QStringLiteral(
                         "Errore durante la registrazione del movimento d'uscita per il collo \"%1\" "
                         "(Shipment No \"%2\"):")
                         .arg(parcel.barcode, n),
                     e);
            }
            const auto last = lastOfPallet.find(parcel.pallet);
            // Pallet 0 means none and is never marked. Example: if lastOfPallet maps pallet 7 to
            // code 11, parcels 10 and 11 of pallet 7 both go out, but mark.run is called only at
            // 11, and m_palletsMarked grows only if it returns true.
            if (parcel.pallet >= 1 && last != lastOfPallet.end() && last->second == parcel.code) {
                try {
                    if (mark.run(parcel.pallet, parcel.code, parcel.orderDate))
                        ++m_palletsMarked;
                } catch (const fb::Error& e) {
                    failOnDatabaseError(QStringLiteral("Errore interno durante il check uscita pallet \"%1\":")
                             .arg(parcel.pallet),
                         e);
                }
            }
            progressStep(++done, total);
        }
    });
    return true;
}

} // namespace corvelane
