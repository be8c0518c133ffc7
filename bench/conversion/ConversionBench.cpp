// The conversion engine against the simplest tools that move the same bytes: a copy of the
// origin with `cp`, and `awk` printing the same 40 fields each followed by ";". `cat` into a
// file is shown too: like the engine it reads the origin into memory and writes it back,
// where `cp` copies inside the kernel. It makes its
// own data: a ";"-separated origin of 200,000 lines and a 40-column script with numeric and
// date checks, a range with the last-word rule, a leading-blank rule and a concatenation.
// Each tool runs three times; the best time of each counts.

#include "export/FileConversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace corvelane;

namespace {

// Shared by the script builder, the origin generator and the awk program, so all three agree on
// the field count.
constexpr int kColumns = 40;

bool isNumberColumn(int c) {
    return c % 5 == 0;
} // 5, 10, ... 40: 8 numeric columns
bool isDateColumn(int c) {
    return c % 10 == 8;
} // 8, 18, 28, 38: 4 date columns

// Emits one CRLF line per column, "N;CAMPON;spec;type;", where spec starts as the column number;
// for example column 5 gives "5;CAMPO5;5;N;" and column 3 gives "3;CAMPO3;3(1,20)UPI;A;", while
// column 39 has its spec replaced by "39+' '+1".
QByteArray makeScript() {
    QByteArray script = "[CSV]\r\n";
    for (int c = 1; c <= kColumns; ++c) {
        QByteArray spec = QByteArray::number(c);
        if (c == 3)
            spec += "(1,20)UPI";
        else if (c == 12)
            spec += "[NOBLANKINI]";
        else if (c == 39)
            spec = "39+' '+1";
        // The numeric test comes first, but no column can be both: a column ending in 8 is never a
        // multiple of 5.
        const char* type = isNumberColumn(c) ? "N" : isDateColumn(c) ? "D" : "A";
        script +=
            QByteArray::number(c) + ";CAMPO" + QByteArray::number(c) + ";" + spec + ";" + type + ";\r\n";
    }
    return script;
}

// Writes `lines` rows of kColumns fields each; returns false when the file cannot be opened or any
// write has left an error.
bool makeOrigin(const QString& path, int lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    static const char* const words[] = {
        "Rossi", "Via Garibaldi",           "Scarpa", "Milano", "Stivale donna",
        "Nero",  "Corso Vittorio Emanuele", "42",     "Pelle",  "Bianchi"};
    QByteArray block;
    quint32 seed = 12345;
    // A fixed seed makes every run produce the same origin; shifting out the low 8 bits drops the
    // bits that repeat with short periods in a power-of-two modulus generator.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
    for (int line = 0; line < lines; ++line) {
        for (int c = 1; c <= kColumns; ++c) {
            if (isNumberColumn(c)) {
                // Numbers use a decimal comma with an unpadded fraction, for example "4213,7".
                block += QByteArray::number(next() % 100000) + "," + QByteArray::number(next() % 100);
            } else if (isDateColumn(c)) {
                // Adding 101 and keeping the last two digits pads day and month with a zero: 117
                // gives "17" and 103 gives "03"; days run 01 to 28, months 01 to 12, years 2000 to
                // 2024.
                block += QByteArray::number(next() % 28 + 101).right(2) + "/" +
                         QByteArray::number(next() % 12 + 101).right(2) + "/" +
                         QByteArray::number(2000 + next() % 25);
            } else if (c == 12) {
                // Three leading blanks, for example "   Milano", so column 12 has something for
                // its leading-blank rule to act on.
                block += "   " + QByteArray(words[next() % 10]);
            } else {
                block += words[next() % 10];
                // Text columns that are multiples of 3, column 3 included, get a number between
                // blanks, for example "Scarpa 42 ", which gives column 3 more than one word.
                if (c % 3 == 0)
                    block += " " + QByteArray::number(next() % 1000) + " ";
            }
            block += c == kColumns ? "\r\n" : ";";
        }
        // Flushing once the buffer passes 1 MiB keeps memory bounded whatever the line count.
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    // QFile keeps the last error, so a failure in any earlier write still makes this false.
    return file.error() == QFileDevice::NoError;
}

// Each tool writes a new file, as the conversions of the module do: the output of the previous
// round is removed first, outside the time.
double bestOf(int rounds, const QString& output, const std::function<bool()>& run) {
    // Starts above any real time so the first round always replaces it.
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QFile::remove(output);
        QElapsedTimer timer;
        timer.start();
        // One failed round abandons the tool and returns -1, which main tests for.
        if (!run())
            return -1;
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Succeeds only when the program started, ended normally and returned 0; with a non-empty
// `output`, its standard output goes to that file.
bool runProgram(const QString& program, const QStringList& arguments, const QString& output = {}) {
    QProcess process;
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the conversion engine against cp and awk."));
    parser.addHelpOption();
    const QCommandLineOption linesOption(QStringLiteral("lines"),
                                         QStringLiteral("Origin lines (default 200000)."),
                                         QStringLiteral("n"), QStringLiteral("200000"));
    const QCommandLineOption folderOption(
        QStringLiteral("folder"), QStringLiteral("Folder for the data (default: a temporary folder)."),
        QStringLiteral("dir"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Runs of each tool (default 3)."),
                                          QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption engineOnlyOption(QStringLiteral("engine-only"),
                                              QStringLiteral("Time the engine alone (for profiling)."));
    parser.addOptions({linesOption, folderOption, roundsOption, engineOnlyOption});
    parser.process(app);

    QTemporaryDir temporary;
    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : temporary.path();
    const QString origin = folder + QStringLiteral("/origine.csv");
    const QString script = folder + QStringLiteral("/origine.conf");
    // A non-numeric value converts to 0 and yields an empty origin.
    const int lines = parser.value(linesOption).toInt();
    // At least one round, so bestOf never returns its 1e300 start value.
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    if (!makeOrigin(origin, lines)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(origin));
        return 2;
    }
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly) || f.write(makeScript()) < 0)
            return 2;
    }
    // Every tool starts from the origin in the page cache.
    {
        QFile f(origin);
        f.open(QIODevice::ReadOnly);
        // Reading stops on the first empty chunk, which is also what a failed open gives.
        while (!f.read(1 << 20).isEmpty()) {
        }
    }

    // Builds "{print $1 \";\" $2 \";\" ... $40 \";\"}"; in awk juxtaposed values concatenate, so
    // each line comes out as the 40 fields each followed by ";".
    QString awkProgram = QStringLiteral("{print ");
    for (int c = 1; c <= kColumns; ++c)
        awkProgram +=
            QStringLiteral("$%1 \";\"%2").arg(c).arg(c < kColumns ? QStringLiteral(" ") : QString());
    awkProgram += QLatin1Char('}');

    FileConversionRequest request;
    request.script = script;
    request.origin = origin;
    request.destination = folder + QStringLiteral("/convertito.csv");
    ConversionOutcome outcome;

    // Profiling mode times only the engine and skips cp, cat and awk.
    if (parser.isSet(engineOnlyOption)) {
        const double engine =
            bestOf(rounds, request.destination, [&] { return !FileConversion::run(request).failed(); });
        std::printf("engine  %8.1f ms\n", engine);
        return 0;
    }
    const double cp = bestOf(rounds, folder + QStringLiteral("/copia.csv"), [&] {
        return runProgram(QStringLiteral("cp"), {origin, folder + QStringLiteral("/copia.csv")});
    });
    const double cat = bestOf(rounds, folder + QStringLiteral("/cat.csv"), [&] {
        return runProgram(QStringLiteral("cat"), {origin}, folder + QStringLiteral("/cat.csv"));
    });
    // "-F;" splits on semicolons and ORS sets CRLF line ends, matching the origin's line ending.
    const double awk = bestOf(rounds, folder + QStringLiteral("/awk.csv"), [&] {
        return runProgram(
            QStringLiteral("awk"),
            {QStringLiteral("-F;"), QStringLiteral("-v"), QStringLiteral("ORS=\r\n"), awkProgram, origin},
            folder + QStringLiteral("/awk.csv"));
    });
    // Runs last so that `outcome` holds the engine's final round, used for the anomaly count and
    // the failure message.
    const double engine = bestOf(rounds, request.destination, [&] {
        outcome = FileConversion::run(request);
        return !outcome.failed();
    });
    if (cp < 0 || cat < 0 || awk < 0 || engine < 0) {
        std::fprintf(stderr, "a run failed: %s\n", qPrintable(outcome.message));
        return 1;
    }

    // MiB is bytes divided by 2^20.
    const double megabytes = double(QFileInfo(origin).size()) / (1 << 20);
    std::printf("origin: %d lines, %d columns, %.1f MiB; destination %.1f MiB; anomalies: %lld\n", lines,
                kColumns, megabytes, double(QFileInfo(request.destination).size()) / (1 << 20),
                static_cast<long long>(outcome.anomalyCount));
    std::printf("cp      %8.1f ms\n", cp);
    std::printf("cat     %8.1f ms\n", cat);
    std::printf("awk     %8.1f ms\n", awk);
    // Throughput is MiB per millisecond times 1000: 50 MiB in 250 ms gives 200 MiB/s.
    std::printf("engine  %8.1f ms  (%.0f MiB/s)\n", engine, megabytes / engine * 1000);
    // Ratios above 1 mean the engine was slower; for example 600 ms against 200 ms for cp prints
    // 3.00.
    std::printf("engine / cp  = %5.2f  (target <= 3)\n", engine / cp);
    std::printf("engine / cat = %5.2f\n", engine / cat);
    std::printf("engine / awk = %5.2f  (target < 1)\n", engine / awk);
    return 0;
}
