// The orders benchmark: a file of generated shipments (ten cartons each) whose cartons stand as
// entered parcels on one positioned pallet, turned into orders ("Import ordini"), picked
// ("Picking virtuale"), confirmed ("Conferma ordini"), linked to pick lists with the exit
// ("Collega ord. a lista prel.") and, once the exit is undone, sent out again by parcel exit
// ("Uscita massiva") on a fresh demo installation, each beside its floor measured in the same
// run on another fresh installation: the same inserts and updates, each statement prepared
// once, one transaction per database, no checks. The "run" script beside this file drives it.
//
//   corvelane-orders-bench [SHIPMENTS...]      (default: 500 5000)

#include "bench/support/BenchRun.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/HostContextFactory.h"
#include "frame/Installation.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "warehouse/AcquisizioneOrdini.h"
#include "warehouse/ConfermaOrdini.h"
#include "warehouse/CreaListaPrelievo.h"
#include "warehouse/OperationRunner.h"
#include "warehouse/OrderStatements.h"
#include "warehouse/ParcelExit.h"
#include "warehouse/PickingOrdini.h"
#include "warehouse/UscitaColli.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>

using namespace corvelane;
using Stopwatch = std::chrono::steady_clock;

namespace {

// Cartons per shipment, which is also the parcel count per order; this is why the confirmation
// floor sets COLLI and CARTONI to it.
constexpr int kCartons = 10;
// File name of the generated shipments. It is stored as CORVELANE_NAME and passed as the file to
// every module step and to the floor's shipments query.
const char* const kFile = "BENCH";

// Best times of one step. Wall and CPU are minimised separately, so the two values can come from
// different runs.
struct Times {
    // Starting at 1e300 means the first measurement always replaces it.
    double wall = 1e300;
    double cpu = 1e300;
    void keepBest(std::pair<double, double> t) {
        wall = std::min(wall, t.first);
        cpu = std::min(cpu, t.second);
    }
};

// CPU time of the whole process, all threads included, in seconds.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs work once and returns its wall seconds on the steady clock, paired with the process CPU
// seconds it used.
template <class F> std::pair<double, double> measure(F&& work) {
    const double cpu = cpuSeconds();
    const auto start = Stopwatch::now();
    work();
    return {std::chrono::duration<double>(Stopwatch::now() - start).count(), cpuSeconds() - cpu};
}

// Prompt handler for unattended runs. Errors and warnings go to stderr, every question and review
// is answered yes, file and field prompts are declined, and other output is dropped.
class Silent : public Interaction {
public:
    void message(MessageKind kind, const QString& text) override {
        if (kind == MessageKind::Error || kind == MessageKind::Warning)
            std::fprintf(stderr, "%s\n", qPrintable(withLineFeeds(text)));
    }
    bool ask(const QString&, MessageKind) override { return true; }
    std::optional<QString> chooseFile(const FileRequest&) override { return std::nullopt; }
    bool review(const QString&, const QStringList&, bool) override { return true; }
    std::optional<QStringList> askFields(const QString&, const QString&, const QStringList&) override {
        return std::nullopt;
    }
    void memo(const QString&) override {}
    void clearMemo() override {}
    void progress(int) override {}
};

// A fresh demo installation with the file's shipments and their parcels.
void install(const QString& home, int shipments) {
    // Starts from an empty folder, so module and floor each work on a fresh installation in every
    // run.
    QDir(home).removeRecursively();
    DemoInstallation demo(home);
    demo.create();
    qputenv("CORVELANE_HOME", home.toUtf8());
    fb::Attachment archive, warehouse;
    archive.connect(demo.mainArchive().toStdString(), bench::login());
    warehouse.connect(demo.warehouseDatabase().toStdString(), bench::login());
    // Archive and warehouse rows are written in two separate transactions, committed one after the
    // other.
    fb::Transaction a(archive), w(warehouse);
    fb::Statement master(a,
                         "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, DELIVERY_TO_ZELKOCARGO, "
                         "NAME_OF_DELIVERY_ADDRESS, ADDRESS, POSTAL_CODE, CITY, COUNTRY, PHONE, SHIPM_TYPE) "
                         "VALUES (:ID, :NAME, :ID, '2024-03-05', 'Negozio', 'Via Roma 1', '20121', 'Milano', "
                         "'IT', '021234', 'BRT')");
    fb::Statement carton(a, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) "
                            "VALUES (:ID, :PROG, :SERIAL)");
    fb::Statement parcel(
        w, "INSERT INTO DETTCOLL (CODICECOLLO, CODICEABARRE, DEPOSITANTE, ENTRATO, USCITO, PALLET) "
           "VALUES (:CODICE, :SERIAL, 'DEMO', 1, 0, 1)");
    // The single pallet, code 1 at position A01, that every parcel below stands on.
    w.attachment().executeImmediate(w,
                                    "INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE, POSIZIONE) "
                                    "VALUES (1, 'BENCH', 'DEMO', 'A01')");
    // The file name is set once; inside the loop only ID changes on this statement.
    master.set("NAME", QString::fromLatin1(kFile));
    for (int s = 1; s <= shipments; ++s) {
        master.set("ID", s).execute();
        for (int c = 1; c <= kCartons; ++c) {
            // Parcel codes keep counting across shipments. Shipment 3, carton 4 gives code 24 and
            // serial SER000000024, shared by the archive carton and the warehouse parcel.
            const int code = (s - 1) * kCartons + c;
            const QString serial = QStringLiteral("SER%1").arg(code, 9, 10, QLatin1Char('0'));
            carton.set("ID", s).set("PROG", c).set("SERIAL", serial).execute();
            // Each parcel is entered (ENTRATO 1), not exited (USCITO 0), and stands on pallet 1.
            parcel.set("CODICE", code).set("SERIAL", serial).execute();
        }
    }
    a.commit();
    w.commit();
}

