/*
 * Reads the first sheet of an Office Open XML or OpenDocument workbook through liborcus and hands
 * each row's cell texts, in order, to a row sink. Factory implements liborcus's import interfaces
 * and owns the shared strings, global settings, styles, reference resolver and sheets; while
 * parsing, liborcus calls append_sheet and then the Sheet setters, which store compact RawCell
 * entries in a grid that grows as cells arrive. After parsing, xlsx inline-string cells are read
 * again from the package's XML into the first sheet. readFirstSheet then walks that sheet's grid,
 * turning each cell into text through CellText, using the cell's number format only for xlsx
 * numbers, and trimming each row's trailing empty cells.
 */
#include "platform/spreadsheet/OrcusWorkbook.h"

#include "platform/spreadsheet/CellText.h"
#include "platform/spreadsheet/ZipEntries.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <orcus/string_pool.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvelane::spreadsheet {

namespace ss = orcus::spreadsheet;

namespace {

// The liborcus import interfaces, implemented just far enough to collect the values of the
// first sheet and the number formats that say how its numbers are shown. Everything else
// the file holds (fonts, fills, views, other sheets) is passed over.

class SharedStrings : public ss::iface::import_shared_strings {
public:
    // The returned index is the position in m_strings and is what Sheet::set_string later
    // receives, so entries are only ever appended, never reordered or removed.
    size_t append(std::string_view s) override {
        m_strings.emplace_back(s);
        return m_strings.size() - 1;
    }
    // No deduplication: adding the same text twice stores two entries with different indices.
    size_t add(std::string_view s) override { return append(s); }
    // Run formatting of rich-text strings is dropped; only the characters of the runs are kept.
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                                ss::color_elem_t) override {}
    // The runs of one rich-text string collect here until commit_segments turns them into a single
    // entry.
    void append_segment(std::string_view s) override { m_segments += s; }
    // The buffer is cleared after the move so the next rich string starts empty, since a
    // moved-from string's contents are not specified.
    size_t commit_segments() override {
        m_strings.push_back(std::move(m_segments));
        m_segments.clear();
        return m_strings.size() - 1;
    }
    // An index past the end gives an empty view instead of failing; the view points into
    // m_strings, so it holds only until the next append.
    std::string_view at(size_t index) const {
        return index < m_strings.size() ? m_strings[index] : std::string_view();
    }

private:
    std::vector<std::string> m_strings;
    std::string m_segments;
};

class GlobalSettings : public ss::iface::import_global_settings {
public:
    // The file's own date origin replaces the default; readFirstSheet passes it to
    // CellText::serial when a number is shown as a date.
    void set_origin_date(int year, int month, int day) override { origin = QDate(year, month, day); }
    // Kept only so liborcus can read the grammar back through get_default_formula_grammar.
    void set_default_formula_grammar(ss::formula_grammar_t grammar) override { m_grammar = grammar; }
    ss::formula_grammar_t get_default_formula_grammar() const override { return m_grammar; }
    void set_character_set(orcus::character_set_t) override {}

    QDate origin{1899, 12, 30};

private:
    ss::formula_grammar_t m_grammar = ss::formula_grammar_t::unknown;
};

