#include "export/ConversionEngine.h"

#include "frame/Formats.h"
#include "platform/text/Windows1252.h"

#include <QDate>
#include <QLocale>

#include <cmath>
#include <cstring>

namespace corvelane {

namespace {

// Destination bytes are handed to the sink in pieces of about this size.
constexpr size_t kFlushSize = 1 << 18;

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

QByteArrayView withoutTrailingSpaces(QByteArrayView v) {
    qsizetype e = v.size();
    while (e > 0 && v[e - 1] == ' ')
        --e;
    return v.first(e);
}

QByteArrayView withoutLeadingSpaces(QByteArrayView v) {
    qsizetype b = 0;
    while (b < v.size() && v[b] == ' ')
        ++b;
    return v.sliced(b);
}

// The characters from the 1-based start for the length; fewer, or none, where the text ends.
QByteArrayView cut(QByteArrayView v, qint64 start, qint64 length) {
    if (start > v.size())
        return {};
    const qint64 from = start - 1;
    return v.sliced(from, std::min<qint64>(length, v.size() - from));
}

QByteArrayView applyRange(QByteArrayView v, const ConversionColumn& column) {
    qint64 start = column.start;
    qint64 length = column.length;
    if (v.size() < start)
        return {};
    if (column.firstWord && start > 1 && isWordChar(v[start - 2])) {
        while (start > 1 && isWordChar(v[start - 1]))
            --start;
    }
    if (column.lastWord) {
        qint64 last = start + length - 1;
        if (last < v.size() && isWordChar(v[last])) {
            while (last > start && isWordChar(v[last - 1]))
                --last;
            length = last - start + 1;
        }
    }
    return cut(v, start, length);
}

} // namespace

ConversionEngine::ConversionEngine(const ConversionScript& script, ConversionOptions options,
                                   Sink destination, AnomalySink anomalies)
    : m_script(script), m_options(std::move(options)), m_sink(std::move(destination)),
      m_anomalySink(std::move(anomalies)) {
    m_fixed = m_script.mode() == ConversionScript::Mode::FixedLength;
    m_skipNext = m_options.skipFirstLine;
    m_out.reserve(kFlushSize + 4096);
    if (!m_script.valid()) {
        fail(m_script.error());
        return;
    }
    if (m_options.insertHeader) {
        for (const ConversionColumn& column : m_script.columns()) {
            m_out.append(column.name.constData(), size_t(column.name.size()));
            m_out.push_back(';');
        }
        m_out.append("\r\n");
    }
}

void ConversionEngine::fail(const QString& message) {
    if (m_stopped)
        return;
    m_stopped = true;
    m_outcome.result = ConversionOutcome::Result::Failed;
    m_outcome.message = message;
}

bool ConversionEngine::flush() {
    if (m_stopped)
        return false;
    if (m_out.empty())
        return true;
    QString error;
    if (!m_sink(QByteArrayView(m_out.data(), qsizetype(m_out.size())), error)) {
        fail(error);
        return false;
    }
    m_out.clear();
    return true;
}

bool ConversionEngine::feed(QByteArrayView data) {
    if (m_stopped)
        return false;
    if (data.isEmpty())
        return true;
    if (!m_pending.isEmpty()) {
        if (m_pending.back() == '\r') {
            // The held line ended with a CR at the end of the previous piece; an LF that
            // follows belongs to the same line end.
            m_pending.chop(1);
            convertLine(m_pending);
            m_pending.clear();
            if (data.front() == '\n')
                data = data.sliced(1);
        } else {
            const char* begin = data.data();
            const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', size_t(data.size())));
            const qsizetype limit = lf ? lf - begin : data.size();
            const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', size_t(limit)));
            if (!lf && !cr) {
                m_pending.append(data);
                return true;
            }
            qsizetype take = (cr ? cr - begin : limit) + 1;
            if (cr && take < data.size() && data[take] == '\n')
                ++take;
            m_pending.append(data.first(take));
            if (m_pending.back() == '\r' && take == data.size())
                return true; // an LF may still follow
            consume(m_pending, true);
            m_pending.clear();
            data = data.sliced(take);
        }
        if (m_stopped)
            return false;
    }
    const qsizetype used = consume(data, false);
    if (m_stopped)
        return false;
    m_pending.append(data.sliced(used));
    if (m_out.size() >= kFlushSize)
        return flush();
    return true;
}

// Converts the complete lines of `data`; with `final` the rest is a line too. Returns the
// bytes used.
qsizetype ConversionEngine::consume(QByteArrayView data, bool final) {
    const char* const bytes = data.data();
    const qsizetype size = data.size();
    qsizetype at = 0;
    // Next LF and CR at or after `at` (size when there is none), searched again only once
    // passed, so that files with either line end are read in one sweep.
    qsizetype lf = -1;
    qsizetype cr = -1;
    const auto next = [&](char c) {
        const auto* found = static_cast<const char*>(std::memchr(bytes + at, c, size_t(size - at)));
        return found ? found - bytes : size;
    };
    while (at < size && !m_stopped) {
        if (lf < at)
            lf = next('\n');
        if (cr < at)
            cr = next('\r');
        const qsizetype lineEnd = std::min(lf, cr);
        if (lineEnd == size) {
            if (!final)
                break;
            convertLine(data.sliced(at));
            at = size;
            break;
        }
        if (lineEnd == cr && cr + 1 == size && !final)
            break; // an LF may follow in the next piece
        convertLine(data.sliced(at, lineEnd - at));
        at = lineEnd + 1;
        if (lineEnd == cr && at < size && bytes[at] == '\n')
            ++at;
        if (m_out.size() >= kFlushSize && !flush())
            break;
    }
    return at;
}

bool ConversionEngine::finish() {
    if (m_stopped)
        return false;
    if (!m_pending.isEmpty()) {
        consume(m_pending, true);
        m_pending.clear();
    }
    if (!flush())
        return false;
    m_outcome.result =
        m_outcome.anomalyCount > 0 ? ConversionOutcome::Result::Anomalies : ConversionOutcome::Result::Ok;
    return true;
}

void ConversionEngine::convertLine(QByteArrayView line) {
    if (m_skipNext) {
        m_skipNext = false;
        return;
    }
    ++m_line;
    m_outcome.convertedLines = m_line;
    if (m_fixed) {
        for (const ConversionColumn& column : m_script.columns())
            appendFixedColumn(column, line);
    } else {
        m_fields.clear();
        const char* p = line.data();
        const char* const end = p + line.size();
        while (p < end) {
            const auto* semicolon = static_cast<const char*>(std::memchr(p, ';', size_t(end - p)));
            if (!semicolon) {
                m_fields.emplace_back(p, end - p);
                break;
            }
            m_fields.emplace_back(p, semicolon - p);
            p = semicolon + 1;
        }
        for (const ConversionColumn& column : m_script.columns())
            if (!appendCsvColumn(column))
                return;
    }
    m_out.append("\r\n", 2);
}

bool ConversionEngine::appendCsvColumn(const ConversionColumn& column) {
    const auto field = [&](int index, QByteArrayView& value) {
        if (size_t(index) < m_fields.size()) {
            value = m_fields[size_t(index)];
            return true;
        }
        // Lines shorter than the script are padded with empty fields.
        value = {};
        if (size_t(index) < m_script.columns().size())
            return true;
        fail(QStringLiteral("Riga n. %1, Colonna %2: il campo n. %3 non esiste nella riga del file origine")
                 .arg(QString::number(m_line), text::fromWindows1252(column.name),
                      QString::number(index + 1)));
        return false;
    };
    switch (column.source) {
    case ConversionColumn::Source::Empty:
        m_out.append(column.type == ConversionColumn::Type::Number ? "0;" : ";");
        return true;
    case ConversionColumn::Source::Constant:
        m_out.append(column.constant.constData(), size_t(column.constant.size()));
        m_out.push_back(';');
        return true;
    case ConversionColumn::Source::Field: {
        QByteArrayView value;
        if (!field(column.field, value))
            return false;
        if (column.hasRange)
            value = applyRange(value, column);
        appendChecked(column, value);
        return true;
    }
    case ConversionColumn::Source::Concatenation: {
        m_built.clear();
        for (const ConversionColumn::Part& part : column.parts) {
            if (part.field < 0) {
                m_built.append(part.literal);
                continue;
            }
            QByteArrayView value;
            if (!field(part.field, value))
                return false;
            m_built.append(value);
        }
        appendChecked(column, m_built);
        return true;
    }
    case ConversionColumn::Source::Characters:
        break; // fixed-length scripts only
    }
    m_out.push_back(';');
    return true;
}

void ConversionEngine::appendFixedColumn(const ConversionColumn& column, QByteArrayView line) {
    switch (column.source) {
    case ConversionColumn::Source::Empty:
        m_out.append(column.type == ConversionColumn::Type::Number ? "0;" : ";");
        return;
    case ConversionColumn::Source::Constant:
        m_out.append(column.constant.constData(), size_t(column.constant.size()));
        m_out.push_back(';');
        return;
    case ConversionColumn::Source::Characters:
        break;
    case ConversionColumn::Source::Field:
    case ConversionColumn::Source::Concatenation:
        m_out.push_back(';'); // ";"-separated scripts only
        return;
    }
    const QByteArrayView value = cut(line, column.start, column.length);
    if (column.type != ConversionColumn::Type::Alpha) {
        appendChecked(column, value);
        return;
    }
    const QByteArrayView text = withoutTrailingSpaces(value);
    if (!text.contains(';')) {
        m_out.append(text.data(), size_t(text.size()));
    } else {
        anomaly(column, text,
                QStringLiteral("contiente il carattere \";\". Verrà sostituito con \"") +
                    text::fromWindows1252(m_options.replacement) + QLatin1Char('"'));
        for (char c : text) {
            if (c == ';')
                m_out.append(m_options.replacement.constData(), size_t(m_options.replacement.size()));
            else
                m_out.push_back(c);
        }
    }
    m_out.push_back(';');
}

// A value of a column: trimmed for A, checked for N and D.
void ConversionEngine::appendChecked(const ConversionColumn& column, QByteArrayView value) {
    if (column.type == ConversionColumn::Type::Alpha) {
        if (column.noLeadingBlanks)
            value = withoutLeadingSpaces(value);
        value = withoutTrailingSpaces(value);
        m_out.append(value.data(), size_t(value.size()));
        m_out.push_back(';');
        return;
    }
    if (value.contains(' ')) {
        m_compact.clear();
        for (char c : value)
            if (c != ' ')
                m_compact.append(c);
        value = m_compact;
    }
    if (column.type == ConversionColumn::Type::Number) {
        if (isNumber(value)) {
            m_out.append(value.data(), size_t(value.size()));
        } else {
            anomaly(column, value, QStringLiteral("non è numerico"));
            m_out.push_back('0');
        }
    } else if (isDate(value)) {
        m_out.append(value.data(), size_t(value.size()));
    } else {
        anomaly(column, value, QStringLiteral("non è una data"));
    }
    m_out.push_back(';');
}

void ConversionEngine::anomaly(const ConversionColumn& column, QByteArrayView value, const QString& what) {
    const QString line =
        QStringLiteral("Riga n. %1, Colonna %2, Il dato: \"%3\" ")
            .arg(QString::number(m_line), text::fromWindows1252(column.name), text::fromWindows1252(value)) +
        what;
    ++m_outcome.anomalyCount;
    if (m_outcome.anomalies.size() < ConversionOutcome::kKeptAnomalies)
        m_outcome.anomalies << line;
    QString error;
    if (m_anomalySink && !m_anomalySink(line, error))
        fail(error);
}

bool ConversionEngine::isNumber(QByteArrayView text) {
    qsizetype i = 0;
    if (!text.isEmpty() && (text[0] == '+' || text[0] == '-'))
        i = 1;
    bool comma = false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' && !comma)
            comma = true;
        else if (isDigit(c))
            digit = true;
        else
            return false;
    }
    if (!digit)
        return false;
    // Short texts are always finite numbers; longer ones may overflow or underflow, and are
    // converted the way the module's number reader converts them.
    if (text.size() <= 100)
        return true;
    QString normal = QString::fromLatin1(text);
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    return ok && std::isfinite(value);
}

