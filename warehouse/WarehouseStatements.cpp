#include "warehouse/WarehouseStatements.h"

#include "warehouse/ImportColliSpeciali.h"
#include "warehouse/QualificazioneExit.h"
#include "warehouse/ShipmentSelection.h"
#include "warehouse/ValorizzazioneProvvisoria.h"

namespace corvelane {

namespace {

// Exit qualification, the provisional valuation and the special parcels.
void addExitStatements(std::vector<WarehouseStatement>& all) {
    using T = WarehouseStatement::Target;
    for (auto variant :
         {TQualificazioneExit::Variant::QuickTransfer, TQualificazioneExit::Variant::ImportConsole}) {
        all.push_back({T::Archive, TQualificazioneExit::shipmentsSql(variant)});
        all.push_back({T::Archive, TQualificazioneExit::qualifiedCountSql(variant)});
    }
    all.push_back({T::Archive, TQualificazioneExit::updateSql()});
    all.push_back({T::Warehouse, TQualificazioneExit::thresholdSql()});
    for (const QString& sql : ValorizzazioneProvvisoria::statements())
        all.push_back({T::Archive, sql});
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

std::vector<WarehouseStatement> warehouseStatements() {
    using T = WarehouseStatement::Target;
    std::vector<WarehouseStatement> all;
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
    all.push_back({T::Warehouse, depositorRecordSql()});
    all.push_back({T::Warehouse,
                   QStringLiteral("SELECT IMPORT_FIOCCO_QUALIFICA FROM CLIENTIDEP WHERE CODICE = :CODICE")});
    all.push_back(
        {T::Warehouse, QStringLiteral("SELECT TESTO FROM TABX WHERE NOME = :NOME AND UTENTE IS NULL")});
    all.push_back({T::Documents, QStringLiteral("SELECT GEN_ID(CODICEDOCSOLCOUNTER, 1) FROM RDB$DATABASE")});
    all.push_back(
        {T::Documents, QStringLiteral("SELECT CODICE, CODICEDEPOSITANTE, DATADOC, NUMERODOC, SEGNADOC, "
                                      "CORVELANE_NAME FROM DOCSOL WHERE CODICE = :CODICE")});
    all.push_back({T::HostUsers, hostCompanySql()});
    addExitStatements(all);
    return all;
}

} // namespace corvelane