// Cell addresses of formulas ("B2", "$A$1:C3"); the sheet part is not needed.
class ReferenceResolver : public ss::iface::import_reference_resolver {
public:
    // Drops any sheet prefix up to the last '!', skips '$', reads letters as a base-26 column with
    // A=1 and digits as a row, then makes both zero-based: "$C$12" gives column 2, row 11, and
    // "AB3" gives 1*26+2=28, so column 27, row 2. A part that is missing comes out as -1, and the
    // sheet field stays 0.
    ss::src_address_t resolve_address(std::string_view address) override {
        const size_t bang = address.rfind('!');
        if (bang != std::string_view::npos)
            address.remove_prefix(bang + 1);
        ss::src_address_t result{0, 0, 0};
        size_t i = 0;
        int column = 0, row = 0;
        while (i < address.size() && address[i] == '$')
            ++i;
        while (i < address.size() && std::isalpha(static_cast<unsigned char>(address[i])))
            column = column * 26 + (std::toupper(static_cast<unsigned char>(address[i++])) - 'A' + 1);
        while (i < address.size() && address[i] == '$')
            ++i;
        while (i < address.size() && std::isdigit(static_cast<unsigned char>(address[i])))
            row = row * 10 + (address[i++] - '0');
        result.row = row - 1;
        result.column = column - 1;
        return result;
    }
    // Splits at the first colon; "$A$1:C3" gives (0,0) to (2,2), and a single address gives a
    // range that starts and ends on the same cell.
    ss::src_range_t resolve_range(std::string_view range) override {
        const size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            const auto address = resolve_address(range);
            return {address, address};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

// What a cell holds before it is shown, kept small: a sheet of shipments may have millions
// of cells. Texts are kept once, in the shared strings or in the sheet's own list.
struct RawCell {
    // SharedText indexes SharedStrings, while OwnText indexes the owning Sheet's m_ownTexts;
    // Sheet::text picks the list by this type.
    enum class Type : unsigned char { Empty, SharedText, OwnText, Number, Bool, DateTime };
    Type type = Type::Empty;
    // Needed because xf index 0 is a valid format, so format == 0 alone cannot mean that no format
    // was set.
    bool hasFormat = false;
    std::uint32_t format = 0;
    // The number; the index of a text; a date-time as Julian day * 86400 + seconds.
    double value = 0;
};

class Sheet;

// liborcus calls set_position, then at most one set_result_* call, then commit; the fields hold
// that one formula's state between those calls.
class Formula : public ss::iface::import_formula {
public:
    explicit Formula(Sheet& sheet) : m_sheet(sheet) {}
    void set_position(ss::row_t row, ss::col_t col) override {
        m_row = row;
        m_column = col;
        // Resetting the type means a formula with no cached result is stored as an empty cell
        // rather than repeating the previous formula's result.
        m_type = RawCell::Type::Empty;
    }
    // The formula text is ignored; only the cached result reaches the sheet.
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override {
        m_type = RawCell::Type::OwnText;
        m_text = value;
    }
    void set_result_value(double value) override {
        m_type = RawCell::Type::Number;
        m_value = value;
    }
    void set_result_bool(bool value) override {
        m_type = RawCell::Type::Bool;
        m_value = value ? 1 : 0;
    }
    void set_result_empty() override { m_type = RawCell::Type::Empty; }
    // Defined after Sheet, because it calls a member of Sheet.
    void commit() override;

private:
    Sheet& m_sheet;
    ss::row_t m_row = 0;
    ss::col_t m_column = 0;
    RawCell::Type m_type = RawCell::Type::Empty;
    double m_value = 0;
    std::string m_text;
};

class Sheet : public ss::iface::import_sheet {
public:
    // m_formula keeps only a reference to this Sheet, so it can be built before the remaining
    // members.
    explicit Sheet(const SharedStrings& strings) : m_strings(strings), m_formula(*this) {}

    ss::iface::import_formula* get_formula() override { return &m_formula; }
    // The text is stored as-is as own text; no attempt is made to read a number or date out of it.
    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override {
        setValue(row, col, RawCell::Type::OwnText, ownText(s));
    }
    // The index is kept in the double value, which holds integers exactly up to 2^53.
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t index) override {
        setValue(row, col, RawCell::Type::SharedText, double(index));
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override {
        setValue(row, col, RawCell::Type::Number, value);
    }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override {
        setValue(row, col, RawCell::Type::Bool, value ? 1 : 0);
    }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                       double second) override {
        const QDate date(year, month, day);
        // Seconds are rounded to whole seconds: 13:05:29.6 gives 47100 + 30 = 47130. A rounded 60
        // carries into the next minute by itself, because readFirstSheet splits the total again
        // with / and %.
        const double seconds = double(hour * 3600 + minute * 60) + std::round(second);
        // Julian day times 86400 is about 2.1e11 for current dates, far below 2^53, so the total
        // stays exact in a double.
        setValue(row, col, RawCell::Type::DateTime, double(date.toJulianDay()) * 86400.0 + seconds);
    }
    void set_format(ss::row_t row, ss::col_t col, size_t xf) override {
        // A format set on a cell that has no value still creates that cell, which remains Empty
        // but extends its row.
        if (RawCell* c = cell(row, col)) {
            c->format = std::uint32_t(xf);
            c->hasFormat = true;
        }
    }
    // Formats given for a whole range are ignored.
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    // Copies the cell into the next count rows of the same column: row 4 with count 3 fills rows
    // 5, 6 and 7. Rows beyond the grid limit are skipped because cell() returns null for them.
    void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t count) override {
        const RawCell* source = cell(row, col);
        if (!source)
            return;
        const RawCell copy = *source;
        for (ss::row_t i = 1; i <= count; ++i)
            if (RawCell* c = cell(row + i, col))
                *c = copy;
    }
    // The same 1048576 by 16384 limits that cell() enforces.
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

