/*
 * Builds a sample installation under one home folder: the user database with one user and its path
 * parameters, the main archive, the documents, delivery, dispenser and warehouse databases with
 * sample rows, an SQLite file reached through ODBC that holds a shipment view and a receipt view,
 * a label layout and sample PDFs. create lays down the databases and their parameters; addSamples
 * adds the data the consoles work on. Each step looks for what is already there before writing,
 * and parameters that hold paths are overwritten while choices are kept, so both can run again on
 * an existing installation.
 */
#include "host/demo/DemoInstallation.h"

#include "frame/DbHelpers.h"
#include "frame/Installation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/ConnectionString.h"
#include "platform/odbc/Drivers.h"
#include "platform/odbc/Statement.h"
#include "platform/odbc/Transaction.h"
#include "replica/ReplicaFieldList.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <iterator>
#include <tuple>

// Q_INIT_RESOURCE has to be expanded outside any namespace, hence this file-level function; it
// registers the demo resources before installLabelLayout copies from them.
static void initDemoResources() {
    Q_INIT_RESOURCE(demo);
}

namespace corvelane {

namespace {

// Updates the user's parameter row first and inserts one only when the update touched no row, so a
// rerun replaces the value instead of adding a second row for the same parameter.
void setUserParameter(fb::Transaction& transaction, int user, const QString& company, const QString& name,
                      const QString& value) {
    fb::Statement update(transaction, "UPDATE TABSOFTDES SET VALORE = :VALORE WHERE UTENTE = :UTENTE "
                                      "AND INTESTAZIONE = :DITTA AND PARAMETRO = :PARAMETRO");
    update.set("VALORE", value).set("UTENTE", user).set("DITTA", company).set("PARAMETRO", name);
    update.execute();
    if (update.affectedRows() > 0)
        return;
    fb::Statement insert(transaction, "INSERT INTO TABSOFTDES (UTENTE, INTESTAZIONE, PARAMETRO, VALORE) "
                                      "VALUES (:UTENTE, :DITTA, :PARAMETRO, :VALORE)");
    insert.set("VALORE", value).set("UTENTE", user).set("DITTA", company).set("PARAMETRO", name);
    insert.execute();
}

// A global TABX parameter (UTENTE null) of any database with the host's TABX layout, in its
// TESTO or MEMO column. An existing value is overwritten only when `overwrite` is set: the
// demo's own paths follow the installation folder, choices the user may have changed stay.
void setGlobalParameter(fb::Transaction& transaction, const QString& name, const QString& value,
                        bool overwrite, const char* column = "TESTO") {
    // The column name is spliced into the SQL text, not bound, so callers pass only TESTO or MEMO.
    const QString valueColumn = QLatin1String(column);
    fb::Statement exists(transaction, "SELECT COUNT(*) FROM TABX WHERE NOME = :NOME AND UTENTE IS NULL");
    exists.set("NOME", name);
    // Existence is checked among the global rows only; a user's own row of the same name is
    // neither read nor changed.
    if (exists.scalarInt() > 0) {
        if (!overwrite)
            return;
        fb::Statement update(transaction,
                             QStringLiteral("UPDATE TABX SET %1 = :VALORE WHERE NOME = :NOME AND "
                                            "UTENTE IS NULL")
                                 .arg(valueColumn)
                                 .toStdString());
        update.set("VALORE", value).set("NOME", name);
        update.execute();
        return;
    }
    // New rows draw CODICE from the generator; UTENTE is not listed, so the row is written without
    // a user.
    fb::Statement insert(transaction, QStringLiteral("INSERT INTO TABX (CODICE, NOME, %1) "
                                                     "VALUES (GEN_ID(CODICETABXCOUNTER, 1), :NOME, :VALORE)")
                                          .arg(valueColumn)
                                          .toStdString());
    insert.set("NOME", name).set("VALORE", value);
    insert.execute();
}

// The Replica shipment view of the demo, as a table of an SQLite file: the sample shipments'
// cartons of the demo company, not yet numbered nor transferred, beside a carton already
// transferred and one of company "06" (whose cartons begin with "06").
void fillReplicaDatabase(odbc::Connection& replica) {
    // The table is created only when missing, so a file from an earlier run keeps its layout and
    // rows.
    replica.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS vw_tesrig_spedizione_Custom2 ("
        "cu2_codsoc VARCHAR(10), cu2_IdDateTime VARCHAR(30), cu2_DateExport DATE, cu2_fltrasfhost INTEGER, "
        "cu2_idspedizione VARCHAR(30), cu2_numbolla VARCHAR(30), cu2_ragsocdest VARCHAR(100), "
        "cu2_chiavecli1 VARCHAR(30), cu2_numordine VARCHAR(30), cu2_numcartone VARCHAR(30), "
        "cu2_numlista VARCHAR(30), cu2_raggruppamento VARCHAR(30), "
        "cu2_datadoc VARCHAR(8), cu2_codart VARCHAR(30), cu2_colore VARCHAR(30), cu2_qta INTEGER, "
        "cu2_indirizzo VARCHAR(100), cu2_cap VARCHAR(10), cu2_localita VARCHAR(60), cu2_provincia "
        "VARCHAR(2), "
        "cu2_nazione VARCHAR(2), cu2_dataspedizione VARCHAR(10))"));
    // Any row at all means the sample was written before, and nothing is added.
    odbc::Statement count(replica, QStringLiteral("SELECT COUNT(*) FROM vw_tesrig_spedizione_Custom2"));
    if (count.scalarInt() > 0)
        return;
    // One sample row; a null fileNumber leaves cu2_IdDateTime null, and transferred is written as
    // cu2_fltrasfhost.
    struct Row {
        const char *company, *fileNumber, *exported;
        int transferred;
        const char *shipment, *note, *consignee, *key, *order, *carton, *list, *grouping, *article, *colour;
        int quantity;
        const char *address, *postcode, *city, *province;
    };
    const char* company = DemoInstallation::kReplicaCompany;
    // Five untransferred cartons of the demo company, one already transferred, and one of company
    // "06" that a filter on the demo company should leave out.
    const Row rows[] = {
        {company, nullptr, "2024-03-05", 0, "SP-0001", "B-100", "Negozio Centro", "C001", "ORD-100",
         "DM0000001", "L-1", "G1", "SNK-01", "Nero", 3, "Via Roma 1", "20121", "Milano", "MI"},
        {company, nullptr, "2024-03-05", 0, "SP-0001", "B-100", "Negozio Centro", "C001", "ORD-101",
         "DM0000002", "L-1", "G1", "STV-07", "Marrone", 1, "Via Roma 1", "20121", "Milano", "MI"},
        {company, nullptr, "2024-03-05", 0, "SP-0002", "B-101", "Boutique Città Eterna", "C002", "ORD-102",
         "DM0000003", "L-1", "G1", "MOC-03", "Blu", 2, "Via del Corso 10", "00184", "Roma", "RM"},
        {company, nullptr, "2024-03-05", 0, "SP-0003", "B-102", "Negozio Centro", "C003", "ORD-103",
         "DM0000004", "L-2", "G1", "SNK-01", "Bianco", 1, "Via Roma 1", "20121", "Milano", "MI"},
        {company, nullptr, "2024-03-06", 0, "SP-0004", "B-103", "Outlet Torino", "C004", "ORD-104",
         "DM0000005", "L-2", "G2", "SND-11", "Verde", 2, "Corso Francia 200", "10121", "Torino", "TO"},
        {company, "202403011200", "2024-03-01", 1, "SP-0000", "B-099", "Negozio Centro", "C001", "ORD-099",
         "DM0000000", "L-0", "G1", "SNK-01", "Nero", 1, "Via Roma 1", "20121", "Milano", "MI"},
        {"06", nullptr, "2024-03-05", 0, "SP-0600", "B-600", "Calzaturificio Sei", "C600", "ORD-600",
         "0600000001", "L-6", "G6", "SNK-06", "Rosso", 1, "Via Verdi 6", "40121", "Bologna", "BO"},
    };
    // All seven rows go in within one ODBC transaction, committed after the loop.
    odbc::Transaction transaction(replica);
    // The insert names no columns, so the 22 bound values must follow the column order of CREATE
    // TABLE exactly; a column added there needs a value here in the same place.
    odbc::Statement insert(
        replica, QStringLiteral("INSERT INTO vw_tesrig_spedizione_Custom2 VALUES "
                                "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const Row& row : rows) {
        // Parsed once and reused three times: as the export date, as the document date in eight
        // digits year-month-day, and as the shipment date in ISO form.
        const QDate exported = QDate::fromString(QLatin1String(row.exported), Qt::ISODate);
        const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
        // The country is the same for every row; the second value is a null optional when the row
        // has no file number.
        insert.bindAll({text(row.company),
                        row.fileNumber ? std::optional<QString>(text(row.fileNumber)) : std::nullopt,
                        exported,
                        row.transferred,
                        text(row.shipment),
                        text(row.note),
                        text(row.consignee),
                        text(row.key),
                        text(row.order),
                        text(row.carton),
                        text(row.list),
                        text(row.grouping),
                        exported.toString(QStringLiteral("yyyyMMdd")),
                        text(row.article),
                        text(row.colour),
                        row.quantity,
                        text(row.address),
                        text(row.postcode),
                        text(row.city),
                        text(row.province),
                        QStringLiteral("IT"),
                        exported.toString(Qt::ISODate)});
        insert.execute();
    }
    transaction.commit();
}

// The Replica receipt view of the demo, beside the shipment view in the same SQLite file:
// two inbound documents of the demo company for the product the demo warehouse knows (a
// delivery from a supplier and a return from a shop), and a receipt already transferred.
void fillReceipts(odbc::Connection& replica) {
    // Same pattern as the shipment view: the table is created when missing and filled only while
    // empty.
    replica.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS vw_tesrig_ricev_Custom2 ("
        "c22_codsoc VARCHAR(20), c22_numlista VARCHAR(40), c22_dtcreazione TIMESTAMP, c22_dtingresso TIMESTAMP, "
        "c22_dtfatturazione TIMESTAMP, c22_tipolista VARCHAR(20), c22_codforn VARCHAR(40), "
        "c22_ragsocforn VARCHAR(100), c22_descrextra2 VARCHAR(100), c22_numordine VARCHAR(40), "
        "c22_chiaveforn1 VARCHAR(60), c22_dtlista TIMESTAMP, c22_ragsocvett VARCHAR(100), c22_autista VARCHAR(100), "
        "c22_targa VARCHAR(100), c22_dtconsegna TIMESTAMP, c22_numcontainer VARCHAR(40), c22_numbolla VARCHAR(40), "
        "c22_numDDA VARCHAR(20), c22_totqta INTEGER, c22_numpallet VARCHAR(40), c22_codart VARCHAR(60), "
        "c22_codartsecondario VARCHAR(60), c22_barcode VARCHAR(40), c22_brand VARCHAR(60), "
        "c22_articolobase VARCHAR(60), c22_descrart12 VARCHAR(200), c22_gruppomateriale VARCHAR(40), "
        "c22_descrart3 VARCHAR(100), c22_descrart5 VARCHAR(100), c22_schemaconfezionamentoIT VARCHAR(40), "
        "c22_marchio VARCHAR(60), c22_descradr VARCHAR(100), c22_qtacolli INTEGER, c22_vocedoganale VARCHAR(40), "
        "c22_valore VARCHAR(40), c22_cqdescr VARCHAR(100), c22_codqualita VARCHAR(40), "
        "c22_rlr_flprodriservabile VARCHAR(10), c22_codriserva VARCHAR(40), c22_descrextra1 VARCHAR(100), "
        "c22_numriga INTEGER, c22_sottoriga INTEGER, VW_idraggpch VARCHAR(20), VW_idpch INTEGER, "
        "c22_numasn VARCHAR(60), c22_fltrasfhost INTEGER)"));
    odbc::Statement count(replica, QStringLiteral("SELECT COUNT(*) FROM vw_tesrig_ricev_Custom2"));
    if (count.scalarInt() > 0)
        return;
    // id becomes VW_idpch; a null clientBarcode is written as a null c22_barcode.
    struct Row {
        int id;
        const char *number, *created, *type, *senderCode, *senderName, *carton, *clientBarcode;
        int transferred;
    };
    // Rows 1 and 2 form one supplier document with two cartons; row 3 has an empty sender code;
    // row 4 is already transferred.
    const Row rows[] = {
        {1, "E1001", "2026-12-10 00:00:00", "F", "FORN01", "Calzaturificio Demo", "DM1000001", "EAN-0001", 0},
        {2, "E1001", "2026-12-10 00:00:00", "F", "FORN01", "Calzaturificio Demo", "DM1000002", "EAN-0002", 0},
        {3, "E1002", "2026-12-11 00:00:00", "C", "", "Negozio Centro", "DM1000003", nullptr, 0},
        {4, "E0999", "2026-11-30 00:00:00", "F", "FORN01", "Calzaturificio Demo", "DM0999001", nullptr, 1},
    };
    odbc::Transaction transaction(replica);
    // Only these 16 columns are written; the remaining columns of the view are left to the table's
    // defaults.
    odbc::Statement insert(replica, QStringLiteral("INSERT INTO vw_tesrig_ricev_Custom2 (VW_idpch, VW_idraggpch, "
                                                   "c22_codsoc, c22_numlista, c22_dtcreazione, c22_dtingresso, "
                                                   "c22_tipolista, c22_codforn, c22_ragsocforn, c22_numDDA, c22_totqta, "
                                                   "c22_numpallet, c22_codart, c22_barcode, c22_ragsocvett, "
                                                   "c22_fltrasfhost) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                                   "?, ?)"));
    for (const Row& row : rows) {
        const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
        // Only the first ten characters, the date part, are parsed; the time is set to midnight
        // UTC, and the entry date is one day later.
        const QDateTime created(QDate::fromString(text(row.created).left(10), Qt::ISODate), QTime(0, 0), Qt::UTC);
        // The grouping id is "100" for ids 1 and 2 and id × 100 otherwise, e.g. "300" for id 3, so
        // the first two rows share a group. Every row gets DDA number "2", total quantity 2 and
        // article DEMOPROD01, the product addInboundParcels puts in the warehouse; the carton goes
        // into c22_numpallet.
        insert.bindAll({row.id, QString::number(row.id < 3 ? 100 : row.id * 100),
                        text(DemoInstallation::kReplicaCompany), text(row.number), created, created.addDays(1),
                        text(row.type), text(row.senderCode), text(row.senderName), QStringLiteral("2"), 2,
                        text(row.carton), QStringLiteral("DEMOPROD01"),
                        row.clientBarcode ? std::optional<QString>(text(row.clientBarcode)) : std::nullopt,
                        QStringLiteral("Corriere Demo"), row.transferred});
        insert.execute();
    }
    transaction.commit();
}

// A few postal codes, when the table has none.
void addPostcodes(fb::Transaction& transaction) {
    // Called for both the dispenser and the warehouse databases, each filled only while its own
    // table is empty.
    fb::Statement count(transaction, "SELECT COUNT(*) FROM CAP_PROVINCE");
    if (count.scalarInt() > 0)
        return;
    fb::Statement insert(transaction, "INSERT INTO CAP_PROVINCE (CAP, PROVINCIA) VALUES (:CAP, :PROVINCIA)");
    const char* rows[][2] = {{"20121", "MI"}, {"00184", "RM"}, {"10121", "TO"}, {"50122", "FI"},
                             {"80133", "NA"}, {"40121", "BO"}, {"30121", "VE"}, {"37121", "VR"}};
    for (const auto& row : rows) {
        insert.set("CAP", row[0]).set("PROVINCIA", row[1]);
        insert.execute();
    }
}

// One barcode range in the history of barcode assignments, covering the sample's cartons, so
// that the carton export offers them as its default range; a history already there stays.
void addBarcodeLog(fb::Transaction& transaction) {
    fb::Statement count(transaction, "SELECT COUNT(*) FROM LOG_GEN_BARCODE");
    if (count.scalarInt() > 0)
        return;
    fb::Statement insert(
        transaction, "INSERT INTO LOG_GEN_BARCODE (ID, DATA_ORA, OPERATORE, BARCODE_INIZIO, BARCODE_FINE) "
                     "VALUES (GEN_ID(ID_LOG_GEN_BARCODE_COUNTER, 1), CURRENT_TIMESTAMP, :OPERATORE, "
                     ":INIZIO, :FINE)");
    // The range DM0000001 to DM0000005 covers the five untransferred demo-company cartons of the
    // shipment view; the operator is the demo user number.
    insert.set("OPERATORE", DemoInstallation::kUserNumber)
        .set("INIZIO", QStringLiteral("DM0000001"))
        .set("FINE", QStringLiteral("DM0000005"));
    insert.execute();
}

// The label layout of the carton export, in the demo's "Directory bin"; a layout already
// there (perhaps edited) stays.
void installLabelLayout(const QString& binFolder) {
    // Resources are registered first, since the copy below reads from them.
    initDemoResources();
    const QString target = binFolder + QStringLiteral("Report/EticExpCorvelane.LBL");
    // An existing file, edited or not, is never replaced.
    if (QFile::exists(target))
        return;
    // The Report folder is created first; QFile::copy neither creates folders nor overwrites a
    // file.
    QDir().mkpath(binFolder + QStringLiteral("Report"));
    QFile::copy(QStringLiteral(":/demo/Report/EticExpCorvelane.LBL"), target);
    // A file copied out of Qt resources keeps their read-only permissions, so the owner's write
    // bit is added to keep the layout editable.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
}

// Contact lines, classifications and actions of the CRM, when the tables are empty.
void addContactTables(fb::Transaction& transaction) {
    fb::Statement lines(transaction, "SELECT COUNT(*) FROM LINCON");
    // Lines are written only when LINCON is empty; ORBI is the line addSamples names for the
    // export's contacts.
    if (lines.scalarInt() == 0) {
        fb::Statement insert(
            transaction,
            "INSERT INTO LINCON (CODICE, DESCRIZIONE, COLORE) VALUES (:CODICE, :DESCRIZIONE, :COLORE)");
        const std::tuple<const char*, const char*, int> rows[] = {{"SPED", "Spedizioni", 0x00FF8000},
                                                                  {"ORBI", "Export Orbitransit", 0x000080FF},
                                                                  {"RESI", "Resi", 0x000000FF}};
        for (const auto& [code, description, colour] : rows) {
            insert.set("CODICE", code).set("DESCRIZIONE", description).set("COLORE", colour);
            insert.execute();
        }
    }
    // CLASCON and AZCON share their columns, so one loop builds an insert per table and picks the
    // class rows or the action rows by the table's name; each table is filled only while empty.
    for (const char* table : {"CLASCON", "AZCON"}) {
        fb::Statement count(transaction, std::string("SELECT COUNT(*) FROM ") + table);
        if (count.scalarInt() > 0)
            continue;
        fb::Statement insert(transaction,
                             std::string("INSERT INTO ") + table +
                                 " (CODICE, DESCRIZIONE, DESCRIZIONE1) VALUES (:CODICE, :D, :D1)");
        const bool classes = std::string(table) == "CLASCON";
        // ESPORTAZIONE and INVIO are the class and action that addSamples names for the export's
        // contacts.
        const std::tuple<const char*, const char*, const char*> classRows[] = {
            {"IMP", "IMPORTAZIONE", "Importazione file CorveLane"},
            {"EXP", "ESPORTAZIONE", "Export per Orbitransit"},
            {"ORD", "DELL´ORDINE", "Riferito all´ordine del cliente"}};
        const std::tuple<const char*, const char*, const char*> actionRows[] = {
            {"INV", "INVIO", "Invio al partner"}, {"VER", "VERIFICA", "Verifica dei dati"}};
        // A generic lambda, since the two row arrays have different lengths and so different
        // types.
        const auto insertRows = [&](const auto& rows) {
            for (const auto& [code, description, detail] : rows) {
                // Descriptions go through fromUtf8 because some hold a non-ASCII accent; the code
                // is bound as it is.
                insert.set("CODICE", code)
                    .set("D", QString::fromUtf8(description))
                    .set("D1", QString::fromUtf8(detail));
                insert.execute();
            }
        };
        if (classes)
            insertRows(classRows);
        else
            insertRows(actionRows);
    }
}

// Shipments waiting for the Orbitransit export, when the demo has none yet: three shipments
// with their cartons, the cartons' stock rows (one carton has none) and one shipment without
// cartons.
void addOrbitransitShipments(fb::Transaction& transaction) {
    // Only rows with a shipment status count as present; rows without one do not stop the sample.
    fb::Statement existing(transaction, "SELECT COUNT(*) FROM CORVELANE WHERE STATUSSPEDIZIONE IS NOT NULL");
    if (existing.scalarInt() > 0)
        return;
    struct Shipment {
        const char *tracking, *customer, *order, *address, *postcode, *city, *province;
        int cartons;
    };
    // The third shipment has zero cartons: it gets a shipment row with weight and volume 0 and no
    // carton rows.
    const Shipment shipments[] = {
        {"TRK-0001", "Negozio Centro", "ORD-100", "Via Roma 1", "20121", "Milano", "MI", 2},
        {"TRK-0002", "Boutique Città Eterna", "ORD-102", "Via del Corso 10", "00184", "Roma", "RM", 3},
        {"TRK-0003", "Outlet Torino", "ORD-104", "Corso Francia 200", "10121", "Torino", "TO", 0},
    };
    // :CUSTOMER fills both the customer and the delivery address name; RETURNING gives the new ID
    // the carton rows point at.
    fb::Statement shipment(
        transaction,
        "INSERT INTO CORVELANE (ID, CORVELANE_NAME, STATUSSPEDIZIONE, TRACKING_NUMBER, CUSTOMER_NAME, "
        "ORDER_NUMBER, "
        "NAME_OF_DELIVERY_ADDRESS, ADDRESS, POSTAL_CODE, CITY, COUNTRY, COUNTRY_CODE, CUST_DELIV_PROVINCE, "
        "QUANTITY_SHIPPED_CARTOON, SHOULD_BE_SENT_ON_PALLET, GROSS_WEIGHT, VOLUME, BARCODE, "
        "DELIVERY_TO_ZELKOCARGO) "
        "VALUES (GEN_ID(IDCORVELANECOUNTER, 1), 'ORBI-DEMO', 'IN ESPORTA', :TRK, :CUSTOMER, :ORD, :CUSTOMER, "
        ":ADDRESS, "
        ":CAP, :CITY, 'Italia', 'IT', :PROV, :CARTONS, 0, :WEIGHT, :VOLUME, :BARCODE, CURRENT_DATE) "
        "RETURNING ID");
    fb::Statement carton(transaction, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICEZELKO) "
                                      "VALUES (:ID, :N, :LABEL)");
    fb::Statement stock(transaction,
                        "INSERT INTO CORVELANE_MAGAZZINO (ZELKOCARGO, REF_POSITION, PALLET, DATA, SERVICE) "
                        "VALUES (:LABEL, :POSITION, :PALLET, CURRENT_DATE, 'RS')");
    // The label counter runs across all shipments: the first gets ZK00000001 and ZK00000002, the
    // second ZK00000003 to ZK00000005, the third none.
    int label = 0;
    for (const Shipment& s : shipments) {
        // Weight and volume scale with the carton count: two cartons give 9.0 and 0.1, three give
        // 13.5 and 0.15; the customer goes through fromUtf8 for its accented letter, and
        // "TRK-0001" yields barcode "BC0001".
        shipment.set("TRK", s.tracking)
            .set("CUSTOMER", QString::fromUtf8(s.customer))
            .set("ORD", s.order)
            .set("ADDRESS", s.address)
            .set("CAP", s.postcode)
            .set("CITY", s.city)
            .set("PROV", s.province)
            .set("CARTONS", s.cartons)
            .set("WEIGHT", 4.5 * s.cartons)
            .set("VOLUME", 0.05 * s.cartons)
            .set("BARCODE",
                 QString::fromLatin1(s.tracking).replace(QLatin1String("TRK-"), QLatin1String("BC")));
        shipment.execute();
        // fetch reads the RETURNING row, which must happen before the ID is used by the carton
        // rows.
        shipment.fetch();
        const std::int64_t id = shipment.integer(0);
        for (int n = 1; n <= s.cartons; ++n) {
            // The label is zero-padded to eight digits, e.g. label 3 gives ZK00000003.
            const QString code = QStringLiteral("ZK%1").arg(++label, 8, 10, QLatin1Char('0'));
            carton.set("ID", id).set("N", n).set("LABEL", code);
            carton.execute();
            // Label 2, the first shipment's second carton, gets a carton row but no stock row.
            if (label == 2)
                continue; // a carton the warehouse has not registered
            // Position and pallet vary by label: 1 gives 93 on PLT-2, 3 gives 79 on PLT-2, 4 gives
            // 72 on PLT-1, 5 gives 65 on PLT-2.
            stock.set("LABEL", code)
                .set("POSITION", 100 - label * 7)
                .set("PALLET", QStringLiteral("PLT-%1").arg(label % 2 + 1));
            stock.execute();
        }
    }
}

// The Quercia depot's delivery notes, when the demo has none yet: two notes of one export
// identifier, for two consignees, with an item in two sizes.
void addQuerciaNotes(fb::Transaction& transaction) {
    // Guarded by DATI_SPEDIZ alone, while the DDT and RIGHEDDT rows below use fixed ids 9001 and
    // 9002.
    fb::Statement existing(transaction, "SELECT COUNT(*) FROM DATI_SPEDIZ");
    if (existing.scalarInt() > 0)
        return;
    // Each call builds, runs and drops a statement without parameters.
    const auto run = [&](const char* sql) { fb::Statement(transaction, sql).execute(); };
    // UPDATE OR INSERT ... MATCHING updates a customer or article with the same key instead of
    // adding a duplicate.
    run("UPDATE OR INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, NUMEROCIVICO, CAP, CITTA, PROVINCIA, "
        "CODICEPAESE, TELEFONO1, EMAIL) VALUES ('QRC001', 'Calzature Bianchi', 'Via Garibaldi', '12', "
        "'40121', 'Bologna', 'BO', 'IT', '051123456', 'ordini@bianchi.example') MATCHING (CODICE)");
    run("UPDATE OR INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, CODICEPAESE, "
        "TELEFONO1) VALUES ('QRC002', 'Scarpe Verdi', 'Corso Vittorio Emanuele 45', '80121', 'Napoli', "
        "'NA', 'IT', '081654321') MATCHING (CODICE)");
    // Sizes 38 and 39 are two rows of article ST100, keyed by code and extension.
    run("UPDATE OR INSERT INTO ANAMAG (CODICE, ESTENSIONE, CLASSIFICAZIONE3, CLASSIFICAZIONE4, DESCRIZIONE1, "
        "CODICE2) VALUES ('ST100', '38', 'ST100', 'NERO', 'Stivaletto pelle', '8000000000381') "
        "MATCHING (CODICE, ESTENSIONE)");
    run("UPDATE OR INSERT INTO ANAMAG (CODICE, ESTENSIONE, CLASSIFICAZIONE3, CLASSIFICAZIONE4, DESCRIZIONE1, "
        "CODICE2) VALUES ('ST100', '39', 'ST100', 'NERO', 'Stivaletto pelle', '8000000000398') "
        "MATCHING (CODICE, ESTENSIONE)");
    run("INSERT INTO DDT (ID, CODICECLIENTE, CODICEINTESTATARIOFATT, TOTALEIMPONIBILE, NDOCUMENTO, "
        "DATADOCUMENTO) VALUES (9001, 'QRC001', NULL, 240.50, 101, CURRENT_DATE)");
    // The second note has no taxable amount and names the first customer as its invoice holder.
    run("INSERT INTO DDT (ID, CODICECLIENTE, CODICEINTESTATARIOFATT, TOTALEIMPONIBILE, NDOCUMENTO, "
        "DATADOCUMENTO) VALUES (9002, 'QRC002', 'QRC001', 0, 102, CURRENT_DATE)");
    // Note 9001 carries sizes 38 and 39, note 9002 one line of size 39.
    run("INSERT INTO RIGHEDDT (CODICEDOCUMENTO, CODICEARTICOLO, ESTENSIONECODICE, QUANTITAINCIFRE) "
        "VALUES (9001, 'ST100', '38', 2)");
    run("INSERT INTO RIGHEDDT (CODICEDOCUMENTO, CODICEARTICOLO, ESTENSIONECODICE, QUANTITAINCIFRE) "
        "VALUES (9001, 'ST100', '39', 1)");
    run("INSERT INTO RIGHEDDT (CODICEDOCUMENTO, CODICEARTICOLO, ESTENSIONECODICE, QUANTITAINCIFRE) "
        "VALUES (9002, 'ST100', '39', 3)");
    // Both notes share the export identifier QRC-DEMO-01; only the first has a cash-on-delivery
    // amount and a note.
    run("INSERT INTO DATI_SPEDIZ (ID, ID_DOC, IDENTIFICATIVO_EXPORT, DATA_EXPORT, SOGGETTO_EXPORT, "
        "VALORECONTRASSEGNO, VALUTACONTRASSEGNO, NOTE1, RIF_ORD_DEST) VALUES (1, 9001, 'QRC-DEMO-01', "
        "CURRENT_DATE, 'QUERCIA', 120.00, 'EUR', 'Consegna al mattino', 'ORD-Q-1')");
    run("INSERT INTO DATI_SPEDIZ (ID, ID_DOC, IDENTIFICATIVO_EXPORT, DATA_EXPORT, SOGGETTO_EXPORT, "
        "RIF_ORD_DEST) VALUES (2, 9002, 'QRC-DEMO-01', CURRENT_DATE, 'QUERCIA', 'ORD-Q-2')");
}

// A one-page PDF with one line of text in a standard font, written byte by byte: the demo's
// stand-in for the documents an outside procedure leaves.
void writeSamplePdf(const QString& path, const QString& line) {
    // An existing file is kept as it is.
    if (QFileInfo::exists(path))
        return;
    // toLatin1 turns characters outside Latin-1 into '?', so the page shows only Latin-1 text.
    QByteArray text = line.toLatin1();
    // Backslashes are doubled before parentheses are escaped; the other order would double the
    // backslashes just added. Unescaped parentheses would end the PDF literal string early.
    text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
    // Sets font F1 at 24 points, moves to 72,760 in page units and shows the string.
    const QByteArray content = "BT /F1 24 Tf 72 760 Td (" + text + ") Tj ET\n";
    // Object numbers follow array order from 1: catalog 1, page tree 2, page 3, font 4, content 5;
    // the "n 0 R" references inside depend on this order.
    const QByteArray objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < qsizetype(std::size(objects)); ++i) {
        // Each object's byte offset is taken before the object is appended; the cross-reference
        // table lists these offsets.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // count + 1 entries: entry 0 is the free-list head, then one per object; with five objects the
    // section header is "0 6" and Size is 6.
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the byte offset where the xref keyword begins.
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    // A file that cannot be opened is skipped without an error.
    if (file.open(QIODevice::WriteOnly))
        file.write(pdf);
}

// The ZelkoDesk archive of the demo: a few delivery data types and collection types.
void fillZelkoDesk(fb::Transaction& transaction) {
    // Both tables are filled only when DATIDICONSEGNA is empty; TIPIINCASSO is not checked on its
    // own.
    fb::Statement count(transaction, "SELECT COUNT(*) FROM DATIDICONSEGNA");
    if (count.scalarInt() > 0)
        return;
    // Each row pairs the text shown to the operator with the value saved.
    fb::Statement data(transaction, "INSERT INTO DATIDICONSEGNA (ID, VALOREDATOESPOSTO, VALOREDATOSALVATO) "
                                    "VALUES (:ID, :SHOWN, :SAVED)");
    const std::tuple<int, const char*, const char*> rows[] = {
        {1, "Priority", "PRIORITY"},      {2, "TD 10:30", "TD1030"},
        {3, "TD 12:00", "TD1200"},        {4, "Preavviso telefonico", "TELCALL"},
        {5, "Appuntamento", "APPOINT"},   {6, "All-Risk", "ALLRISK"},
        {7, "Sponda idraulica", "SPONDA"}};
    for (const auto& [id, shown, saved] : rows) {
        data.set("ID", id).set("SHOWN", shown).set("SAVED", saved);
        data.execute();
    }
    fb::Statement types(transaction,
                        "INSERT INTO TIPIINCASSO (CODICE, DESCRIZIONE) VALUES (:CODICE, :DESCRIZIONE)");
    const std::pair<const char*, const char*> collections[] = {
        {"CASH", "Contanti alla consegna"}, {"COD", "Contrassegno"}, {"BON", "Bonifico anticipato"}};
    for (const auto& [code, description] : collections) {
        types.set("CODICE", code).set("DESCRIZIONE", description);
        types.execute();
    }
}

// An inbound document (document database) with its entry and four parcels, two of them in status "RS": what
// the section "Magazzino" writes into a warehouse file or copies directly.
constexpr int kDemoInboundDocument = 9001;

// Written to the documents database; its code 9001 is reused in the warehouse database as the
// entry id, the pallet code and the parcels' document.
void addInboundDocument(fb::Transaction& documents) {
    fb::Statement present(documents, "SELECT COUNT(*) FROM DOCSOL WHERE CODICE = :CODICE");
    present.set("CODICE", kDemoInboundDocument);
    if (present.scalarInt() > 0)
        return;
    // The header declares one pallet and four cartons, matching the pallet and four parcels
    // addInboundParcels writes.
    fb::Statement header(
        documents,
        "INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE, DATADOC, NUMERODOC, CMR_REF_FILE_1, "
        "REF_TRUCK1, SERVICE, TOTALEPALLET, NUMEROCARTONI, TARGACAMION) "
        "VALUES (:CODICE, :DEPOSITANTE, :DATA, '1001', 'CMR-1001', 'TRK-01', 'ST', 1, 4, 'AB123CD')");
    header.set("CODICE", kDemoInboundDocument)
        .set("DEPOSITANTE", DemoInstallation::kDepositor)
        .set("DATA", QDate(2026, 12, 1))
        .execute();
}

void addInboundParcels(fb::Transaction& warehouse) {
    // Presence is checked by the entry's id only; the pallet, product and parcels below follow it.
    fb::Statement present(warehouse, "SELECT COUNT(*) FROM INDOC WHERE ID = :ID");
    present.set("ID", kDemoInboundDocument);
    if (present.scalarInt() > 0)
        return;
    // Each statement passed here binds DEPOSITANTE; DOCUMENTO is bound only where the SQL has it,
    // which the product insert does not.
    const auto run = [&warehouse](const char* sql) {
        fb::Statement statement(warehouse, sql);
        statement.set("DEPOSITANTE", DemoInstallation::kDepositor);
        if (statement.hasParameter("DOCUMENTO"))
            statement.set("DOCUMENTO", kDemoInboundDocument);
        statement.execute();
    };
    run("INSERT INTO INDOC (ID, DEPOSITANTE, RIFDOCSOL, CAUSALE, CODICEFORNITOREPROVENIENZA) "
        "VALUES (:DOCUMENTO, :DEPOSITANTE, :DOCUMENTO, 'Fornitura F', 'FORN01')");
    // The pallet's code is the document code, which the parcels below reference through :DOCUMENTO
    // in their PALLET column.
    run("INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE, POSIZIONE) "
        "VALUES (:DOCUMENTO, 'PLTDEMO01', :DEPOSITANTE, '101')");
    // DEMOPROD01 is the article of the receipt view rows fillReceipts writes.
    run("INSERT INTO PRODCOL (CODICEPRODCOLLO, CODICEDEPOSITANTE, DESCRIZIONE, DESCRIZIONE2, "
        "CLASSIFICAZIONE2, "
        "VALORE, PESO, VOLUMEMCB, QUANTITAMERCEDEFAULT) "
        "VALUES ('DEMOPROD01', :DEPOSITANTE, 'Stivaletto nero', 'Assort. 36-41', 'SCARPE', 480.00, 6.500, "
        "0.045, 12)");
    fb::Statement parcel(
        warehouse, "INSERT INTO DETTCOLL (CODICECOLLO, DEPOSITANTE, CODICEABARRE, CODICEABARREDEP, PALLET, "
                   "PRODCOLLO, CODICEDOCUMENTOINGRESSO, STATUS, RIFERIMENTOSPEDIZIONE1, NUMEROORDINEDEP) "
                   "VALUES (:CODICE, :DEPOSITANTE, :ETICHETTA, :ETICHETTADEP, :DOCUMENTO, 'DEMOPROD01', "
                   ":DOCUMENTO, :STATUS, 'SPED-DEMO', 'ORD-DEMO')");
    // Parcel codes are document × 10 + i, 90011 to 90014, with labels ZKDEMO0001 to ZKDEMO0004;
    // parcels 1 and 2 get status RS, 3 and 4 IN.
    for (int i = 1; i <= 4; ++i)
        parcel.set("CODICE", kDemoInboundDocument * 10 + i)
            .set("DEPOSITANTE", DemoInstallation::kDepositor)
            .set("ETICHETTA", QStringLiteral("ZKDEMO%1").arg(i, 4, 10, QLatin1Char('0')))
            .set("ETICHETTADEP", QStringLiteral("DEP-DEMO-%1").arg(i))
            .set("DOCUMENTO", kDemoInboundDocument)
            .set("STATUS", i <= 2 ? "RS" : "IN")
            .execute();
}

// The entry pallet the quick transfer console names (PalletIngresso) stands on a storage
// position, as pallet positioning leaves it, so that the orders of the sample file find their
// parcels positioned. A pallet already placed keeps its position.
void positionEntryPallet(fb::Attachment& archive, fb::Attachment& warehouse) {
    // Nothing changes when the archive names no entry pallet.
    const QString label = globalParameter(archive, QStringLiteral("PalletIngresso"));
    if (label.isEmpty())
        return;
    QString position = globalParameter(archive, QStringLiteral("UbicazionePallet"));
    // A01 is also the free position addEntryPallet creates.
    if (position.isEmpty())
        position = QStringLiteral("A01");
    fb::Transaction transaction(warehouse);
    // COALESCE makes a null and an empty position alike, so only an unplaced pallet is moved.
    fb::Statement place(transaction,
                        "UPDATE PALLET SET POSIZIONE = :POSIZIONE WHERE SEGNAPALLET = :SEGNAPALLET "
                        "AND COALESCE(POSIZIONE, '') = ''");
    place.set("POSIZIONE", position).set("SEGNAPALLET", label);
    place.execute();
    transaction.commit();
}

} // namespace

