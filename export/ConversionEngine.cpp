/*
 * Converts an origin text, either ";"-separated or fixed-length, into ";"-separated lines of the
 * columns a ConversionScript defines, with each value followed by ";" and each line by CRLF. The
 * engine is built, fed any number of pieces, then finished once. feed holds an unfinished line in
 * m_pending, consume and consumeCsv find the complete lines, and convertLine or convertFields
 * write their columns into one growing buffer. That buffer goes to the sink whenever it reaches
 * kFlushSize and at the end. A failure of the script or of a sink stops the engine, after which
 * feed, flush and finish return false.
 */
#include "export/ConversionEngine.h"

#include "frame/Formats.h"
#include "platform/text/Windows1252.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvelane {

namespace {

// Destination bytes are handed to the sink in pieces of about this size.
constexpr size_t kFlushSize = 1 << 18;

// Only ASCII letters and digits count; bytes above 127, such as accented Windows-1252 letters, are
// not word characters.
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
    // Example: on "ABCDE", start 4 with length 5 gives "DE" (from index 3, with 2 bytes left), and
    // start 6 gives nothing.
    if (start > v.size())
        return {};
    const qint64 from = start - 1;
    return v.sliced(from, std::min<qint64>(length, v.size() - from));
}

bool validDate(int year, int month, int day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays; day 29 of month 2 needs a year divisible by 4
    // and not by 100, or divisible by 400.
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    if (day <= kDays[month - 1])
        return true;
    return month == 2 && day == 29 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0);
}

// Callers check that both bytes are digits first; "07" gives 7.
int twoDigits(const unsigned char* p) {
    return (p[0] - '0') * 10 + (p[1] - '0');
}

QByteArrayView applyRange(QByteArrayView v, const ConversionColumn& column) {
    qint64 start = column.start;
    qint64 length = column.length;
    if (v.size() < start)
        return {};
    // With firstWord, when the byte before start is a letter or digit, start steps back while the
    // byte at start is one too, stopping at position 1 or on the first other byte.
    if (column.firstWord && start > 1 && isWordChar(v[start - 2])) {
        while (start > 1 && isWordChar(v[start - 1]))
            --start;
    }
    // With lastWord a word cut at the end is dropped: on "ABC DEF", start 1 with length 5 ends
    // inside "DEF", so last steps back from 5 to 4 and the value becomes "ABC ".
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
    for (const ConversionColumn& column : m_script.columns()) {
        Plan plan;
        plan.field = column.field;
        // Only ";"-separated Field columns without a range get a fast plan: Alpha ones are trimmed
        // inline, the others are checked by appendPlainChecked. Every other column goes through
        // appendCsvColumn, and fixed-length lines ignore the plans.
        if (!m_fixed && column.source == ConversionColumn::Source::Field && !column.hasRange) {
            plan.kind = column.type == ConversionColumn::Type::Alpha ? Plan::PlainAlpha : Plan::PlainChecked;
            plan.noLeadingBlanks = column.noLeadingBlanks;
        }
        m_plans.push_back(plan);
    }
    grow(4096); // grows up to the flush size as the destination is written
    // An invalid script still gets its plans and first buffer, but the engine stops before the
    // header, so feed and finish return false with the script's error as the message.
    if (!m_script.valid()) {
        fail(m_script.error());
        return;
    }
    // The header repeats the column names in script order, each followed by ";" just like the
    // values.
    if (m_options.insertHeader) {
        for (const ConversionColumn& column : m_script.columns()) {
            put(column.name);
            putChar(';');
        }
        put("\r\n", 2);
    }
}

void ConversionEngine::grow(size_t more) {
    // Capacity at least doubles, so appends stay cheap on average. From 4096 with 4000 used,
    // asking for 200 more gives max(8192, 4200) = 8192. Only the used bytes are copied; the rest
    // stays uninitialised.
    const size_t capacity = std::max(m_outCapacity * 2, m_outSize + more);
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_outSize > 0)
        std::memcpy(bigger.get(), m_out.get(), m_outSize);
    m_out = std::move(bigger);
    m_outCapacity = capacity;
}