    // Called by readInlineStrings after parsing, so it overwrites whatever liborcus left at that
    // position.
    void setText(ss::row_t row, ss::col_t col, std::string_view text) {
        setValue(row, col, RawCell::Type::OwnText, ownText(text));
    }

    void setFormulaResult(ss::row_t row, ss::col_t col, RawCell::Type type, double value,
                          std::string_view text) {
        // Only a text result is copied into m_ownTexts; other types keep the numeric value.
        setValue(row, col, type, type == RawCell::Type::OwnText ? ownText(text) : value);
    }

    const std::vector<std::vector<RawCell>>& rows() const { return m_rows; }
    std::string_view text(const RawCell& c) const {
        // For both text types, value holds the list index.
        const auto index = size_t(c.value);
        if (c.type == RawCell::Type::SharedText)
            return m_strings.at(index);
        return index < m_ownTexts.size() ? std::string_view(m_ownTexts[index]) : std::string_view();
    }

private:
    // Rejects negative or out-of-grid positions and grows the grid lazily. Setting (2,3) on an
    // empty sheet creates three rows, the third holding four cells. Every cell before it is Empty,
    // so each column keeps its position.
    RawCell* cell(ss::row_t row, ss::col_t col) {
        if (row < 0 || col < 0 || row >= 1048576 || col >= 16384)
            return nullptr;
        if (size_t(row) >= m_rows.size())
            m_rows.resize(size_t(row) + 1);
        auto& cells = m_rows[size_t(row)];
        if (size_t(col) >= cells.size())
            cells.resize(size_t(col) + 1);
        return &cells[size_t(col)];
    }
    void setValue(ss::row_t row, ss::col_t col, RawCell::Type type, double value) {
        if (RawCell* c = cell(row, col)) {
            c->type = type;
            c->value = value;
        }
    }
    // Each call appends, even for repeated text, and returns the new index as a double.
    double ownText(std::string_view s) {
        m_ownTexts.emplace_back(s);
        return double(m_ownTexts.size() - 1);
    }

    const SharedStrings& m_strings;
    Formula m_formula;
    std::vector<std::vector<RawCell>> m_rows;
    std::vector<std::string> m_ownTexts;
};

void Formula::commit() {
    // Writes the collected result through the same path as a plain text or value.
    m_sheet.setFormulaResult(m_row, m_column, m_type, m_value, m_text);
}

class Factory : public ss::iface::import_factory {
public:
    // m_styleImport is given styles and m_pool in its constructor, so both must stay declared
    // before it.
    Factory() : m_styleImport(styles, m_pool) {}

