// The warehouse entry benchmark: a generated acquired file (ten cartons a shipment, a product
// every five cartons) on a fresh demo installation, then product acquisition and parcel entry
// run through the command line ("import-products", "enter-parcels"), each beside its floor
// measured in the same run on a copy of the same installation: the same inserts and updates,
// each statement prepared once, one transaction per database, no checks and no lookups. The
// "run" script beside this file drives it.
//
//   corvelane-entry-bench [SHIPMENTS...]      (default: 500 5000 50000)

#include "bench/support/BenchRun.h"
#include "frame/Formats.h"
#include "frame/Installation.h"
#include "host/demo/DemoInstallation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/Decimal.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

using namespace corvelane;
using Stopwatch = std::chrono::steady_clock;

namespace {

// Each shipment holds ten cartons, and a product spans five consecutive cartons counted across the
// whole file, so every shipment carries two products: 500 shipments give 5000 cartons and 1000
// products.
constexpr int kCartonsPerShipment = 10;
constexpr int kCartonsPerProduct = 5;
// The CORVELANE_NAME given to the generated file, passed to both commands and matched in every
// floor's WHERE clause, so all of them work on the same rows.
const char* kFile = "BENCH";

// Runs one statement in a transaction of its own and commits it at once, for the single setup rows
// outside the archive's batch.
void execute(fb::Attachment& database, const char* sql) {
    fb::Transaction t(database);
    database.executeImmediate(t, sql);
    t.commit();
}

// The acquired file and what parcel entry needs: a sample document, an entry pallet, the
// console's saved inputs; serials are the client barcodes, one a carton.
void install(const QString& home, int shipments) {
    // The home is removed before the demo creates it, so every size starts from a fresh
    // installation with nothing left from the previous size.
    QDir(home).removeRecursively();
    DemoInstallation demo(home);
    demo.create();
    fb::Attachment archive;
    archive.connect(demo.mainArchive().toStdString(), bench::login());
    {
        fb::Transaction t(archive);
        // ID is bound to both ID and PROG_NR, so a shipment's progressive number equals its key.
        fb::Statement master(t, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, REF_TRUCK) "
                                "VALUES (:ID, :NAME, :ID, 'TRK1')");
        fb::Statement carton(t,
                             "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, MODEL, "
                             "COLOR, PRODUCT, ASS_CODE, ASSORTMENT, PAIRS_QTY, DESCRIPTION, "
                             "INSURANCE_VALUE_DEP_DETAIL, BARCODE_CLIENT) VALUES (:ID, :PROG, :CODE, :MODEL, "
                             "'Nero', 'P1', 'A12', 'Assortimento', 12, 'Scarpa', :VALUE, :SERIAL)");
        // The loop binds only ID, so NAME bound here serves every execute of the master statement.
        master.set("NAME", QString::fromLatin1(kFile));
        // n counts cartons from 0 across all shipments; it drives both the product and the serial.
        int n = 0;
        for (int s = 1; s <= shipments; ++s) {
            master.set("ID", s).execute();
            for (int c = 1; c <= kCartonsPerShipment; ++c, ++n) {
                // For n = 12: product 2, CODE "P0000002", MODEL "M2", VALUE 12, SERIAL
                // "S000000012"; serials are unique per carton, while each product code repeats on
                // five cartons.
                const int product = n / kCartonsPerProduct;
                carton.set("ID", s)
                    .set("PROG", c)
                    .set("CODE", QStringLiteral("P%1").arg(product, 7, 10, QLatin1Char('0')))
                    .set("MODEL", QStringLiteral("M%1").arg(product % 997))
                    .set("VALUE", Decimal(product % 100 + 10))
                    .set("SERIAL", QStringLiteral("S%1").arg(n, 9, 10, QLatin1Char('0')))
                    .execute();
            }
        }
        // The saved inputs take their codes from the generator. "900" is the sample document
        // inserted below and "PAL1" is the pallet mark, and floorParcels relies on both.
        fb::Statement key(t, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                             ":NOME, :TESTO)");
        for (const auto& [name, value] :
             {std::pair{"CodiceDocCampione", "900"}, std::pair{"PalletIngresso", "PAL1"},
              std::pair{"AssNumDocDaSegnaDoc", "1"}, std::pair{"SorgenteBarcode", "1"}})
            key.set("NOME", QString::fromLatin1(name)).set("TESTO", QString::fromLatin1(value)).execute();
        // Master rows, cartons and inputs are committed together, before the other two databases
        // are touched.
        t.commit();
    }
    fb::Attachment documents;
    documents.connect(demo.documentsDatabase().toStdString(), bench::login());
    // This is the sample document that floorParcels copies by CODICE = 900.
    execute(documents, "INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE, NOTE, CAUSALE) "
                       "VALUES (900, 'DEMO', 'Campione', 'ENT')");
    fb::Attachment warehouse;
    warehouse.connect(demo.warehouseDatabase().toStdString(), bench::login());
    // The pallet with code 1 and mark PAL1 is the one that floorParcels writes into every parcel
    // and later marks as entered, along with its POSIZ row.
    execute(warehouse, "INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE) VALUES (1, 'PAL1', 'DEMO')");
    execute(warehouse, "INSERT INTO POSIZ (CODICE, IMPEGNOPROVVISORIO) VALUES ('PAL1', 1)");
    // With no WHERE clause, this sets the mark on every CLIENTIDEP row.
    execute(warehouse, "UPDATE CLIENTIDEP SET SIGLASEGNADOC = 'DX'");
}

