/*
 * Builds pick lists for the confirmed orders of a file in the host warehouse database and links
 * each order to one. With the exit option it also updates each order's parcels, records their exit
 * movements and marks a pallet once its last parcel is handled. The work case fixes the grouping:
 * one list per replica list number in case A, one per order in case B, and one for the whole file
 * in case C. Verifica fills one slot per shipment and the replica numbers; Esegui groups the
 * slots, finds each pallet's last parcel, then creates and links the lists inside one write call.
 */
#include "warehouse/CreaListaPrelievo.h"

#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "warehouse/OrderStatements.h"
#include "warehouse/ParcelExit.h"
#include "warehouse/ShipmentSelection.h"
#include "warehouse/WarehouseSettings.h"

#include <algorithm>

namespace corvelane {

namespace {

using Db = WarehouseOperation::Database;

} // namespace

TCreaListaPrelievo::TCreaListaPrelievo(TDataModuleCorvelane& dataModule, Interaction& ui, Request request)
    : WarehouseOperation(dataModule, ui), m_request(std::move(request)) {
    setFileNumber(m_request.fileNumber);
    // Without the exit there is no ship date to assign.
    if (!m_request.exit)
        m_request.shipDate = NotAssigned;
}

TCreaListaPrelievo::Case TCreaListaPrelievo::workCase() const {
    // Replica work takes precedence over the exit option when the case is chosen.
    if (workType() == WarehouseSettings::kReplicaWork)
        return Case::A;
    return m_request.exit ? Case::B : Case::C;
}

QString TCreaListaPrelievo::listLabel(qint64 code) {
    // Code 42 gives "SL000042"; six digits are a minimum, so 1234567 gives "SL1234567".
    return QStringLiteral("SL") + QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0'));
}

int TCreaListaPrelievo::listCount() const {
    if (workCase() == Case::A)
        return int(m_replicaLists.size());
    int accepted = 0;
    for (const auto& slot : m_slots)
        accepted += slot ? 1 : 0;
    // Case C makes at most one list however many orders pass: 5 accepted orders give 5 lists in B
    // and 1 in C, and none give 0 in both.
    return workCase() == Case::B ? accepted : std::min(accepted, 1);
}

bool TCreaListaPrelievo::Verifica() {
    checkPreconditions();
    bool qualification = false;
    {
        fb::Statement record(transaction(Db::Warehouse),
                             "SELECT IMPORT_FIOCCO_QUALIFICA FROM CLIENTIDEP WHERE CODICE = :CODICE");
        record.set("CODICE", depositor());
        record.execute();
        if (!record.fetch())
            throw OperationError(QStringLiteral("Depositante \"%1\" non trovato").arg(depositor()));
        qualification = record.integer(0) == 1;
    }
    const bool caseA = workCase() == Case::A;

    ShipmentSelection::Request selection;
    selection.fileNumber = fileNumber();
    selection.nameColumn = shipmentNameColumn();
    selection.onlyBrtAndPlt = qualification;
    selection.columns = QStringLiteral("ID, PROG_NR, NUMLISTAREPLICA");
    // In case A the shipments are read grouped by replica list, so each list's orders come out in
    // Shipment No order.
    if (caseA)
        selection.orderBy = QStringLiteral("NUMLISTAREPLICA, PROG_NR");
    ShipmentSelection shipments(context().IBDatabase1(), selection);
    const qint64 total = shipments.count();
    // Both are rebuilt on each Verifica, so a second check starts from nothing.
    m_slots.assign(std::size_t(total), std::nullopt);
    m_replicaLists.clear();

    OrderLookup lookup(transaction(Db::Warehouse), depositor(), OrderSql::pickListOrderColumns());
    std::optional<fb::Statement> parcels;
    if (m_request.exit)
        parcels.emplace(transaction(Db::Warehouse), OrderSql::committedParcels().toStdString());
    fb::Statement& rows = shipments.open();
    progressStart();
    for (qint64 i = 0; i < total && rows.fetch(); ++i) {
        progressStep(i + 1, total);
        const QString n = rows.text("PROG_NR");
        const QString replicaList = rows.text("NUMLISTAREPLICA").trimmed();
        auto order = [&](const QString& code, const QString& what) {
            return QStringLiteral("L'ordine %1 (Shipment No \"%2\") ").arg(code, n) + what;
        };
        if (!lookup.find(n)) {
            blockingFinding(order({}, QStringLiteral("non è stato trovato")));
            continue;
        }
        fb::Statement& o = lookup.row();
        const QString code = o.text("CODICE");
        const QString owner = o.text("CLIENTEDEPOSITANTE");
        const std::optional<qint64> list = o.optInteger("LISTADIPRELIEVO");
        // Built while the order's cursor is still open, because the row is closed right after and
        // the checks below use the copied values.
        Slot slot{o.integer("CODICE"), n, o.optDate("DATA"), {}, replicaList};
        const bool ownerOk = owner == depositor();
        const bool confirmed = o.integer("STATUS") == 1;
        o.closeCursor();
        if (!ownerOk) {
            blockingFinding(order(
                code, QStringLiteral("non è del depositante \"%1\" ma di \"%2\"").arg(depositor(), owner)));
            continue;
        }
        if (!confirmed) {
            blockingFinding(order(code, QStringLiteral("non è confermato")));
            continue;
        }
        // A null or zero LISTADIPRELIEVO counts as unlinked; any other value leaves the order out
        // as already on a list.
        if (list && *list != 0) {
            skipFinding(order(code, QStringLiteral("è già collegato alla lista di prelievo %1").arg(*list)));
            continue;
        }
        // In case A an accepted order needs a replica number, because that number picks its list.
        if (caseA && replicaList.isEmpty()) {
            blockingFinding(order(code, QStringLiteral("non ha il NUMLISTAREPLICA [117] valorizzato")));
            continue;
        }
        // Numbers are kept in the order they are first met, which is the order in which Esegui
        // creates the lists. A number is added only for an order that is stored below, so every
        // list in case A has at least one order.
        if (caseA && !m_replicaLists.contains(replicaList))
            m_replicaLists << replicaList;
        if (parcels) {
            parcels->set("ORDINE", slot.order);
            parcels->execute();
            while (parcels->fetch()) {
                const QString barcode = parcels->text("CODICEABARRE");
                // An exited or set-apart parcel is reported and left out of the slot; a parcel
                // with no PALLET is kept with pallet 0, which link treats as no pallet.
                if (parcels->integer("USCITO") == 1)
                    blockingFinding(
                        QStringLiteral("Il collo \"%1\" (Shipment No \"%2\") risulta essere già uscito")
                            .arg(barcode, n));
                else if (parcels->integer("STATUSAPPARTAGGIO") >= 1)
                    blockingFinding(
                        QStringLiteral("Il collo \"%1\" (Shipment No \"%2\") risulta essere appartato")
                            .arg(barcode, n));
                else
                    slot.parcels.push_back({parcels->integer("CODICECOLLO"), barcode,
                                            parcels->optInteger("PALLET").value_or(0)});
            }
            parcels->closeCursor();
        }
        m_slots[std::size_t(i)] = std::move(slot);
    }
    // endChecks gets true when listCount is 0, that is when not one list would be made; the text
    // names the file.
    endChecks(listCount() == 0,
              QStringLiteral("Non è stato individuato nessun ordine da associare a lista di prelievo per "
                             "l'Corvelane File Number \"%1\"")
                  .arg(fileNumber()));
    return true;
}

bool TCreaListaPrelievo::ChiediConferma() {
    if (workCase() == Case::C)
        // Every shipment of the file counts, those left out included.
        return interaction().ask(
            QStringLiteral("Avviare la creazione di una lista di prelievo per %1 ordini?")
                .arg(Formats::count(qint64(m_slots.size()))));
    return interaction().ask(
        QStringLiteral("Avviare la creazione di %1 liste di prelievo?").arg(Formats::count(listCount())));
}

qint64 TCreaListaPrelievo::createList(const Slot& first) {
    // Each call draws a new code from the counter statement prepared in Esegui.
    const qint64 code = m_listCode->scalarInt();
    std::optional<QDate> created = m_today;
    std::optional<QDate> shipped;
    // Without the exit both dates keep their defaults, today and none. OrderDate sets both to the
    // first order's date; Today sets only the ship date, to today.
    if (m_request.exit && m_request.shipDate == OrderDate)
        created = shipped = first.orderDate;
    else if (m_request.exit && m_request.shipDate == Today)
        shipped = m_today;
    try {
        m_insertList->set("CODICE", code)
            .set("CODICEABARRE", listLabel(code))
            .set("DATACREAZIONE", created)
            .set("DATASPEDIZIONE", shipped);
        m_insertList->execute();
    } catch (const fb::Error& e) {
        failOnDatabaseError(QStringLiteral("Errore durante la creazione della lista di prelievo:"), e);
    }
    ++m_counters.lists;
    return code;
}

void TCreaListaPrelievo::link(const Slot& slot, qint64 list) {
    const QString c = QString::number(slot.order);
    const QString& n = slot.shipmentNo;
    try {
        m_linkOrder->set("LISTA", list).set("CODICE", slot.order);
        m_linkOrder->execute();
    } catch (const fb::Error& e) {
        failOnDatabaseError(
            QStringLiteral("Errore durante l'aggiornamento dell'ordine %1\" (Shipment No \"%2\"):").arg(c, n),
            e);
    }
    ++m_counters.orders;
    // Without the exit the order link is the whole job; parcels, movements and pallets belong to
    // the exit.
    if (!m_request.exit)
        return;
    // Built per order from the two pallet statements and the operator; it is run only for a
    // pallet's last parcel.
    ParcelExit::PalletExitMark mark(*m_markRead, *m_mark, operatorCode());
    for (const Parcel& parcel : slot.parcels) {
        try {
            m_updateParcel->set("CODICECOLLO", parcel.code);
            // The ship date is bound only when the prepared statement carries it, because
            // NotAssigned picked the Untouched variant in Esegui.
            if (m_request.shipDate != NotAssigned)
                m_updateParcel->set("DATASPEDIZIONE",
                                    m_request.shipDate == Today ? std::optional(m_today) : slot.orderDate);
            m_updateParcel->execute();
        } catch (const fb::Error& e) {
            failOnDatabaseError(QStringLiteral("Errore durante l'aggiornamento del collo %1 (Shipment No \"%2\"):")
                     .arg(parcel.barcode, n),
                 e);
        }
        try {
            // Every movement row uses the order's own date, whatever the ship date option.
            m_movement->set("DATA", slot.orderDate).set("CODICECOLLO", parcel.code).set("ORDINE", slot.order);
            m_movement->execute();
        } catch (const fb::Error& e) {
            failOnDatabaseError(QStringLiteral("Errore durante la registrazione del movimento d'uscita per il collo \"%1\" "
                                "(Shipment No \"%2\"):")
                     .arg(parcel.barcode, n),
                 e);
        }
        ++m_counters.parcels;
        const auto last = m_lastOfPallet.find(parcel.pallet);
        // Only the parcel recorded as last of its pallet triggers the mark, so a pallet is checked
        // once, after all its parcels of this run are updated; a pallet of 0 or less means no
        // pallet.
        if (parcel.pallet < 1 || last == m_lastOfPallet.end() || last->second != parcel.code)
            continue;
        try {
            // A pallet is counted only when run reports that it was marked.
            if (mark.run(parcel.pallet, parcel.code, slot.orderDate))
                ++m_counters.pallets;
        } catch (const fb::Error& e) {
            failOnDatabaseError(QStringLiteral("Errore interno durante il check uscita pallet \"%1\":").arg(parcel.pallet),
                 e);
        }
    }
}

bool TCreaListaPrelievo::Esegui() {
    m_counters = {};
    m_today = dataModule().clock().now().date();
    // The accepted orders in the order they are linked, grouped by list.
    std::vector<std::vector<const Slot*>> lists;
    if (workCase() == Case::A) {
        for (const QString& number : m_replicaLists) {
            lists.emplace_back();
            for (const auto& slot : m_slots)
                if (slot && slot->replicaList == number)
                    lists.back().push_back(&*slot);
        }
    } else {
        for (const auto& slot : m_slots) {
            if (!slot)
                continue;
            // A new group starts for each order in case B; in case C only the first order opens
            // one and the rest join it.
            if (lists.empty() || workCase() == Case::B)
                lists.emplace_back();
            lists.back().push_back(&*slot);
        }
    }
    // The pallet and parcel code pairs are listed in exactly the order link handles them, so
    // lastParcels can tell which parcel of each pallet comes last.
    std::vector<std::pair<qint64, qint64>> order;
    for (const auto& list : lists)
        for (const Slot* slot : list)
            for (const Parcel& parcel : slot->parcels)
                order.emplace_back(parcel.pallet, parcel.code);
    m_lastOfPallet = ParcelExit::PalletExitMark::lastParcels(order);

    write(QStringLiteral("Errore durante la creazione delle liste di prelievo:"), [&] {
        m_listCode = &prepare(Db::Warehouse, OrderSql::nextValue(QStringLiteral("CODICELISPRELCOUNTER")));
        m_insertList = &prepare(Db::Warehouse, OrderSql::insertPickList());
        m_insertList->set("DEPOSITANTE", depositor());
        m_linkOrder = &prepare(Db::Warehouse, OrderSql::linkOrderToPickList());
        m_linkOrder->set("OP", operatorCode());
        if (m_request.exit) {
            // One sequence number is drawn for the whole run and bound into every movement row.
            m_sequence = prepare(Db::Warehouse, OrderSql::nextValue(QStringLiteral("NSEQUENZAMOVCOLCOUNTER")))
                             .scalarInt();
            m_updateParcel =
                &prepare(Db::Warehouse, ParcelExit::updateParcelSql(m_request.shipDate == NotAssigned
                                                                        ? ParcelExit::ShipDate::Untouched
                                                                        : ParcelExit::ShipDate::Given));
            // Values shared by every parcel update are bound once here; link binds only the parcel
            // and, when given, its ship date.
            m_updateParcel->set("OGGI", m_today).set("OP", operatorCode());
            m_movement = &prepare(Db::Warehouse, ParcelExit::movementSql());
            m_movement->set("NSEQUENZA", m_sequence)
                .set("DEPOSITANTE", depositor())
                .set("OP", operatorCode());
            m_markRead = &prepare(Db::Warehouse, ParcelExit::PalletExitMark::readSql());
            m_mark = &prepare(Db::Warehouse, ParcelExit::PalletExitMark::markSql());
        }
        progressStart();
        // Case C makes one list; the bar runs over the lists in A, over the orders otherwise.
        const qint64 total = workCase() == Case::A
                                 ? qint64(lists.size())
                                 : qint64(std::count_if(m_slots.begin(), m_slots.end(),
                                                        [](const auto& s) { return bool(s); }));
        qint64 done = 0;
        for (const auto& list : lists) {
            // Each group holds at least one order, so front is valid; in OrderDate mode this
            // order's date becomes the list's dates.
            const qint64 code = createList(*list.front());
            for (const Slot* slot : list) {
                link(*slot, code);
                // The bar advances per order outside case A and per list in case A, matching the
                // total above.
                if (workCase() != Case::A)
                    progressStep(++done, total);
            }
            if (workCase() == Case::A)
                progressStep(++done, total);
        }
    });
    return true;
}

} // namespace corvelane
