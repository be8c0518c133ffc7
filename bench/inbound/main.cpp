// The inbound documents benchmark, each step on a fresh demo installation beside its floor
// measured in the same run on another one:
//   - staging: receipt rows of an SQLite Replica peer copied into CORVELANEENTRATEREPLICA and
//     flagged; the floor reads the same columns, inserts them and flags the rows with each
//     statement prepared once, without the already-staged lookup;
//   - import: documents of 50 cartons written into the three databases (the preview's checks,
//     the re-check and the writing); the floor writes the same rows with the same generators,
//     each statement prepared once, one two-phase transaction per document, without checks.
// The "run" script beside this file drives it.
//
//   corvelane-inbound-bench [ROWS DOCUMENTS]...   (default: 10000 40 50000 200)

#include "bench/support/BenchRun.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/GeneratorSource.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "platform/db/Attachment.h"
#include "platform/db/DistributedTransaction.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/ConnectionString.h"
#include "platform/odbc/Drivers.h"
#include "platform/odbc/Statement.h"
#include "platform/odbc/Transaction.h"
#include "replica/inbound/EntrateReplicaSession.h"
#include "replica/inbound/EntrateReplicaStaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace corvelane;

namespace {

// Cartons per document: replica row i belongs to document (i - 1) / 50 + 1, so rows 1 to 50 form
// R1 and row 51 opens R2. The import floor slices its staged rows by the same count.
constexpr int kCartons = 50;

// Replica columns and their staging columns: 'T' text, 'D' date-time, 'I' integer.
struct Column {
    // Column name in the replica view, used in makeReplica's CREATE TABLE and in the floor's
    // SELECT list.
    const char* replica;
    // Staging column of CORVELANEENTRATEREPLICA at the same position; quoted names such as
    // "STATUS" keep their quotes inside the floor's INSERT.
    const char* staging;
    // Sets the SQL type in makeReplica (TIMESTAMP, INTEGER, otherwise VARCHAR(100)) and picks
    // which getter and setter the floor uses for the value.
    char kind;
};
// 46 pairs, and position matters: the floor binds entry i to parameter :Pi and reads the key
// VW_idpch as entry 43 counted from zero, which is the size minus 3.
const Column kColumns[] = {
    {"c22_codsoc", "DEPOSITORLINE", 'T'},
    {"c22_numlista", "RPTINNR", 'T'},
    {"c22_dtcreazione", "RPTINDATE", 'D'},
    {"c22_dtingresso", "ARRIVALDATE", 'D'},
    {"c22_dtfatturazione", "FTDATE", 'D'},
    {"c22_tipolista", "INBOUNDTYPE", 'T'},
    {"c22_codforn", "SENDERNAMECODE", 'T'},
    {"c22_ragsocforn", "SENDERNAME", 'T'},
    {"c22_descrextra2", "SUBSENDERNAME", 'T'},
    {"c22_numordine", "NUMORDNR", 'T'},
    {"c22_chiaveforn1", "NUMORDRETURNNR", 'T'},
    {"c22_dtlista", "NUMORDDATE", 'D'},
    {"c22_ragsocvett", "COURIERNAME", 'T'},
    {"c22_autista", "REF1TRANSPORT", 'T'},
    {"c22_targa", "REF2TRANSPORT", 'T'},
    {"c22_numcontainer", "DOCTRANSPORTREF2", 'T'},
    {"c22_numbolla", "DOCTRANSPORTREF3", 'T'},
    {"c22_numDDA", "CRTSDOCS", 'I'},
    {"c22_totqta", "CRTSARRIVED", 'I'},
    {"c22_numpallet", "BCZELKO", 'T'},
    {"c22_codart", "ITEMCODE", 'T'},
    {"c22_codartsecondario", "ITEMCODE2", 'T'},
    {"c22_barcode", "BCCUSTOMER", 'T'},
    {"c22_brand", "BRAND", 'T'},
    {"c22_articolobase", "ARTICLE", 'T'},
    {"c22_descrart12", "DESCRIPTION", 'T'},
    {"c22_gruppomateriale", "PRODCODE", 'T'},
    {"c22_descrart3", "COLOUR", 'T'},
    {"c22_descrart5", "EXTRAINFO2", 'T'},
    {"c22_schemaconfezionamentoIT", "EXTRAINFO1", 'T'},
    {"c22_marchio", "SIZERUNC", 'T'},
    {"c22_descradr", "SIZERUND", 'T'},
    {"c22_qtacolli", "SKUCRTQTY", 'I'},
    {"c22_vocedoganale", "SKUVALUE", 'T'},
    {"c22_valore", "CRTVALUE", 'T'},
    {"c22_cqdescr", "\"STATUS\"", 'T'},
    {"c22_codqualita", "ANOMALY", 'T'},
    {"c22_rlr_flprodriservabile", "RESERVATION", 'T'},
    {"c22_codriserva", "RS", 'T'},
    {"c22_descrextra1", "PLTSHIPMENT", 'T'},
    {"c22_numriga", "\"ROW_NUMBER\"", 'I'},
    {"c22_sottoriga", "SUB_ROW_NUMBER", 'I'},
    {"VW_idraggpch", "ID_EXPORTED_DOCUMENT", 'I'},
    {"VW_idpch", "ID_EXPORTED_RECORD", 'I'},
    {"c22_numasn", "PLT_NAME", 'T'},
    {"c22_dtconsegna", "DOCTRANSPORTREF", 'T'},
};

// Builds the ODBC connection string for the SQLite file. The module gets the same string through
// the ParametroConnReplicaInput setting, so both sides connect the same way.
QString replicaString(const QString& file) {
    const QString driver = odbc::installedDriver(QStringLiteral("libsqlite3odbc.so"));
    odbc::ConnectionString keys;
    // If no installed driver library is found, the empty result falls back to the driver name
    // SQLite3.
    keys.set(QStringLiteral("DRIVER"), driver.isEmpty() ? QStringLiteral("SQLite3") : driver);
    keys.set(QStringLiteral("Database"), file);
    keys.set(QStringLiteral("StepAPI"), QStringLiteral("1"));
    // Each flag is its own unit of work: without this every one would wait for the disk.
    keys.set(QStringLiteral("SyncPragma"), QStringLiteral("OFF"));
    return keys.toOdbc();
}

// A Replica peer with `rows` receipts of company SOC, 50 cartons to a document.
void makeReplica(const QString& file, int rows) {
    // Removing the old file first lets CREATE TABLE succeed when an earlier size in the same run
    // left the file behind.
    QFile::remove(file);
    odbc::Connection c;
    c.connect(replicaString(file));
    QStringList columns;
    // Each column takes its type from kind. The flag column c22_fltrasfhost is added last and no
    // insert sets it, so it stays NULL, which the floor's IS NULL condition selects.
    for (const Column& col : kColumns)
        columns << QStringLiteral("%1 %2").arg(QLatin1String(col.replica),
                                               col.kind == 'D'   ? QStringLiteral("TIMESTAMP")
                                               : col.kind == 'I' ? QStringLiteral("INTEGER")
                                                                 : QStringLiteral("VARCHAR(100)"));
    c.execute(QStringLiteral("CREATE TABLE vw_tesrig_ricev_Custom2 (%1, c22_fltrasfhost INTEGER)")
                  .arg(columns.join(QStringLiteral(", "))));
    // All inserts run in one transaction that commits once at the end, not once per row.
    odbc::Transaction t(c);
    // Only twelve columns are filled. Every other replica column stays NULL, and the floor turns
    // those NULLs into setNull on the matching staging parameter.
    odbc::Statement insert(
        c, QStringLiteral("INSERT INTO vw_tesrig_ricev_Custom2 (VW_idpch, c22_codsoc, c22_numlista, "
                          "c22_dtcreazione, c22_tipolista, c22_codforn, c22_ragsocforn, "
                          "c22_numpallet, c22_codart, c22_numDDA, c22_totqta, VW_idraggpch) "
                          "VALUES (?, 'SOC', ?, ?, 'F', 'S1', 'Fornitore Uno', ?, 'DEMOPROD01', "
                          "'50', 50, ?)"));
    const QDateTime day(QDate(2026, 12, 10), QTime(0, 0), Qt::UTC);
    // Row i gets VW_idpch i, a list and grouping number from its document, and barcode KT followed
    // by i in eight digits. For example, i = 51 gives R2, KT00000051 and grouping 2.
    for (int i = 1; i <= rows; ++i)
        insert
            .bindAll({i, QStringLiteral("R%1").arg((i - 1) / kCartons + 1), day,
                      QStringLiteral("KT%1").arg(i, 8, 10, QLatin1Char('0')),
                      QString::number((i - 1) / kCartons + 1)})
            .execute();
    t.commit();
}

// One demo installation in its own folder, with the prompt handler, host context and data module
// that a step runs against.
struct Install {
    QString home;
    std::unique_ptr<bench::YesInteraction> ui = std::make_unique<bench::YesInteraction>();
    std::unique_ptr<TTabXForm> context;
    // Members are destroyed in reverse order. The data module, built on *context, goes first, then
    // the context, and last the ui the context was created with.
    std::unique_ptr<TDataModuleCorvelane> dataModule;