// Wall-clock seconds of a child run, and its peak resident size taken from ru_maxrss, which the
// table prints as kB.
struct Run {
    double seconds = 0;
    long peakKb = 0;
};

// The command line program on `home`, timed, with its peak resident memory.
Run commandLine(const QString& home, const QStringList& arguments) {
    // The program is the executable named corvelane in this benchmark's own directory. The home
    // and user options come first, then the step's arguments.
    std::vector<std::string> args{
        (QCoreApplication::applicationDirPath() + QStringLiteral("/corvelane")).toStdString(), "--home",
        home.toStdString(), "--user", "1"};
    for (const QString& a : arguments)
        args.push_back(a.toStdString());
    // argv points into the strings held by args, so args must stay alive and unchanged until the
    // spawn has been made.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null so its messages do not mix into the table; its
    // standard error is left as it is.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so process start-up is counted in the module time.
    const auto start = Stopwatch::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", argv[0]);
    int status = 0;
    rusage usage{};
    // wait4 blocks until the child exits and fills usage with that child's resources, which is
    // where the peak memory comes from.
    wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    const double seconds = std::chrono::duration<double>(Stopwatch::now() - start).count();
    // A crash or a non-zero exit aborts the whole benchmark, naming the step by its first
    // argument.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s did not complete", qPrintable(arguments.first()));
    return {seconds, usage.ru_maxrss};
}

