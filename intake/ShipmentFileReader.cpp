/*
 * Streams a shipment file in blocks of kBlockSize bytes, decodes each block by the encoding chosen
 * at open(), cuts the text into lines and records where every ";" of the current line lies, so
 * field() can hand out slices without copying. open() must come first: it resets the state through
 * close(), picks the encoding, skips any byte order mark and, when asked, the heading. next() then
 * drives readLine(), which calls fill() whenever no line end is left in the buffer.
 * detectEncoding() and countLines() are separate static passes that read the whole file on their
 * own.
 */
#include "intake/ShipmentFileReader.h"

#include <algorithm>
#include <bit>

#include "platform/text/Windows1252.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvelane {

namespace {

// Large enough to make reading and decoding cheap per byte, small enough to stay flat.
constexpr qint64 kBlockSize = 1 << 20;

} // namespace

ShipmentFileReader::ShipmentFileReader(const QString& path, Decoding decoding)
    : m_path(path), m_decoding(decoding), m_file(path) {}

namespace {

// The bytes of the byte order mark that open() seeks past, so the mark never becomes text.
qint64 byteOrderMarkLength(ShipmentFileReader::TextEncoding encoding) {
    using TextEncoding = ShipmentFileReader::TextEncoding;
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return 3;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return 2;
    default:
        return 0;
    }
}

} // namespace

QString ShipmentFileReader::encodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1252:
        return QStringLiteral("Windows-1252");
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
        return QStringLiteral("UTF-8");
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return QStringLiteral("UTF-16");
    }
    return QString();
}