// Made absolute and ended with '/', so paths built by appending names such as "user" or "bin/"
// land inside the home.
DemoInstallation::DemoInstallation(QString home) : m_home(std::move(home)) {
    m_home = QDir(m_home).absolutePath();
    if (!m_home.endsWith(QLatin1Char('/')))
        m_home += QLatin1Char('/');
}

// The depositor's sample inbound document, which parcel entry copies.
static void addSampleDocument(fb::Attachment& documents) {
    // The document insert and the generator step share this one transaction.
    fb::Transaction transaction(documents);
    fb::Statement exists(transaction, "SELECT COUNT(*) FROM DOCSOL WHERE CODICE = :CODICE");
    exists.set("CODICE", DemoInstallation::kSampleDocument);
    if (exists.scalarInt() == 0) {
        fb::Statement insert(transaction, "INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE, NUMERODOC, NOTE, CAUSALE, "
                                          "TIPODOC, NCOLLIDOCND, NCARTONIDOCND) VALUES (:CODICE, :DEP, 'CAMPIONE', "
                                          "'Documento campione per l''ingresso colli', 'ENTRATA', 'T', 1, 1)");
        insert.set("CODICE", DemoInstallation::kSampleDocument).set("DEP", DemoInstallation::kDepositor);
        insert.execute();
        // Codes drawn for new documents follow the sample's.
        fb::Statement counter(transaction, "SELECT GEN_ID(CODICEDOCSOLCOUNTER, 0) FROM RDB$DATABASE");
        // Raised to the sample's code only when lower, so the next drawn code is one above the
        // sample; a higher generator is left alone. It is checked only in the run that inserts the
        // document.
        if (counter.scalarInt() < DemoInstallation::kSampleDocument)
            documents.executeImmediate(
                transaction,
                "SET GENERATOR CODICEDOCSOLCOUNTER TO " + std::to_string(DemoInstallation::kSampleDocument));
    }
    transaction.commit();
}