// The floor of product acquisition: the file's distinct products read, each inserted into
// ORSETACOD and PRODCOL, the file flagged.
void floorProducts(fb::Attachment& archive, fb::Attachment& warehouse) {
    // Reads and the final flag run in the archive transaction, and all inserts and updates run in
    // the warehouse one; nothing is committed until the end.
    fb::Transaction read(archive);
    fb::Transaction write(warehouse);
    // DISTINCT covers BARCODE_CLIENT, which is unique per carton, so one row comes back per carton
    // rather than per product; ordering by product code puts a product's rows next to each other.
    fb::Statement source(read,
                         "SELECT DISTINCT B.CODICE10_ORSETA, B.MODEL, B.PRODUCT, B.COLOR, B.ASS_CODE, "
                         "B.ASSORTMENT, B.PAIRS_QTY, B.DESCRIPTION, B.INSURANCE_VALUE_DEP_DETAIL, "
                         "B.BARCODE_CLIENT FROM CORVELANE A JOIN CORVELANE_COLLI B ON A.ID = B.ID_PRATICA "
                         "WHERE A.CORVELANE_NAME = :NAME ORDER BY B.CODICE10_ORSETA");
    fb::Statement orsetacod(write,
                            "INSERT INTO ORSETACOD (ID, NOMEFILEINIZIALE, NOMEULTIMOFILE, BAR10, ARTICLE, "
                            "PRODCODE, COLOUR, SIZERUNC, SIZERUND, X, DESCRIPTION, BARCODECLIENT, "
                            "INSURANCEVAL) VALUES (GEN_ID(IDORSETACODCOUNTER, 1), :NAME, :NAME, :BAR10, "
                            ":ARTICLE, :PRODCODE, :COLOUR, :SIZERUNC, :SIZERUND, :X, :DESCRIPTION, "
                            ":BARCODECLIENT, :INSURANCEVAL)");
    fb::Statement prodcol(write,
                          "INSERT INTO PRODCOL (CODICEPRODCOLLO, CODICEDEPOSITANTE, DESCRIZIONE, "
                          "DESCRIZIONE2, CLASSIFICAZIONE1, CLASSIFICAZIONE2, CLASSIFICAZIONE3, OP1, OP2, "
                          "ARTICOLO, VALORE) VALUES (:CODICE, 'DEMO', :DESCRIZIONE, :DESCRIZIONE2, :CLASS1, "
                          ":CLASS2, :CLASS3, 1, 1, :ARTICOLO, :VALORE)");
    // The rows come ordered by product: a product's later rows update its first (the lookup
    // is the module's work, not the floor's).
    fb::Statement orsetacodUpdate(write,
                                  "UPDATE ORSETACOD SET NOMEULTIMOFILE = :NAME, ARTICLE = :ARTICLE, "
                                  "PRODCODE = :PRODCODE, COLOUR = :COLOUR, SIZERUNC = :SIZERUNC, SIZERUND = "
                                  ":SIZERUND, X = :X, DESCRIPTION = :DESCRIPTION, BARCODECLIENT = "
                                  ":BARCODECLIENT, INSURANCEVAL = :INSURANCEVAL WHERE BAR10 = :BAR10");
    fb::Statement prodcolUpdate(
        write, "UPDATE PRODCOL SET DESCRIZIONE = :DESCRIZIONE, DESCRIZIONE2 = :DESCRIZIONE2, "
               "CLASSIFICAZIONE1 = :CLASS1, CLASSIFICAZIONE2 = :CLASS2, CLASSIFICAZIONE3 = "
               ":CLASS3, ARTICOLO = :ARTICOLO, VALORE = :VALORE, OP2 = 1 WHERE "
               "CODICEPRODCOLLO = :CODICE AND CODICEDEPOSITANTE = 'DEMO'");
    // The names are bound once before the loop and then shared by every execute.
    orsetacod.set("NAME", QString::fromLatin1(kFile));
    orsetacodUpdate.set("NAME", QString::fromLatin1(kFile));
    source.set("NAME", QString::fromLatin1(kFile));
    source.execute();
    // last holds the previous row's product code, so a row is a repeat only when it directly
    // follows the same code, which the ORDER BY guarantees.
    QString last;
    while (source.fetch()) {
        // With the generated file, P0000000 arrives five times: the first row inserts into
        // ORSETACOD and PRODCOL, and the next four update those rows by code.
        const bool again = source.text(0) == last;
        last = source.text(0);
        fb::Statement& o = again ? orsetacodUpdate : orsetacod;
        o.set("BAR10", source.optText(0))
            .set("ARTICLE", source.optText(1))
            .set("PRODCODE", source.optText(2))
            .set("COLOUR", source.optText(3))
            .set("SIZERUNC", source.optText(4))
            .set("SIZERUND", source.optText(5))
            .set("X", source.optInteger(6))
            .set("DESCRIPTION", source.optText(7))
            .set("INSURANCEVAL", source.optDecimal(8))
            .set("BARCODECLIENT", source.optText(9))
            .execute();
        fb::Statement& p = again ? prodcolUpdate : prodcol;
        // DESCRIZIONE joins model and colour with a space, for example "M2 Nero".
        p.set("CODICE", source.optText(0))
            .set("DESCRIZIONE", source.text(1) + QLatin1Char(' ') + source.text(3))
            .set("DESCRIZIONE2", source.optText(5))
            .set("CLASS1", source.optText(7))
            .set("CLASS2", source.optText(2))
            .set("CLASS3", source.optText(4))
            .set("ARTICOLO", source.optText(1))
            .set("VALORE", source.optDecimal(8))
            .execute();
    }
    // The cursor is closed before the flag update runs in the same read transaction.
    source.closeCursor();
    fb::Statement flag(read, "UPDATE CORVELANE SET TRASFERITOPRODCOL = 1, DATATRASFPRODCOL = CURRENT_DATE "
                             "WHERE CORVELANE_NAME = :NAME");
    flag.set("NAME", QString::fromLatin1(kFile)).execute();
    // The two commits are separate, so the warehouse rows are committed before the archive's flag,
    // with nothing tying the two together.
    write.commit();
    read.commit();
}