    ss::iface::import_global_settings* get_global_settings() override { return &settings; }
    ss::iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    ss::iface::import_styles* get_styles() override { return &m_styleImport; }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override {
        return &m_resolver;
    }
    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override {
        // Each sheet gets its own Sheet sharing the one string table. The sheet index liborcus
        // passes is ignored; sheets are kept in the order they are appended.
        m_sheets.push_back(std::make_unique<Sheet>(m_strings));
        m_names.emplace_back(name);
        return m_sheets.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override {
        // Linear search by exact name; the first match wins.
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return m_sheets[i].get();
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override {
        // Out-of-range indices, negative ones included, give null.
        return index >= 0 && size_t(index) < m_sheets.size() ? m_sheets[size_t(index)].get() : nullptr;
    }
    void finalize() override {}

    // Null when the file held no sheets; readFirstSheet reports that as an error.
    Sheet* firstSheet() const { return m_sheets.empty() ? nullptr : m_sheets.front().get(); }

    GlobalSettings settings;
    ss::styles styles;

private:
    orcus::string_pool m_pool;
    ss::import_styles m_styleImport;
    SharedStrings m_strings;
    ReferenceResolver m_resolver;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    std::vector<std::string> m_names;
};

// How an Office Open XML cell format shows numbers: its numFmtId names either a format code
// of the workbook or one of Excel's built-in formats.
NumberDisplay xlsxDisplay(const ss::styles& styles, const RawCell& cell) {
    // A cell with no xf gets the default display.
    if (!cell.hasFormat)
        return {};
    const ss::cell_format_t* format = styles.get_cell_format(cell.format);
    if (!format)
        return {};
    // The numFmtId of the cell's xf.
    const size_t id = format->number_format;
    // A format code that the workbook itself defines for this id wins over Excel's built-in table;
    // entries with an empty code are skipped.
    for (size_t i = 0; i < styles.get_number_format_count(); ++i) {
        const ss::number_format_t* numberFormat = styles.get_number_format(i);
        if (numberFormat && numberFormat->identifier == id && !numberFormat->format_string.empty())
            return CellText::displayOf(QString::fromUtf8(numberFormat->format_string.data(),
                                                         qsizetype(numberFormat->format_string.size())));
    }
    // An id that is neither defined in the workbook nor known as a built-in falls back to the
    // default display.
    return CellText::builtinDisplay(int(id)).value_or(NumberDisplay{});
}

// The target of the relationship of `type` (the end of its type URI, "/officeDocument") or of
// id `id` in the relationships part `rels`, as a path inside the package.
QString relationshipTarget(const ZipEntries& package, const QString& rels, QStringView type, QStringView id) {
    const std::optional<QByteArray> bytes = package.read(rels.toStdString());
    // A missing relationships part gives an empty path, which callers treat as not found.
    if (!bytes)
        return QString();
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        // The first Relationship that matches by Type suffix or by Id is taken.
        if ((!type.isEmpty() && attributes.value(QStringLiteral("Type")).endsWith(type)) ||
            (!id.isEmpty() && attributes.value(QStringLiteral("Id")) == id)) {
            const QString target = attributes.value(QStringLiteral("Target")).toString();
            // A leading slash means the package root, and zip entry names carry no leading slash.
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            // Relative to the folder of the part the relationships belong to.
            const QString folder = rels.section(QLatin1Char('/'), 0, -3);
            return QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
        }
    }
    return QString();
}

// The part that holds the first sheet of an Office Open XML workbook.
QString firstSheetPart(const ZipEntries& package) {
    const QString workbook =
        relationshipTarget(package, QStringLiteral("_rels/.rels"), u"/officeDocument", {});
    if (workbook.isEmpty())
        return QString();
    const std::optional<QByteArray> bytes = package.read(workbook.toStdString());
    if (!bytes)
        return QString();
    QXmlStreamReader xml(*bytes);
    QString id;
    // Stops at the first sheet element that carries a namespaced id attribute, so later sheets are
    // never looked at.
    while (id.isEmpty() && !xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
            continue;
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                id = attribute.value().toString();
    }
    if (id.isEmpty())
        return QString();
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". With no slash, lastIndexOf returns -1,
    // so left() is empty and mid() returns the whole name.
    const qsizetype slash = workbook.lastIndexOf(QLatin1Char('/'));
    const QString rels = workbook.left(slash + 1) + QStringLiteral("_rels/") + workbook.mid(slash + 1) +
                         QStringLiteral(".rels");
    return relationshipTarget(package, rels, {}, id);
}

// "C12" as a zero-based row and column; false when it is no cell reference.
bool cellPosition(QStringView reference, ss::row_t& row, ss::col_t& column) {
    qsizetype i = 0;
    qint64 col = 0;
    // "C12" gives column 3 and number 12, so row 11 and column 2. Text with no leading letters,
    // trailing text after the digits, row 0 and columns past 16384 are all rejected.
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        col = col * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
    bool ok = false;
    const qint64 number = reference.sliced(i).toLongLong(&ok);
    if (i == 0 || !ok || number < 1 || col > 16384)
        return false;
    row = ss::row_t(number - 1);
    column = ss::col_t(col - 1);
    return true;
}

// The text cells a streaming writer keeps in the sheet itself (t="inlineStr") instead of in
// the shared strings; liborcus passes them over, so they are read here into the sheet.
void readInlineStrings(const QString& path, Sheet& sheet) {
    // The package is opened separately from liborcus; if it cannot be opened, the sheet stays as
    // liborcus filled it.
    ZipEntries package;
    QString error;
    if (!package.open(path, error))
        return;
    const QString part = firstSheetPart(package);
    const std::optional<QByteArray> bytes = part.isEmpty() ? std::nullopt : package.read(part.toStdString());
    // A cheap byte search that skips the XML parse when the part has no inline strings at all.
    if (!bytes || !bytes->contains("inlineStr"))
        return;
    QXmlStreamReader xml(*bytes);
    // Both start at -1, so rows and cells without an r attribute count up from 0.
    ss::row_t row = -1;
    ss::col_t column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int number = xml.attributes().value(QStringLiteral("r")).toInt(&ok);
            // A row without a valid r is the one after the previous row. The column is reset so
            // the first cell without r lands in column 0.
            row = ok && number > 0 ? ss::row_t(number - 1) : row + 1;
            column = -1;
        } else if (xml.name() == u"c") {
            const QXmlStreamAttributes attributes = xml.attributes();
            ss::row_t cellRow = row;
            // On success cellPosition sets both the row and the column; otherwise the cell is
            // taken to follow the previous one in the current row.
            if (!cellPosition(attributes.value(QStringLiteral("r")), cellRow, column))
                ++column;
            // Cells of other types are visited only to keep this column count right.
            if (attributes.value(QStringLiteral("t")) != u"inlineStr")
                continue;
            // The texts of the cell's runs; phonetic readings (rPh) are not part of it.
            QString text;
            // depth counts elements opened inside <c>, and the closing </c> takes it to -1, which
            // ends this loop. phonetic counts open rPh elements. For example,
            // <is><r><t>Ab</t></r><rPh><t>x</t></rPh></is> gives "Ab".
            int depth = 0, phonetic = 0;
            bool inText = false;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    ++depth;
                    phonetic += xml.name() == u"rPh";
                    inText = xml.name() == u"t" && phonetic == 0;
                } else if (token == QXmlStreamReader::EndElement) {
                    if (--depth < 0)
                        break;
                    phonetic -= xml.name() == u"rPh";
                    inText = false;
                } else if (token == QXmlStreamReader::Characters && inText) {
                    text += xml.text();
                }
            }
            // Sheet stores its texts as UTF-8 std::string.
            const QByteArray utf8 = text.toUtf8();
            sheet.setText(cellRow, column, std::string_view(utf8.constData(), size_t(utf8.size())));
        }
    }
}

} // namespace