// The steps timed, in their order.
enum Step { ImportOrders, VirtualPicking, ConfirmOrders, CreatePickLists, ExitParcels, kSteps };
// Indexed by Step, so the names follow the enum's order.
const char* const kStepNames[kSteps] = {"import-orders", "virtual-picking", "confirm-orders",
                                        "create-pick-lists", "exit-parcels"};
using StepTimes = std::array<Times, kSteps>;

// The exit taken back, the lists kept: what a run of pick lists without the exit leaves.
void undoExit(const QString& home) {
    // In one transaction, marks every parcel as not exited, deletes the OUT movements and clears
    // the pallets' exit marks; pick lists and orders stay.
    fb::Attachment warehouse;
    warehouse.connect(DemoInstallation(home).warehouseDatabase().toStdString(), bench::login());
    fb::Transaction w(warehouse);
    for (const char* sql : {"UPDATE DETTCOLL SET USCITO = 0", "DELETE FROM MOVCOL WHERE CAUSALE = 'OUT'",
                            "UPDATE PALLET SET USCITO = 0, ULTIMOCOLLOUSCITO = NULL"})
        warehouse.executeImmediate(w, sql);
    w.commit();
}

// Runs one operation through OperationRunner and keeps its times. Any outcome other than Done
// aborts the benchmark through qFatal, with the step's name and message.
void run(const char* step, Interaction& ui, std::unique_ptr<WarehouseOperation> operation, Times& times) {
    OperationResult result;
    times.keepBest(measure([&] { result = OperationRunner(ui).run(std::move(operation)); }));
    if (result.outcome != OperationResult::Outcome::Done)
        qFatal("%s did not complete: %s", step, qPrintable(result.message));
}

// Runs the five module steps in order on one fresh installation; the first four share one context
// and data module.
void module(const QString& home, int shipments, StepTimes& times) {
    install(home, shipments);
    Silent ui;
    const QString file = QString::fromLatin1(kFile);
    {
        auto context = createHostContext(ui, DemoInstallation::kUserNumber, false);
        TDataModuleCorvelane dataModule(*context);
        // The order date 12/03/2024 matches the date the floor sets on its orders.
        run("import-orders", ui,
            std::make_unique<TAcquisizioneOrdini>(
                dataModule, ui, TAcquisizioneOrdini::Request{file, QStringLiteral("12/03/2024")}),
            times[ImportOrders]);
        run("virtual-picking", ui,
            std::make_unique<TPickingOrdini>(dataModule, ui,
                                             TPickingOrdini::Request{file, TPickingOrdini::SignAndCounter}),
            times[VirtualPicking]);
        run("confirm-orders", ui,
            std::make_unique<TConfermaOrdini>(dataModule, ui,
                                              TConfermaOrdini::Request{file, QStringLiteral("F1")}),
            times[ConfirmOrders]);
        run("create-pick-lists", ui,
            std::make_unique<TCreaListaPrelievo>(
                dataModule, ui, TCreaListaPrelievo::Request{file, true, TCreaListaPrelievo::Today}),
            times[CreatePickLists]);
    }
    // The block's context and data module are destroyed before undoExit changes the warehouse, and
    // the exit step gets a new pair built afterwards.
    undoExit(home);
    auto context = createHostContext(ui, DemoInstallation::kUserNumber, false);
    TDataModuleCorvelane dataModule(*context);
    run("exit-parcels", ui, std::make_unique<TUscitaColli>(dataModule, ui, TUscitaColli::Request{file}),
        times[ExitParcels]);
}