// The floor of parcel entry: one document copied from the sample with its inbound document,
// every carton a parcel with its movement, the pallet marked, the file flagged.
void floorParcels(fb::Attachment& archive, fb::Attachment& warehouse, fb::Attachment& documents) {
    // There is one transaction per database, all committed only after every carton has been
    // entered.
    fb::Transaction main(archive);
    fb::Transaction write(warehouse);
    fb::Transaction docs(documents);
    const QDate today = QDate::currentDate();
    // The new document takes a generator code and copies NOTE and CAUSALE from sample 900, so it
    // fails to appear if install did not create that sample.
    fb::Statement header(
        docs, "INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE, DATADOC, NUMERODOC, SEGNADOC, NOTE, "
              "CAUSALE, DATACREAZIONEDOCENTRATA, CORVELANE_NAME) SELECT GEN_ID(CODICEDOCSOLCOUNTER, "
              "1), 'DEMO', CURRENT_DATE, 'N', 'N', NOTE, CAUSALE, CURRENT_DATE, 'BENCH' FROM DOCSOL "
              "WHERE CODICE = 900");
    header.execute();
    fb::Statement inbound(
        write, "INSERT INTO INDOC (ID, DEPOSITANTE, DATADOC, NUMERODOC, TIPODOCUMENTO, "
               "CORVELANE_NAME) VALUES (GEN_ID(IDINDOCCOUNTER, 1), 'DEMO', CURRENT_DATE, 'N', 'T', "
               "'BENCH')");
    inbound.execute();
    // ORDER BY 1 sorts by the client barcode, so parcels are entered in serial order and the
    // parcel codes follow the serials.
    fb::Statement cartons(
        main, "SELECT B.BARCODE_CLIENT, B.CODICE10_ORSETA FROM CORVELANE A JOIN CORVELANE_COLLI B "
              "ON A.ID = B.ID_PRATICA WHERE A.CORVELANE_NAME = :NAME ORDER BY 1");
    // RETURNING hands back the generated parcel code, which is read by fetching after execute and
    // then written into the parcel's movement.
    fb::Statement parcel(write,
                         "INSERT INTO DETTCOLL (CODICECOLLO, DEPOSITANTE, CODICEABARRE, CODICEABARREDEP, "
                         "PALLET, PRODCOLLO, DATAULTIMAMODIFICA, ENTRATO, USCITO, OP1, OP2, TIPOCOLLO, "
                         "CODICEDOCUMENTOINGRESSO, INGRESSOCONDESTNOASS) VALUES (GEN_ID(CODICECOLLOCOUNTER, "
                         "1), 'DEMO', :SERIALE, :SERIALE, 1, :PRODOTTO, :OGGI, 1, 0, 1, 1, 'A', 1, 1) "
                         "RETURNING CODICECOLLO");
    fb::Statement movement(
        write, "INSERT INTO MOVCOL (CODICE, CAUSALE, DATA, NSEQUENZA, DEPOSITANTE, CODICECOLLO, "
               "CODICEPALLETDESTINAZ, DATADOC, NDOC, OP1) VALUES (GEN_ID(CODICEMOVCOLCOUNTER, 1), "
               "'IN', :OGGI, 1, 'DEMO', :COLLO, 1, :OGGI, 'N', 1)");
    // The date is taken once and bound to both statements, so every parcel and movement carries
    // the same day even across midnight.
    parcel.set("OGGI", today);
    movement.set("OGGI", today);
    cartons.set("NAME", QString::fromLatin1(kFile));
    cartons.execute();
    bool first = true;
    while (cartons.fetch()) {
        // SERIALE fills both barcode columns of the parcel.
        parcel.set("SERIALE", cartons.text(0)).set("PRODOTTO", cartons.text(1));
        parcel.execute();
        parcel.fetch();
        const qint64 code = parcel.integer(0);
        // The pallet and its position are updated once, on the first carton only; a file with no
        // cartons never updates them.
        if (first) {
            fb::Statement(write, "UPDATE PALLET SET PRIMOCOLLOENTRATO = 1, ENTRATO = 1 WHERE CODICE = 1")
                .execute();
            fb::Statement(write, "UPDATE POSIZ SET IMPEGNOPROVVISORIO = 0 WHERE CODICE = 'PAL1'").execute();
            first = false;
        }
        movement.set("COLLO", code).execute();
    }
    // The cursor is closed before the flag update in the same archive transaction.
    cartons.closeCursor();
    fb::Statement flag(main, "UPDATE CORVELANE SET TRASFERITODOC_ENT = 1, DATATRASFDOC_ENT = CURRENT_DATE "
                             "WHERE CORVELANE_NAME = :NAME");
    flag.set("NAME", QString::fromLatin1(kFile)).execute();
    write.commit();
    docs.commit();
    main.commit();
}