// Values are mostly a few bytes long: copying them with fixed-size moves is much cheaper than
// a call for each.
inline void ConversionEngine::put(const char* bytes, qsizetype length) {
    if (length <= 0)
        return;
    const auto size = size_t(length);
    if (m_outCapacity - m_outSize < size)
        grow(size);
    char* to = m_out.get() + m_outSize;
    // Bytes are copied as one or two overlapping blocks: for 11 bytes, the 8 at 0–7 and the 8 at
    // 3–10, so no block reads outside the value.
    if (size >= 16) {
        std::memcpy(to, bytes, size);
    } else if (size >= 8) {
        std::uint64_t head, tail;
        std::memcpy(&head, bytes, 8);
        std::memcpy(&tail, bytes + size - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + size - 8, &tail, 8);
    } else if (size >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, bytes, 4);
        std::memcpy(&tail, bytes + size - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + size - 4, &tail, 4);
    } else {
        // Short values write positions 0, size/2 and size-1. For 3 bytes these are all three
        // bytes; for 2 bytes, 0 and 1 (1 twice); for 1 byte, the single byte three times.
        to[0] = bytes[0];
        to[size / 2] = bytes[size / 2];
        to[size - 1] = bytes[size - 1];
    }
    m_outSize += size;
}

inline void ConversionEngine::putField(const char* bytes, qsizetype length, const char* lineEnd) {
    // Room for 17 more bytes is kept so a full 16-byte copy plus the ";" always fits. A value of
    // up to 16 bytes is copied as 16 fixed bytes when lineEnd leaves that many readable. The
    // copied bytes past its size land beyond m_outSize or under the ";" and count for nothing. A
    // negative length writes only the ";".
    const auto size = size_t(std::max<qsizetype>(length, 0));
    if (m_outCapacity - m_outSize < size + 17)
        grow(size + 17);
    char* to = m_out.get() + m_outSize;
    if (size <= 16 && lineEnd - bytes >= 16)
        std::memcpy(to, bytes, 16);
    else
        std::memcpy(to, bytes, size);
    to[size] = ';';
    m_outSize += size + 1;
}

inline void ConversionEngine::putChar(char c) {
    if (m_outSize == m_outCapacity)
        grow(1);
    m_out[m_outSize++] = c;
}

void ConversionEngine::fail(const QString& message) {
    // Only the first failure is recorded; later failures leave its message in place.
    if (m_stopped)
        return;
    m_stopped = true;
    m_outcome.result = ConversionOutcome::Result::Failed;
    m_outcome.message = message;
}

bool ConversionEngine::flush() {
    if (m_stopped)
        return false;
    if (m_outSize == 0)
        return true;
    QString error;
    // The view points into the buffer, which is reused once the call returns, so a sink keeps the
    // bytes by copying them.
    if (!m_sink(QByteArrayView(m_out.get(), qsizetype(m_outSize)), error)) {
        fail(error);
        return false;
    }
    // The buffer empties but keeps its capacity.
    m_outSize = 0;
    return true;
}

bool ConversionEngine::feed(QByteArrayView data) {
    if (m_stopped)
        return false;
    if (data.isEmpty())
        return true;
    // A line held from an earlier piece is completed first, so lines reach the conversion in
    // order.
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
            // Only the first line end of the new piece matters, so a CR is searched for only
            // before the first LF.
            const char* begin = data.data();
            const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', size_t(data.size())));
            const qsizetype limit = lf ? lf - begin : data.size();
            const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', size_t(limit)));
            if (!lf && !cr) {
                m_pending.append(data);
                return true;
            }
            // take reaches just past the line end, with CR LF taken together. E.g. held "a;b" and
            // piece "c\r\nd" give "a;bc\r\n" and leave "d".
            qsizetype take = (cr ? cr - begin : limit) + 1;
            if (cr && take < data.size() && data[take] == '\n')
                ++take;
            m_pending.append(data.first(take));
            if (m_pending.back() == '\r' && take == data.size())
                return true; // an LF may still follow
            // With final set, the now complete held line is converted and its line end is read as
            // the end of that line.
            consume(m_pending, true);
            m_pending.clear();
            data = data.sliced(take);
        }
        if (m_stopped)
            return false;
    }
    // used stops at the start of the piece's last unfinished line, which waits in m_pending for
    // the next feed or finish. E.g. "a;b\r" alone is held whole, since an LF may follow its CR.
    const qsizetype used = consume(data, false);
    if (m_stopped)
        return false;
    m_pending.append(data.sliced(used));
    // Output goes to the sink only past kFlushSize, so small pieces don't each reach it.
    if (m_outSize >= kFlushSize)
        return flush();
    return true;
}