// Executes a statement that returns one value and gives back that value. For the GEN_ID(..., 1)
// statements here, each call advances the generator by one.
qint64 next(fb::Statement& generator) {
    return generator.scalarInt();
}

// The floor of order acquisition: the shipments and their cartons read, each carton's parcel
// found by its barcode, and the same inserts and updates.
void floorOrders(fb::Attachment& archive, fb::Attachment& warehouse) {
    // Both transactions stay open over the whole loop; the warehouse commits first, then the
    // archive.
    fb::Transaction a(archive), w(warehouse);
    fb::Statement shipments(
        a, OrderSql::shipmentsToTransfer(QStringLiteral("CORVELANE_NAME"), false, false).toStdString());
    fb::Statement cartons(a, OrderSql::cartonsOfShipment(false).toStdString());
    fb::Statement parcel(w, "SELECT CODICECOLLO FROM DETTCOLL WHERE CODICEABARRE = :CODICEABARRE");
    fb::Statement orderCode(w, OrderSql::nextValue(QStringLiteral("CODICEORDINICOUNTER")).toStdString());
    fb::Statement sequence(w, "SELECT GEN_ID(NSEQUENZAMOVCOLCOUNTER, 1) FROM RDB$DATABASE");
    fb::Statement order(w, OrderSql::insertOrder().toStdString());
    fb::Statement requested(w, OrderSql::insertRequestedLine().toStdString());
    fb::Statement line(w, OrderSql::insertParcelLine().toStdString());
    fb::Statement commit(w, OrderSql::commitParcel().toStdString());
    fb::Statement movement(w, OrderSql::commitmentMovement().toStdString());
    fb::Statement consignee(w, OrderSql::insertConsignee().toStdString());
    fb::Statement mark(a, OrderSql::markShipmentTransferred().toStdString());
    // Values that never change are set once before the loop; inside it only the per-shipment and
    // per-carton values are set.
    order.set("DEPOSITANTE", QStringLiteral("DEMO")).set("OP", 1).set("DATA", QDate(2024, 3, 12));
    movement.set("DEPOSITANTE", QStringLiteral("DEMO")).set("DATA", QDate(2024, 3, 12));
    consignee.set("DEPOSITANTE", QStringLiteral("DEMO"));
    for (fb::Statement* st : {&requested, &line, &commit, &movement, &consignee})
        st->set("OP", 1);
    shipments.set("FILENUMBER", QString::fromLatin1(kFile));
    shipments.execute();
    while (shipments.fetch()) {
        // PROG_NR, equal to the shipment ID in this data, serves as both the consignee code and
        // the depositor's order number.
        const QString n = shipments.text("PROG_NR");
        const qint64 code = next(orderCode);
        order.set("CODICE", code)
            .set("DESTINATARIO", n)
            .set("DATAORDINEDEP", shipments.optDate("DELIVERY_TO_ZELKOCARGO"))
            .set("NUMEROORDINEDEP", n)
            .setNull("PRIORITA")
            .setNull("SERVIZI_AGG")
            .setNull("NOTE")
            .execute();
        // One movement sequence per shipment, shared by its ten commitment movements.
        const qint64 seq = next(sequence);
        cartons.set("ID_PRATICA", shipments.integer("ID"));
        cartons.execute();
        // Lines are numbered from 1 within each order, in the order the cartons query returns
        // them.
        int row = 0;
        while (cartons.fetch()) {
            parcel.set("CODICEABARRE", cartons.text("SERIALE"));
            // The parcel is looked up using the carton's serial as its barcode; install gives
            // every carton a parcel with that barcode.
            const qint64 p = parcel.scalarInt();
            ++row;
            requested.set("ORDINE", code)
                .set("NRIGA", row)
                .set("CODICEARTICOLO", cartons.text("CODICE10_ORSETA"))
                .setNull("VARIANTEARTICOLO")
                .setNull("TAGLIAARTICOLO")
                .set("CODICECOLLO", p)
                .execute();
            line.set("ORDINE", code).set("NRIGA", row).set("CODICECOLLO", p).execute();
            commit.set("CODICECOLLO", p).set("ORDINE", code).set("DESTINATARIO", n).execute();
            movement.set("NSEQUENZA", seq)
                .set("CODICECOLLO", p)
                .set("ORDINE", code)
                .set("DESTINATARIO", n)
                .execute();
        }
        // The shipment is marked transferred after its lines, inside the archive transaction that
        // commits after the warehouse one.
        mark.set("ID", shipments.integer("ID")).execute();
        consignee.set("CODICE", n)
            .set("RAGSOC", shipments.text("NAME_OF_DELIVERY_ADDRESS"))
            .set("INDIRIZZO", shipments.text("ADDRESS"))
            .set("CITTA", shipments.text("CITY"))
            .set("CAP", shipments.text("POSTAL_CODE"))
            .setNull("PROVINCIA")
            .set("NAZIONE", QStringLiteral("IT"))
            .set("TELEFONO1", shipments.text("PHONE"))
            .setNull("MAIL")
            .execute();
    }
    w.commit();
    a.commit();
}