    explicit Install(const QString& folder) : home(folder) {
        // Wiping the folder first gives every step a fresh installation, even when an earlier size
        // already used the same folder.
        QDir(home).removeRecursively();
        DemoInstallation(home).create();
        // CORVELANE_HOME is set after the demo files exist and before the context and data module
        // are built, so both are created with this installation as home.
        qputenv("CORVELANE_HOME", home.toUtf8());
        context = createHostContext(*ui, DemoInstallation::kUserNumber, true);
        dataModule = std::make_unique<TDataModuleCorvelane>(*context);
        // The company code SOC and the barcode prefix KT match the rows makeReplica writes and the
        // values the floor's WHERE clause filters on.
        context->SettaValoreTabX(QStringLiteral("CodiceReplicaReplica"), QStringLiteral("SOC"), false);
        context->SettaValoreTabX(QStringLiteral("CodiceKTWReplica"), QStringLiteral("KT"), false);
    }
    // A fresh handle on the same folder, used to locate the warehouse and documents databases.
    DemoInstallation demo() const { return DemoInstallation(home); }
};

// Times the staging module on its own installation and replica file. A shortfall in staged or
// flagged rows is only reported on stderr; the time is returned anyway.
double stagingModule(const QString& folder, int rows) {
    Install install(folder + QStringLiteral("/stage-module"));
    const QString file = folder + QStringLiteral("/stage-module.db");
    makeReplica(file, rows);
    // The module is pointed at the replica file before timing starts. Building the installation
    // and the replica stays outside the clock.
    install.context->SettaValoreMTabX(QStringLiteral("ParametroConnReplicaInput"), replicaString(file),
                                      false);
    EntrateStagingResult result;
    const double s =
        bench::seconds([&] { result = EntrateReplicaStaging(*install.dataModule, *install.ui).run(); });
    if (result.staged != rows || result.flagged != rows)
        std::fprintf(stderr, "staging: %lld of %d staged, %lld flagged\n", qint64(result.staged), rows,
                     qint64(result.flagged));
    return s;
}

// The staging floor, on a separate installation and a replica of the same size. Unlike the module,
// connecting and building the statements happen inside the timed block.
double stagingFloor(const QString& folder, int rows) {
    Install install(folder + QStringLiteral("/stage-floor"));
    const QString file = folder + QStringLiteral("/stage-floor.db");
    makeReplica(file, rows);
    return bench::seconds([&] {
        odbc::Connection c;
        c.connect(replicaString(file));
        QStringList replica, staging, params;
        for (const Column& col : kColumns) {
            replica << QLatin1String(col.replica);
            staging << QLatin1String(col.staging);
            // Parameters are numbered by the list's current size, from :P0 for the first column to
            // :P45 for the last, which matches the index i used when binding.
            params << QStringLiteral(":P%1").arg(params.size());
        }
        // The insert runs on the context's main transaction. commitRetaining commits it once all
        // rows are in, before any flag is set.
        fb::Transaction& main = install.context->IBTransaction1();
        fb::Statement insert(
            main, QStringLiteral("INSERT INTO CORVELANEENTRATEREPLICA (ID, DATAORA, OPERATORE, %1) "
                                 "VALUES (GEN_ID(ID_CORVELANEENTRATEREPLICA, 1), CURRENT_TIMESTAMP, "
                                 "1, %2)")
                      .arg(staging.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")))
                      .toStdString());
        odbc::Statement select(
            c, QStringLiteral("SELECT %1 FROM vw_tesrig_ricev_Custom2 WHERE c22_codsoc = 'SOC' AND "
                              "(c22_fltrasfhost IS NULL OR c22_fltrasfhost<>1) AND "
                              "c22_numpallet LIKE 'KT%'")
                   .arg(replica.join(QStringLiteral(", "))));
        select.execute();
        std::vector<qint64> keys;
        while (select.fetch()) {
            // Each fetched row fills every parameter: NULL columns become setNull, dates go
            // through timestamp, integers through a 64-bit integer, and everything else as text.
            for (int i = 0; i < int(std::size(kColumns)); ++i) {
                const std::string name = "P" + std::to_string(i);
                if (select.isNull(i))
                    insert.setNull(name);
                else if (kColumns[i].kind == 'D')
                    insert.set(name, select.timestamp(i));
                else if (kColumns[i].kind == 'I')
                    insert.set(name, qint64(select.integer(i)));
                else
                    insert.set(name, select.text(i));
            }
            insert.execute();
            // The size minus 3 is index 43, the VW_idpch column, which is the key the flag UPDATE
            // below matches on.
            keys.push_back(select.integer(int(std::size(kColumns)) - 3));
        }
        // Staged rows are committed before the replica is touched, so no row is flagged while its
        // staging copy is still uncommitted.
        main.commitRetaining();
        odbc::Statement flag(
            c, QStringLiteral("UPDATE vw_tesrig_ricev_Custom2 SET c22_fltrasfhost = 1 WHERE VW_idpch = ?"));
        // Flags are set only after the SELECT has been read to the end, so no update touches the
        // replica table while its cursor is still open.
        for (const qint64 key : keys)
            flag.bind(0, key).execute();
    });
}

// `documents` documents of 50 cartons staged straight into the main archive.
void stageDocuments(fb::Attachment& archive, int documents) {
    // One transaction holds every staged row and commits once after the loop.
    fb::Transaction t(archive);
    fb::Statement insert(
        t, "INSERT INTO CORVELANEENTRATEREPLICA (ID, OPERATORE, RPTINNR, RPTINDATE, ARRIVALDATE, "
           "INBOUNDTYPE, SENDERNAMECODE, SENDERNAME, CRTSDOCS, CRTSARRIVED, BCZELKO, ITEMCODE, "
           "ID_EXPORTED_RECORD) VALUES (GEN_ID(ID_CORVELANEENTRATEREPLICA, 1), 1, :NR, "
           "'2026-12-10', '2026-12-11', 'F', 'S1', 'Fornitore Uno', 50, 50, :BC, 'DEMOPROD01', :REC)");
    // Row i, counted from 0, gets document R(i / 50 + 1), barcode KT followed by i + 1 in eight
    // digits, and exported record i + 1. With 2 documents there are 100 rows, and the last is R2,
    // KT00000100, record 100.
    for (int i = 0; i < documents * kCartons; ++i)
        insert.set("NR", QStringLiteral("R%1").arg(i / kCartons + 1))
            .set("BC", QStringLiteral("KT%1").arg(i + 1, 8, 10, QLatin1Char('0')))
            .set("REC", i + 1)
            .execute();
    t.commit();
}

// Times the module's session, with both start and acquire inside the clock; staging the rows
// happens before it. An imported count other than the one requested is only reported.
double importModule(const QString& folder, int documents) {
    Install install(folder + QStringLiteral("/import-module"));
    stageDocuments(install.context->IBDatabase1(), documents);
    EntrateAcquisitionResult result;
    const double s = bench::seconds([&] {
        EntrateReplicaSession session(*install.dataModule, *install.ui);
        session.start();
        result = session.acquire();
    });
    if (result.imported != documents)
        std::fprintf(stderr, "import: %d of %d documents\n", result.imported, documents);
    return s;
}

// The import floor, on its own installation with the same staged rows. The warehouse and documents
// attachments are opened inside the timed block.
double importFloor(const QString& folder, int documents) {
    Install install(folder + QStringLiteral("/import-floor"));
    stageDocuments(install.context->IBDatabase1(), documents);
    const DemoInstallation demo = install.demo();
    return bench::seconds([&] {
        fb::Attachment& archive = install.context->IBDatabase1();
        fb::Attachment warehouse, docs;
        warehouse.connect(demo.warehouseDatabase().toStdString(), bench::login());
        docs.connect(demo.documentsDatabase().toStdString(), bench::login());
        GeneratorSource warehouseCounters(warehouse), documentCounters(docs);
        std::vector<std::pair<qint64, QString>> cartons; // staging id, barcode
        {
            // The cartons are read in ID order, in a transaction that ends with this block, before
            // any write. Carton c of document d is entry d * 50 + c, so the second document, R2,
            // takes entries 50 to 99.
            fb::Transaction read(archive);
            fb::Statement select(read, "SELECT ID, BCZELKO FROM CORVELANEENTRATEREPLICA ORDER BY ID");
            select.execute();
            while (select.fetch())
                cartons.emplace_back(select.integer(0), select.text(1));
        }
        // Every statement below is prepared once on the transaction that spans the three
        // databases. commit is called after each document, so a document's rows in all three
        // databases are committed together.
        fb::DistributedTransaction whole({&archive, &warehouse, &docs});
        fb::Statement docsol(
            whole.on(docs),
            "INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE, DATADOC, NUMERODOC, SEGNADOC, CAUSALE, "
            "CODICEFORNITOREPROVENIENZA, SOSPESO, NUMEROCARTONI, DATACREAZIONEDOCENTRATA, "
            "DATAARRIVOMERCE, NUMEROCARTONIARRIVATI, NCOLLIDOCND, NCARTONIDOCND, STAMPATO) VALUES "
            "(:C, 'DEMO', '2026-12-10', :NR, :SEGNA, 'Fornitura F', 'S1', 0, 50, '2026-12-10', "
            "'2026-12-11', 50, 1, 0, 0)");
        fb::Statement supplier(whole.on(warehouse),
                               "SELECT COUNT(*) FROM FORNITORI WHERE CODICEDEPOSITANTE = 'DEMO' "
                               "AND CODICE = 'S1'");
        fb::Statement addSupplier(whole.on(warehouse),
                                  "INSERT INTO FORNITORI (CODICEDEPOSITANTE, CODICE, "
                                  "RAGIONESOCIALE) VALUES ('DEMO', 'S1', 'Fornitore Uno')");
        fb::Statement indoc(
            whole.on(warehouse),
            "INSERT INTO INDOC (ID, DEPOSITANTE, DATADOC, NUMERODOC, TIPODOCUMENTO, RIFDOCSOL, CAUSALE, "
            "CODICEFORNITOREPROVENIENZA, SOSPESO, NUMEROCARTONI, DATACREAZIONEDOCENTRATA, "
            "DATAARRIVOMERCE, NUMEROCARTONIARRIVATI, NCOLLIDOCND, NCARTONIDOCND) VALUES (:ID, 'DEMO', "
            "'2026-12-10', :NR, 'T', :DOC, 'Fornitura F', 'S1', 0, 50, '2026-12-10', '2026-12-11', "
            "50, 1, 0)");
        fb::Statement parcel(
            whole.on(warehouse),
            "INSERT INTO DETTCOLL (CODICECOLLO, DEPOSITANTE, PALLET, PRODCOLLO, CODICEABARRE, "
            "DATAULTIMAMODIFICA, ENTRATO, USCITO, STAMPATAETICHETTA, OP1, OP2, TIPOCOLLO, "
            "CODICEDOCUMENTOINGRESSO, SCOMPOSTO, INGRESSOCONDESTNOASS) VALUES (:C, 'DEMO', NULL, "
            "'DEMOPROD01', :BC, CURRENT_DATE, 1, 0, 0, 1, 1, 'A', :IN, 0, 1)");
        fb::Statement movement(
            whole.on(warehouse),
            "INSERT INTO MOVCOL (CODICE, CAUSALE, DATA, NSEQUENZA, DEPOSITANTE, CODICECOLLO, "
            "DATADOC, NDOC, OP1) VALUES (GEN_ID(CODICEMOVCOLCOUNTER,1), 'IN', '2026-12-11', :SEQ, "
            "'DEMO', :C, '2026-12-10', :NR, 1)");
        fb::Statement staged(
            whole.on(archive),
            "UPDATE CORVELANEENTRATEREPLICA SET ID_DOC_ENTRATA_DEPOTRIX = :DOC WHERE ID = :ID");
        for (int d = 0; d < documents; ++d) {
            const QString number = QStringLiteral("R%1").arg(d + 1);
            // The supplier count runs for every document. The first document adds S1 when the
            // warehouse lacks it; later documents find it and skip the insert.
            if (supplier.scalarInt() == 0)
                addSupplier.execute();
            // The documents counter supplies the DOCSOL code. The same code is its SEGNADOC text,
            // INDOC's RIFDOCSOL, and the document id written back onto each staged row.
            const qint64 code = documentCounters.next(QStringLiteral("CODICEDOCSOLCOUNTER"));
            docsol.set("C", code).set("NR", number).set("SEGNA", QString::number(code)).execute();
            const qint64 in = warehouseCounters.next(QStringLiteral("IDINDOCCOUNTER"));
            indoc.set("ID", in).set("NR", number).set("DOC", code).execute();
            // One movement sequence per document, shared by all 50 of its MOVCOL rows.
            const qint64 sequence = warehouseCounters.next(QStringLiteral("NSEQUENZAMOVCOLCOUNTER"));
            for (int c = 0; c < kCartons; ++c) {
                const auto& [id, barcode] = cartons[std::size_t(d * kCartons + c)];
                // Each carton gets its own parcel code, used by both its DETTCOLL row and its
                // movement.
                const qint64 parcelCode = warehouseCounters.next(QStringLiteral("CODICECOLLOCOUNTER"));
                parcel.set("C", parcelCode).set("BC", barcode).set("IN", in).execute();
                movement.set("SEQ", sequence).set("C", parcelCode).set("NR", number).execute();
                staged.set("DOC", code).set("ID", id).execute();
            }
            whole.commit();
        }
    });
}

// Prints one result row. The ratio is module time over floor time, so 1.50 means the module took
// half as long again as its floor.
void line(const char* step, int size, double module, double floor) {
    std::printf("%-8s %8d %10.3f %10.3f %7.2f\n", step, size, module, floor, module / floor);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Formats::applyModuleFormats();
    // Arguments are read in pairs of rows and documents. A trailing unpaired argument is ignored,
    // and text that is not a number becomes 0 through atoi.
    std::vector<std::pair<int, int>> sizes;
    for (int i = 1; i + 1 < argc; i += 2)
        sizes.emplace_back(std::atoi(argv[i]), std::atoi(argv[i + 1]));
    if (sizes.empty())
        sizes = {{10000, 40}, {50000, 200}};
    // Every installation and replica file lives in this temporary folder, which is removed when it
    // goes out of scope at the end of main.
    QTemporaryDir folder;
    std::printf("%-8s %8s %10s %10s %7s\n", "step", "size", "module s", "floor s", "ratio");
    std::vector<double> staging, import;
    for (const auto& [rows, documents] : sizes) {
        // For every size pair, module and floor each build their own installation, module first.
        const double sm = stagingModule(folder.path(), rows), sf = stagingFloor(folder.path(), rows);
        line("staging", rows, sm, sf);
        const double im = importModule(folder.path(), documents), imf = importFloor(folder.path(), documents);
        line("import", documents, im, imf);
        // Only module times are kept for the growth line; floor times are printed and then
        // dropped.
        staging.push_back(sm);
        import.push_back(im);
    }
    // Growth compares the last size with the first and scales both steps by rows. The defaults
    // give x5.0, because 50000 / 10000 equals 200 / 40.
    if (sizes.size() >= 2)
        std::printf("growth x%.1f in size: staging x%.2f, import x%.2f\n",
                    double(sizes.back().first) / sizes.front().first, staging.back() / staging.front(),
                    import.back() / import.front());
    std::printf("target: module within 2 times its floor, growth close to linear\n");
    return 0;
}