// Converts the complete lines of `data`; with `final` the rest is a line too. Returns the
// bytes used.
qsizetype ConversionEngine::consume(QByteArrayView data, bool final) {
    if (!m_fixed)
        return consumeCsv(data, final);
    const char* const bytes = data.data();
    const qsizetype size = data.size();
    m_bufferEnd = bytes + size;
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
        // No line end is left: the rest is an unfinished line, unless final, when it is the last
        // line without an end.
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
        // A CR followed by an LF is one line end; a lone CR or LF also ends a line.
        if (lineEnd == cr && at < size && bytes[at] == '\n')
            ++at;
        // Flushing between lines keeps the buffer near kFlushSize. If the sink fails, the engine
        // stops and the bytes used so far are returned.
        if (m_outSize >= kFlushSize && !flush())
            break;
    }
    return at;
}

bool ConversionEngine::finish() {
    if (m_stopped)
        return false;
    // Whatever is still held is converted as the last line, even without a line end, before the
    // rest is flushed.
    if (!m_pending.isEmpty()) {
        consume(m_pending, true);
        m_pending.clear();
    }
    if (!flush())
        return false;
    // Anomalies don't fail the conversion; they only set the result to Anomalies.
    m_outcome.result =
        m_outcome.anomalyCount > 0 ? ConversionOutcome::Result::Anomalies : ConversionOutcome::Result::Ok;
    return true;
}

void ConversionEngine::reserveBounds(qsizetype count) {
    // The size at least doubles and always leaves 64 entries past count.
    m_bounds.resize(std::max(m_bounds.size() * 2, size_t(count) + 64));
}

#if defined(__SSE2__)
namespace {

// Set bits of each byte value.
constexpr auto kBitsSet = [] {
    // The set-bit count of each byte, built at compile time, gives the number of ";" in each half
    // of the 16-bit mask.
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = static_cast<unsigned char>(std::popcount(unsigned(i)));
    return table;
}();

} // namespace

// Records the ";" of one block of sixteen bytes (a bit each in `mask`) at `base` onwards.
// Fields are mostly a few bytes long, so four positions are written whether they exist or not
// (the extra ones are overwritten later); bits above the sixteen keep the bit scans off zero.
inline void ConversionEngine::addSemicolons(std::uint32_t mask, qsizetype base, qsizetype& count) {
    if (m_bounds.size() < size_t(count) + 24)
        reserveBounds(count + 24);
    qsizetype* out = m_bounds.data() + count + 1;
    // Example: a mask with bits 2 and 5 at base 10 writes 12 and 15, then 26 and 27 from the added
    // bits 16 and 17. count grows by 2, so those last two entries are overwritten by the next ";".
    std::uint64_t m = mask | 0xF0000u;
    out[0] = base + __builtin_ctzll(m);
    m &= m - 1;
    out[1] = base + __builtin_ctzll(m);
    m &= m - 1;
    out[2] = base + __builtin_ctzll(m);
    m &= m - 1;
    out[3] = base + __builtin_ctzll(m);
    const qsizetype found = kBitsSet[mask & 0xFF] + kBitsSet[(mask >> 8) & 0xFF];
    // With more than four, m has already lost its first four bits, and the loop goes on through
    // the rest of the mask's bits, which all lie below the added ones.
    if (found > 4) {
        m &= m - 1;
        for (qsizetype k = 4; k < found; ++k) {
            out[k] = base + __builtin_ctzll(m);
            m &= m - 1;
        }
    }
    count += found;
}
#endif