// The floor of virtual picking: per order one run, its parcels tagged, one carton and link per
// parcel, the run closed.
void floorPicking(fb::Attachment& warehouse) {
    // Everything runs in one warehouse transaction. All runs share one start time, used both for
    // the run row and for tagging its parcels.
    fb::Transaction w(warehouse);
    fb::Statement orders(w,
                         "SELECT CODICE, CLIENTEDESTINATARIO, NUMEROORDINEDEP FROM ORDINI ORDER BY CODICE");
    fb::Statement runCode(w, "SELECT GEN_ID(IDLANCILAVORAZIONECOUNTER, 1) FROM RDB$DATABASE");
    fb::Statement cartonCode(w, "SELECT GEN_ID(CODICECARTONIPKLISTCOUNTER, 1) FROM RDB$DATABASE");
    fb::Statement run(w, OrderSql::insertPickingRun().toStdString());
    fb::Statement tag(w, OrderSql::tagFreeParcels().toStdString());
    fb::Statement parcels(w, OrderSql::parcelsWithoutCarton().toStdString());
    fb::Statement carton(w, OrderSql::insertCarton().toStdString());
    fb::Statement link(w, OrderSql::linkParcelToCarton().toStdString());
    fb::Statement close(w, OrderSql::closePickingRun().toStdString());
    const QDateTime start = QDateTime::currentDateTime();
    run.set("DEPOSITANTE", QStringLiteral("DEMO")).set("INIZIO", start);
    carton.set("DEPOSITANTE", QStringLiteral("DEMO"));
    orders.execute();
    while (orders.fetch()) {
        const qint64 order = orders.integer(0);
        // Each order gets a fresh run id from the generator. The id is used by the run row, the
        // parcel tagging, every carton and the closing update.
        const qint64 id = next(runCode);
        run.set("ID", id)
            .set("DESTINATARIO", QStringLiteral("Negozio"))
            .set("ORDINEDEPOSITANTE", orders.text(2))
            .set("ORDINE", order)
            .set("CODICEDESTINATARIO", orders.text(1))
            .execute();
        tag.set("ORDINE", order).set("ID", id).set("INIZIO", start).execute();
        // The parcels are collected before any carton is written, so the links never change the
        // rows the open parcelsWithoutCarton query is still returning.
        std::vector<std::pair<qint64, QString>> found;
        parcels.set("ORDINE", order);
        parcels.execute();
        while (parcels.fetch())
            found.emplace_back(parcels.integer(1), parcels.text(2));
        for (const auto& [p, barcode] : found) {
            // Carton codes come from a generator, and the mark is DM followed by six digits, so
            // code 42 gives DM000042.
            const qint64 c = next(cartonCode);
            carton.set("CODICE", c)
                .set("SEGNAPK", QStringLiteral("DM%1").arg(c, 6, 10, QLatin1Char('0')))
                .set("DESTINATARIO", orders.text(1))
                .set("ORDINE", order)
                .set("LAVORAZIONE", id)
                .execute();
            link.set("CARTONE", c).set("CODICECOLLO", p).execute();
        }
        close.set("ID", id).execute();
    }
    w.commit();
}

