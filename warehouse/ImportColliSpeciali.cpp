/*
 * Copies a file's special-handling cartons from the archive into COLLISPECIALI of the dispenser
 * database. Verifica opens the dispenser, requires the depositor's exit option, sign and warehouse
 * line, then reads the file's cartons and keeps one per barcode not already present. Esegui
 * inserts those cartons inside one write block, binding the run-wide values once, logging and
 * counting each failing insert and going on with the rest. Verifica must come first: Esegui works
 * from the cartons, line and counters it filled.
 */
#include "warehouse/ImportColliSpeciali.h"

#include "frame/Clock.h"
#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QSet>

namespace corvelane {

namespace {

using Db = WarehouseOperation::Database;

// An empty field binds as SQL NULL rather than as an empty string.
std::optional<QString> orNull(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

TImportColliSpeciali::TImportColliSpeciali(TDataModuleCorvelane& dataModule, Interaction& ui, Request request)
    : WarehouseOperation(dataModule, ui), m_request(std::move(request)) {
    setFileNumber(m_request.fileNumber);
}

TImportColliSpeciali::~TImportColliSpeciali() = default;

std::optional<QString> TImportColliSpeciali::palletMark(qint64 cartonsOnPallet,
                                                        const QString& qualification) {
    // Zero or a negative count means no cartons on the client's pallet, so PLT_CLI is NULL.
    if (cartonsOnPallet <= 0)
        return std::nullopt;
    // For example, 3 cartons on the pallet with qualification "SA" give "PLT CLI-SA", while "BRT"
    // or an empty qualification give "PLT CLI".
    return qualification == QLatin1String("SA") ? QStringLiteral("PLT CLI-SA") : QStringLiteral("PLT CLI");
}

QString TImportColliSpeciali::depositorSql() {
    return QStringLiteral(
        "SELECT IMPORT_FIOCCO_QUALIFICA, SIGLASEGNACARTONE FROM CLIENTIDEP WHERE CODICE = :CODICE");
}

QString TImportColliSpeciali::lineSql() {
    return QStringLiteral("SELECT LINEA FROM SIGLESEGNACARTONI WHERE SIGLA = :SIGLA");
}

QString TImportColliSpeciali::cartonsSql() {
    // Shipments of type BRT come only when they have cartons on a pallet, deleted or cancelled
    // rows are left out, and rows come ordered by barcode.
    return QStringLiteral(
        "SELECT B.CODICE10_ORSETA AS CODICECARTONE, A.SHIPM_TYPE AS QUALIFICACARTONE, "
        "A.NAME_OF_DELIVERY_ADDRESS AS RAGSOC_DEST, A.CUSTOMER_NAME AS RAGSOC_CLI, A.ADDRESS AS INDIRIZZO, "
        "A.COUNTRY AS NAZIONE, A.POSTAL_CODE AS CAP, A.CITY AS CITTA, A.CUST_DELIV_CODE AS PROVINCIA, "
        "A.TOT_QTY_SHIPMENT AS TOTALE_CARTONI, A.CRT_ON_PLT AS CRT_ON_PLT, B.ALBARAN AS ALBARAN, "
        "A.PROG_NR AS PROG_NR "
        "FROM CORVELANE A JOIN CORVELANE_COLLI B ON A.ID = B.ID_PRATICA "
        "WHERE A.CORVELANE_NAME = :FILE_NUMBER AND (A.SHIPM_TYPE <> 'BRT' OR A.CRT_ON_PLT > 0) "
        "AND A.STATUS_ELIMINAZ IS DISTINCT FROM 'ELIMINATA' AND A.STATUS_PRATICA IS DISTINCT FROM "
        "'ANNULLATA' "
        "ORDER BY B.CODICE10_ORSETA");
}

QString TImportColliSpeciali::presentSql() {
    // Run per barcode twice: once in the check, and again just before each insert.
    return QStringLiteral("SELECT COUNT(*) FROM COLLISPECIALI WHERE CODICECARTONE = :CODICECARTONE");
}

QString TImportColliSpeciali::insertSql() {
    return QStringLiteral(
        "INSERT INTO COLLISPECIALI (ID, ANNO, MESE, GIORNO, CODICECARTONE, QUALIFICACARTONE, RAGSOC_DEST, "
        "RAGSOC_CLI, INDIRIZZO, NAZIONE, CAP, CITTA, PROVINCIA, TOTALE_CARTONI, LINEADEPOTRIX, DEPOSITANTE, "
        "CORVELANE_NAME, PLT_CLI, ALBARAN, SHIPMENT_NUMBER) "
        "VALUES (GEN_ID(IDCOLLISPECIALICOUNTER, 1), :ANNO, :MESE, :GIORNO, :CODICECARTONE, "
        ":QUALIFICACARTONE, "
        ":RAGSOC_DEST, :RAGSOC_CLI, :INDIRIZZO, :NAZIONE, :CAP, :CITTA, :PROVINCIA, :TOTALE_CARTONI, "
        ":LINEADEPOTRIX, :DEPOSITANTE, :CORVELANE_NAME, :PLT_CLI, :ALBARAN, :SHIPMENT_NUMBER)");
}

void TImportColliSpeciali::openDispenser() {
    const QString cannotConnect = QStringLiteral("Impossibile connettersi all'archivio Nembo");
    QString path;
    // A failing read of the parameter is reported with the same connection message as a path that
    // opens nothing.
    try {
        path = globalParameter(warehouse(), QStringLiteral("ArchivioDispenser")).trimmed();
    } catch (const fb::Error&) {
        throw OperationError(cannotConnect);
    }
    // The archive belongs to the host installation: a path naming nothing creates nothing.
    if (!HostDatabases::connectExistingPath(context().connector(), dispenser(), path))
        throw OperationError(cannotConnect);
    // Started here because readDepositor's line lookup and the presence query of the check both
    // run on this transaction.
    transaction(Db::Dispenser).start();
}

void TImportColliSpeciali::readDepositor() {
    fb::Statement query(transaction(Db::Warehouse), depositorSql().toStdString());
    query.set("CODICE", depositor());
    query.execute();
    if (!query.fetch())
        throw OperationError(
            QStringLiteral("Attenzione: il depositante \"%1\" non è codificato nell'archivio Depotrix \"%2\"")
                .arg(depositor(), HostDatabases(context()).warehousePath()));
    // NULL or any value other than 1 means the exit option is off, and the depositor is refused.
    if (query.isNull(0) || query.integer(0) != 1)
        throw OperationError(
            QStringLiteral("Attenzione: il depositante \"%1\" non ha attiva l'opzione \"Import "
                           "fiocco tenendo conto delle qualifiche Exit\"")
                .arg(depositor()));
    // Trimmed, so a sign made only of blanks counts as missing.
    m_sign = query.text(1).trimmed();
    if (m_sign.isEmpty())
        throw OperationError(
            QStringLiteral("Attenzione: il depositante \"%1\" non ha la sigla segna cartone assegnata")
                .arg(depositor()));

    // The sign is looked up in the dispenser archive, not the warehouse, to find the warehouse
    // line written into every copied carton.
    fb::Statement line(transaction(Db::Dispenser), lineSql().toStdString());
    line.set("SIGLA", m_sign);
    line.execute();
    if (!line.fetch())
        throw OperationError(
            QStringLiteral("Attenzione: la sigla segna cartone \"%1\" assegnata al depositante "
                           "\"%2\" non è codificata nel Dispenser")
                .arg(m_sign, depositor()));
    m_line = line.text(0).trimmed();
    if (m_line.isEmpty())
        throw OperationError(
            QStringLiteral("Attenzione: la sigla segna cartone \"%1\" assegnata al depositante "
                           "\"%2\" non ha la linea Depotrix di riferimento")
                .arg(m_sign, depositor()));
}

bool TImportColliSpeciali::Verifica() {
    checkPreconditions();
    openDispenser();
    readDepositor();

    fb::Statement& present = prepare(Db::Dispenser, presentSql());
    // The cartons are read through the context's shared transaction, restarted before the query,
    // not through the step's own transactions.
    fb::Transaction& shared = context().IBTransaction1();
    shared.restart();
    fb::Statement cartons(shared, cartonsSql().toStdString());
    // The file number goes through withAcuteAccents here and in the insert's CORVELANE_NAME, so
    // the read and the write name the file alike.
    cartons.set("FILE_NUMBER", withAcuteAccents(fileNumber()));
    cartons.execute();
    m_cartons.clear();
    QSet<QString> seen;
    while (cartons.fetch()) {
        Carton c;
        c.code = cartons.text("CODICECARTONE");
        c.shipmentNo = cartons.optInteger("PROG_NR");
        if (c.code.isEmpty()) {
            // Without a barcode the carton could never be found again: every run would copy it.
            skipFinding(QStringLiteral("Collo senza barcode (Shipment No \"%1\"): non importato")
                            .arg(c.shipmentNo ? QString::number(*c.shipmentNo) : QString()));
            continue;
        }
        // The cartons of one line share its barcode: the first stands for them all.
        if (seen.contains(c.code))
            continue;
        seen.insert(c.code);
        present.set("CODICECARTONE", c.code);
        // A barcode already in COLLISPECIALI is skipped, so a repeated run copies only cartons not
        // copied before; the other fields are read only for cartons kept.
        if (present.scalarInt() > 0)
            continue;
        c.qualification = cartons.text("QUALIFICACARTONE");
        c.consigneeName = cartons.text("RAGSOC_DEST");
        c.customerName = cartons.text("RAGSOC_CLI");
        c.address = cartons.text("INDIRIZZO");
        c.country = cartons.text("NAZIONE");
        c.postalCode = cartons.text("CAP");
        c.city = cartons.text("CITTA");
        c.deliveryCode = cartons.text("PROVINCIA");
        c.totalCartons = cartons.integer("TOTALE_CARTONI");
        c.onPallet = cartons.integer("CRT_ON_PLT");
        c.albaran = cartons.text("ALBARAN");
        m_cartons.push_back(std::move(c));
    }
    // toCopy is the number of distinct new barcodes, the count the confirmation question shows.
    m_counters.toCopy = qint64(m_cartons.size());
    endChecks(m_cartons.empty(), QStringLiteral("Nessun collo speciale da importare"));
    return true;
}

bool TImportColliSpeciali::ChiediConferma() {
    return interaction().ask(QStringLiteral("Avviare l'importazione di %1 colli speciali?")
                                 .arg(Formats::count(m_counters.toCopy)));
}

bool TImportColliSpeciali::Esegui() {
    memo(QStringLiteral("Inizio import"));
    const QDate today = dataModule().clock().now().date();
    // Worked on a copy and stored back only after write returns, so if write throws, m_counters
    // keeps the check's values.
    Counters counters = m_counters;
    write(QStringLiteral("Errore interno durante il riversamento dei colli speciali"), [&] {
        // Only inserted and failed are zeroed; toCopy keeps the count from the check.
        counters.inserted = counters.failed = 0;
        fb::Statement& present = prepare(Db::Dispenser, presentSql());
        fb::Statement& insert = prepare(Db::Dispenser, insertSql());
        // The values of the whole run, bound once.
        insert.set("ANNO", today.toString(QStringLiteral("yyyy")))
            .set("MESE", today.toString(QStringLiteral("MM")))
            .set("GIORNO", today.toString(QStringLiteral("dd")))
            .set("LINEADEPOTRIX", m_line)
            .set("DEPOSITANTE", depositor())
            .set("CORVELANE_NAME", withAcuteAccents(fileNumber()));
        progressStart();
        qint64 i = 0;
        for (const Carton& c : m_cartons) {
            progressStep(++i, qint64(m_cartons.size()));
            // Checked again at write time: a barcode that reached COLLISPECIALI after the check is
            // skipped and counted neither as inserted nor as failed.
            present.set("CODICECARTONE", c.code);
            if (present.scalarInt() > 0)
                continue;
            // Each insert has its own catch, so one bad carton is logged with its barcode and the
            // database text, counted, and the loop goes on.
            try {
                insert.set("CODICECARTONE", c.code)
                    .set("QUALIFICACARTONE", orNull(c.qualification))
                    .set("RAGSOC_DEST", orNull(c.consigneeName))
                    .set("RAGSOC_CLI", orNull(c.customerName))
                    .set("INDIRIZZO", orNull(c.address))
                    .set("NAZIONE", orNull(c.country))
                    .set("CAP", orNull(c.postalCode))
                    .set("CITTA", orNull(c.city))
                    .set("PROVINCIA", orNull(c.deliveryCode))
                    .set("TOTALE_CARTONI", c.totalCartons)
                    .set("PLT_CLI", palletMark(c.onPallet, c.qualification))
                    .set("ALBARAN", orNull(c.albaran))
                    .set("SHIPMENT_NUMBER", c.shipmentNo);
                insert.execute();
                ++counters.inserted;
            } catch (const fb::Error& e) {
                ++counters.failed;
                memo(QStringLiteral("- Errore interno durante il riversamento del collo speciale \"%1\"")
                         .arg(c.code));
                memo(e.text());
            }
        }
    });
    // Stored only here, after the write block has returned.
    m_counters = counters;
    memo(QStringLiteral("Riversati %1 colli speciali").arg(Formats::count(m_counters.inserted)));
    if (m_counters.failed > 0)
        memo(QStringLiteral("- Colli non riversati: %1").arg(Formats::count(m_counters.failed)));
    progressStart();
    // Raised after write has returned, so the inserted cartons stay written while the run still
    // ends in error with the failure count.
    if (m_counters.failed > 0)
        throw OperationError(QStringLiteral("Import colli speciali terminato con %1 errori")
                                 .arg(Formats::count(m_counters.failed)));
    return true;
}

} // namespace corvelane
