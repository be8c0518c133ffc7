#include "platform/spreadsheet/XlsCellFormats.h"

#include <QByteArray>
#include <QFile>
#include <QHash>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace corvelane::spreadsheet {

namespace {

// Record types.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kMulRk = 0x00BD;
constexpr quint16 kFormula = 0x0006;

constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kWorksheet = 0x0010;

quint16 u16(const char* p) {
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

quint32 u32(const char* p) {
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

// One record: its type and its data, the data of the CONTINUE records after it kept apart
// (a text split between two records starts the second part with a fresh flags byte).
struct Record {
    quint16 type = 0;
    qsizetype offset = 0; // of the header in the stream
    std::vector<QByteArrayView> parts;
    QByteArrayView data() const { return parts.front(); }
};

class Records {
public:
    Records(const QByteArray& stream, qsizetype from) : m_stream(stream), m_next(from) {}

    // The next record; false at the end of the stream or on a record cut short.
    bool next(Record& record) {
        if (m_next < 0 || m_next + 4 > m_stream.size())
            return false;
        record.offset = m_next;
        record.type = u16(m_stream.constData() + m_next);
        record.parts.clear();
        if (!take(record))
            return false;
        while (m_next + 4 <= m_stream.size() && u16(m_stream.constData() + m_next) == kContinue)
            if (!take(record))
                return false;
        return true;
    }

private:
    bool take(Record& record) {
        const qsizetype size = u16(m_stream.constData() + m_next + 2);
        if (m_next + 4 + size > m_stream.size())
            return false;
        record.parts.push_back(QByteArrayView(m_stream.constData() + m_next + 4, size));
        m_next += 4 + size;
        return true;
    }

    const QByteArray& m_stream;
    qsizetype m_next;
};

// Reads a text of `count` characters across the parts of a record; each part after the
// first starts with the flags byte that says whether its characters take one byte or two.
class TextReader {
public:
    TextReader(const Record& record, int part, qsizetype position)
        : m_record(record), m_part(part), m_position(position) {}

    bool read(qsizetype count, bool wide, QString& text) {
        while (count > 0) {
            const QByteArrayView part = m_record.parts[size_t(m_part)];
            const int width = wide ? 2 : 1;
            const qsizetype available = std::max<qsizetype>(0, (part.size() - m_position) / width);
            const qsizetype now = std::min(count, available);
            for (qsizetype i = 0; i < now; ++i, m_position += width)
                text += wide ? QChar(char16_t(u16(part.data() + m_position)))
                             : QChar(char16_t(quint8(part[m_position])));
            count -= now;
            if (count == 0)
                break;
            if (size_t(m_part + 1) >= m_record.parts.size() || m_record.parts[size_t(m_part + 1)].isEmpty())
                return false;
            ++m_part;
            wide = (m_record.parts[size_t(m_part)][0] & 0x01) != 0;
            m_position = 1;
        }
        return true;
    }

private:
    const Record& m_record;
    int m_part;
    qsizetype m_position;
};

// A FORMAT record: the format's number and its code.
bool readFormat(const Record& record, int& id, QString& code) {
    const QByteArrayView data = record.data();
    if (data.size() < 5)
        return false;
    id = u16(data.data());
    const qsizetype count = u16(data.data() + 2);
    const quint8 flags = quint8(data[4]);
    qsizetype position = 5;
    if (flags & 0x08) // rich text: the number of formatting runs
        position += 2;
    if (flags & 0x04) // phonetic data: its size
        position += 4;
    if (position > data.size())
        return false;
    return TextReader(record, 0, position).read(count, (flags & 0x01) != 0, code);
}

// A BOUNDSHEET record: where the sheet starts, whether it is a worksheet, and its name.
bool readSheet(const Record& record, quint32& offset, bool& worksheet, QString& name) {
    const QByteArrayView data = record.data();
    if (data.size() < 8)
        return false;
    offset = u32(data.data());
    worksheet = quint8(data[5]) == 0;
    return TextReader(record, 0, 8).read(quint8(data[6]), (data[7] & 0x01) != 0, name);
}

double f64(const char* p) {
    const quint64 bits = quint64(u32(p)) | quint64(u32(p + 4)) << 32;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An RK number: a 30-bit integer or the top 30 bits of a double, perhaps divided by 100.
double rkValue(quint32 rk) {
    double value = 0;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

std::uint64_t keyOf(unsigned row, unsigned column) {
    return std::uint64_t(row) << 16 | column;
}

} // namespace

XlsCellFormats XlsCellFormats::read(const QString& path, const QString& sheet) {
    XlsCellFormats formats;
    const QByteArray name = QFile::encodeName(path);
    GsfInput* file = gsf_input_stdio_new(name.constData(), nullptr);
    if (!file)
        return formats;
    GsfInfile* compound = gsf_infile_msole_new(file, nullptr);
    g_object_unref(file);
    if (!compound)
        return formats;
    // An Excel 5 workbook names its stream "Book": its records differ, and are refused below.
    GsfInput* stream = gsf_infile_child_by_name(compound, "Workbook");
    if (!stream)
        stream = gsf_infile_child_by_name(compound, "Book");
    QByteArray bytes;
    if (stream) {
        const gsf_off_t size = gsf_input_size(stream);
        if (size > 0 && size < gsf_off_t(1) << 31) {
            bytes.resize(qsizetype(size));
            if (!gsf_input_read(stream, size_t(size), reinterpret_cast<guint8*>(bytes.data())))
                bytes.clear();
        }
        g_object_unref(stream);
    }
    g_object_unref(compound);
    formats.parse(bytes, sheet);
    return formats;
}

void XlsCellFormats::parse(const QByteArray& stream, const QString& sheet) {
    m_displays.clear();
    m_rows.clear();
    m_elapsed.clear();
    Records globals(stream, 0);
    Record record;
    if (!globals.next(record) || record.type != kBof || record.data().size() < 4 ||
        u16(record.data().data()) != kBiff8)
        return;

    QHash<int, QString> codes;
    std::vector<int> xfFormats;
    qsizetype sheetOffset = -1;
    bool dates1904 = false;
    while (globals.next(record) && record.type != kEof) {
        switch (record.type) {
        case kFilePass:
            return; // encrypted: the cells cannot be read here
        case kDateMode:
            dates1904 = record.data().size() >= 2 && u16(record.data().data()) == 1;
            break;
        case kFormat: {
            int id = 0;
            QString code;
            if (readFormat(record, id, code))
                codes.insert(id, code);
            break;
        }
        case kXf:
            xfFormats.push_back(record.data().size() >= 4 ? u16(record.data().data() + 2) : 0);
            break;
        case kBoundSheet: {
            quint32 offset = 0;
            bool worksheet = false;
            QString name;
            if (sheetOffset < 0 && readSheet(record, offset, worksheet, name) && worksheet &&
                (sheet.isEmpty() || name == sheet))
                sheetOffset = qsizetype(offset);
            break;
        }
        default:
            break;
        }
    }
    if (sheetOffset < 0)
        return;

    // The display of each cell style, General ones left out.
    m_displays.reserve(xfFormats.size());
    for (const int format : xfFormats) {
        const auto code = codes.constFind(format);
        m_displays.push_back(code != codes.constEnd()
                                 ? CellText::displayOf(*code)
                                 : CellText::builtinDisplay(format).value_or(NumberDisplay{}));
    }
    m_dateOrigin = dates1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const auto note = [&](unsigned row, unsigned column, quint16 xf, double value) {
        if (xf >= m_displays.size() || m_displays[xf].kind == NumberDisplay::Kind::General)
            return;
        if (m_rows.size() <= row)
            m_rows.resize(row + 1);
        std::vector<std::uint16_t>& styles = m_rows[row];
        if (styles.size() <= column)
            styles.resize(column + 1);
        styles[column] = std::uint16_t(xf + 1);
        if (m_displays[xf].elapsed)
            m_elapsed[keyOf(row, column)] = value;
    };

    Records cells(stream, sheetOffset);
    if (!cells.next(record) || record.type != kBof || record.data().size() < 4 ||
        u16(record.data().data() + 2) != kWorksheet)
        return;
    // Charts drawn on the sheet are streams of their own inside it, from BOF to EOF.
    int depth = 1;
    while (depth > 0 && cells.next(record)) {
        const QByteArrayView data = record.data();
        if (record.type == kBof) {
            ++depth;
        } else if (record.type == kEof) {
            --depth;
        } else if (depth > 1) {
            continue;
        } else if (record.type == kNumber && data.size() >= 14) {
            note(u16(data.data()), u16(data.data() + 2), u16(data.data() + 4), f64(data.data() + 6));
        } else if (record.type == kRk && data.size() >= 10) {
            note(u16(data.data()), u16(data.data() + 2), u16(data.data() + 4), rkValue(u32(data.data() + 6)));
        } else if (record.type == kFormula && data.size() >= 14) {
            // A cached result whose last two bytes are FFFF is a text, a boolean or an error.
            if (u16(data.data() + 12) != 0xFFFF)
                note(u16(data.data()), u16(data.data() + 2), u16(data.data() + 4), f64(data.data() + 6));
        } else if (record.type == kMulRk && data.size() >= 6) {
            const unsigned row = u16(data.data());
            unsigned column = u16(data.data() + 2);
            for (qsizetype at = 4; at + 6 <= data.size() - 2; at += 6, ++column)
                note(row, column, u16(data.data() + at), rkValue(u32(data.data() + at + 2)));
        }
    }
}

NumberDisplay XlsCellFormats::displayAt(unsigned row, unsigned column) const {
    if (row >= m_rows.size() || column >= m_rows[row].size() || m_rows[row][column] == 0)
        return {};
    return m_displays[m_rows[row][column] - 1u];
}

std::optional<double> XlsCellFormats::elapsedTimeAt(unsigned row, unsigned column) const {
    const auto found = m_elapsed.find(keyOf(row, column));
    return found != m_elapsed.end() ? std::optional<double>(found->second) : std::nullopt;
}

} // namespace corvelane::spreadsheet
