// The shipment file benchmark: the reader against awk, the pre-load against a bare insert
// loop. The "run" script beside this file drives it; each mode runs in its own process so
// that its peak memory is its own.
//
//   corvelane-shipfile-bench generate LINES FILE
//   corvelane-shipfile-bench reader FILE
//   corvelane-shipfile-bench preload FILE FOLDER

#include "bench/shipfile/ShipmentFileGenerator.h"
#include "frame/Clock.h"
#include "frame/Formats.h"
#include "frame/Installation.h"
#include "frame/Interaction.h"
#include "intake/PreLoadCorveLane.h"
#include "intake/ShipmentFields.h"
#include "intake/ShipmentFileReader.h"
#include "intake/ShipmentValue.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace corvelane;
using Stopwatch = std::chrono::steady_clock;

namespace {

double seconds(Stopwatch::duration d) {
    return std::chrono::duration<double>(d).count();
}

// CPU time of the whole process (the embedded database engine included): less disturbed by
// other work on the machine than the wall clock.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The pre-load talks to nobody here: memo lines are counted, questions answered No.
class SilentInteraction : public Interaction {
public:
    void message(MessageKind, const QString& text) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool ask(const QString&, MessageKind) override { return false; }
    std::optional<QString> chooseFile(const FileRequest&) override { return std::nullopt; }
    bool review(const QString&, const QStringList&, bool) override { return false; }
    std::optional<QStringList> askFields(const QString&, const QString&, const QStringList&) override {
        return std::nullopt;
    }
    void memo(const QString& line) override {
        ++memoLines;
        lastMemo = line;
    }
    void clearMemo() override {}
    void progress(int) override {}
    int memoLines = 0;
    QString lastMemo;
};

std::unique_ptr<fb::Attachment> createDatabase(const QString& path, SchemaKind kind) {
    QFile::remove(path);
    auto database = std::make_unique<fb::Attachment>();
    createOrUpgrade(*database, path, kind, defaultDatabaseUser(), defaultDatabasePassword());
    return database;
}

int generate(qint64 lines, const QString& path) {
    if (!bench::ShipmentFileGenerator().write(path, lines)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

// The reader alone: every field of every line extracted and trimmed, lengths summed (what the
// awk baseline does); then the same with every field's value rule applied. Best of three.
int reader(const QString& path) {
    ShipmentFileReader file(path);
    qint64 characters = 0, records = 0, values = 0;
    double extraction = 1e300, withRules = 1e300;
    for (int run = 0; run < 3; ++run) {
        characters = records = values = 0;
        auto start = Stopwatch::now();
        if (!file.open(false))
            return 1;
        while (file.next()) {
            ++records;
            for (int position = 1; position <= ShipmentFields::Count; ++position)
                characters += file.field(position).size();
        }
        extraction = std::min(extraction, seconds(Stopwatch::now() - start));

        start = Stopwatch::now();
        file.open(true);
        while (file.next())
            for (const ShipmentField& field : ShipmentFields::all())
                values += ShipmentValue::read(field, file.field(field.position)).isNull() ? 0 : 1;
        withRules = std::min(withRules, seconds(Stopwatch::now() - start));
    }
    std::printf("records %lld\ncharacters %lld\nvalues %lld\nreader_seconds %.3f\nreader_rules_seconds %.3f\n"
                "peak_kb %ld\n",
                records, characters, values, extraction, withRules, peakKilobytes());
    return 0;
}

// One pre-load of the file into fresh databases, as the acquisition runs it.
double timedPreLoad(const QString& file, const QString& folder, int run, double& integratedSeconds,
                    int& memoLines, double& cpu) {
    auto archive =
        createDatabase(folder + QStringLiteral("archivio%1.fdb").arg(run), SchemaKind::MainArchive);
    auto dispenser =
        createDatabase(folder + QStringLiteral("dispenser%1.fdb").arg(run), SchemaKind::Dispenser);
    SilentInteraction ui;
    PreLoadCorveLane preLoad(*archive, *dispenser, 1, corvelane::Clock::system(), ui);
    PreLoadInput input;
    input.fileToRead = input.chosenFile = file;
    input.cartonSign = QStringLiteral("ZK");
    input.skipFirstLine = true;
    const double cpuStart = cpuSeconds();
    const auto start = Stopwatch::now();
    const bool ok = preLoad.PreLoadFile(input);
    const double elapsed = seconds(Stopwatch::now() - start);
    cpu = cpuSeconds() - cpuStart;
    if (!ok) {
        std::fprintf(stderr, "pre-load failed: %s\n", qPrintable(ui.lastMemo));
        std::exit(1);
    }
    memoLines = ui.memoLines;
    const auto written = Stopwatch::now();
    preLoad.writeIntegratedFile();
    integratedSeconds = seconds(Stopwatch::now() - written);
    QFile::remove(preLoad.integratedFile());
    return elapsed;
}

// The floor: the same rows, their values prepared beforehand, bound to one prepared insert
// and executed in one transaction. Only binding, executing and the commit are timed.
double timedFloor(const QString& file, const QString& folder, int run, double& cpu) {
    auto archive =
        createDatabase(folder + QStringLiteral("pavimento%1.fdb").arg(run), SchemaKind::MainArchive);
    std::string columns = "IDSESSIONE_PRELOAD, ID", parameters = ":IDSESSIONE_PRELOAD, :ID";
    std::vector<std::string> names;
    for (const ShipmentField& field : ShipmentFields::all()) {
        names.emplace_back(field.column);
        if (field.position == ShipmentFields::IdShipmentNoZelko)
            continue;
        columns += std::string(", ") + field.column;
        parameters += std::string(", :") + field.column;
    }
    fb::Transaction transaction(*archive);
    fb::Statement insert(transaction,
                         "INSERT INTO CORVELANE_PRELOAD (" + columns + ") VALUES (" + parameters + ")");
    insert.set("IDSESSIONE_PRELOAD", 1);
    ShipmentFileReader reader(file);
    reader.open(true);
    std::vector<FieldValue> values(ShipmentFields::Count);
    Stopwatch::duration timed{};
    cpu = 0;
    qint64 id = 0;
    while (reader.next()) {
        for (const ShipmentField& field : ShipmentFields::all())
            values[size_t(field.position - 1)] = ShipmentValue::read(field, reader.field(field.position));
        const double cpuStart = cpuSeconds();
        const auto start = Stopwatch::now();
        insert.set("ID", ++id);
        for (const ShipmentField& field : ShipmentFields::all()) {
            if (field.position == ShipmentFields::IdShipmentNoZelko)
                continue;
            const std::string& name = names[size_t(field.position - 1)];
            std::visit(
                [&](const auto& v) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                        insert.setNull(name);
                    else
                        insert.set(name, v);
                },
                values[size_t(field.position - 1)].value);
        }
        insert.execute();
        timed += Stopwatch::now() - start;
        cpu += cpuSeconds() - cpuStart;
    }
    const double cpuStart = cpuSeconds();
    const auto start = Stopwatch::now();
    transaction.commit();
    timed += Stopwatch::now() - start;
    cpu += cpuSeconds() - cpuStart;
    return seconds(timed);
}

int preload(const QString& file, const QString& folder) {
    double bestPreLoad = 1e300, bestFloor = 1e300, integrated = 0, bestPreLoadCpu = 1e300,
           bestFloorCpu = 1e300;
    int memoLines = 0;
    // The machine may be busy with other work: the runs alternate, and the best of each counts.
    for (int run = 1; run <= 3; ++run) {
        double cpu = 0;
        bestPreLoad = std::min(bestPreLoad, timedPreLoad(file, folder, run, integrated, memoLines, cpu));
        bestPreLoadCpu = std::min(bestPreLoadCpu, cpu);
        bestFloor = std::min(bestFloor, timedFloor(file, folder, run, cpu));
        bestFloorCpu = std::min(bestFloorCpu, cpu);
    }
    std::printf("preload_seconds %.3f\nfloor_seconds %.3f\npreload_cpu_seconds %.3f\nfloor_cpu_seconds %.3f\n"
                "integrated_seconds %.3f\nmemo_lines %d\npeak_kb %ld\n",
                bestPreLoad, bestFloor, bestPreLoadCpu, bestFloorCpu, integrated, memoLines, peakKilobytes());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Formats::applyModuleFormats();
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("generate"))
        return generate(args[2].toLongLong(), args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("reader"))
        return reader(args[2]);
    if (args.size() == 4 && args[1] == QLatin1String("preload"))
        return preload(args[2], QDir(args[3]).absolutePath() + QLatin1Char('/'));
    std::fprintf(stderr, "usage: %s generate LINES FILE | reader FILE | preload FILE FOLDER\n", argv[0]);
    return 2;
}