// An active, free storage position of the warehouse, for pallet positioning.
static constexpr const char* kFreePosition = "A01";

// The entry pallet of the depositor with its storage position, and the depositor's
// document sign.
static void addEntryPallet(fb::Transaction& transaction) {
    // The pallet and its same-named position are created together, only when the pallet label is
    // missing.
    fb::Statement exists(transaction, "SELECT COUNT(*) FROM PALLET WHERE SEGNAPALLET = :SEGNA");
    exists.set("SEGNA", DemoInstallation::kEntryPallet);
    if (exists.scalarInt() == 0) {
        fb::Statement pallet(transaction, "INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE) "
                                          "VALUES (GEN_ID(CODICEPALLETCOUNTER, 1), :SEGNA, :DEP)");
        pallet.set("SEGNA", DemoInstallation::kEntryPallet).set("DEP", DemoInstallation::kDepositor);
        pallet.execute();
        // The position's code is the pallet label and it has IMPEGNOPROVVISORIO 1, unlike the free
        // position below, which has 0.
        fb::Statement position(transaction,
                               "INSERT INTO POSIZ (CODICE, IMPEGNOPROVVISORIO, ATTIVA, ESTENDIA) "
                               "VALUES (:SEGNA, 1, 1, 1)");
        position.set("SEGNA", DemoInstallation::kEntryPallet);
        position.execute();
    }
    // A second storage position, active and free, for pallet positioning to put the entry pallet on.
    fb::Statement free(transaction, "SELECT COUNT(*) FROM POSIZ WHERE CODICE = :CODICE");
    free.set("CODICE", kFreePosition);
    if (free.scalarInt() == 0) {
        fb::Statement position(transaction,
                               "INSERT INTO POSIZ (CODICE, IMPEGNOPROVVISORIO, ATTIVA, ESTENDIA, "
                               "APPARTAGGIO) VALUES (:CODICE, 0, 1, 1, 0)");
        position.set("CODICE", kFreePosition);
        position.execute();
    }
    // Only a null sign is set, so a sign already chosen stays; nothing changes when the depositor
    // is missing.
    fb::Statement sign(transaction, "UPDATE CLIENTIDEP SET SIGLASEGNADOC = :SIGLA WHERE CODICE = :DEP AND "
                                    "SIGLASEGNADOC IS NULL");
    sign.set("SIGLA", DemoInstallation::kDocumentSign).set("DEP", DemoInstallation::kDepositor);
    sign.execute();
}

