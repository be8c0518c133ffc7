/*
 * Checks XlsCellFormats::read, which finds the number display of each cell of a sheet in a BIFF
 * workbook stored inside a compound file. Records are assembled by hand with the little-endian
 * Bytes builder and the record helpers, libgsf wraps the resulting stream in a real compound file,
 * and displayAt and elapsedTimeAt are then probed cell by cell. One set of cells is read from a
 * well-formed workbook, then from encrypted, older, truncated or unrelated streams, where every
 * probe must come back General rather than as an error.
 */
#include "platform/spreadsheet/XlsCellFormats.h"
#include "tests/support/Databases.h"

#include <QFile>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace corvelane;
using spreadsheet::NumberDisplay;
using spreadsheet::XlsCellFormats;
using Kind = NumberDisplay::Kind;

namespace {

// Little-endian record bytes.
class Bytes {
public:
    // Each value is appended to m_data least significant byte first, and each call returns *this
    // so a record body can be chained.
    Bytes& u8(int v) {
        m_data.append(char(v));
        return *this;
    }
    // u16(0x041E) appends 0x1E, then 0x04.
    Bytes& u16(int v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
    Bytes& u32(quint32 v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    Bytes& f64(double v) {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof v);
        // The double's bit pattern is copied unchanged, and its low 32 bits are written before the
        // high ones.
        return u32(quint32(bits)).u32(quint32(bits >> 32));
    }
    Bytes& text(const char* latin1) {
        m_data.append(latin1);
        return *this;
    }
    QByteArray m_data;
};

// A record is its type and its body length, both as u16, followed by the body; record(type) with
// no body gives four bytes.
QByteArray record(int type, const Bytes& body = {}) {
    return Bytes().u16(type).u16(int(body.m_data.size())).m_data + body.m_data;
}

QByteArray bof(int version, int kind) {
    // Only the version and kind vary; sheet and workbook pass the version that builds the Excel 5
    // case.
    return record(0x0809, Bytes().u16(version).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(6));
}

QByteArray format(int id, const char* code) {
    // The code is written as its length, a flags byte of 0 and its Latin-1 characters; the split
    // format in the test follows the same layout.
    return record(0x041E, Bytes().u16(id).u16(int(std::strlen(code))).u8(0).text(code));
}

QByteArray xf(int formatId) {
    // Only the format id varies, so two XF records differ only in the format they point at.
    return record(0x00E0, Bytes().u16(0).u16(formatId).u16(1).u16(0x20).u32(0).u32(0).u16(0x20C0));
}

QByteArray boundSheet(quint32 offset, const char* name, int type = 0) {
    return record(0x0085, Bytes().u32(offset).u8(0).u8(type).u8(int(std::strlen(name))).u8(0).text(name));
}

QByteArray number(int row, int column, int xfIndex, double value) {
    return record(0x0203, Bytes().u16(row).u16(column).u16(xfIndex).f64(value));
}

// A record with an empty body, closing the globals, each sheet and the chart.
const QByteArray kEof = record(0x000A);

// XF 0 is General, 1 "0.000" (a format of the file), 2 the built-in "0.00", 3 "[h]:mm:ss".
QByteArray styles() {
    return format(164, "0.000") + format(165, "[h]:mm:ss") + xf(0) + xf(164) + xf(2) + xf(165);
}

// A workbook stream: globals (their sheet list pointing at the sheets that follow) and sheets.
QByteArray workbook(const QByteArray& globalsBody, const std::vector<std::pair<const char*, QByteArray>>& sheets,
                    int version = 0x0600) {
    // The sheet list holds each sheet's offset, and that offset depends on the length of the
    // globals, which include the list. Each entry has the same size whatever offset it carries, so
    // the first pass, run with offset 0, measures the right length, and the second pass writes the
    // real offsets.
    QByteArray list;
    quint32 offset = 0;
    for (int pass = 0; pass < 2; ++pass) {
        list.clear();
        quint32 at = offset;
        for (const auto& [name, body] : sheets) {
            list += boundSheet(at, name);
            at += quint32(body.size());
        }
        // The first sheet starts right after the globals' BOF, body, sheet list and EOF; each
        // following sheet starts where the previous one ends.
        offset = quint32((bof(version, 0x0005) + globalsBody + list + kEof).size());
    }
    QByteArray stream = bof(version, 0x0005) + globalsBody + list + kEof;
    for (const auto& sheet : sheets)
        stream += sheet.second;
    return stream;
}

// A sheet is its cells between a BOF and an EOF, with the version the caller picks.
QByteArray sheet(const QByteArray& cells, int version = 0x0600) {
    return bof(version, 0x0010) + cells + kEof;
}

// A real compound file holding the stream under `name`, written by libgsf.
void writeCompoundFile(const QString& path, const char* name, const QByteArray& stream) {
    GsfOutput* file = gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr);
    ASSERT_NE(file, nullptr);
    GsfOutfile* compound = gsf_outfile_msole_new(file);
    // The stream is stored under the name each case gives: Workbook, Book or Dati.
    GsfOutput* child = gsf_outfile_new_child(compound, name, FALSE);
    ASSERT_TRUE(gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8*>(stream.constData())));
    gsf_output_close(child);
    g_object_unref(child);
    gsf_output_close(GSF_OUTPUT(compound)); // closes the file too
    g_object_unref(compound);
    g_object_unref(file);
}

} // namespace