bool OrcusWorkbook::readFirstSheet(const QString& path, Format format, const SheetRowSink& row,
                                   QString& error) {
    // Owns everything parsed; the reader only holds a pointer to it while read_file runs.
    Factory factory;
    // encodeName gives the path in the local file-name encoding that a std::string path needs.
    const std::string file = QFile::encodeName(path).toStdString();
    try {
        if (format == Format::Xlsx) {
            orcus::orcus_xlsx reader(&factory);
            reader.read_file(file);
        } else {
            orcus::orcus_ods reader(&factory);
            reader.read_file(file);
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        if (error.isEmpty())
            error = QStringLiteral("the workbook cannot be read");
        return false;
    }
    Sheet* sheet = factory.firstSheet();
    if (!sheet) {
        error = QStringLiteral("the workbook has no sheets");
        return false;
    }
    // Runs after liborcus so the inline texts overwrite the cells it left at those positions.
    if (format == Format::Xlsx)
        readInlineStrings(path, *sheet);
    const auto& sheetRows = sheet->rows();
    // Every grid row reaches the sink, blank ones as an empty list, so row positions are kept;
    // rows after the last stored cell are never produced.
    for (const auto& cells : sheetRows) {
        QStringList texts;
        for (const RawCell& cell : cells) {
            QString text;
            switch (cell.type) {
            case RawCell::Type::Empty:
                break;
            case RawCell::Type::SharedText:
            case RawCell::Type::OwnText: {
                const std::string_view value = sheet->text(cell);
                text = CellText::oneLine(QString::fromUtf8(value.data(), qsizetype(value.size())));
                break;
            }
            case RawCell::Type::Bool:
                // Booleans are shown as "1" and "0".
                text = cell.value != 0 ? QStringLiteral("1") : QStringLiteral("0");
                break;
            case RawCell::Type::DateTime: {
                const auto stamp = qint64(cell.value);
                // The stored total splits back apart: 47130 seconds gives 13 hours, 5 minutes and
                // 30 seconds.
                const int seconds = int(stamp % 86400);
                text = CellText::dateTime(QDate::fromJulianDay(stamp / 86400), seconds / 3600,
                                          seconds / 60 % 60, seconds % 60);
                break;
            }
            case RawCell::Type::Number: {
                // OpenDocument marks dates by the cell's value type; only Office Open XML
                // needs the number format to tell a date from a number.
                const NumberDisplay display =
                    format == Format::Xlsx ? xlsxDisplay(factory.styles, cell) : NumberDisplay{};
                // General and Decimals displays are shown as numbers; every other kind goes
                // through serial with the workbook's date origin.
                if (display.kind == NumberDisplay::Kind::General ||
                    display.kind == NumberDisplay::Kind::Decimals)
                    text = CellText::number(cell.value, display);
                else
                    text = CellText::serial(cell.value, display, factory.settings.origin);
                break;
            }
            }
            texts << text;
        }
        // Only trailing empties are removed; empty cells in the middle stay so later cells keep
        // their columns.
        while (!texts.isEmpty() && texts.back().isEmpty())
            texts.removeLast();
        row(texts);
    }
    return true;
}

} // namespace corvelane::spreadsheet