// Steps run in order: folders, user database, label layout, main archive, host databases, archive
// parameters, the SQLite views, and last the entry pallet's position, which needs both archive and
// warehouse.
void DemoInstallation::create() {
    // bin and temp are the folders the user's parameters below point at.
    for (const char* folder : {"user", "dati", "bin", "temp", "import"})
        QDir().mkpath(m_home + QLatin1String(folder));
    const QString user = defaultDatabaseUser();
    const QString password = defaultDatabasePassword();

    fb::Attachment users;
    createOrUpgrade(users, userDatabase(), SchemaKind::UserDatabase, user, password);
    {
        fb::Transaction transaction(users);
        const QString company = QString::fromLatin1(kCompany);
        fb::Statement exists(transaction, "SELECT COUNT(*) FROM UTENTI WHERE CODICE = :CODICE");
        exists.set("CODICE", kUserNumber);
        // The user row is added only when its code is missing, with an empty password.
        if (exists.scalarInt() == 0) {
            fb::Statement insert(transaction, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) "
                                              "VALUES (:CODICE, :NOME, '', :DITTA)");
            insert.set("CODICE", kUserNumber)
                .set("NOME", QString::fromLatin1(kUserName))
                .set("DITTA", company);
            insert.execute();
        }
        // These three are rewritten on every run, so they follow the home folder if it moves.
        setUserParameter(transaction, kUserNumber, company, QStringLiteral("Archivio"), mainArchive());
        setUserParameter(transaction, kUserNumber, company, QStringLiteral("Directory bin"),
                         m_home + QStringLiteral("bin/"));
        setUserParameter(transaction, kUserNumber, company, QStringLiteral("Directory tabelle temporanee"),
                         m_home + QStringLiteral("temp/"));
        transaction.commit();
    }

    // The layout goes into the folder the user's "Directory bin" parameter names.
    installLabelLayout(m_home + QStringLiteral("bin/"));

    fb::Attachment archive;
    createOrUpgrade(archive, mainArchive(), SchemaKind::MainArchive, user, password);
    // The host databases exist before the archive's parameters below point at them.
    createHostDatabases(user, password);
    {
        fb::Transaction transaction(archive);
        // true overwrites the path parameters; the depositor, field list, company and carton sign
        // use false and keep values a user may have changed.
        setGlobalParameter(transaction, QStringLiteral("ArchivioLog"), warehouseDatabase(), true);
        setGlobalParameter(transaction, QStringLiteral("ArchivioSol"), documentsDatabase(), true);
        setGlobalParameter(transaction, QStringLiteral("DepositanteDepotrix"),
                           QString::fromLatin1(kDepositor), false);
        setGlobalParameter(transaction, QStringLiteral("ParametroConnReplica"), replicaConnectionString(),
                           true, "MEMO");
        // The inbound receipts come from the same Replica database.
        setGlobalParameter(transaction, QStringLiteral("ParametroConnReplicaInput"), replicaConnectionString(),
                           true, "MEMO");
        // The Import from Replica: the built-in field list as the settings form stores it,
        // the demo's company and carton prefix, and a folder for the Replica files.
        QString fields = ReplicaFieldList::forMemo(ReplicaFieldList::builtIn());
        // Apostrophes in the field list are replaced by the character 0x00B4 before it is stored.
        fields.replace(QLatin1Char('\''), QChar(0x00B4));
        setGlobalParameter(transaction, QStringLiteral("ParametroCampiReplica"), fields, false, "MEMO");
        setGlobalParameter(transaction, QStringLiteral("CodiceReplicaReplica"),
                           QString::fromLatin1(kReplicaCompany), false);
        setGlobalParameter(transaction, QStringLiteral("CodiceKTWReplica"), QString::fromLatin1(kCartonSign),
                           false);
        // Each folder is created before its path is stored.
        QDir().mkpath(replicaFolder());
        setGlobalParameter(transaction, QStringLiteral("DirFileReplica"), replicaFolder(), true);
        QDir().mkpath(querciaFolder());
        setGlobalParameter(transaction, QStringLiteral("DirFileQuercia"), querciaFolder(), true);
        // Written in the same transaction and committed with the parameters.
        addBarcodeLog(transaction);
        setGlobalParameter(transaction, QStringLiteral("ArchivioZelkoDesk"), zelkoDeskArchive(), true);
        transaction.commit();
    }
    // The connection uses the same string the archive stores for the views.
    odbc::Connection replica;
    replica.connect(replicaConnectionString());
    // The shipment view first, then the receipt view in the same file.
    fillReplicaDatabase(replica);
    fillReceipts(replica);
    {
        // The warehouse is attached only for this block; archive is still attached from above and
        // supplies the pallet label and position.
        fb::Attachment warehouse;
        warehouse.connect(warehouseDatabase().toStdString(), {user.toStdString(), password.toStdString()});
        positionEntryPallet(archive, warehouse);
    }
}