// The floor of order confirmation: per order the two updates.
void floorConfirm(fb::Attachment& warehouse) {
    // Confirmation and invoice both run per order in one transaction; the invoice number F1
    // matches the module's request.
    fb::Transaction w(warehouse);
    fb::Statement orders(w, "SELECT CODICE FROM ORDINI ORDER BY CODICE");
    fb::Statement confirm(w, OrderSql::confirmOrder().toStdString());
    fb::Statement invoice(w, OrderSql::invoiceOnPickingRuns().toStdString());
    confirm.set("COLLI", kCartons).set("CARTONI", kCartons).set("OP", 1);
    invoice.set("DATA", QDate(2024, 3, 12)).set("NUMERO", QStringLiteral("F1"));
    orders.execute();
    while (orders.fetch()) {
        const qint64 order = orders.integer(0);
        confirm.set("CODICE", order).execute();
        invoice.set("ORDINE", order).execute();
    }
    w.commit();
}

// The parcels of every order, read before the writing (as the steps' checks do).
std::vector<std::pair<qint64, std::vector<std::pair<qint64, qint64>>>> parcelsByOrder(fb::Transaction& w,
                                                                                      const char* ordersSql) {
    // Returns each order with its (parcel, pallet) pairs from the committed-parcels query. It
    // reads in the caller's transaction, so the exit that follows writes in that same transaction.
    fb::Statement orders(w, ordersSql);
    fb::Statement parcels(w, OrderSql::committedParcels().toStdString());
    std::vector<std::pair<qint64, std::vector<std::pair<qint64, qint64>>>> all;
    orders.execute();
    while (orders.fetch()) {
        // The order is appended before its parcels are fetched, so an order without parcels still
        // appears, with an empty list.
        all.emplace_back(orders.integer(0), std::vector<std::pair<qint64, qint64>>{});
        parcels.set("ORDINE", all.back().first);
        parcels.execute();
        while (parcels.fetch())
            all.back().second.emplace_back(parcels.integer("CODICECOLLO"), parcels.integer("PALLET"));
    }
    return all;
}

// The exit of the parcels of every order: the update, the movement, and each pallet marked
// once at the end.
void floorExit(fb::Transaction& w,
               const std::vector<std::pair<qint64, std::vector<std::pair<qint64, qint64>>>>& all,
               bool lists) {
    // One movement sequence for the whole exit, drawn once when the movement statement receives
    // its constant values.
    fb::Statement sequence(w, "SELECT GEN_ID(NSEQUENZAMOVCOLCOUNTER, 1) FROM RDB$DATABASE");
    fb::Statement listCode(w, OrderSql::nextValue(QStringLiteral("CODICELISPRELCOUNTER")).toStdString());
    fb::Statement list(w, OrderSql::insertPickList().toStdString());
    fb::Statement link(w, OrderSql::linkOrderToPickList().toStdString());
    // With lists, the update also sets the ship date to today; without lists, it leaves the ship
    // date untouched.
    fb::Statement update(
        w, ParcelExit::updateParcelSql(lists ? ParcelExit::ShipDate::Given : ParcelExit::ShipDate::Untouched)
               .toStdString());
    fb::Statement movement(w, ParcelExit::movementSql().toStdString());
    fb::Statement mark(w, ParcelExit::PalletExitMark::markSql().toStdString());
    // today is the pick lists' creation and ship date; date, one day earlier, is the movement and
    // pallet-mark date.
    const QDate today(2024, 3, 13), date(2024, 3, 12);
    list.set("DEPOSITANTE", QStringLiteral("DEMO")).set("DATACREAZIONE", today).set("DATASPEDIZIONE", today);
    link.set("OP", 1);
    update.set("OGGI", today).set("OP", 1);
    if (lists)
        update.set("DATASPEDIZIONE", today);
    movement.set("NSEQUENZA", next(sequence)).set("DEPOSITANTE", QStringLiteral("DEMO")).set("OP", 1);
    std::map<qint64, qint64> lastOfPallet;
    for (const auto& [order, parcels] : all) {
        // With lists, each order first gets its own pick list, with barcode SL followed by six
        // digits (code 7 gives SL000007), linked to the order.
        if (lists) {
            const qint64 code = next(listCode);
            list.set("CODICE", code)
                .set("CODICEABARRE", QStringLiteral("SL%1").arg(code, 6, 10, QLatin1Char('0')));
            list.execute();
            link.set("LISTA", code).set("CODICE", order).execute();
        }
        for (const auto& [parcel, pallet] : parcels) {
            update.set("CODICECOLLO", parcel).execute();
            movement.set("DATA", date).set("CODICECOLLO", parcel).set("ORDINE", order).execute();
            // Later parcels overwrite earlier ones, so each pallet ends up with the last parcel
            // seen across all orders.
            lastOfPallet[pallet] = parcel;
        }
    }
    // Each pallet is marked once, with its last parcel. In this data every parcel is on pallet 1,
    // so exactly one mark runs.
    for (const auto& [pallet, parcel] : lastOfPallet)
        mark.set("COLLO", parcel).set("DATA", date).set("OP", 1).set("PALLET", pallet).execute();
    // Commits the caller's transaction; both callers let it go out of scope right afterwards.
    w.commit();
}

