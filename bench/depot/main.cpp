// The external depot benchmark: a generated depot stock report imported ("Importa", both
// passes) and transferred ("Riversa") on a fresh demo installation, each beside its floor
// measured in the same run on another fresh installation: the same inserts and updates,
// each statement prepared once, in one transaction, without any check or lookup. The "run"
// script beside this file drives it.
//
//   corvelane-depot-bench [LINES...]      (default: 10000 100000)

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
#include "platform/text/Windows1252.h"
#include "replica/DepotFile.h"
#include "replica/DepotImport.h"
#include "replica/DepotTransfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

using namespace corvelane;
using Stopwatch = std::chrono::steady_clock;

namespace {

// Every tenth carton has left, on one of thirty days: thirty exit shipments.
constexpr int kExitEvery = 10;
constexpr int kExitDays = 30;

// Keeps the minimum wall time and the minimum CPU time separately, so the two may come from
// different runs; the 1e300 start lets the first keepBest always replace them.
struct Times {
    double wall = 1e300;
    double cpu = 1e300;
    void keepBest(double w, double c) {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};

// Sums CPU time over all threads of the process, in seconds.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Measures `work`, wall clock and CPU time of the process (the embedded engine included).
template <class F> std::pair<double, double> measure(F&& work) {
    const double cpu = cpuSeconds();
    const auto start = Stopwatch::now();
    work();
    // Returns {wall seconds, CPU seconds}; the CPU reading brackets the wall reading.
    return {std::chrono::duration<double>(Stopwatch::now() - start).count(), cpuSeconds() - cpu};
}

// Answers every confirmation and review with yes, chooses no file and supplies no fields, and
// prints only errors and warnings, so the module runs without stopping.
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

void generate(const QString& path, int lines) {
    QFile file(path);
    // qFatal ends the program, so a missing file never reaches the timing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray text = "Deposito;Prodotto;Serie;Numero;Entrata;Uscita;Stato;Uscito;Note;Giorni\r\n";
    const QDate entry(2024, 3, 1), exit(2024, 4, 1);
    for (int i = 0; i < lines; ++i) {
        const bool gone = i % kExitEvery == 0;
        text +=
            QStringLiteral("DEP;PRD%1;S%2;%3;%4 08:00;%5;x;%6;y;%7\r\n")
                .arg(i % 50, 3, 10, QLatin1Char('0'))
                .arg(i / 100000)
                .arg(i, 8, 10, QLatin1Char('0'))
                .arg(entry.addDays(i % 28).toString(QStringLiteral("dd/MM/yyyy")))
                .arg(gone ? exit.addDays(i % kExitDays).toString(QStringLiteral("dd/MM/yyyy")) : QString())
                .arg(gone ? QStringLiteral("S") : QString())
                .arg(30 + i % 60)
                .toLatin1();
        // Flushing once the buffer passes 1 MiB keeps memory bounded for large sizes.
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
}

// A fresh demo installation in `home`, used by the module as the command line uses it.
QString install(const QString& home) {
    // Removing the folder first means every run starts from a newly created installation rather
    // than the previous run's data.
    QDir(home).removeRecursively();
    DemoInstallation(home).create();
    qputenv("CORVELANE_HOME", home.toUtf8());
    return DemoInstallation(home).mainArchive();
}

// Import and transfer run on the same data module, each timed on its own; an incomplete outcome
// aborts before any time is recorded.
void module(const QString& home, const QString& file, Times& importTimes, Times& transferTimes) {
    install(home);
    Silent ui;
    auto context = createHostContext(ui, DemoInstallation::kUserNumber, true);
    TDataModuleCorvelane dataModule(*context);
    DepotImportResult imported;
    const auto [iw, ic] = measure([&] { imported = DepotImport(dataModule, ui).run({file}); });
    if (imported.outcome != DepotImportResult::Outcome::Imported)
        qFatal("the import did not complete: %s", qPrintable(imported.message));
    DepotTransferResult transferred;
    const auto [tw, tc] = measure([&] { transferred = DepotTransfer(dataModule, ui).run(); });
    if (transferred.outcome != DepotTransferResult::Outcome::Transferred)
        qFatal("the transfer did not complete: %s", qPrintable(transferred.message));
    importTimes.keepBest(iw, ic);
    transferTimes.keepBest(tw, tc);
}

// The floor of the import: the file read and its values converted, one insert per line.
void floorImport(fb::Attachment& archive, const QString& file) {
    // Every insert goes into one transaction, committed once at the end.
    fb::Transaction work(archive);
    fb::Statement insert(work,
                         "INSERT INTO STO_COLLI_VIRT (ID, SERIALE, PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA, "
                         "DATAACQDATAENTRATA, RIFACQDATAENTRATA, DATAUSCITA, DATAACQDATAUSCITA, "
                         "RIFACQDATAUSCITA) VALUES (GEN_ID(IDSTO_COLLI_VIRTCOUNTER,1), :SERIALE, "
                         ":PRODOTTOCOLLO, :GIORNILOTTO, :DATAENTRATA, :DATAACQDATAENTRATA, "
                         ":RIFACQDATAENTRATA, :DATAUSCITA, :DATAACQDATAUSCITA, :RIFACQDATAUSCITA)");
    // Acquisition date and reference are the same for every line, so they are bound once before
    // the loop and keep their values; the reference is the date as yyyyMMdd followed by
    // "depot.csv".
    const QDate today = QDate::currentDate();
    const QString reference = today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("depot.csv");
    insert.set("DATAACQDATAENTRATA", today).set("RIFACQDATAENTRATA", reference);
    DepotFileReader reader(file);
    reader.open();
    DepotLine line;
    while (reader.next(line)) {
        // Bound parameters persist between executions, so each line resets every value that
        // changes from line to line.
        insert.set("SERIALE", line.serial())
            .set("PRODOTTOCOLLO", line.product)
            .set("GIORNILOTTO", line.lotDays)
            .set("DATAENTRATA", *Formats::toDate(line.entryDate));
        // The exit columns are set or nulled on every line, otherwise a line without exit would
        // inherit the previous exited line's values.
        if (line.exited)
            insert.set("DATAUSCITA", *Formats::toDate(line.exitDate))
                .set("DATAACQDATAUSCITA", today)
                .set("RIFACQDATAUSCITA", reference);
        else
            insert.setNull("DATAUSCITA").setNull("DATAACQDATAUSCITA").setNull("RIFACQDATAUSCITA");
        insert.execute();
    }
    work.commit();
}

// The floor of the transfer: one entry shipment with every carton, one exit shipment per
// exit date with its cartons moved, every depot row flagged; the keys counted in memory.
void floorTransfer(fb::Attachment& archive) {
    fb::Transaction work(archive);
    // Ordering by ID follows insertion order, so carton progressives follow the file's line order.
    fb::Statement rows(work, "SELECT ID, SERIALE, PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA, DATAUSCITA "
                             "FROM STO_COLLI_VIRT ORDER BY ID");
    fb::Statement master(work, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, DELIVERY_TO_ZELKOCARGO, "
                               "CUSTOMER_NAME, INFO4M) VALUES (:ID, :CORVELANE_NAME, :PROG_NR, "
                               ":DELIVERY_TO_ZELKOCARGO, :CUSTOMER_NAME, :INFO4M)");
    fb::Statement carton(work, "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, "
                               "BARCODE_CLIENT, INFO1D, INFO2D) VALUES (:ID_PRATICA, :PROGRESSIVO, "
                               ":CODICE10_ORSETA, :BARCODE_CLIENT, :INFO1D, :INFO2D)");
    fb::Statement flagEntry(work, "UPDATE STO_COLLI_VIRT SET FLAG_ELABORATA_ENTRATA=1 WHERE ID=:ID");
    fb::Statement move(
        work, "UPDATE CORVELANE_COLLI SET ID_PRATICA=:ID_PRATICA, RIFORDINE_ORSETA=:RIFORDINE_ORSETA "
              "WHERE BARCODE_CLIENT=:BARCODE_CLIENT");
    fb::Statement flagExit(work, "UPDATE STO_COLLI_VIRT SET FLAG_ELABORATA_USCITA=1 WHERE ID=:ID");
    const QDate today = QDate::currentDate();
    qint64 nextId = 1;
    // The entry shipment takes ID 1 and PROG_NR 0, with customer and INFO4M null.
    master.set("ID", nextId)
        .set("CORVELANE_NAME", QStringLiteral("1"))
        .set("PROG_NR", 0)
        .set("DELIVERY_TO_ZELKOCARGO", today)
        .setNull("CUSTOMER_NAME")
        .setNull("INFO4M");
    master.execute();
    const qint64 entryMaster = nextId++;
    // Exits are collected and handled after the loop because `move` finds the carton by its client
    // barcode, so every carton must already be inserted.
    struct Exit {
        QString serial;
        qint64 id;
        QDate date;
    };
    std::vector<Exit> exits;
    qint64 progressive = 0;
    rows.execute();
    while (rows.fetch()) {
        // Columns: 0 ID, 1 serial into BARCODE_CLIENT, 2 product into CODICE10_ORSETA, 3 lot days,
        // 4 entry date formatted as text.
        carton.set("ID_PRATICA", entryMaster)
            .set("PROGRESSIVO", ++progressive)
            .set("CODICE10_ORSETA", rows.text(2))
            .set("BARCODE_CLIENT", rows.text(1))
            .set("INFO1D", rows.text(3))
            .set("INFO2D", rows.date(4).toString(QStringLiteral("dd/MM/yyyy")));
        carton.execute();
        flagEntry.set("ID", rows.integer(0)).execute();
        // optDate is empty when DATAUSCITA is null, so only exited rows are queued.
        if (const auto exit = rows.optDate(5))
            exits.push_back({rows.text(1), rows.integer(0), *exit});
    }
    std::map<QDate, qint64> exitMasters;
    for (const Exit& e : exits) {
        // try_emplace inserts only for an unseen date; `added` tells whether this date still needs
        // its exit shipment.
        auto [it, added] = exitMasters.try_emplace(e.date, 0);
        if (added) {
            it->second = nextId++;
            // The first new date gets ID 2 and PROG_NR 1; CORVELANE_NAME and
            // DELIVERY_TO_ZELKOCARGO keep the values bound for the entry shipment.
            master.set("ID", it->second)
                .set("PROG_NR", qint64(exitMasters.size()))
                .set("CUSTOMER_NAME", QStringLiteral("PALVO"))
                .set("INFO4M", e.date.toString(QStringLiteral("dd/MM/yyyy")));
            master.execute();
        }
        move.set("ID_PRATICA", it->second)
            .set("RIFORDINE_ORSETA", QString::number(exitMasters.size()))
            .set("BARCODE_CLIENT", e.serial)
            .execute();
        flagExit.set("ID", e.id).execute();
    }
    work.commit();
}

// Opens the archive directly with the default credentials on a fresh installation and times import
// and transfer separately on that one connection.
void floor(const QString& home, const QString& file, Times& importTimes, Times& transferTimes) {
    fb::Attachment archive;
    archive.connect(install(home).toStdString(),
                    {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()});
    const auto [iw, ic] = measure([&] { floorImport(archive, file); });
    const auto [tw, tc] = measure([&] { floorTransfer(archive); });
    importTimes.keepBest(iw, ic);
    transferTimes.keepBest(tw, tc);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Applied once, before both the module and floorImport's date conversion use the formats.
    Formats::applyModuleFormats();
    std::vector<int> sizes;
    // atoi yields 0 for a non-numeric argument.
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};
    // The temporary folder and everything under it are removed when `work` goes out of scope.
    QTemporaryDir work;
    if (!work.isValid())
        qFatal("no temporary folder");
    const QString folder = work.path() + QLatin1Char('/');

    std::printf("%9s  %-9s %10s %10s %7s   %10s %10s %7s\n", "lines", "step", "module s", "floor s", "ratio",
                "module CPU", "floor CPU", "ratio");
    std::map<int, std::pair<double, double>> perLine; // lines -> module wall seconds, import + transfer
    for (const int lines : sizes) {
        const QString file = folder + QStringLiteral("depot-%1.csv").arg(lines);
        generate(file, lines);
        Times moduleImport, moduleTransfer, floorImportTimes, floorTransferTimes;
        // Best of three at small sizes, of two at large ones: the machine may be busy.
        const int runs = lines > 50000 ? 2 : 3;
        // Each round alternates module and floor, each on its own newly installed subfolder,
        // "module" or "floor".
        for (int run = 0; run < runs; ++run) {
            module(folder + QStringLiteral("module"), file, moduleImport, moduleTransfer);
            floor(folder + QStringLiteral("floor"), file, floorImportTimes, floorTransferTimes);
        }
        // Ratios are module divided by floor: 2.00 means the module took twice its floor.
        const auto print = [&](const char* step, const Times& m, const Times& f) {
            std::printf("%9d  %-9s %10.3f %10.3f %7.2f   %10.3f %10.3f %7.2f\n", lines, step, m.wall, f.wall,
                        m.wall / f.wall, m.cpu, f.cpu, m.cpu / f.cpu);
        };
        print("import", moduleImport, floorImportTimes);
        print("transfer", moduleTransfer, floorTransferTimes);
        // Keyed by line count, so the map is sorted and a repeated size replaces the earlier
        // entry.
        perLine[lines] = {moduleImport.wall, moduleTransfer.wall};
        QFile::remove(file);
    }
    // Compares the smallest and the largest size: 10000 and 100000 lines give x10, and an import
    // that took 12 times longer would print x12.00 against linear x10.
    if (perLine.size() >= 2) {
        const auto& [small, smallTimes] = *perLine.begin();
        const auto& [large, largeTimes] = *perLine.rbegin();
        const double size = double(large) / small;
        std::printf("growth from %d to %d lines (x%.0f): import x%.2f, transfer x%.2f (linear: x%.0f)\n",
                    small, large, size, largeTimes.first / smallTimes.first,
                    largeTimes.second / smallTimes.second, size);
    }
    std::printf("target: module within 2 times its floor, growth close to linear\n");
    return 0;
}
