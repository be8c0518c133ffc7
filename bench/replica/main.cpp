// The Import from Replica benchmark: a demo installation whose Replica database (an SQLite
// file) holds N cartons under one file number, written out by `corvelane replica-import`,
// beside two baselines measured in the same run on the same database and the same SELECT:
// the sqlite3 shell's CSV output, and a bare loop (floor) that fetches the rows through the
// same ODBC driver, the file number bound as replica-import binds it, and writes them joined by
// ";" with no rewriting. Each is a process of its
// own, timed on the wall clock with its peak resident memory. The "run" script beside this
// file drives it.
//
//   corvelane-replica-bench [ROWS...]        (default: 100000 200000)
//   corvelane-replica-bench --floor CONNECTION SELECT OUT

#include "host/demo/DemoInstallation.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/Statement.h"
#include "platform/odbc/Transaction.h"
#include "platform/text/Windows1252.h"
#include "replica/ReplicaFieldList.h"
#include "replica/ReplicaFieldSelection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

extern char** environ;

using namespace corvelane;

namespace {

const char* kNumber = "BENCH0001";

struct Run {
    double seconds = 0;
    long peakKb = 0;
    int status = -1;
};

// Runs a program (stdout to `out` when given) and measures it.
Run spawn(const QStringList& arguments, const QString& out = QString()) {
    std::vector<QByteArray> bytes;
    for (const QString& a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray target = out.isEmpty() ? QByteArray("/dev/null") : out.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, target.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The floor: fetch every row of the SELECT and write it, values joined by ";".
int floorLoop(const QString& connectionString, const QString& select, const QString& out) {
    odbc::Connection connection;
    connection.connect(connectionString);
    // The file number bound, as replica-import binds its values: the driver treats a statement
    // with parameters its own way.
    QString sql = select;
    sql.replace(QStringLiteral("cu2_IdDateTime = '%1'").arg(QLatin1String(kNumber)),
                QStringLiteral("cu2_IdDateTime = ?"));
    odbc::Statement query(connection, sql);
    query.bind(0, QString::fromLatin1(kNumber));
    query.execute();
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    const int columns = query.columnCount();
    QByteArray block;
    while (query.fetch()) {
        QString line;
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                line += QLatin1Char(';');
            line += query.text(i);
        }
        block += text::toWindows1252(line);
        block += "\r\n";
        if (block.size() > 65536) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    return 0;
}

// N cartons of the demo company under one file number, on 50 cartons a shipment.
void fill(const DemoInstallation& demo, int rows) {
    odbc::Connection replica;
    replica.connect(demo.replicaConnectionString());
    replica.execute(QStringLiteral("DELETE FROM vw_tesrig_spedizione_Custom2"));
    odbc::Transaction transaction(replica);
    odbc::Statement insert(
        replica, QStringLiteral("INSERT INTO vw_tesrig_spedizione_Custom2 VALUES "
                                "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < rows; ++i) {
        const int shipment = i / 50;
        insert
            .bindAll({QString::fromLatin1(DemoInstallation::kReplicaCompany),
                      QString::fromLatin1(kNumber),
                      QDate(2024, 3, 5),
                      0,
                      QStringLiteral("SP-%1").arg(shipment, 6, 10, QLatin1Char('0')),
                      QStringLiteral("B-%1").arg(shipment),
                      QStringLiteral("Negozio Città %1").arg(shipment % 97),
                      QStringLiteral("C%1").arg(shipment, 6, 10, QLatin1Char('0')),
                      QStringLiteral("ORD-%1").arg(shipment),
                      QStringLiteral("DM%1").arg(i, 8, 10, QLatin1Char('0')),
                      QStringLiteral("L-%1").arg(shipment % 13),
                      QStringLiteral("G%1").arg(shipment % 7),
                      QStringLiteral("20240305"),
                      QStringLiteral("SNK-%1").arg(i % 31),
                      QStringLiteral("Nero"),
                      1 + i % 4,
                      QStringLiteral("Via Roma %1").arg(i % 200),
                      QStringLiteral("20121"),
                      QStringLiteral("Milano"),
                      QStringLiteral("MI"),
                      QStringLiteral("IT"),
                      QStringLiteral("2024-03-05")})
            .execute();
    }
    transaction.commit();
}

// The SELECT replica-import runs, its values written in.
QString select() {
    const ReplicaFieldSelection fields =
        ReplicaFieldSelection::fromSetting(ReplicaFieldList::forMemo(ReplicaFieldList::builtIn()));
    return QStringLiteral("SELECT %1 FROM vw_tesrig_spedizione_Custom2 WHERE (cu2_codsoc = '%2' AND "
                          "cu2_IdDateTime = '%3' AND cu2_fltrasfhost = 0 AND (cu2_numcartone LIKE '%4%' OR "
                          "(cu2_numcartone LIKE '06%' AND cu2_codsoc = '06')))")
        .arg(fields.selectList(ReplicaDialect(ReplicaDialect::Server::Sqlite)),
             QLatin1String(DemoInstallation::kReplicaCompany), QLatin1String(kNumber),
             QLatin1String(DemoInstallation::kCartonSign));
}

void print(const char* name, const Run& run, const Run& floor) {
    std::printf("  %-26s %8.2f s  %8.2f x floor   peak %7ld kB  %6.2f x floor\n", name, run.seconds,
                run.seconds / floor.seconds, run.peakKb, double(run.peakKb) / double(floor.peakKb));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--floor"))
        return floorLoop(args[2], args[3], args[4]);

    std::vector<int> sizes;
    for (int i = 1; i < args.size(); ++i)
        sizes.push_back(args[i].toInt());
    if (sizes.empty())
        sizes = {100000, 200000};
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/corvelane");
    std::vector<long> peaks;
    std::vector<long> above;
    for (int rows : sizes) {
        QTemporaryDir home;
        const QString folder = home.path() + QLatin1Char('/');
        qputenv("CORVELANE_HOME", folder.toUtf8());
        DemoInstallation demo(folder);
        demo.create();
        fill(demo, rows);

        const QString file = demo.replicaFolder() + QLatin1String(kNumber) + QStringLiteral(".csv");
        const Run import =
            spawn({program, QStringLiteral("--home"), folder, QStringLiteral("--user"), QStringLiteral("1"),
                   QStringLiteral("replica-import"), QStringLiteral("--yes"), QStringLiteral("--number"),
                   QLatin1String(kNumber)});
        const Run shell = spawn(
            {QStringLiteral("/usr/bin/sqlite3"), QStringLiteral("-csv"), demo.replicaDatabase(), select()},
            folder + QStringLiteral("shell.csv"));
        const Run floor =
            spawn({QCoreApplication::applicationFilePath(), QStringLiteral("--floor"),
                   demo.replicaConnectionString(), select(), folder + QStringLiteral("floor.csv")});
        if (import.status != 0 || shell.status != 0 || floor.status != 0 || !QFile::exists(file)) {
            std::fprintf(stderr, "a run failed: replica-import %d, sqlite3 %d, floor %d\n", import.status,
                         shell.status, floor.status);
            return 2;
        }
        std::printf("%d rows (%lld bytes written by replica-import)\n", rows, QFileInfo(file).size());
        print("replica-import", import, floor);
        print("sqlite3 -csv (baseline)", shell, floor);
        print("fetch-and-write (floor)", floor, floor);
        peaks.push_back(import.peakKb);
        above.push_back(import.peakKb - floor.peakKb);
    }
    // The SQLite ODBC driver steps through a result only when its statement has no parameters:
    // the rows of a bound SELECT are all read first, by the floor as by replica-import. What
    // replica-import holds itself is its peak above the floor's.
    if (peaks.size() >= 2) {
        std::printf("replica-import peak memory, largest size against smallest: %.2f x\n",
                    double(peaks.back()) / double(peaks.front()));
        std::printf("replica-import peak above the floor: %ld kB and %ld kB, %.2f x\n", above.front(),
                    above.back(), double(above.back()) / double(std::max(1L, above.front())));
    }
    return 0;
}