// Attaches each database itself instead of taking attachments from create.
void DemoInstallation::addSamples() {
    fb::Attachment archive;
    createOrUpgrade(archive, mainArchive(), SchemaKind::MainArchive, defaultDatabaseUser(),
                    defaultDatabasePassword());
    fb::Transaction transaction(archive);
    // The line, class and action named here are rows addContactTables writes; values set before
    // are kept.
    setGlobalParameter(transaction, QStringLiteral("LineaContExpOrbiTransit"), QStringLiteral("ORBI"), false);
    setGlobalParameter(transaction, QStringLiteral("ClassContExpOrbiTransit"), QStringLiteral("ESPORTAZIONE"),
                       false);
    setGlobalParameter(transaction, QStringLiteral("AzioneContExpOrbiTransit"), QStringLiteral("INVIO"),
                       false);
    setGlobalParameter(transaction, QStringLiteral("TitoloContExpOrbiTransit"),
                       QStringLiteral("Export Orbitransit"), false);
    // Contacts, export shipments and delivery notes go in with the parameters in one commit.
    addContactTables(transaction);
    addOrbitransitShipments(transaction);
    addQuerciaNotes(transaction);
    // The quick transfer console opens on the demo's sample document and entry pallet,
    // numbering its documents by the depositor's sign, so that the sample file goes through
    // product acquisition and parcel entry as it is.
    setGlobalParameter(transaction, QStringLiteral("CodiceDocCampione"), QString::number(kSampleDocument), false);
    setGlobalParameter(transaction, QStringLiteral("PalletIngresso"), QString::fromLatin1(kEntryPallet), false);
    setGlobalParameter(transaction, QStringLiteral("AssNumDocDaSegnaDoc"), QStringLiteral("1"), false);
    // The console's "Unione doppi PDF" shows beside "Packing list massivo".
    setGlobalParameter(transaction, QStringLiteral("ConfigPackListMass"), QStringLiteral("1"), false);
    transaction.commit();

    fb::Attachment documents;
    createOrUpgrade(documents, documentsDatabase(), SchemaKind::Documents, defaultDatabaseUser(),
                    defaultDatabasePassword());
    // Opens and commits its own transaction on documents.
    addSampleDocument(documents);
    fb::Attachment warehouse;
    createOrUpgrade(warehouse, warehouseDatabase(), SchemaKind::Warehouse, defaultDatabaseUser(),
                    defaultDatabasePassword());
    // One warehouse transaction holds the pallet rows and the PDF settings; setGlobalParameter
    // writes here to the warehouse's TABX.
    fb::Transaction pallets(warehouse);
    addEntryPallet(pallets);
    // PDF pairing by Debian's qpdf, with the sample shipments' double PDFs waiting.
    QDir().mkpath(doublePdfFolder());
    QDir().mkpath(packingListPdfFolder());
    setGlobalParameter(pallets, QStringLiteral("AbilitaPDFPkListEsterniDoppi"), QStringLiteral("1"), false);
    setGlobalParameter(pallets, QStringLiteral("FilePDFPkListEsterniDoppi"), doublePdfFolder(), true);
    setGlobalParameter(pallets, QStringLiteral("FilePDFPkListEsterni"), packingListPdfFolder(), true);
    setGlobalParameter(pallets, QStringLiteral("ModoPDFILL"), QStringLiteral("2"), false);
    // qpdf as found on PATH, else the fixed path; stored without overwrite.
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    setGlobalParameter(pallets, QStringLiteral("ProgrammaQPDF"),
                       qpdf.isEmpty() ? QStringLiteral("/usr/bin/qpdf") : qpdf, false);
    // The file names below use these prefixes: reference R1001 gives 01R1001.pdf and
    // PL_01R1001.pdf.
    setGlobalParameter(pallets, QStringLiteral("PrefissoDDTUnionePDF"), QStringLiteral("01"), false);
    setGlobalParameter(pallets, QStringLiteral("PrefissoPKLUnionePDF"), QStringLiteral("PL_01"), false);
    pallets.commit();
    // Each reference gets a note PDF and a packing list PDF in the double-PDF folder; existing
    // files stay.
    for (const QString& reference : sampleReferences()) {
        writeSamplePdf(QDir(doublePdfFolder()).filePath(QStringLiteral("01%1.pdf").arg(reference)),
                       QStringLiteral("Bolla %1").arg(reference));
        writeSamplePdf(QDir(doublePdfFolder()).filePath(QStringLiteral("PL_01%1.pdf").arg(reference)),
                       QStringLiteral("Packing list %1").arg(reference));
    }
}