// The fields of a ";"-separated line without its line end: split at every ";", a non-empty
// rest is one more field.
void ConversionEngine::splitFields(QByteArrayView line) {
    const char* const p = line.data();
    const qsizetype size = line.size();
    if (m_bounds.size() < 24)
        reserveBounds(24);
    qsizetype count = 0;
    // bounds[0] is -1, so field k spans bounds[k]+1 to bounds[k+1].
    m_bounds[0] = -1;
    for (qsizetype i = 0; i < size; ++i) {
        if (p[i] == ';') {
            if (m_bounds.size() < size_t(count) + 24)
                reserveBounds(count + 24);
            m_bounds[size_t(++count)] = i;
        }
    }
    // A trailing ";" adds no empty field. "a;;b" gives bounds -1, 1, 2, 4 and three fields; "a;b;"
    // gives -1, 1, 3 and two fields; an empty line gives none.
    if (m_bounds[size_t(count)] + 1 < size)
        m_bounds[size_t(++count)] = size;
    m_lineData = p;
    m_fieldCount = count;
}

// The lines of a ";"-separated origin: line ends and ";" are found in one sweep.
qsizetype ConversionEngine::consumeCsv(QByteArrayView data, bool final) {
    const char* const bytes = data.data();
    const qsizetype size = data.size();
    // m_bufferEnd is the end of this piece; appendPlainChecked and putField read 16 bytes at a
    // time only up to it.
    m_bufferEnd = bytes + size;
    if (m_bounds.size() < 1024)
        m_bounds.resize(1024);
    qsizetype at = 0;
    while (at < size && !m_stopped) {
        // Positions in m_bounds are relative to the line start at, the same layout splitFields
        // builds.
        qsizetype count = 0;
        m_bounds[0] = -1;
        qsizetype end = -1;
        qsizetype i = at;
#if defined(__SSE2__)
        const __m128i semicolon = _mm_set1_epi8(';');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        for (; i + 16 <= size; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const auto semicolons = std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, semicolon)));
            const auto ends = std::uint32_t(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr))));
            // Only the ";" before the first line end in the block belong to this line. The block's
            // scan is not resumed; the next line starts its own from end + 1.
            if (ends != 0) {
                const int first = __builtin_ctz(ends);
                addSemicolons(semicolons & ((1u << first) - 1), i - at, count);
                end = i + first;
                break;
            }
            addSemicolons(semicolons, i - at, count);
        }
#endif
        // The scalar loop finishes the last bytes (fewer than 16), or the whole line without SSE2.
        if (end < 0) {
            for (; i < size; ++i) {
                const char c = bytes[i];
                if (c == '\n' || c == '\r') {
                    end = i;
                    break;
                }
                if (c == ';') {
                    if (m_bounds.size() < size_t(count) + 24)
                        reserveBounds(count + 24);
                    m_bounds[size_t(++count)] = i - at;
                }
            }
        }
        // An unfinished line is left unused: at stays at its start, and the line is scanned again
        // once more bytes arrive.
        if (end < 0) {
            if (!final)
                break; // the line goes on in the next piece
            end = size;
        } else if (bytes[end] == '\r' && end + 1 == size && !final) {
            break; // an LF may follow in the next piece
        }
        const qsizetype length = end - at;
        // As in splitFields, a non-empty rest after the last ";" is one more field.
        if (m_bounds[size_t(count)] + 1 < length)
            m_bounds[size_t(++count)] = length;
        m_lineData = bytes + at;
        m_fieldCount = count;
        convertFields();
        at = end + 1;
        if (end < size && bytes[end] == '\r' && at < size && bytes[at] == '\n')
            ++at;
        if (m_outSize >= kFlushSize && !flush())
            break;
    }
    // end equals size only for a final line without a line end. at is then size + 1, which the
    // minimum brings back to size.
    return std::min(at, size);
}

void ConversionEngine::convertLine(QByteArrayView line) {
    // A ";"-separated line reaches this only when feed completes a held line that ended in CR; it
    // is split here by the scalar splitFields instead of consumeCsv.
    if (!m_fixed) {
        m_bufferEnd = line.data() + line.size();
        splitFields(line);
        convertFields();
        return;
    }
    // The skipped first line counts in neither m_line nor convertedLines.
    if (m_skipNext) {
        m_skipNext = false;
        return;
    }
    ++m_line;
    m_outcome.convertedLines = m_line;
    for (const ConversionColumn& column : m_script.columns())
        appendFixedColumn(column, line);
    put("\r\n", 2);
}

