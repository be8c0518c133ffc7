// The conversion engine under libFuzzer. An input is one byte of options (bit 0: skip the
// first line, bit 1: insert the heading, the other bits: the size of the pieces the origin is
// fed in), then the script, a NUL byte, and the origin. Whatever the bytes, the engine must not
// crash, hang or reach undefined behaviour, and unless it fails the destination must hold one
// line per origin line (less a skipped heading, plus the heading line), each of one field per
// script column ended by ";", with numbers and dates that the module's readers accept.

#include "export/ConversionEngine.h"
#include "frame/Formats.h"
#include "platform/text/Windows1252.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace corvelane;

namespace {

[[noreturn]] void violated(const char* what, const QByteArray& detail = {}) {
    std::fprintf(stderr, "conversion invariant violated: %s\n%s\n", what, detail.constData());
    std::abort();
}

void check(bool condition, const char* what, const QByteArray& detail = {}) {
    if (!condition)
        violated(what, detail);
}

// Lines of the origin, counted apart from the engine: LF, CR LF and a lone CR end a line, a
// last line without its end counts.
qint64 countLines(QByteArrayView bytes) {
    qint64 lines = 0;
    qsizetype i = 0;
    qsizetype start = 0;
    for (; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            ++lines;
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    return lines + (start < bytes.size() ? 1 : 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Formats::applyModuleFormats();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const qsizetype nul = input.indexOf('\0');
    const QByteArrayView script = nul < 0 ? input : input.first(nul);
    const QByteArrayView origin = nul < 0 ? QByteArrayView() : input.sliced(nul + 1);
    ConversionOptions options;
    options.skipFirstLine = data[0] & 1;
    options.insertHeader = data[0] & 2;
    const qsizetype piece = (data[0] >> 2) + 1;

    const auto run = ConversionEngine::convert(script, origin, options);

    // Fed in pieces, the origin converts the same.
    const ConversionScript parsed = ConversionScript::parse(script);
    QByteArray streamed;
    ConversionEngine engine(parsed, options, [&streamed](QByteArrayView bytes, QString&) {
        streamed.append(bytes);
        return true;
    });
    bool going = true;
    for (qsizetype at = 0; going && at < origin.size(); at += piece)
        going = engine.feed(origin.sliced(at, std::min(piece, origin.size() - at)));
    if (going)
        engine.finish();
    check(engine.outcome().result == run.outcome.result, "pieces change the result");
    check(engine.outcome().anomalyCount == run.outcome.anomalyCount, "pieces change the anomalies");
    check(engine.outcome().message == run.outcome.message, "pieces change the message");

    if (run.outcome.failed()) {
        check(!run.outcome.message.isEmpty(), "a failure without a message");
        check(run.destination.isEmpty(), "a failure with a destination");
        return 0;
    }
    check(streamed == run.destination, "pieces change the destination");
    check(parsed.valid(), "a script that cannot be read converted");
    check((run.outcome.anomalyCount > 0) == (run.outcome.result == ConversionOutcome::Result::Anomalies),
          "the result does not match the anomalies");
    check(run.outcome.anomalies.size() ==
              std::min<qint64>(run.outcome.anomalyCount, ConversionOutcome::kKeptAnomalies),
          "anomaly lines lost");

    const auto& columns = parsed.columns();
    const qint64 originLines = countLines(origin);
    const qint64 expected = originLines - (options.skipFirstLine && originLines > 0 ? 1 : 0);
    check(run.outcome.convertedLines == expected, "converted lines miscounted");

    QList<QByteArray> lines = run.destination.split('\n');
    check(lines.back().isEmpty(), "the destination does not end with a line end", run.destination);
    lines.removeLast();
    check(lines.size() == expected + (options.insertHeader ? 1 : 0), "one destination line per origin line",
          run.destination);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray& line = lines[n];
        check(line.endsWith("\r"), "a line not ended by CR LF", line);
        line.chop(1);
        check(!line.contains('\r'), "a CR inside a line", line);
        check(line.endsWith(';'), "a line not ended by \";\"", line);
        line.chop(1);
        const QList<QByteArray> fields = line.split(';');
        check(fields.size() == qsizetype(columns.size()), "not one field per script column", line);
        if (options.insertHeader && n == 0) {
            for (size_t k = 0; k < columns.size(); ++k)
                check(fields[qsizetype(k)] == columns[k].name, "heading differs from the column names", line);
            continue;
        }
        for (size_t k = 0; k < columns.size(); ++k) {
            const QByteArray& value = fields[qsizetype(k)];
            if (columns[k].type == ConversionColumn::Type::Number)
                check(value == "0" || Formats::toNumber(text::fromWindows1252(value)).has_value(),
                      "a numeric value that is not a number", value);
            else if (columns[k].type == ConversionColumn::Type::Date)
                check(value.isEmpty() || Formats::toDate(text::fromWindows1252(value)).has_value(),
                      "a date value that is not a date", value);
        }
    }
    return 0;
}