// The floor counterpart of module, on its own fresh installation, with the same order of steps and
// the same undo between the last two.
void floor(const QString& home, int shipments, StepTimes& times) {
    install(home, shipments);
    const DemoInstallation demo(home);
    {
        fb::Attachment archive, warehouse;
        archive.connect(demo.mainArchive().toStdString(), bench::login());
        warehouse.connect(demo.warehouseDatabase().toStdString(), bench::login());
        times[ImportOrders].keepBest(measure([&] { floorOrders(archive, warehouse); }));
        times[VirtualPicking].keepBest(measure([&] { floorPicking(warehouse); }));
        times[ConfirmOrders].keepBest(measure([&] { floorConfirm(warehouse); }));
        // The transaction is opened inside the timing, so reading the parcels counts toward the
        // step, as the module's checks do.
        times[CreatePickLists].keepBest(measure([&] {
            fb::Transaction w(warehouse);
            floorExit(w, parcelsByOrder(w, "SELECT CODICE FROM ORDINI ORDER BY CODICE"), true);
        }));
    }
    // The block's attachments are closed before undoExit opens its own, and a new warehouse
    // attachment serves the exit step.
    undoExit(home);
    fb::Attachment warehouse;
    warehouse.connect(demo.warehouseDatabase().toStdString(), bench::login());
    times[ExitParcels].keepBest(measure([&] {
        fb::Transaction w(warehouse);
        floorExit(w, parcelsByOrder(w, "SELECT CODICE FROM ORDINI ORDER BY CODICE"), false);
    }));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Formats::applyModuleFormats();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {500, 5000};
    QTemporaryDir work;
    if (!work.isValid())
        qFatal("no temporary folder");
    const QString folder = work.path() + QLatin1Char('/');

    std::printf("%9s  %-17s %10s %10s %7s   %10s %10s %7s\n", "shipments", "step", "module s", "floor s",
                "ratio", "module CPU", "floor CPU", "ratio");
    std::map<int, StepTimes> perSize;
    for (const int shipments : sizes) {
        StepTimes moduleTimes, floorTimes;
        // Sizes above 2000 shipments run once and smaller ones twice, keeping the best time of
        // each.
        const int runs = shipments > 2000 ? 1 : 2;
        // Module and floor alternate in each run, each reinstalling under its own folder, module
        // first.
        for (int run = 0; run < runs; ++run) {
            module(folder + QStringLiteral("module"), shipments, moduleTimes);
            floor(folder + QStringLiteral("floor"), shipments, floorTimes);
        }
        for (int step = 0; step < kSteps; ++step) {
            const Times& m = moduleTimes[std::size_t(step)];
            const Times& f = floorTimes[std::size_t(step)];
            std::printf("%9d  %-17s %10.3f %10.3f %7.2f   %10.3f %10.3f %7.2f\n", shipments, kStepNames[step],
                        m.wall, f.wall, m.wall / f.wall, m.cpu, f.cpu, m.cpu / f.cpu);
        }
        // Flushed after each size, so a size's rows appear before the next, possibly long, size
        // starts.
        std::fflush(stdout);
        // Keyed by shipment count, so the map is sorted by size and a repeated size overwrites the
        // earlier one.
        perSize[shipments] = moduleTimes;
    }
    if (perSize.size() >= 2) {
        // Compares the smallest and largest sizes. The defaults give 500 to 5000, linear x10, with
        // each step's wall-time ratio printed beside it.
        const auto& [small, smallTimes] = *perSize.begin();
        const auto& [large, largeTimes] = *perSize.rbegin();
        const double size = double(large) / small;
        std::printf("growth from %d to %d shipments (linear: x%.0f):", small, large, size);
        for (int step = 0; step < kSteps; ++step)
            std::printf(" %s x%.2f", kStepNames[step],
                        largeTimes[std::size_t(step)].wall / smallTimes[std::size_t(step)].wall);
        std::printf("\n");
    }
    std::printf("target: module within 2 times its floor, growth close to linear\n");
    return 0;
}