// The destination line of the ";"-separated line whose fields were just found.
void ConversionEngine::convertFields() {
    // The skipped line has still been split, but nothing of it is written.
    if (m_skipNext) {
        m_skipNext = false;
        return;
    }
    ++m_line;
    m_outcome.convertedLines = m_line;
    const std::vector<ConversionColumn>& columns = m_script.columns();
    const qsizetype fields = m_fieldCount;
    const qsizetype* bounds = m_bounds.data();
    const char* const line = m_lineData;
    const Plan* plans = m_plans.data();
    const size_t count = m_plans.size();
    for (size_t c = 0; c < count; ++c) {
        const Plan plan = plans[c];
        // A field index beyond the line's fields falls through to appendCsvColumn, which pads the
        // field or fails.
        if (plan.kind == Plan::PlainAlpha && plan.field < fields) {
            qsizetype from = bounds[plan.field] + 1;
            qsizetype to = bounds[plan.field + 1];
            // Leading spaces are dropped only with noLeadingBlanks; trailing spaces always are.
            if (plan.noLeadingBlanks) {
                while (from < to && line[from] == ' ')
                    ++from;
            }
            // One trailing space is common and taken without a branch; more are rare.
            to -= to > from && line[to - 1] == ' ';
            while (to > from && line[to - 1] == ' ')
                --to;
            putField(line + from, to - from, m_bufferEnd);
        } else if (plan.kind == Plan::PlainChecked && plan.field < fields) {
            appendPlainChecked(columns[c], field(plan.field));
        } else if (!appendCsvColumn(columns[c])) {
            return;
        }
    }
    put("\r\n", 2);
}

