#include "warehouse/WarehouseStatements.h"

#include "warehouse/RsParcelCopy.h"
#include "warehouse/ShipmentSelection.h"
#include "warehouse/StockFileWriter.h"

namespace corvelane {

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
    // The stock table and its sources.
    all.push_back({T::Archive, RsParcelCopy::insertSql()});
    all.push_back({T::Archive, RsParcelCopy::presenceSql()});
    all.push_back({T::Warehouse, RsParcelCopy::parcelsSql()});
    all.push_back({T::Warehouse, RsParcelCopy::parcelCountSql()});
    all.push_back({T::Documents, RsParcelCopy::documentSql()});
    all.push_back({T::Warehouse, StockFileWriter::parcelsSql()});
    all.push_back({T::Warehouse, StockFileWriter::parcelCountSql()});
    all.push_back({T::Warehouse, StockFileWriter::linkedParcelsGridSql(1)});
    all.push_back({T::Documents, StockFileWriter::documentSql()});
    all.push_back({T::Documents, StockFileWriter::documentsGridSql()});
    return all;
}

} // namespace corvelane
