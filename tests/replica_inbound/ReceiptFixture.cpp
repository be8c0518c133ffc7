/*
 * Builds the test setup for the inbound replica tests: a demo installation with its user context
 * and data module, plus an ODBC replica database holding a receipts table with the columns of
 * vw_tesrig_ricev_Custom2. Its helpers write receipts to the replica, read one column back as
 * "id=value" text, make the replica refuse flag updates for chosen receipts, and stage rows
 * directly into the main archive. Each replica helper opens its own connection from the connection
 * string, so its statements are separate from the connections used by the code under test.
 */
#include "tests/replica_inbound/ReceiptFixture.h"

#include "frame/Formats.h"
#include "host/demo/DemoInstallation.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/Statement.h"
#include "tests/support/DatabaseQueries.h"

#include <gtest/gtest.h>

namespace corvelane::test {

namespace {

// One column list serves both peers, so the PostgreSQL and SQLite tables have the same columns.
const char* kColumns =
    "(c22_codsoc VARCHAR(20), c22_numlista VARCHAR(40), c22_dtcreazione TIMESTAMP, c22_dtingresso TIMESTAMP, "
    "c22_dtfatturazione TIMESTAMP, c22_tipolista VARCHAR(20), c22_codforn VARCHAR(40), c22_ragsocforn "
    "VARCHAR(100), "
    "c22_descrextra2 VARCHAR(100), c22_numordine VARCHAR(40), c22_chiaveforn1 VARCHAR(60), c22_dtlista "
    "TIMESTAMP, "
    "c22_ragsocvett VARCHAR(100), c22_autista VARCHAR(100), c22_targa VARCHAR(100), c22_dtconsegna "
    "TIMESTAMP, "
    "c22_numcontainer VARCHAR(40), c22_numbolla VARCHAR(40), c22_numDDA VARCHAR(20), c22_totqta INTEGER, "
    "c22_numpallet VARCHAR(40), c22_codart VARCHAR(60), c22_codartsecondario VARCHAR(60), c22_barcode "
    "VARCHAR(40), "
    "c22_brand VARCHAR(60), c22_articolobase VARCHAR(60), c22_descrart12 VARCHAR(200), "
    "c22_gruppomateriale VARCHAR(40), c22_descrart3 VARCHAR(100), c22_descrart5 VARCHAR(100), "
    "c22_schemaconfezionamentoIT VARCHAR(40), c22_marchio VARCHAR(60), c22_descradr VARCHAR(100), "
    "c22_qtacolli INTEGER, c22_vocedoganale VARCHAR(40), c22_valore VARCHAR(40), c22_cqdescr VARCHAR(100), "
    "c22_codqualita VARCHAR(40), c22_rlr_flprodriservabile VARCHAR(10), c22_codriserva VARCHAR(40), "
    "c22_descrextra1 VARCHAR(100), c22_numriga INTEGER, c22_sottoriga INTEGER, VW_idraggpch VARCHAR(20), "
    "VW_idpch INTEGER, c22_numasn VARCHAR(60), c22_fltrasfhost INTEGER)";

// A null pointer becomes an empty optional, so an unset Receipt field is kept distinct from an
// empty string.
std::optional<QString> text(const char* utf8) {
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

} // namespace

ReceiptFixture::ReceiptFixture(OdbcPeer peer)
    : context(installation.openContext(ui)),
      dataModule(std::make_unique<TDataModuleCorvelane>(*context, clock)),
      replica(std::make_unique<OdbcDatabase>(peer)) {
    Formats::applyModuleFormats();
    // SOC and KT are the company code and pallet prefix the staging filters on; in the staging
    // tests, receipts of ALTRA or with an XX pallet are not copied.
    context->SettaValoreTabX(QStringLiteral("CodiceReplicaReplica"), QStringLiteral("SOC"), false);
    context->SettaValoreTabX(QStringLiteral("CodiceKTWReplica"), QStringLiteral("KT"), false);
    // The replica's connection string is stored as the input connection parameter. Clearing it
    // makes the staging throw.
    context->SettaValoreMTabX(QStringLiteral("ParametroConnReplicaInput"), replica->connectionString(),
                              false);
    execute(warehouse(), QStringLiteral("UPDATE CLIENTIDEP SET SIGLASEGNADOC = 'DMI' WHERE CODICE = 'DEMO'"));
    // PostgreSQL gets the table inside schema ZR_STOCKSYSTEM and a plpgsql trigger function, while
    // the other peer gets an unqualified table and an inline trigger. view() and refuseFlag() pick
    // the matching names.
    if (peer == OdbcPeer::PostgreSql) {
        onReplica(QStringLiteral("CREATE SCHEMA ZR_STOCKSYSTEM"));
        onReplica(QStringLiteral("CREATE TABLE ZR_STOCKSYSTEM.vw_tesrig_ricev_Custom2 ") +
                  QLatin1String(kColumns));
        onReplica(QStringLiteral("CREATE TABLE ZR_STOCKSYSTEM.refused (id INTEGER)"));
        // The function raises "flag refused" before any update of a receipt whose VW_idpch is in
        // the refused table; refuseFlag() and allowFlags() control that table.
        onReplica(
            QStringLiteral("CREATE FUNCTION ZR_STOCKSYSTEM.refuse_flag() RETURNS trigger AS $$ BEGIN "
                           "IF EXISTS (SELECT 1 FROM ZR_STOCKSYSTEM.refused WHERE id = NEW.VW_idpch) THEN "
                           "RAISE EXCEPTION 'flag refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
        onReplica(QStringLiteral(
            "CREATE TRIGGER refuse_flag BEFORE UPDATE ON ZR_STOCKSYSTEM.vw_tesrig_ricev_Custom2 "
            "FOR EACH ROW EXECUTE PROCEDURE ZR_STOCKSYSTEM.refuse_flag()"));
    } else {
        onReplica(QStringLiteral("CREATE TABLE vw_tesrig_ricev_Custom2 ") + QLatin1String(kColumns));
        onReplica(QStringLiteral("CREATE TABLE refused (id INTEGER)"));
        // RAISE(ABORT) fails the UPDATE with the same text as the PostgreSQL trigger.
        onReplica(QStringLiteral("CREATE TRIGGER refuse_flag BEFORE UPDATE ON vw_tesrig_ricev_Custom2 "
                                 "WHEN EXISTS (SELECT 1 FROM refused WHERE id = NEW.VW_idpch) "
                                 "BEGIN SELECT RAISE(ABORT, 'flag refused'); END"));
    }
}

QString ReceiptFixture::view() const {
    return replica->peer() == OdbcPeer::PostgreSql ? QStringLiteral("ZR_STOCKSYSTEM.vw_tesrig_ricev_Custom2")
                                                   : QStringLiteral("vw_tesrig_ricev_Custom2");
}

QString ReceiptFixture::warehouse() const {
    return DemoInstallation(installation.home()).warehouseDatabase();
}

QString ReceiptFixture::documents() const {
    return DemoInstallation(installation.home()).documentsDatabase();
}

// Each call connects again from the connection string and runs a single statement.
void ReceiptFixture::onReplica(const QString& sql) {
    odbc::Connection c;
    c.connect(replica->connectionString());
    c.execute(sql);
}

void ReceiptFixture::refuseFlag(qint64 idpch) {
    const QString table = replica->peer() == OdbcPeer::PostgreSql ? QStringLiteral("ZR_STOCKSYSTEM.refused")
                                                                  : QStringLiteral("refused");
    // Refusals accumulate: each call adds one id, and allowFlags() removes them all.
    onReplica(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table).arg(idpch));
}

void ReceiptFixture::allowFlags() {
    onReplica(replica->peer() == OdbcPeer::PostgreSql ? QStringLiteral("DELETE FROM ZR_STOCKSYSTEM.refused")
                                                      : QStringLiteral("DELETE FROM refused"));
}

void ReceiptFixture::addReceipt(const Receipt& r) {
    odbc::Connection c;
    c.connect(replica->connectionString());
    odbc::Statement insert(
        c, QStringLiteral("INSERT INTO ") + view() +
               QStringLiteral(" (VW_idpch, c22_codsoc, c22_numlista, c22_dtcreazione, "
                              "c22_fltrasfhost, c22_tipolista, c22_codforn, c22_ragsocforn, "
                              "c22_numpallet, c22_codart, c22_barcode, c22_numDDA, VW_idraggpch) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Values bind by position, so they must follow the column order above. An absent transferred
    // value is bound as an integer NULL, which replicaColumn() shows as "-", the state of a
    // receipt never flagged.
    insert
        .bindAll({r.idpch, text(r.company), text(r.number), r.created,
                  r.transferred ? odbc::Value(*r.transferred) : odbc::Value::null(odbc::ValueType::Integer),
                  text(r.type), text(r.senderCode), text(r.senderName), text(r.pallet), text(r.item),
                  text(r.customerBarcode), text(r.numDDA), text(r.idraggpch)})
        .execute();
}

// Rows come back ordered by VW_idpch, each as "id=value" with "-" for NULL, so a test can compare
// a whole column against one QStringList.
QStringList ReceiptFixture::replicaColumn(const QString& column) {
    odbc::Connection c;
    c.connect(replica->connectionString());
    odbc::Statement select(
        c, QStringLiteral("SELECT VW_idpch, %1 FROM %2 ORDER BY VW_idpch").arg(column, view()));
    select.execute();
    QStringList values;
    while (select.fetch())
        values << QStringLiteral("%1=%2").arg(select.text(0),
                                              select.isNull(1) ? QStringLiteral("-") : select.text(1));
    return values;
}

qint64 ReceiptFixture::stage(const Staged& row) {
    // The next value of the ID_CORVELANEENTRATEREPLICA generator is used as both ID and
    // ID_EXPORTED_RECORD, since %1 appears twice.
    const qint64 id = scalar(
        mainArchive(), QStringLiteral("SELECT GEN_ID(ID_CORVELANEENTRATEREPLICA, 1) FROM RDB$DATABASE"));
    const auto quoted = [](const char* utf8) {
        // A null pointer writes SQL NULL; any other value is placed between quotes exactly as
        // given.
        return utf8 ? QStringLiteral("'%1'").arg(QString::fromUtf8(utf8)) : QStringLiteral("NULL");
    };
    const auto day = [](const std::optional<QDate>& d) {
        return d ? QStringLiteral("'%1'").arg(d->toString(Qt::ISODate)) : QStringLiteral("NULL");
    };
    // %8 fills both CRTSDOCS and CRTSARRIVED. The first arg() call takes nine values and fills %1
    // to %9. The lowest markers left are then %10 to %12, which the second call fills in order
    // with the item, the customer barcode and the courier.
    execute(mainArchive(),
            QStringLiteral(
                "INSERT INTO CORVELANEENTRATEREPLICA (ID, OPERATORE, RPTINNR, RPTINDATE, ARRIVALDATE, "
                "INBOUNDTYPE, SENDERNAMECODE, SENDERNAME, CRTSDOCS, CRTSARRIVED, BCZELKO, ITEMCODE, "
                "BCCUSTOMER, COURIERNAME, ID_EXPORTED_RECORD) VALUES (%1, 1, %2, %3, %4, %5, %6, %7, %8, "
                "%8, %9, %10, %11, %12, %1)")
                .arg(QString::number(id), quoted(row.number), day(row.date), day(row.arrival),
                     quoted(row.type), quoted(row.senderCode), quoted(row.senderName),
                     QString::number(row.crtsDocs), quoted(row.barcode))
                .arg(quoted(row.item), quoted(row.customerBarcode), quoted(row.courier)));
    return id;
}

} // namespace corvelane::test
