// The orders benchmark: a file of generated shipments (ten cartons each) whose cartons stand as
// entered parcels on a positioned pallet, turned into orders ("Import ordini") and picked
// ("Picking virtuale") on a fresh demo installation, each beside its floor measured in the same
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
#include "warehouse/OperationRunner.h"
#include "warehouse/OrderStatements.h"
#include "warehouse/PickingOrdini.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

using namespace corvelane;
using Stopwatch = std::chrono::steady_clock;

namespace {

constexpr int kCartons = 10;
const char* const kFile = "BENCH";

struct Times {
    double wall = 1e300;
    double cpu = 1e300;
    void keepBest(std::pair<double, double> t) {
        wall = std::min(wall, t.first);
        cpu = std::min(cpu, t.second);
    }
};

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

template <class F> std::pair<double, double> measure(F&& work) {
    const double cpu = cpuSeconds();
    const auto start = Stopwatch::now();
    work();
    return {std::chrono::duration<double>(Stopwatch::now() - start).count(), cpuSeconds() - cpu};
}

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
    QDir(home).removeRecursively();
    DemoInstallation demo(home);
    demo.create();
    qputenv("CORVELANE_HOME", home.toUtf8());
    fb::Attachment archive, warehouse;
    archive.connect(demo.mainArchive().toStdString(), bench::login());
    warehouse.connect(demo.warehouseDatabase().toStdString(), bench::login());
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
    w.attachment().executeImmediate(w,
                                    "INSERT INTO PALLET (CODICE, SEGNAPALLET, CODICEDEPOSITANTE, POSIZIONE) "
                                    "VALUES (1, 'BENCH', 'DEMO', 'A01')");
    master.set("NAME", QString::fromLatin1(kFile));
    for (int s = 1; s <= shipments; ++s) {
        master.set("ID", s).execute();
        for (int c = 1; c <= kCartons; ++c) {
            const int code = (s - 1) * kCartons + c;
            const QString serial = QStringLiteral("SER%1").arg(code, 9, 10, QLatin1Char('0'));
            carton.set("ID", s).set("PROG", c).set("SERIAL", serial).execute();
            parcel.set("CODICE", code).set("SERIAL", serial).execute();
        }
    }
    a.commit();
    w.commit();
}

void module(const QString& home, int shipments, Times& orders, Times& picking) {
    install(home, shipments);
    Silent ui;
    auto context = createHostContext(ui, DemoInstallation::kUserNumber, false);
    TDataModuleCorvelane dataModule(*context);
    OperationResult result;
    orders.keepBest(measure([&] {
        result = OperationRunner(ui).run(std::make_unique<TAcquisizioneOrdini>(
            dataModule, ui,
            TAcquisizioneOrdini::Request{QString::fromLatin1(kFile), QStringLiteral("12/03/2024")}));
    }));
    if (result.outcome != OperationResult::Outcome::Done)
        qFatal("import-orders did not complete: %s", qPrintable(result.message));
    picking.keepBest(measure([&] {
        result = OperationRunner(ui).run(std::make_unique<TPickingOrdini>(
            dataModule, ui,
            TPickingOrdini::Request{QString::fromLatin1(kFile), TPickingOrdini::SignAndCounter}));
    }));
    if (result.outcome != OperationResult::Outcome::Done)
        qFatal("virtual-picking did not complete: %s", qPrintable(result.message));
}

qint64 next(fb::Statement& generator) {
    return generator.scalarInt();
}

// The floor of order acquisition: the shipments and their cartons read, each carton's parcel
// found by its barcode, and the same inserts and updates.
void floorOrders(fb::Attachment& archive, fb::Attachment& warehouse) {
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
    order.set("DEPOSITANTE", QStringLiteral("DEMO")).set("OP", 1).set("DATA", QDate(2024, 3, 12));
    movement.set("DEPOSITANTE", QStringLiteral("DEMO")).set("DATA", QDate(2024, 3, 12));
    consignee.set("DEPOSITANTE", QStringLiteral("DEMO"));
    for (fb::Statement* st : {&requested, &line, &commit, &movement, &consignee})
        st->set("OP", 1);
    shipments.set("FILENUMBER", QString::fromLatin1(kFile));
    shipments.execute();
    while (shipments.fetch()) {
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
        const qint64 seq = next(sequence);
        cartons.set("ID_PRATICA", shipments.integer("ID"));
        cartons.execute();
        int row = 0;
        while (cartons.fetch()) {
            parcel.set("CODICEABARRE", cartons.text("SERIALE"));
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
        const qint64 id = next(runCode);
        run.set("ID", id)
            .set("DESTINATARIO", QStringLiteral("Negozio"))
            .set("ORDINEDEPOSITANTE", orders.text(2))
            .set("ORDINE", order)
            .set("CODICEDESTINATARIO", orders.text(1))
            .execute();
        tag.set("ORDINE", order).set("ID", id).set("INIZIO", start).execute();
        std::vector<std::pair<qint64, QString>> found;
        parcels.set("ORDINE", order);
        parcels.execute();
        while (parcels.fetch())
            found.emplace_back(parcels.integer(1), parcels.text(2));
        for (const auto& [p, barcode] : found) {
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

void floor(const QString& home, int shipments, Times& orders, Times& picking) {
    install(home, shipments);
    const DemoInstallation demo(home);
    fb::Attachment archive, warehouse;
    archive.connect(demo.mainArchive().toStdString(), bench::login());
    warehouse.connect(demo.warehouseDatabase().toStdString(), bench::login());
    orders.keepBest(measure([&] { floorOrders(archive, warehouse); }));
    picking.keepBest(measure([&] { floorPicking(warehouse); }));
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

    std::printf("%9s  %-15s %10s %10s %7s   %10s %10s %7s\n", "shipments", "step", "module s", "floor s",
                "ratio", "module CPU", "floor CPU", "ratio");
    std::map<int, std::pair<double, double>> perSize;
    for (const int shipments : sizes) {
        Times moduleOrders, modulePicking, floorOrdersTimes, floorPickingTimes;
        const int runs = shipments > 2000 ? 1 : 2;
        for (int run = 0; run < runs; ++run) {
            module(folder + QStringLiteral("module"), shipments, moduleOrders, modulePicking);
            floor(folder + QStringLiteral("floor"), shipments, floorOrdersTimes, floorPickingTimes);
        }
        const auto print = [&](const char* step, const Times& m, const Times& f) {
            std::printf("%9d  %-15s %10.3f %10.3f %7.2f   %10.3f %10.3f %7.2f\n", shipments, step, m.wall,
                        f.wall, m.wall / f.wall, m.cpu, f.cpu, m.cpu / f.cpu);
        };
        print("import-orders", moduleOrders, floorOrdersTimes);
        print("virtual-picking", modulePicking, floorPickingTimes);
        std::fflush(stdout);
        perSize[shipments] = {moduleOrders.wall, modulePicking.wall};
    }
    if (perSize.size() >= 2) {
        const auto& [small, smallTimes] = *perSize.begin();
        const auto& [large, largeTimes] = *perSize.rbegin();
        const double size = double(large) / small;
        std::printf(
            "growth from %d to %d shipments (x%.0f): import-orders x%.2f, virtual-picking x%.2f (linear: "
            "x%.0f)\n",
            small, large, size, largeTimes.first / smallTimes.first, largeTimes.second / smallTimes.second,
            size);
    }
    std::printf("target: module within 2 times its floor, growth close to linear\n");
    return 0;
}