// Returns the wall-clock seconds of work, including any commits it makes; connecting is done
// outside and not counted.
template <class F> double measure(F&& work) {
    const auto start = Stopwatch::now();
    work();
    return std::chrono::duration<double>(Stopwatch::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Formats::applyModuleFormats();
    std::vector<int> sizes;
    // Each argument is read with atoi, with no check, as a number of shipments.
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {500, 5000, 50000};
    // The temporary folder and both installations inside it are removed when work goes out of
    // scope.
    QTemporaryDir work;
    if (!work.isValid())
        qFatal("no temporary folder");
    const QString module = work.path() + QStringLiteral("/module/");
    const QString floor = work.path() + QStringLiteral("/floor/");

    std::printf("%9s %9s  %-15s %10s %10s %7s %12s\n", "shipments", "cartons", "step", "module s", "floor s",
                "ratio", "module peak");
    std::map<int, std::pair<double, double>> times;
    for (const int shipments : sizes) {
        const int cartons = shipments * kCartonsPerShipment;
        // install rebuilds the module home for this size. The floor home is then a copy of it made
        // before either command runs, so both sides start from the same data.
        install(module, shipments);
        // Removing the old floor first leaves it an exact copy, with no files left from the
        // previous size.
        std::filesystem::remove_all(floor.toStdString());
        std::filesystem::copy(module.toStdString(), floor.toStdString(),
                              std::filesystem::copy_options::recursive);

        // The order matters: enter-parcels runs on the same home after import-products has
        // finished.
        const Run products = commandLine(
            module, {QStringLiteral("import-products"), QStringLiteral("--yes"), QString::fromLatin1(kFile)});
        const Run parcels = commandLine(
            module, {QStringLiteral("enter-parcels"), QStringLiteral("--yes"), QString::fromLatin1(kFile)});

        // Only the floor home's database paths are used here; create() is not called on the copy.
        const DemoInstallation copy(floor);
        fb::Attachment archive, warehouse, documents;
        archive.connect(copy.mainArchive().toStdString(), bench::login());
        warehouse.connect(copy.warehouseDatabase().toStdString(), bench::login());
        documents.connect(copy.documentsDatabase().toStdString(), bench::login());
        // The floors run in the same order as the commands, each timed separately on its own copy.
        const double productsFloor = measure([&] { floorProducts(archive, warehouse); });
        const double parcelsFloor = measure([&] { floorParcels(archive, warehouse, documents); });
        archive.disconnect();
        warehouse.disconnect();
        documents.disconnect();

        // The ratio is module over floor: 3.0 s against 1.5 s prints 2.00.
        const auto print = [&](const char* step, const Run& m, double f) {
            std::printf("%9d %9d  %-15s %10.3f %10.3f %7.2f %9ld kB\n", shipments, cartons, step, m.seconds,
                        f, m.seconds / f, m.peakKb);
        };
        print("import-products", products, productsFloor);
        print("enter-parcels", parcels, parcelsFloor);
        // The map keeps sizes sorted, and a repeated size overwrites its earlier times.
        times[shipments] = {products.seconds, parcels.seconds};
    }
    // Growth compares the smallest size with the largest. With the defaults, 500 to 50000 gives
    // x100, so linear growth shows as time ratios near 100.
    if (times.size() >= 2) {
        const auto& [small, smallTimes] = *times.begin();
        const auto& [large, largeTimes] = *times.rbegin();
        const double size = double(large) / small;
        std::printf("growth from %d to %d shipments (x%.0f): import-products x%.2f, enter-parcels x%.2f "
                    "(linear: x%.0f)\n",
                    small, large, size, largeTimes.first / smallTimes.first,
                    largeTimes.second / smallTimes.second, size);
    }
    // The target line is printed whatever the measured results are.
    std::printf("target: module within 2 times its floor, growth close to linear\n");
    return 0;
}
