/*
 * Collects, in one list, the SQL text of every warehouse step together with the database it runs
 * on, asking each step's class for its statements instead of repeating their text. Where a step
 * builds its SQL from options (File Number column, BRT/PLT filter, exit date, barcode kind, update
 * form), every combination is added, so each variant a run could prepare is listed.
 * warehouseStatements() adds the shipment selections, lookups and stock-file statements itself,
 * then appends the order, exit and dispatch groups. Only text is produced here; nothing is
 * prepared or run.
 */
#include "warehouse/WarehouseStatements.h"

#include "warehouse/ImportColliSpeciali.h"
#include "warehouse/OrderStatements.h"
#include "warehouse/ParcelExit.h"
#include "warehouse/PosizionaPallet.h"
#include "warehouse/QualificazioneExit.h"
#include "warehouse/RsParcelCopy.h"
#include "warehouse/ShipmentSelection.h"
#include "warehouse/StockFileWriter.h"
#include "warehouse/ValorizzazioneProvvisoria.h"

namespace corvelane {

namespace {

// Exit qualification, the provisional valuation and the special parcels.
void addExitStatements(std::vector<WarehouseStatement>& all) {
    using T = WarehouseStatement::Target;
    // Both variants' shipment list and count are added; the update is shared by them and added
    // once, and the threshold is read from the warehouse.
    for (auto variant :
         {TQualificazioneExit::Variant::QuickTransfer, TQualificazioneExit::Variant::ImportConsole}) {
        all.push_back({T::Archive, TQualificazioneExit::shipmentsSql(variant)});
        all.push_back({T::Archive, TQualificazioneExit::qualifiedCountSql(variant)});
    }
    all.push_back({T::Archive, TQualificazioneExit::updateSql()});
    all.push_back({T::Warehouse, TQualificazioneExit::thresholdSql()});
    // Every ValorizzazioneProvvisoria statement runs on the main archive.
    for (const QString& sql : ValorizzazioneProvvisoria::statements())
        all.push_back({T::Archive, sql});
    // The special parcels span three databases: the depositor from the warehouse, the cartons from
    // the archive, and the line, presence and insert on the dispenser.
    all.push_back({T::Warehouse, TImportColliSpeciali::depositorSql()});
    all.push_back({T::Archive, TImportColliSpeciali::cartonsSql()});
    for (const QString& sql : {TImportColliSpeciali::lineSql(), TImportColliSpeciali::presentSql(),
                               TImportColliSpeciali::insertSql()})
        all.push_back({T::Dispenser, sql});
}

} // namespace

QString hostCompanySql() {
    return QStringLiteral("SELECT DITTA FROM UTENTI WHERE CODICE = :CODICE");
}

QString depositorRecordSql() {
    return QStringLiteral("SELECT COUNT(*) FROM CLIENTIDEP WHERE CODICE = :CODICE");
}

namespace {

// Order acquisition and virtual picking.
void addOrderStatements(std::vector<WarehouseStatement>& all) {
    using T = WarehouseStatement::Target;
    // Per column, one gate plus 2 BRT/PLT × 2 exit-date variants, each with its list and count,
    // makes 9 statements; the two columns make 18.
    for (const char* column : {"CORVELANE_NAME", "CORVELANE_NAME01REPLICA"}) {
        all.push_back({T::Archive, OrderSql::qualificationGate(QString::fromLatin1(column))});
        for (bool brtPlt : {false, true})
            for (bool exitDate : {false, true}) {
                const QString shipments =
                    OrderSql::shipmentsToTransfer(QString::fromLatin1(column), brtPlt, exitDate);
                all.push_back({T::Archive, shipments});
                // countOf is built from the very shipment text just added, so each count is of the
                // same variant as its list.
                all.push_back({T::Archive, OrderSql::countOf(shipments)});
            }
    }
    // Both barcode kinds of the carton query.
    for (bool clientBarcode : {false, true})
        all.push_back({T::Archive, OrderSql::cartonsOfShipment(clientBarcode)});
    all.push_back({T::Archive, OrderSql::markShipmentTransferred()});
    for (const QString& sql :
         {OrderSql::existingOrder(), OrderSql::productOfEan(), OrderSql::parcelByBarcode(),
          OrderSql::insertOrder(), OrderSql::insertRequestedLine(), OrderSql::insertParcelLine(),
          OrderSql::commitParcel(), OrderSql::commitmentMovement(), OrderSql::consigneeCount(),
          OrderSql::insertConsignee(), OrderLookup::sql(OrderSql::pickingOrderColumns()),
          OrderSql::parcelsWithoutCarton(), OrderSql::insertPickingRun(), OrderSql::tagFreeParcels(),
          OrderSql::insertCarton(), OrderSql::linkParcelToCarton(), OrderSql::closePickingRun()})
        all.push_back({T::Warehouse, sql});
    // One next-value statement for each of the four warehouse generators named.
    for (const char* generator : {"CODICEORDINICOUNTER", "NSEQUENZAMOVCOLCOUNTER",
                                  "IDLANCILAVORAZIONECOUNTER", "CODICECARTONIPKLISTCOUNTER"})
        all.push_back({T::Warehouse, OrderSql::nextValue(QString::fromLatin1(generator))});
}

// Pallet positioning, order confirmation, pick lists and parcel exit.
void addDispatchStatements(std::vector<WarehouseStatement>& all) {
    using T = WarehouseStatement::Target;
    // All run on the warehouse; updatePalletSql and updateParcelSql are added in both of their
    // forms.
    for (const QString& sql :
         {TPosizionaPallet::palletSql(), TPosizionaPallet::positionSql(),
          TPosizionaPallet::updatePalletSql(false), TPosizionaPallet::updatePalletSql(true),
          TPosizionaPallet::movementSql(), OrderLookup::sql(OrderSql::confirmationOrderColumns()),
          OrderSql::confirmOrder(), OrderSql::invoiceOnPickingRuns(),
          OrderLookup::sql(OrderSql::pickListOrderColumns()), OrderSql::committedParcels(),
          OrderSql::insertPickList(), OrderSql::linkOrderToPickList(), OrderSql::ordersOfShipment(),
          ParcelExit::updateParcelSql(ParcelExit::ShipDate::Untouched),
          ParcelExit::updateParcelSql(ParcelExit::ShipDate::Given), ParcelExit::movementSql(),
          ParcelExit::PalletExitMark::readSql(), ParcelExit::PalletExitMark::markSql(),
          OrderSql::nextValue(QStringLiteral("CODICELISPRELCOUNTER"))})
        all.push_back({T::Warehouse, sql});
    // The dispatch selection, for both name columns, with its own columns and its ordering by
    // NUMLISTAREPLICA then PROG_NR.
    for (const char* column : {"CORVELANE_NAME", "CORVELANE_NAME01REPLICA"}) {
        ShipmentSelection::Request request;
        request.nameColumn = QString::fromLatin1(column);
        request.columns =
            QStringLiteral("ID, PROG_NR, EXTRA_REF_ORD, DELIVERY_TO_ZELKOCARGO, NUMLISTAREPLICA");
        request.orderBy = QStringLiteral("NUMLISTAREPLICA, PROG_NR");
        all.push_back({T::Archive, ShipmentSelection::sql(request)});
        all.push_back({T::Archive, ShipmentSelection::countSql(request)});
    }
}

} // namespace

std::vector<WarehouseStatement> warehouseStatements() {
    using T = WarehouseStatement::Target;
    std::vector<WarehouseStatement> all;
    // 2 name columns × 2 BRT/PLT filters give 4 requests, each adding a list and a count: 8
    // statements.
    for (const char* column : {"CORVELANE_NAME", "CORVELANE_NAME01REPLICA"})
        for (bool brtPlt : {false, true}) {
            ShipmentSelection::Request request;
            request.nameColumn = QString::fromLatin1(column);
            request.onlyBrtAndPlt = brtPlt;
            request.columns = QStringLiteral("ID, PROG_NR, EXTRA_REF_ORD, SHIPM_TYPE");
            all.push_back({T::Archive, ShipmentSelection::sql(request)});
            all.push_back({T::Archive, ShipmentSelection::countSql(request)});
        }
    all.push_back(
        {T::Warehouse, OrderLookup::sql(QStringLiteral("A.CODICE, A.CLIENTEDEPOSITANTE, A.STATUS, "
                                                       "A.PROPRIETA1, A.DATAORDINEDEP, A.LISTADIPRELIEVO"))});
    // The same text requireDepositorRecord runs.
    all.push_back({T::Warehouse, depositorRecordSql()});
    all.push_back({T::Warehouse,
                   QStringLiteral("SELECT IMPORT_FIOCCO_QUALIFICA FROM CLIENTIDEP WHERE CODICE = :CODICE")});
    all.push_back(
        {T::Warehouse, QStringLiteral("SELECT TESTO FROM TABX WHERE NOME = :NOME AND UTENTE IS NULL")});
    // A generator drawn on the documents archive.
    all.push_back({T::Documents, QStringLiteral("SELECT GEN_ID(CODICEDOCSOLCOUNTER, 1) FROM RDB$DATABASE")});
    all.push_back(
        {T::Documents, QStringLiteral("SELECT CODICE, CODICEDEPOSITANTE, DATADOC, NUMERODOC, SEGNADOC, "
                                      "CORVELANE_NAME FROM DOCSOL WHERE CODICE = :CODICE")});
    // hostCompanySql is the only statement listed for the host users' database.
    all.push_back({T::HostUsers, hostCompanySql()});
    // The stock table and its sources.
    all.push_back({T::Archive, RsParcelCopy::insertSql()});
    all.push_back({T::Archive, RsParcelCopy::presenceSql()});
    all.push_back({T::Warehouse, RsParcelCopy::parcelsSql()});
    all.push_back({T::Warehouse, RsParcelCopy::parcelCountSql()});
    all.push_back({T::Documents, RsParcelCopy::documentSql()});
    all.push_back({T::Warehouse, StockFileWriter::parcelsSql()});
    all.push_back({T::Warehouse, StockFileWriter::parcelCountSql()});
    // The statement is listed here with document code 1; DocSol passes the code of the selected
    // document.
    all.push_back({T::Warehouse, StockFileWriter::linkedParcelsGridSql(1)});
    all.push_back({T::Documents, StockFileWriter::documentSql()});
    all.push_back({T::Documents, StockFileWriter::documentsGridSql()});
    // The three groups come after the shared statements; the order only shapes the list.
    addOrderStatements(all);
    addExitStatements(all);
    addDispatchStatements(all);
    return all;
}

} // namespace corvelane