std::optional<ShipmentFileReader::TextEncoding> ShipmentFileReader::detectEncoding(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // peek() leaves the read position at 0, so the loop below reads the file from its first byte.
    const QByteArray head = file.peek(3);
    if (head.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::Utf8Bom;
    if (head.startsWith("\xFF\xFE"))
        return TextEncoding::Utf16LE;
    if (head.startsWith("\xFE\xFF"))
        return TextEncoding::Utf16BE;
    // The decoder keeps its state across blocks, so a sequence split between two blocks raises no
    // error; a sequence cut by the end of the file raises none either, hence the tail check below.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QByteArray block(kBlockSize, Qt::Uninitialized);
    QByteArray tail; // the last bytes of the file
    bool multiByte = false;
    for (;;) {
        const qint64 got = file.read(block.data(), kBlockSize);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        const QByteArrayView bytes(block.constData(), got);
        // Blocks before the first byte with the high bit set are pure ASCII and valid UTF-8, so
        // decoding starts only from that block on.
        if (!multiByte)
            multiByte = std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
        if (multiByte) {
            const QString decoded = utf8.decode(bytes);
            // The first invalid sequence settles the matter; the rest of the file is not read.
            if (utf8.hasError())
                return TextEncoding::Windows1252;
        }
        // Keeps the last 4 bytes of the file even when a block is shorter than 4, e.g. a 4-byte
        // tail plus a 2-byte block gives 6 bytes, of which the last 4 stay.
        tail = (tail + bytes.last(std::min<qint64>(got, 4)).toByteArray()).right(4);
    }
    if (!multiByte)
        return TextEncoding::Windows1252;
    // A sequence cut short by the end of the file is no UTF-8 either.
    qsizetype lead = tail.size();
    // Walks back over continuation bytes (10xxxxxx) to the byte that starts the last sequence.
    while (lead > 0 && (uchar(tail[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead > 0) {
        const uchar first = uchar(tail[lead - 1]);
        const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        // E.g. a tail "ab\xE2\x82": lead stops at 3, the byte 0xE2 asks for 3 bytes, only 4-3+1 =
        // 2 are present, so the file is Windows-1252.
        if (tail.size() - lead + 1 < length)
            return TextEncoding::Windows1252;
    }
    return TextEncoding::Utf8;
}

bool ShipmentFileReader::open(bool skipFirstLine) {
    close();
    m_encoding = TextEncoding::Windows1252;
    if (m_decoding == Decoding::Detect) {
        const auto detected = detectEncoding(m_path);
        if (!detected) {
            // Opening the file again tells a file that cannot be opened (its own error) from one
            // that failed while being read.
            QFile probe(m_path);
            m_error =
                probe.open(QIODevice::ReadOnly) ? QStringLiteral("errore di lettura") : probe.errorString();
            return false;
        }
        m_encoding = *detected;
    }
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = m_file.errorString();
        return false;
    }
    switch (m_encoding) {
    case TextEncoding::Windows1252:
        break;
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
        m_decoder = QStringDecoder(QStringDecoder::Utf8);
        break;
    case TextEncoding::Utf16LE:
        m_decoder = QStringDecoder(QStringDecoder::Utf16LE);
        break;
    case TextEncoding::Utf16BE:
        m_decoder = QStringDecoder(QStringDecoder::Utf16BE);
        break;
    }
    m_file.seek(byteOrderMarkLength(m_encoding));
    m_error.clear();
    // close() set m_atEnd, and fill() reads nothing while it is set.
    m_atEnd = false;
    // m_linesRead restarts after the heading for progress, while m_row keeps counting it, so the
    // first record is row 2.
    if (skipFirstLine && readLine())
        m_linesRead = 0;
    // A read error during the skipped heading leaves m_error set and fails the open.
    return m_error.isEmpty();
}

void ShipmentFileReader::close() {
    if (m_file.isOpen())
        m_file.close();
    m_text.clear();
    m_position = 0;
    m_atEnd = true;
    m_line = {};
    m_separators.clear();
    m_row = 0;
    m_linesRead = 0;
}

// Appends the next block of the file, decoded, to the text not consumed yet.
bool ShipmentFileReader::fill() {
    if (m_atEnd)
        return false;
    QByteArray block(kBlockSize, Qt::Uninitialized);
    const qint64 got = m_file.read(block.data(), kBlockSize);
    if (got < 0) {
        m_error = m_file.errorString();
        m_atEnd = true;
        return false;
    }
    if (got == 0) {
        m_atEnd = true;
        return false;
    }
    // Dropping the consumed text first keeps m_text to the unread rest plus one block; this moves
    // the text that m_line points into, which is why readLine() calls fill() before it slices the
    // next line.
    if (m_position > 0) {
        m_text.remove(0, m_position);
        m_position = 0;
    }
    const QByteArrayView bytes(block.constData(), got);
    if (m_encoding == TextEncoding::Windows1252)
        m_text += text::fromWindows1252(bytes);
    else
        m_text += QString(m_decoder.decode(bytes));
    return true;
}

// The next physical line into m_line; false at the end of the file.
bool ShipmentFileReader::readLine() {
    qsizetype searchFrom = m_position;
    qsizetype end = -1;
    for (;;) {
        end = m_text.indexOf(QLatin1Char('\n'), searchFrom);
        if (end >= 0)
            break;
        // Characters already searched without a line end; after fill() resets m_position to 0 the
        // search resumes from there instead of rescanning.
        const qsizetype scanned = m_text.size() - m_position;
        if (!fill()) {
            if (m_position >= m_text.size())
                return false;
            end = m_text.size(); // the last line has no line end
            break;
        }
        searchFrom = m_position + scanned;
    }
    qsizetype lineEnd = end;
    // A CRLF line end loses its "\r" as well.
    if (lineEnd > m_position && m_text[lineEnd - 1] == QLatin1Char('\r'))
        --lineEnd;
    m_line = QStringView(m_text).sliced(m_position, lineEnd - m_position);
    // Steps over the "\n"; a last line without one leaves m_position at the end, so the next call
    // returns false.
    m_position = end < m_text.size() ? end + 1 : end;
    ++m_row;
    ++m_linesRead;
    return true;
}

bool ShipmentFileReader::next() {
    while (readLine()) {
        // Skipped lines still advance m_row, so row numbers stay physical.
        if (trimmed(m_line).isEmpty())
            continue;
        m_separators.clear();
        const char16_t* data = m_line.utf16();
        const qsizetype n = m_line.size();
        qsizetype i = 0;
#if defined(__SSE2__)
        // A line holds a hundred and more separators: eight characters are looked at at once.
        const __m128i semicolon = _mm_set1_epi16(';');
        for (; i + 8 <= n; i += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            // Each 16-bit lane equal to ";" becomes 0xFFFF, and movemask gives one bit per byte,
            // so a ";" at character 3 sets bits 6 and 7 and countr_zero/2 gives 3.
            unsigned bits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, semicolon)));
            while (bits) {
                m_separators.push_back(i + qsizetype(std::countr_zero(bits) / 2));
                bits &= bits - 1;
                bits &= bits - 1; // each character sets two bits
            }
        }
#endif
        // The last fewer than 8 characters, or the whole line without SSE2.
        for (; i < n; ++i)
            if (data[i] == u';')
                m_separators.push_back(i);
        return true;
    }
    m_line = {};
    m_separators.clear();
    return false;
}

QStringView ShipmentFileReader::field(int position) const {
    if (position < 1)
        return {};
    const auto index = size_t(position - 1);
    qsizetype start = 0;
    if (index > 0) {
        // Field p needs p-1 separators before it: on "a;b" (one separator at 1) field 2 runs from
        // 2 to the line end, "b", and field 3 is empty.
        if (index > m_separators.size())
            return {};
        start = m_separators[index - 1] + 1;
    }
    const qsizetype end = index < m_separators.size() ? m_separators[index] : m_line.size();
    return trimmed(m_line.sliced(start, end - start));
}

QStringView ShipmentFileReader::trimmed(QStringView text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

qint64 ShipmentFileReader::countLines(const QString& path, bool skipFirstLine) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray block(kBlockSize, Qt::Uninitialized);
    qint64 lines = 0;
    // Starting from "\n" makes an empty file count 0 lines.
    char last = '\n';
    for (;;) {
        const qint64 got = file.read(block.data(), kBlockSize);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        lines += QByteArrayView(block.constData(), got).count('\n');
        last = block[got - 1];
    }
    if (last != '\n')
        ++lines; // a last line without its line end
    if (skipFirstLine && lines > 0)
        --lines;
    return lines;
}

} // namespace corvelane