bool ConversionEngine::isDate(QByteArrayView text) {
    // The usual shapes, d/m/y with one or two digit days and months and one to four digit
    // years, are read here; any other text goes to the module's date reader.
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    bool plain = true;
    for (char c : text) {
        if (c == '/') {
            if (++part > 2) {
                plain = false;
                break;
            }
        } else if (isDigit(c) && digits[part] < 4) {
            parts[part] = parts[part] * 10 + (c - '0');
            ++digits[part];
        } else {
            plain = false;
            break;
        }
    }
    if (plain && part == 2 && digits[0] >= 1 && digits[0] <= 2 && digits[1] >= 1 && digits[1] <= 2 &&
        digits[2] >= 1) {
        int year = parts[2];
        if (digits[2] <= 2)
            year += year < 50 ? 2000 : 1900;
        return QDate::isValid(year, parts[1], parts[0]);
    }
    return Formats::toDate(text::fromWindows1252(text)).has_value();
}

ConversionEngine::InMemory ConversionEngine::convert(QByteArrayView script, QByteArrayView origin,
                                                     const ConversionOptions& options) {
    InMemory result;
    const ConversionScript parsed = ConversionScript::parse(script);
    ConversionEngine engine(parsed, options, [&result](QByteArrayView bytes, QString&) {
        result.destination.append(bytes);
        return true;
    });
    if (engine.feed(origin))
        engine.finish();
    result.outcome = engine.outcome();
    if (result.outcome.failed())
        result.destination.clear();
    return result;
}

} // namespace corvelane