bool ConversionEngine::appendCsvColumn(const ConversionColumn& column) {
    // Fields missing at the end of a short line read as empty while their index is below the
    // script's column count. With 5 columns and a 3-field line, field index 3 is empty and index 6
    // fails the conversion.
    const auto source = [&](int index, QByteArrayView& value) {
        if (index < m_fieldCount) {
            value = field(index);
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
        // An empty Number column writes 0, so the destination column stays numeric.
        put(column.type == ConversionColumn::Type::Number ? QByteArrayView("0;") : QByteArrayView(";"));
        return true;
    case ConversionColumn::Source::Constant:
        put(column.constant);
        putChar(';');
        return true;
    case ConversionColumn::Source::Field: {
        QByteArrayView value;
        if (!source(column.field, value))
            return false;
        if (column.hasRange)
            value = applyRange(value, column);
        appendChecked(column, value);
        return true;
    }
    case ConversionColumn::Source::Concatenation: {
        // Literal parts (field < 0) and field values are joined in m_built, which is reused
        // between columns, and the whole is checked as one value.
        m_built.clear();
        for (const ConversionColumn::Part& part : column.parts) {
            if (part.field < 0) {
                m_built.append(part.literal.constData(), size_t(part.literal.size()));
                continue;
            }
            QByteArrayView value;
            if (!source(part.field, value))
                return false;
            m_built.append(value.data(), size_t(value.size()));
        }
        appendChecked(column, QByteArrayView(m_built.data(), qsizetype(m_built.size())));
        return true;
    }
    case ConversionColumn::Source::Characters:
        break; // fixed-length scripts only
    }
    // A Characters column in a ";"-separated script writes an empty field.
    putChar(';');
    return true;
}

void ConversionEngine::appendFixedColumn(const ConversionColumn& column, QByteArrayView line) {
    switch (column.source) {
    case ConversionColumn::Source::Empty:
        put(column.type == ConversionColumn::Type::Number ? QByteArrayView("0;") : QByteArrayView(";"));
        return;
    case ConversionColumn::Source::Constant:
        put(column.constant);
        putChar(';');
        return;
    case ConversionColumn::Source::Characters:
        break;
    case ConversionColumn::Source::Field:
    case ConversionColumn::Source::Concatenation:
        putChar(';'); // ";"-separated scripts only
        return;
    }
    // Characters columns take start and length from the line; past its end the value is shorter or
    // empty.
    const QByteArrayView value = cut(line, column.start, column.length);
    if (column.type != ConversionColumn::Type::Alpha) {
        appendChecked(column, value);
        return;
    }
    // Alpha values lose trailing spaces only; noLeadingBlanks is not applied here.
    const QByteArrayView text = withoutTrailingSpaces(value);
    // A ";" would split the destination field, so each one is replaced by m_options.replacement,
    // and the value is reported once as an anomaly.
    if (!text.contains(';')) {
        put(text);
    } else {
        anomaly(column, text,
                QStringLiteral("contiente il carattere \";\". Verrà sostituito con \"") +
                    text::fromWindows1252(m_options.replacement) + QLatin1Char('"'));
        for (char c : text) {
            if (c == ';')
                put(m_options.replacement);
            else
                putChar(c);
        }
    }
    putChar(';');
}

// A numeric or date field of the line: the common clean values are checked sixteen bytes at
// a time; the others take the general way.
void ConversionEngine::appendPlainChecked(const ConversionColumn& column, QByteArrayView value) {
#if defined(__SSE2__)
    // The fast path needs the value's 16-byte window to be readable before m_bufferEnd. inside
    // keeps only the value's own bytes, e.g. 0x1F for 5 bytes.
    const char* p = value.data();
    if (value.size() <= 16 && m_bufferEnd - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const std::uint32_t inside = (1u << value.size()) - 1;
        const auto bits = [inside](__m128i m) { return std::uint32_t(_mm_movemask_epi8(m)) & inside; };
        if (bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))) == 0) {
            if (column.type == ConversionColumn::Type::Number) {
                const std::uint32_t digits = bits(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                                                _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1))));
                const std::uint32_t commas = bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
                const std::uint32_t sign = value.size() > 0 && (p[0] == '+' || p[0] == '-') ? 1u : 0u;
                // A clean number has at least one digit and at most one comma (commas & (commas -
                // 1) clears the lowest bit). Every byte must be a digit, a comma or the leading
                // sign: "-12,5" gives digits 0x16, comma 0x08 and sign 0x01, together 0x1F.
                if (digits != 0 && (commas & (commas - 1)) == 0 && (digits | commas | sign) == inside) {
                    putField(p, value.size(), m_bufferEnd);
                    return;
                }
            } else if (value.size() == 10) {
                // "dd/mm/yyyy"
                const std::uint32_t digits = bits(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                                                _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1))));
                const std::uint32_t slashes = bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')));
                const auto* d = reinterpret_cast<const unsigned char*>(p);
                // 0x3DB marks the eight digit positions of "dd/mm/yyyy" and 0x24 its two slashes.
                // The year is built from two pairs, "1234" as 12 * 100 + 34.
                if (digits == 0x3DB && slashes == 0x24 &&
                    validDate(twoDigits(d + 6) * 100 + twoDigits(d + 8), twoDigits(d + 3), twoDigits(d))) {
                    putField(p, value.size(), m_bufferEnd);
                    return;
                }
            } else if (isDate(value)) {
                putField(p, value.size(), m_bufferEnd);
                return;
            }
        }
    }
#endif
    // Values that fail the fast checks, or lie too near the end of the buffer, are checked again
    // and reported by appendChecked.
    appendChecked(column, value);
}

// A value of a column: trimmed for A, checked for N and D.
void ConversionEngine::appendChecked(const ConversionColumn& column, QByteArrayView value) {
    if (column.type == ConversionColumn::Type::Alpha) {
        if (column.noLeadingBlanks)
            value = withoutLeadingSpaces(value);
        value = withoutTrailingSpaces(value);
        put(value);
        putChar(';');
        return;
    }
    // For N and D every space is removed, inner ones too: "1 234,5" becomes "1234,5" before the
    // check.
    bool spaces = false;
    for (char c : value)
        spaces |= c == ' ';
    if (spaces) {
        m_compact.clear();
        for (char c : value)
            if (c != ' ')
                m_compact.push_back(c);
        value = QByteArrayView(m_compact.data(), qsizetype(m_compact.size()));
    }
    if (column.type == ConversionColumn::Type::Number) {
        if (isNumber(value)) {
            put(value);
        } else {
            // A bad number is reported and written as 0; a bad date below is reported and left
            // empty.
            anomaly(column, value, QStringLiteral("non è numerico"));
            putChar('0');
        }
    } else if (isDate(value)) {
        put(value);
    } else {
        anomaly(column, value, QStringLiteral("non è una data"));
    }
    putChar(';');
}

