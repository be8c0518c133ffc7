/*
 * Imports a file's shipments as warehouse orders in two phases that share the collected m_orders
 * and m_consignees. Verifica reads the depositor's three flags and runs the qualification gate
 * when set. It then walks the file's shipments, and checkShipment turns each one into an Order
 * with one Line per carton, raising skip findings (the shipment is dropped) or blocking findings
 * (the shipment is kept and checking goes on). The cursors used by checkShipment are prepared once
 * and re-bound for each shipment. Esegui must follow Verifica: inside one write it inserts each
 * order, its lines, commitments and movements, marks the shipment, and finally creates the
 * consignees that do not exist yet.
 */
#include "warehouse/AcquisizioneOrdini.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "warehouse/OrderStatements.h"

#include <algorithm>

namespace corvelane {

namespace {

using Db = WarehouseOperation::Database;

// An empty text becomes nullopt, so the column is written as NULL instead of an empty string.
std::optional<QString> orNull(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

TAcquisizioneOrdini::TAcquisizioneOrdini(TDataModuleCorvelane& dataModule, Interaction& ui, Request request)
    : WarehouseOperation(dataModule, ui), m_request(std::move(request)) {
    setFileNumber(m_request.fileNumber);
    // The barcode source counts only when the setting is exactly "1"; the flag picks which carton
    // query cartonsOfShipment builds.
    m_clientBarcode = context().ValoreTabX(QStringLiteral("SorgenteBarcode"), false) == QLatin1String("1");
    // The orders and the shipments' marks are kept together or not at all.
    writeTogether({Database::Warehouse, Database::Archive});
}

TAcquisizioneOrdini::~TAcquisizioneOrdini() = default;

// Each service that holds sets the tag to its own name if the tag is still empty, otherwise to
// "VARIOUS", so two or more services collapse into one word. PLT is appended after that. For
// example, cod 5 with telCall 1 and type PLT gives "VARIOUS PLT"; no services with PLT gives
// "PLT"; nothing at all gives "", which Esegui stores as NULL.
QString TAcquisizioneOrdini::servicesTag(const Services& s) {
    QString tag;
    auto add = [&tag](const char* service) {
        tag = tag.isEmpty() ? QString::fromLatin1(service) : QStringLiteral("VARIOUS");
    };
    if (s.cod > 0)
        add("COD");
    // Only a value of exactly 1 counts, both here and for delivAppoint.
    if (s.telCall == 1)
        add("TEL");
    if (s.shipDate)
        add("SHIPDATE");
    if (!s.deliveryNote.isEmpty())
        add("NOTES");
    if (s.delivAppoint == 1)
        add("DELIV_APPOINT");
    if (s.shipmType == QLatin1String("PLT"))
        tag = tag.isEmpty() ? QStringLiteral("PLT") : tag + QStringLiteral(" PLT");
    return tag;
}

// Italy is matched case-insensitively ("italia" gives "IT"). Any other text of up to two
// characters is returned upper-cased ("de" gives "DE"). Longer text gives nullopt, judged on the
// untrimmed size, so "Ger" fails. An empty country returns empty, which later becomes a NULL
// NAZIONE.
std::optional<QString> TAcquisizioneOrdini::nation(const QString& country) {
    const QString upper = country.toUpper();
    for (const char* italy : {"I", "IT", "ITA", "ITALIA", "ITALY"})
        if (upper == QLatin1String(italy))
            return QStringLiteral("IT");
    if (country.size() > 2)
        return std::nullopt;
    return upper;
}

bool TAcquisizioneOrdini::Verifica() {
    checkFileNumber();
    // A manual date is required and must parse. With automaticDate, m_orderDate stays an invalid
    // QDate, and Esegui then uses each order's exitDate instead.
    if (!m_request.automaticDate) {
        if (m_request.orderDate.trimmed().isEmpty())
            throw OperationError(QStringLiteral("Specificare la data ord."));
        const auto date = Formats::toDate(m_request.orderDate.trimmed());
        if (!date)
            throw OperationError(QStringLiteral("Specificare una data ord. valida"));
        m_orderDate = *date;
    }
    readDepositor();
    openWarehouse();
    {
        // The block limits this statement's lifetime to reading the flags.
        fb::Statement flags(
            transaction(Db::Warehouse),
            "SELECT IMPORT_FIOCCO_QUALIFICA, IMPORT_FIOCCO_CONVERSIONE, CODICEDESTINATARIOFULL "
            "FROM CLIENTIDEP WHERE CODICE = :CODICE");
        flags.set("CODICE", depositor());
        flags.execute();
        // A depositor with no CLIENTIDEP row stops the checks at once.
        if (!flags.fetch())
            throw OperationError(QStringLiteral("Il depositante \"%1\" non è codificato").arg(depositor()));
        // Each flag is on only when its column is exactly 1.
        m_qualification = flags.integer(0) == 1;
        m_conversion = flags.integer(1) == 1;
        m_fullConsigneeCode = flags.integer(2) == 1;
    }
    // The gate runs before any shipment is read and throws when nothing is importable.
    if (m_qualification)
        checkQualification();

    const QString shipmentsSql =
        OrderSql::shipmentsToTransfer(shipmentNameColumn(), m_qualification, m_request.automaticDate);
    // The same bound value serves both the count and the listing, so total matches the rows walked
    // when the archive does not change in between.
    const QString boundFileNumber = withAcuteAccents(fileNumber());
    fb::Statement count(transaction(Db::Archive), OrderSql::countOf(shipmentsSql).toStdString());
    count.set("FILENUMBER", boundFileNumber);
    // total only feeds the progress steps.
    const qint64 total = count.scalarInt();

    // These cursors are prepared once and re-bound by checkShipment for each shipment. m_product
    // exists only with conversion, and checkShipment touches it only under that flag.
    m_cartons = &prepare(Db::Archive, OrderSql::cartonsOfShipment(m_clientBarcode));
    m_existing = &prepare(Db::Warehouse, OrderSql::existingOrder());
    // The depositor is bound here once; the shipment-specific parameters are set for each
    // shipment.
    m_existing->set("DEPOSITANTE", depositor());
    if (m_conversion) {
        m_product = &prepare(Db::Warehouse, OrderSql::productOfEan());
        m_product->set("DEPOSITANTE", depositor());
    }
    m_parcel = &prepare(Db::Warehouse, OrderSql::parcelByBarcode());

    fb::Statement shipments(transaction(Db::Archive), shipmentsSql.toStdString());
    shipments.set("FILENUMBER", boundFileNumber);
    shipments.execute();
    progressStart();
    // Counting from 1 makes the last step equal total.
    for (qint64 i = 1; shipments.fetch(); ++i) {
        checkShipment(shipments);
        progressStep(i, total);
    }
    // m_orders is empty when no shipment was listed or every one was skipped. Shipments with
    // blocking findings are still in it.
    endChecks(m_orders.empty(),
              QStringLiteral(
                  "Non è stato individuato nessun ordine da acquisire per l'Corvelane File Number \"%1\"")
                  .arg(fileNumber()));
    return true;
}

// The gate passes when at least one row is BRT or PLT with shipments not all transferred. For
// example, BRT 10 of 10 does not pass, while PLT 1 of 3 does.
void TAcquisizioneOrdini::checkQualification() {
    fb::Statement gate(transaction(Db::Archive),
                       OrderSql::qualificationGate(shipmentNameColumn()).toStdString());
    gate.set("FILENUMBER", withAcuteAccents(fileNumber()));
    gate.execute();
    bool importable = false;
    while (gate.fetch()) {
        const QString qualification = gate.text("QUALIFICA");
        const qint64 shipments = gate.integer("TOT_SPEDIZIONI");
        const qint64 transferred = gate.integer("TOT_ACQUISITE");
        if ((qualification == QLatin1String("BRT") || qualification == QLatin1String("PLT")) &&
            shipments > 0 && transferred < shipments)
            importable = true;
    }
    if (!importable)
        throw OperationError(
            QStringLiteral(
                "Non sono state rilevate spedizioni BRT o PLT importabili per l'Corvelane File Number \"%1\"")
                .arg(fileNumber()));
}

// Skip findings return before anything is recorded. Blocking findings do not return, so a single
// run can report every problem of every carton.
void TAcquisizioneOrdini::checkShipment(fb::Statement& s) {
    const QString n = s.text("PROG_NR");
    const std::optional<QDate> depositorDate = s.optDate("DELIVERY_TO_ZELKOCARGO");
    // A NULL depositor date leaves the date in the messages empty.
    const QString date = depositorDate ? Formats::date(*depositorDate) : QString();
    const QString prefix = QStringLiteral("L'ordine depositante con Shipment No \"%1\"").arg(n);
    const QString dated = QStringLiteral("%1 del %2").arg(prefix, date);

    // exitDate stays invalid without automaticDate, and Esegui does not read it in that case.
    QDate exitDate;
    if (m_request.automaticDate) {
        const QString info4m = s.text("INFO4M").trimmed();
        if (info4m.isEmpty()) {
            skipFinding(dated + QStringLiteral(" non ha la data di uscita: verrà escluso"));
            return;
        }
        const auto parsed = Formats::toDate(info4m);
        if (!parsed) {
            skipFinding(dated + QStringLiteral(" non ha una data di uscita valida: verrà escluso"));
            return;
        }
        exitDate = *parsed;
    }

    Order order;
    order.shipmentNo = n;
    order.depositorDate = depositorDate;
    order.priority = int(s.integer("PRIORITASPOSA"));
    order.notes = s.text("DELIVERY_NOTE");
    order.services = servicesTag({s.decimal("COD").toDouble(), int(s.integer("TEL_CALL")),
                                  !s.isNull("DELIVERY_TO_CUSTOMER"), order.notes,
                                  int(s.integer("DELIV_APPOINT")), s.text("SHIPM_TYPE")});
    order.shipmentId = s.integer("ID");
    order.exitDate = exitDate;

    // An existing order is matched on depositor, shipment number and depositor date. The cursor is
    // closed afterwards so the statement can run again for the next shipment.
    m_existing->set("NUMEROORDINEDEP", n).set("DATAORDINEDEP", depositorDate);
    m_existing->execute();
    if (m_existing->fetch())
        blockingFinding(dated +
                        QStringLiteral(" è già stato caricato con l'ordine interno %1 del %2")
                            .arg(m_existing->text("NUMERO"), Formats::date(m_existing->date("DATA"))));
    m_existing->closeCursor();

    // With the full code, the consignee is CUST_DELIVERY_CODE_FULL and must not be blank;
    // otherwise the shipment number itself is the consignee code.
    if (m_fullConsigneeCode) {
        order.consignee = s.text("CUST_DELIVERY_CODE_FULL").trimmed();
        if (order.consignee.isEmpty())
            blockingFinding(dated + QStringLiteral(" non ha il CUST_DELIVERY_CODE_FULL"));
    } else {
        order.consignee = n;
    }

    // Consignees are deduplicated by code with a linear search, so the first shipment naming a
    // code supplies its address data; later ones are ignored.
    const bool known = std::any_of(m_consignees.begin(), m_consignees.end(),
                                   [&](const Consignee& c) { return c.code == order.consignee; });
    if (!known) {
        Consignee c;
        c.code = order.consignee;
        c.name = s.text("NAME_OF_DELIVERY_ADDRESS");
        // When the delivery address name is empty, the customer name is used instead.
        if (c.name.isEmpty())
            c.name = s.text("CUSTOMER_NAME");
        // Each text is cut to a fixed number of characters before being written.
        c.name = c.name.left(64);
        c.address = s.text("ADDRESS").left(32);
        c.postalCode = s.text("POSTAL_CODE").left(10);
        c.city = s.text("CITY").left(32);
        c.province = s.text("CUST_DELIV_PROVINCE").left(2);
        c.phone = s.text("PHONE").left(16);
        c.mail = s.text("E_MAIL").left(128);
        const QString country = s.text("COUNTRY");
        if (const auto code = nation(country))
            c.nation = *code;
        else
            blockingFinding(dated +
                            QStringLiteral(" contiene una sigla nazione non valida (\"%1\")").arg(country));
        c.firstShipmentNo = n;
        m_consignees.push_back(std::move(c));
    }

    // One Line is made per carton row, whatever that carton's findings.
    m_cartons->set("ID_PRATICA", order.shipmentId);
    m_cartons->execute();
    while (m_cartons->fetch()) {
        Line line;
        const QString ean = m_cartons->text("CODICE10_ORSETA");
        const QString serial = m_cartons->text("SERIALE");
        // With conversion, the product code is split: the first 5 characters are the article and
        // the next 4 the variant ("ABCDE1234" gives "ABCDE" and "1234"). An unknown EAN leaves all
        // three empty.
        if (m_conversion) {
            m_product->set("CODICEUPC", ean);
            m_product->execute();
            if (m_product->fetch()) {
                const QString product = m_product->text("PRODCOLLO");
                line.article = product.left(5);
                line.variant = product.mid(5, 4);
                line.size = m_product->text("TAGLIA");
            } else {
                blockingFinding(prefix +
                                QStringLiteral(" contiene un EAN non riconosciuto (\"%1\")").arg(ean));
            }
            m_product->closeCursor();
        } else {
            line.articleCode = ean;
        }

        const QString parcel = prefix + QStringLiteral(" fa riferimento al collo \"%1\" che ").arg(serial);
        m_parcel->set("CODICEABARRE", serial);
        m_parcel->execute();
        // Each failed condition raises its own finding, so one carton can report several.
        if (!m_parcel->fetch()) {
            blockingFinding(parcel + QStringLiteral("non è codificato in Depotrix"));
        } else {
            const QString owner = m_parcel->text("DEPOSITANTE");
            if (owner != depositor())
                blockingFinding(
                    parcel + QStringLiteral("non appartiene al depositante di riferimento \"%1\" ma a \"%2\"")
                                 .arg(depositor(), owner));
            if (m_parcel->integer("ENTRATO") == 0)
                blockingFinding(parcel + QStringLiteral("non è ancora entrato"));
            // 0 is how the host writes "not set aside".
            if (m_parcel->integer("STATUSAPPARTAGGIO") != 0)
                blockingFinding(parcel + QStringLiteral("è appartato"));
            if (m_parcel->integer("USCITO") == 1)
                blockingFinding(parcel + QStringLiteral("è già uscito"));
            if (!m_parcel->isNull("CODICEORDINEIMPEGNO"))
                blockingFinding(parcel + QStringLiteral("è già impegnato"));
            if (m_parcel->isNull("PALLET") || m_parcel->text("POSIZIONE").trimmed().isEmpty())
                blockingFinding(parcel + QStringLiteral("non è posizionato"));
            // The parcel code is set only when the parcel is found; otherwise it stays 0.
            line.parcel = m_parcel->integer("CODICECOLLO");
        }
        m_parcel->closeCursor();
        order.lines.push_back(std::move(line));
    }
    m_cartons->closeCursor();
    m_orders.push_back(std::move(order));
}

bool TAcquisizioneOrdini::ChiediConferma() {
    return interaction().ask(
        QStringLiteral("Avviare l'importazione di %1 ordini?").arg(Formats::count(qint64(m_orders.size()))));
}

bool TAcquisizioneOrdini::Esegui() {
    // Counters are reset so that only this run's writes are counted.
    m_counters = {};
    write(QStringLiteral("Errore durante l'importazione degli ordini:"), [this] {
        // These statements are prepared inside the write, alongside the work they take part in.
        fb::Statement& insertOrder = prepare(Db::Warehouse, OrderSql::insertOrder());
        fb::Statement& requestedLine = prepare(Db::Warehouse, OrderSql::insertRequestedLine());
        fb::Statement& parcelLine = prepare(Db::Warehouse, OrderSql::insertParcelLine());
        fb::Statement& commitParcel = prepare(Db::Warehouse, OrderSql::commitParcel());
        fb::Statement& movement = prepare(Db::Warehouse, OrderSql::commitmentMovement());
        fb::Statement& markShipment = prepare(Db::Archive, OrderSql::markShipmentTransferred());
        fb::Statement& consigneeCount = prepare(Db::Warehouse, OrderSql::consigneeCount());
        fb::Statement& insertConsignee = prepare(Db::Warehouse, OrderSql::insertConsignee());
        fb::Statement& orderCode =
            prepare(Db::Warehouse, OrderSql::nextValue(QStringLiteral("CODICEORDINICOUNTER")));
        fb::Statement& sequenceCode =
            prepare(Db::Warehouse, OrderSql::nextValue(QStringLiteral("NSEQUENZAMOVCOLCOUNTER")));
        // Operator and depositor are bound once before the loop; per-order and per-line values are
        // bound inside it.
        const int op = operatorCode();
        insertOrder.set("DEPOSITANTE", depositor()).set("OP", op);
        for (fb::Statement* st : {&requestedLine, &parcelLine, &commitParcel, &movement, &insertConsignee})
            st->set("OP", op);
        movement.set("DEPOSITANTE", depositor());
        consigneeCount.set("DEPOSITANTE", depositor());
        insertConsignee.set("DEPOSITANTE", depositor());
        // With a manual date, the order carries the user's date but its movements are dated today.
        const QDate today = dataModule().clock().now().date();

        progressStart();
        const qint64 total = qint64(m_orders.size());
        qint64 done = 0;
        for (const Order& order : m_orders) {
            // Each order takes a fresh code from the counter before its insert, and that code
            // links its lines, commitments and movements.
            const qint64 code = orderCode.scalarInt();
            try {
                // A priority of 0 is written as NULL.
                insertOrder.set("CODICE", code)
                    .set("DATA", m_request.automaticDate ? order.exitDate : m_orderDate)
                    .set("DESTINATARIO", order.consignee)
                    .set("DATAORDINEDEP", order.depositorDate)
                    .set("NUMEROORDINEDEP", order.shipmentNo)
                    .set("PRIORITA", order.priority == 0 ? std::nullopt : std::optional<int>(order.priority))
                    .set("SERVIZI_AGG", orNull(order.services))
                    .set("NOTE", orNull(order.notes));
                insertOrder.execute();
            } catch (const fb::Error& e) {
                failOnDatabaseError(QStringLiteral(
                         "Errore durante la creazione dell'ordine per la spedizione con Shipment No %1:")
                         .arg(order.shipmentNo),
                     e);
            }
            // One sequence value per order, shared by the movements of all its lines.
            const qint64 sequence = sequenceCode.scalarInt();
            // Line numbers restart at 1 for each order and are shared by the requested line and
            // the parcel line.
            int row = 0;
            for (const Line& line : order.lines) {
                ++row;
                const QString committing =
                    QStringLiteral("Errore durante l'impegno del collo %1 con l'ordine %2 (Shipment No %3):")
                        .arg(line.parcel)
                        .arg(code)
                        .arg(order.shipmentNo);
                try {
                    requestedLine.set("ORDINE", code).set("NRIGA", row).set("CODICECOLLO", line.parcel);
                    // With conversion, the article, variant and size are written; without it, the
                    // raw EAN is the article and the variant and size are NULL.
                    if (m_conversion)
                        requestedLine.set("CODICEARTICOLO", line.article)
                            .set("VARIANTEARTICOLO", line.variant)
                            .set("TAGLIAARTICOLO", line.size);
                    else
                        requestedLine.set("CODICEARTICOLO", line.articleCode)
                            .setNull("VARIANTEARTICOLO")
                            .setNull("TAGLIAARTICOLO");
                    requestedLine.execute();
                    parcelLine.set("ORDINE", code).set("NRIGA", row).set("CODICECOLLO", line.parcel);
                    parcelLine.execute();
                } catch (const fb::Error& e) {
                    failOnDatabaseError(committing, e);
                }
                try {
                    commitParcel.set("CODICECOLLO", line.parcel)
                        .set("ORDINE", code)
                        .set("DESTINATARIO", order.consignee);
                    commitParcel.execute();
                } catch (const fb::Error& e) {
                    failOnDatabaseError(QStringLiteral(
                             "Errore durante l'aggiornamento del collo %1 con l'ordine %2 (Shipment No %3):")
                             .arg(line.parcel)
                             .arg(code)
                             .arg(order.shipmentNo),
                         e);
                }
                try {
                    movement.set("DATA", m_request.automaticDate ? order.exitDate : today)
                        .set("NSEQUENZA", sequence)
                        .set("CODICECOLLO", line.parcel)
                        .set("ORDINE", code)
                        .set("DESTINATARIO", order.consignee);
                    movement.execute();
                } catch (const fb::Error& e) {
                    failOnDatabaseError(committing, e);
                }
                // A line is counted once its four statements have run.
                ++m_counters.lines;
            }
            // The shipment is marked only after all of its lines are written.
            try {
                markShipment.set("ID", order.shipmentId);
                markShipment.execute();
            } catch (const fb::Error& e) {
                failOnDatabaseError(QStringLiteral("Errore durante l'aggiornamento della spedizione con Shipment No %1:")
                         .arg(order.shipmentNo),
                     e);
            }
            ++m_counters.orders;
            progressStep(++done, total);
        }

        // Consignees are written after all orders. One the depositor already has is skipped and
        // not counted.
        for (const Consignee& c : m_consignees) {
            try {
                consigneeCount.set("CODICE", c.code);
                if (consigneeCount.scalarInt() > 0)
                    continue;
                insertConsignee.set("CODICE", c.code)
                    .set("RAGSOC", orNull(c.name))
                    .set("INDIRIZZO", orNull(c.address))
                    .set("CITTA", orNull(c.city))
                    .set("CAP", orNull(c.postalCode))
                    .set("PROVINCIA", orNull(c.province))
                    .set("NAZIONE", orNull(c.nation))
                    .set("TELEFONO1", orNull(c.phone))
                    .set("MAIL", orNull(c.mail));
                insertConsignee.execute();
                ++m_counters.consigneesCreated;
            } catch (const fb::Error& e) {
                failOnDatabaseError(QStringLiteral("Errore durante l'inserimento del destinatario \"%1\" (Shipment No %2):")
                         .arg(c.code, c.firstShipmentNo),
                     e);
            }
        }
    });
    return true;
}

} // namespace corvelane