// The sample references; addSamples writes two PDFs for each.
QStringList DemoInstallation::sampleReferences() {
    return {QStringLiteral("R1001"), QStringLiteral("R1002"), QStringLiteral("R1003"),
            QStringLiteral("R1004")};
}

QString DemoInstallation::replicaConnectionString() const {
    // The driver by its full path where Debian installed it, else by its registered name.
    const QString driver = odbc::installedDriver(QStringLiteral("libsqlite3odbc.so"));
    odbc::ConnectionString keys;
    // installedDriver gives an empty string when the library is not found, and then the registered
    // name SQLite3 is used.
    keys.set(QStringLiteral("DRIVER"), driver.isEmpty() ? QStringLiteral("SQLite3") : driver);
    keys.set(QStringLiteral("Database"), replicaDatabase());
    // Rows are read one at a time as they are fetched, not the whole result first.
    keys.set(QStringLiteral("StepAPI"), QStringLiteral("1"));
    // The keys rendered as one ODBC connection string.
    return keys.toOdbc();
}

// Each database is attached, its sample rows written in its own transaction and committed before
// the next one is opened.
void DemoInstallation::createHostDatabases(const QString& user, const QString& password) {
    fb::Attachment documents;
    createOrUpgrade(documents, documentsDatabase(), SchemaKind::Documents, user, password);
    {
        fb::Transaction transaction(documents);
        addInboundDocument(transaction);
        transaction.commit();
    }

    fb::Attachment zelkoDesk;
    createOrUpgrade(zelkoDesk, zelkoDeskArchive(), SchemaKind::ZelkoDesk, user, password);
    {
        fb::Transaction transaction(zelkoDesk);
        fillZelkoDesk(transaction);
        transaction.commit();
    }

    fb::Attachment dispenser;
    createOrUpgrade(dispenser, dispenserArchive(), SchemaKind::Dispenser, user, password);
    {
        fb::Transaction transaction(dispenser);
        // Postcodes go to the dispenser here and to the warehouse below.
        addPostcodes(transaction);
        // The demo depositor's carton sign belongs to a warehouse line (special parcels).
        fb::Statement line(transaction, "UPDATE OR INSERT INTO SIGLESEGNACARTONI (SIGLA, LINEA) "
                                        "VALUES (:SIGLA, 'DEMO') MATCHING (SIGLA)");
        line.set("SIGLA", kCartonSign);
        line.execute();
        transaction.commit();
    }

    fb::Attachment warehouse;
    createOrUpgrade(warehouse, warehouseDatabase(), SchemaKind::Warehouse, user, password);
    fb::Transaction transaction(warehouse);
    // The warehouse's own TABX names the dispenser archive, rewritten on every run.
    setGlobalParameter(transaction, QStringLiteral("ArchivioDispenser"), dispenserArchive(), true);
    fb::Statement depositor(transaction, "SELECT COUNT(*) FROM CLIENTIDEP WHERE CODICE = :CODICE");
    depositor.set("CODICE", kDepositor);
    // The depositor is inserted with its carton sign and every flag at 0, only when missing.
    if (depositor.scalarInt() == 0) {
        fb::Statement insert(transaction,
                             "INSERT INTO CLIENTIDEP (CODICE, SIGLASEGNACARTONE, ABILITA_CONTROLLI_EXIT, "
                             "ABILITA_CONS_QTA, ABILITAREQUESTEDPAIRS, CODICEDESTINATARIOFULL, "
                             "ESPLOSIONE_ALPI, ABILITAAUTOCALCSHIPMENTNO) "
                             "VALUES (:CODICE, :SIGLA, 0, 0, 0, 0, 0, 0)");
        insert.set("CODICE", kDepositor).set("SIGLA", kCartonSign);
        insert.execute();
    }
    addPostcodes(transaction);
    // Runs after the depositor row, which the entry, pallet, product and parcels name as
    // DEPOSITANTE.
    addInboundParcels(transaction);
    // One commit covers the parameter, depositor, postcodes and parcels.
    transaction.commit();
}

} // namespace corvelane