void ConversionEngine::anomaly(const ConversionColumn& column, QByteArrayView value, const QString& what) {
    const QString line =
        QStringLiteral("Riga n. %1, Colonna %2, Il dato: \"%3\" ")
            .arg(QString::number(m_line), text::fromWindows1252(column.name), text::fromWindows1252(value)) +
        what;
    // Every anomaly is counted, but only the first kKeptAnomalies messages are kept. Each one goes
    // to the anomaly sink when one is set, and a sink failure stops the engine.
    ++m_outcome.anomalyCount;
    if (m_outcome.anomalies.size() < ConversionOutcome::kKeptAnomalies)
        m_outcome.anomalies << line;
    QString error;
    if (m_anomalySink && !m_anomalySink(line, error))
        fail(error);
}

bool ConversionEngine::isNumber(QByteArrayView text) {
    // Counted without a branch per character: numbers fill whole columns of a file.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype size = text.size();
    const qsizetype sign = size > 0 && (p[0] == '+' || p[0] == '-') ? 1 : 0;
    qsizetype digits = 0;
    qsizetype commas = 0;
    for (qsizetype i = sign; i < size; ++i) {
        // unsigned(p[i] - '0') < 10 checks both bounds with one comparison, since bytes below '0'
        // wrap to large values.
        digits += unsigned(p[i] - '0') < 10;
        commas += p[i] == ',';
    }
    // Only an optional sign, digits and one comma are allowed: ",5" and "5," pass, while "," and
    // "1,2,3" don't.
    if (digits == 0 || commas > 1 || sign + digits + commas != size)
        return false;
    // Short texts are always finite numbers; longer ones may overflow or underflow, and are
    // converted the way the module's number reader converts them.
    if (size <= 100)
        return true;
    QString normal = QString::fromLatin1(text);
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    return ok && std::isfinite(value);
}

bool ConversionEngine::isDate(QByteArrayView text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // The usual "dd/mm/yyyy".
    if (text.size() == 10 && p[2] == '/' && p[5] == '/') {
        unsigned digits = 0;
        for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
            digits += unsigned(p[i] - '0') < 10;
        if (digits == 8)
            return validDate(twoDigits(p + 6) * 100 + twoDigits(p + 8), twoDigits(p + 3), twoDigits(p));
    }
    // Other shapes of d/m/y with one or two digit days and months and one to four digit
    // years are read here; any other text goes to the module's date reader.
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    // Each part stops at four digits; a fifth digit, a third slash or any other byte sends the
    // text to Formats::toDate.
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
    // This shape needs exactly two slashes, a day and month of one or two digits, and a year of at
    // least one digit.
    if (plain && part == 2 && digits[0] >= 1 && digits[0] <= 2 && digits[1] >= 1 && digits[1] <= 2 &&
        digits[2] >= 1) {
        int year = parts[2];
        // One- and two-digit years below 50 get 2000 added and the others 1900; three- and
        // four-digit years are taken as they are.
        if (digits[2] <= 2)
            year += year < 50 ? 2000 : 1900;
        return validDate(year, parts[1], parts[0]);
    }
    return Formats::toDate(text::fromWindows1252(text)).has_value();
}

ConversionEngine::InMemory ConversionEngine::convert(QByteArrayView script, QByteArrayView origin,
                                                     const ConversionOptions& options) {
    InMemory result;
    const ConversionScript parsed = ConversionScript::parse(script);
    // The whole origin is fed as one piece. The sink appends every flushed block to destination
    // and never fails, and no anomaly sink is passed.
    ConversionEngine engine(parsed, options, [&result](QByteArrayView bytes, QString&) {
        result.destination.append(bytes);
        return true;
    });
    // finish runs only after a successful feed; with an invalid script, feed returns false.
    if (engine.feed(origin))
        engine.finish();
    result.outcome = engine.outcome();
    // A failed conversion returns no destination bytes, only the outcome with its message.
    if (result.outcome.failed())
        result.destination.clear();
    return result;
}

} // namespace corvelane