// The format of a number cell found through its record, its style and the format code; every
// workbook the records cannot be trusted in gives General, never a failure.
TEST(XlsCellFormats, NumberCellsTakeTheFormatOfTheirStyle) {
    // MULRK: row 1 from column 2, three RK numbers with XF 1, 0 and 2 (7, 7, 7,00).
    const QByteArray mulRk = record(0x00BD, Bytes().u16(1).u16(2).u16(1).u32(7 << 2 | 2).u16(0).u32(7 << 2 | 2)
                                                .u16(2).u32(7 << 2 | 2).u16(4));
    // A formula with a cached number, and one with a cached text (FFFF in the result's end).
    const QByteArray numberFormula =
        record(0x0006, Bytes().u16(2).u16(0).u16(2).f64(14).u16(0).u32(0).u16(3).u8(0x1E).u16(14));
    // Its value bytes end in FFFF, and the expected probe for this cell is General, although XF 2
    // is a two-decimal style.
    const QByteArray textFormula =
        record(0x0006, Bytes().u16(2).u16(1).u16(2).u32(0).u16(0).u16(0xFFFF).u16(0).u32(0).u16(0));
    // A chart drawn on the sheet: its records are not the sheet's cells.
    const QByteArray chart = bof(0x0600, 0x0020) + number(0, 1, 1, 5) + kEof;
    // A format code cut in two by a CONTINUE record, the second part opening with its flags.
    const QByteArray splitFormat = record(0x041E, Bytes().u16(166).u16(5).u8(0).text("0.0")) +
                                   record(0x003C, Bytes().u8(0).text("00"));
    // Cell layout: (0,0) with XF 1, the chart's own cell at (0,1), the MULRK cells at (1,2) to
    // (1,4), the two formulas at (2,0) and (2,1), an elapsed time with XF 3 at (3,0), and an RK at
    // (4,0) with XF 4.
    const QByteArray cells = number(0, 0, 1, 1.5) + chart + mulRk + numberFormula + textFormula +
                             number(3, 0, 3, 34.0 / 24) + record(0x027E, Bytes().u16(4).u16(0).u16(4).u32(3 << 2 | 2));

    struct Probe {
        unsigned row, column;
        Kind kind;
        int decimals;
        bool elapsed = false;
    };
    // XF 1 and XF 4 give 3 decimals (XF 4 through the split code "0.0" plus "00"), XF 2 gives 2
    // and XF 3 an elapsed time. (0,1) stays General because its cell lies in the chart, and (2,1)
    // because its cached result is text.
    const std::vector<Probe> formatted = {
        {0, 0, Kind::Decimals, 3}, {0, 1, Kind::General, 0},  {1, 2, Kind::Decimals, 3},
        {1, 3, Kind::General, 0},  {1, 4, Kind::Decimals, 2}, {2, 0, Kind::Decimals, 2},
        {2, 1, Kind::General, 0},  {3, 0, Kind::Time, 0, true}, {4, 0, Kind::Decimals, 3}};
    // The same cells, all expected General, for the workbooks whose formats cannot be read.
    std::vector<Probe> general;
    for (const Probe& p : formatted)
        general.push_back({p.row, p.column, Kind::General, 0});

    // XF 4 follows the four XF records of styles() and points at format 166, the split code.
    const QByteArray globals = styles() + splitFormat + xf(166);
    // The record put ahead of the globals is what makes the "encrypted" case expect General for
    // every cell.
    const QByteArray encrypted = record(0x002F, Bytes().u16(0).u16(0x3421).u16(0x1234)) + globals;
    struct Case {
        const char* name;
        const char* streamName;
        QByteArray stream;
        const char* sheetName;
        const std::vector<Probe>& probes;
    };
    for (const Case& c : {
             // An empty sheet name reads the first sheet; in the "no such sheet" case, "Altro"
             // matches none of the workbook's sheets.
             Case{"formats", "Workbook", workbook(globals, {{"Spedizioni", sheet(cells)}}), "", formatted},
             Case{"the named sheet", "Workbook",
                  workbook(globals, {{"Altro", sheet(number(0, 0, 2, 1))}, {"Spedizioni", sheet(cells)}}),
                  "Spedizioni", formatted},
             Case{"encrypted", "Workbook", workbook(encrypted, {{"Spedizioni", sheet(cells)}}), "", general},
             Case{"Excel 5", "Book", workbook(globals, {{"Spedizioni", sheet(cells, 0x0500)}}, 0x0500), "", general},
             Case{"no such sheet", "Workbook", workbook(globals, {{"Spedizioni", sheet(cells)}}), "Altro", general},
             Case{"cut short", "Workbook",
                  workbook(globals, {{"Spedizioni", sheet(cells)}}).left(int(globals.size()) / 2), "", general},
             Case{"not a workbook", "Dati", QByteArray(5000, 'x'), "", general},
         }) {
        SCOPED_TRACE(c.name);
        test::TestFolder folder;
        const QString path = folder.file(QStringLiteral("cartella.xls"));
        writeCompoundFile(path, c.streamName, c.stream);
        const XlsCellFormats formats = XlsCellFormats::read(path, QString::fromLatin1(c.sheetName));
        for (const Probe& p : c.probes) {
            const NumberDisplay display = formats.displayAt(p.row, p.column);
            EXPECT_EQ(display.kind, p.kind) << p.row << "," << p.column;
            EXPECT_EQ(display.decimals, p.decimals) << p.row << "," << p.column;
            EXPECT_EQ(display.elapsed, p.elapsed) << p.row << "," << p.column;
        }
        // Index 7 is the (3,0) probe: only when it expects an elapsed time must elapsedTimeAt
        // return the cell's value, 34/24 of a day.
        if (c.probes[7].elapsed) {
            EXPECT_DOUBLE_EQ(formats.elapsedTimeAt(3, 0).value_or(0), 34.0 / 24);
        } else {
            EXPECT_FALSE(formats.elapsedTimeAt(3, 0));
        }
    }

    // A file that is not a compound file at all.
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("finto.xls"));
    QFile fake(path);
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a workbook");
    fake.close();
    // For a file that is not a compound file at all, read still returns, and displayAt gives
    // General.
    EXPECT_EQ(XlsCellFormats::read(path, {}).displayAt(0, 0).kind, Kind::General);
}
