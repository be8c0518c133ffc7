/*
 * Streams the first sheet of an OpenDocument spreadsheet row by row to a sink, each cell as the
 * text the module's conventions give it. readFirstSheet opens the zip package and reads the number
 * and cell styles of styles.xml into Styles. It then scans content.xml, adding its automatic
 * styles, and lets SheetReader walk the first table. SheetReader expands repeated rows and columns
 * up to the sheet limits and formats each cell from its value type and resolved style through
 * CellText. It holds back empty rows and cells, so trailing empties are never sent. Automatic
 * styles count only when they come before the table.
 */
#include "platform/spreadsheet/OdsWorkbook.h"

#include "platform/spreadsheet/CellText.h"
#include "platform/spreadsheet/ZipEntries.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvelane::spreadsheet {

namespace {

const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kNumber = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");

// The limits of a sheet: no repeat count reaches past them.
constexpr qint64 kMaxRows = 1048576;
constexpr qint64 kMaxColumns = 16384;

// A missing, non-numeric, zero or negative count is read as 1.
qint64 repeatCount(const QXmlStreamAttributes& attributes, const QString& name) {
    bool ok = false;
    const qint64 count = attributes.value(kTable, name).toLongLong(&ok);
    return ok && count > 0 ? count : 1;
}

// How cells show their numbers: the number styles by name and the cell styles that use them.
class Styles {
public:
    // Reads the style definitions met from the reader's current position on (a whole
    // styles.xml, or the automatic styles ahead of the body of content.xml) until the end of
    // the enclosing element.
    void read(QXmlStreamReader& xml) {
        // depth counts the elements opened since the call. The first end tag that takes it below
        // zero closes the element the reader stood in, and reading stops there. For a whole
        // styles.xml, reading runs to the document's end.
        int depth = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (--depth < 0)
                    return;
                // A number style is stored under its name when its "-style" element closes, with
                // the display its children built.
                if (xml.namespaceUri() == kNumber && !m_current.isEmpty() && xml.name().endsWith(u"-style")) {
                    m_numberStyles.insert(m_current, m_display);
                    m_current.clear();
                }
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            ++depth;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.namespaceUri() == kNumber) {
                startNumberElement(xml.name(), attributes);
            } else if (xml.namespaceUri() == kStyle && xml.name() == u"style" &&
                       attributes.value(kStyle, QStringLiteral("family")) == u"table-cell") {
                const QString name = attributes.value(kStyle, QStringLiteral("name")).toString();
                m_cellStyles.insert(
                    name, {attributes.value(kStyle, QStringLiteral("data-style-name")).toString(),
                           attributes.value(kStyle, QStringLiteral("parent-style-name")).toString()});
            }
        }
    }

    // The display of a cell style, through its parents; General when it names none.
    NumberDisplay display(const QString& cellStyle) const {
        QString name = cellStyle;
        // At most 16 steps are taken along the parent chain, so a loop of parents ends. The first
        // style naming a data style decides, and a data style that is not known gives General.
        for (int depth = 0; depth < 16 && !name.isEmpty(); ++depth) {
            const auto style = m_cellStyles.constFind(name);
            if (style == m_cellStyles.cend())
                break;
            if (!style->dataStyle.isEmpty())
                return m_numberStyles.value(style->dataStyle);
            name = style->parent;
        }
        return {};
    }

private:
    void startNumberElement(QStringView name, const QXmlStreamAttributes& attributes) {
        using Kind = NumberDisplay::Kind;
        // Each "-style" element starts a fresh display. Date styles become Date, and time styles
        // become Time, elapsed only when truncate-on-overflow is "false". Other styles stay
        // General until a child changes them.
        if (name.endsWith(u"-style")) {
            m_current = attributes.value(kStyle, QStringLiteral("name")).toString();
            m_display = {};
            if (name == u"date-style")
                m_display.kind = Kind::Date;
            else if (name == u"time-style")
                m_display = {Kind::Time, 0,
                             attributes.value(kNumber, QStringLiteral("truncate-on-overflow")) == u"false"};
            // Percentages are written as the plain number, as from the other formats.
            m_percentage = name == u"percentage-style";
            return;
        }
        // Children met outside a named style are ignored.
        if (m_current.isEmpty())
            return;
        // The first number child with a readable decimal-places decides, clamped to 0..15; later
        // ones find the kind no longer General. A date style with an hours child becomes DateTime.
        if (name == u"number" && !m_percentage && m_display.kind == Kind::General) {
            bool ok = false;
            const int decimals = attributes.value(kNumber, QStringLiteral("decimal-places")).toInt(&ok);
            if (ok)
                m_display = {Kind::Decimals, std::clamp(decimals, 0, 15)};
        } else if (name == u"hours" && m_display.kind == Kind::Date) {
            m_display.kind = Kind::DateTime;
        }
    }

    struct CellStyle {
        QString dataStyle;
        QString parent;
    };
    QHash<QString, NumberDisplay> m_numberStyles;
    QHash<QString, CellStyle> m_cellStyles;
    QString m_current;
    NumberDisplay m_display;
    bool m_percentage = false;
};

// "PT10H11M12S", "PT34H0M0S", "P1DT2H": a time of day or a duration, as "hh:nn:ss". A time
// style that truncates on overflow (the default) starts the clock again past a day, as the
// program shows it; without a style the hours run on.
QString timeText(QStringView value, const NumberDisplay& display) {
    // For example, "PT34H0M0S" is 122400 s. A truncating time style wraps it to 36000 s,
    // "10:00:00", while an elapsed style or no time style gives "34:00:00". Fractional seconds are
    // rounded. Negative values keep their sign and are never wrapped. A value that does not match
    // is returned as written.
    static const QRegularExpression duration(
        QStringLiteral(R"(^(-?)P(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+(?:[.,]\d*)?)S)?)?$)"));
    const QRegularExpressionMatch match = duration.match(value.toString());
    if (!match.hasMatch())
        return value.toString();
    qint64 seconds =
        match.captured(2).toLongLong() * 86400 + match.captured(3).toLongLong() * 3600 +
        match.captured(4).toLongLong() * 60 +
        qint64(std::llround(match.captured(5).replace(QLatin1Char(','), QLatin1Char('.')).toDouble()));
    if (display.kind == NumberDisplay::Kind::Time && !display.elapsed && match.captured(1).isEmpty())
        seconds %= 86400;
    return QStringLiteral("%1%2:%3:%4")
        .arg(match.captured(1))
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// "2024-03-05" or "2024-03-05T10:11:12[.fraction]" shown as the cell's style says.
QString dateText(QStringView value, const NumberDisplay& display) {
    // The first ten characters must form an ISO date, else the value is returned as written. A
    // time part that does not parse becomes midnight.
    const QDate date = QDate::fromString(value.left(10), Qt::ISODate);
    if (!date.isValid())
        return value.toString();
    QTime time(0, 0);
    if (value.size() > 11) {
        time = QTime::fromString(value.sliced(11).left(8), Qt::ISODate);
        if (!time.isValid())
            time = QTime(0, 0);
    }
    switch (display.kind) {
    case NumberDisplay::Kind::Date:
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    case NumberDisplay::Kind::DateTime:
        return date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
               time.toString(QStringLiteral("HH:mm:ss"));
    case NumberDisplay::Kind::Time:
        return time.toString(QStringLiteral("HH:mm:ss"));
    default:
        // Without a date or time style, CellText::dateTime drops a midnight time and shows the
        // date alone.
        return CellText::dateTime(date, time.hour(), time.minute(), time.second());
    }
}

// The rows of the first table of content.xml, handed on as they are completed.
class SheetReader {
public:
    SheetReader(const Styles& styles, const SheetRowSink& sink) : m_styles(styles), m_sink(sink) {}

    // Reads the table the reader stands at the start of.
    void readTable(QXmlStreamReader& xml) {
        // Reads children until the table's end. Column definitions record default styles, rows go
        // to readRow, and grouping elements recurse, since they hold the same children.
        while (xml.readNextStartElement()) {
            if (xml.namespaceUri() != kTable) {
                xml.skipCurrentElement();
            } else if (xml.name() == u"table-column") {
                addColumns(xml.attributes());
                xml.skipCurrentElement();
            } else if (xml.name() == u"table-row") {
                readRow(xml);
            } else if (xml.name() == u"table-columns" || xml.name() == u"table-header-columns" ||
                       xml.name() == u"table-column-group" || xml.name() == u"table-rows" ||
                       xml.name() == u"table-header-rows" || xml.name() == u"table-row-group") {
                readTable(xml); // groups hold columns and rows as the table does
            } else {
                xml.skipCurrentElement();
            }
        }
    }

private:
    // Repeats are cut at the column limit. Each definition stores its first column and default
    // style, so the list stays ordered by first column.
    void addColumns(const QXmlStreamAttributes& attributes) {
        const qint64 count = std::min(repeatCount(attributes, QStringLiteral("number-columns-repeated")),
                                      kMaxColumns - m_columns);
        if (count <= 0)
            return;
        m_columnStyles.push_back(
            {m_columns, attributes.value(kTable, QStringLiteral("default-cell-style-name")).toString()});
        m_columns += count;
    }
    // The last entry starting at or before the column wins. With entries at 0 and 3, column 2
    // takes the first style and column 5 the second.
    QString columnStyle(qint64 column) const {
        QString style;
        for (const auto& [first, name] : m_columnStyles) {
            if (first > column)
                break;
            style = name;
        }
        return style;
    }

    void readRow(QXmlStreamReader& xml) {
        const QXmlStreamAttributes attributes = xml.attributes();
        const qint64 repeat = repeatCount(attributes, QStringLiteral("number-rows-repeated"));
        const QString rowStyle =
            attributes.value(kTable, QStringLiteral("default-cell-style-name")).toString();
        QStringList cells;
        qint64 pendingEmpty = 0; // empty cells not added yet: only a later value adds them
        while (xml.readNextStartElement()) {
            if (xml.namespaceUri() != kTable ||
                (xml.name() != u"table-cell" && xml.name() != u"covered-table-cell")) {
                xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes cell = xml.attributes();
            // column includes the held-back empty cells, so the limit and the column style use the
            // cell's real position.
            const qint64 column = cells.size() + pendingEmpty;
            // At the column limit count becomes 0, and the cell is read but dropped.
            const qint64 count =
                std::min(repeatCount(cell, QStringLiteral("number-columns-repeated")), kMaxColumns - column);
            QString style = cell.value(kTable, QStringLiteral("style-name")).toString();
            // A cell without a style of its own takes the row's default style, else its column's.
            if (style.isEmpty())
                style = rowStyle.isEmpty() ? columnStyle(column) : rowStyle;
            // cellText runs before the count check, so the reader always moves past the cell.
            const QString text = cellText(xml, cell, style);
            if (count <= 0)
                continue;
            // Empty texts only grow pendingEmpty: a row holding "x" and then 1000 empty cells
            // gives just ["x"].
            if (text.isEmpty()) {
                pendingEmpty += count;
                continue;
            }
            for (; pendingEmpty > 0; --pendingEmpty)
                cells << QString();
            for (qint64 i = 0; i < count; ++i)
                cells << text;
        }
        // A row without values only adds its repeat count to the pending empty rows, so empty rows
        // at the table's end never reach the sink.
        if (cells.isEmpty()) {
            m_pendingEmptyRows += repeat;
            return;
        }
        // Held-back empty rows are sent as empty lists ahead of this row, up to the row limit; the
        // rest are dropped.
        for (; m_pendingEmptyRows > 0 && m_rows < kMaxRows; --m_pendingEmptyRows, ++m_rows)
            m_sink({});
        m_pendingEmptyRows = 0;
        // The row is sent once per repeat, stopping at the row limit.
        for (qint64 i = 0; i < repeat && m_rows < kMaxRows; ++i, ++m_rows)
            m_sink(cells);
    }

    // The cell as shown; the reader stands at its start and is left at its end.
    QString cellText(QXmlStreamReader& xml, const QXmlStreamAttributes& cell, const QString& style) {
        const QStringView type = cell.value(kOffice, QStringLiteral("value-type"));
        // paragraphs() runs whatever the type, since it is also what moves the reader to the
        // cell's end.
        const QString shown = paragraphs(xml);
        if (type == u"float" || type == u"currency" || type == u"percentage") {
            bool ok = false;
            const double value = cell.value(kOffice, QStringLiteral("value")).toDouble(&ok);
            if (!ok)
                return CellText::oneLine(shown);
            NumberDisplay display = m_styles.display(style);
            // Only a Decimals style keeps its places; any other style, and every percentage, falls
            // back to General, so a percentage of 0.25 gives "0,25".
            if (display.kind != NumberDisplay::Kind::Decimals || type == u"percentage")
                display = {};
            return CellText::number(value, display);
        }
        if (type == u"date") {
            const QStringView value = cell.value(kOffice, QStringLiteral("date-value"));
            return value.isEmpty() ? CellText::oneLine(shown) : dateText(value, m_styles.display(style));
        }
        if (type == u"time") {
            const QStringView value = cell.value(kOffice, QStringLiteral("time-value"));
            return value.isEmpty() ? CellText::oneLine(shown) : timeText(value, m_styles.display(style));
        }
        if (type == u"boolean") {
            const QStringView value = cell.value(kOffice, QStringLiteral("boolean-value"));
            // Only "true" or "1" gives "1"; any other value, a missing one included, gives "0".
            return value == u"true" || value == u"1" ? QStringLiteral("1") : QStringLiteral("0");
        }
        // A string-value attribute wins over the paragraphs shown.
        if (cell.hasAttribute(kOffice, QStringLiteral("string-value")))
            return CellText::oneLine(cell.value(kOffice, QStringLiteral("string-value")).toString());
        return CellText::oneLine(shown);
    }

    // The text of the cell's paragraphs, one per line; notes attached to the cell are not its
    // text.
    static QString paragraphs(QXmlStreamReader& xml) {
        QString text;
        bool firstParagraph = true;
        // depth tracks the elements inside the cell; the end tag that takes it below zero is the
        // cell's own, where reading stops.
        int depth = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (--depth < 0)
                    break;
            } else if (token == QXmlStreamReader::StartElement) {
                ++depth;
                // skipCurrentElement consumes the annotation's end tag too, so depth is lowered by
                // hand.
                if (xml.namespaceUri() == kOffice && xml.name() == u"annotation") {
                    xml.skipCurrentElement();
                    --depth;
                } else if (xml.namespaceUri() == kText) {
                    if (xml.name() == u"p" || xml.name() == u"h") {
                        // Paragraphs after the first start on a new line, which oneLine later
                        // turns into a blank for every path but numbers.
                        if (!firstParagraph)
                            text += QLatin1Char('\n');
                        firstParagraph = false;
                    } else if (xml.name() == u"s") {
                        bool ok = false;
                        const int spaces = xml.attributes().value(kText, QStringLiteral("c")).toInt(&ok);
                        // text:s stands for c spaces, one when c is absent or unreadable, clamped
                        // to 1..1024.
                        text += QString(ok ? std::clamp(spaces, 1, 1024) : 1, QLatin1Char(' '));
                    } else if (xml.name() == u"tab") {
                        text += QLatin1Char('\t');
                    } else if (xml.name() == u"line-break") {
                        text += QLatin1Char('\n');
                    }
                }
            } else if (token == QXmlStreamReader::Characters) {
                text += xml.text();
            }
        }
        return text;
    }

    // Styles and sink are held by reference, so both must outlive the reader; readFirstSheet keeps
    // them on its stack.
    const Styles& m_styles;
    const SheetRowSink& m_sink;
    std::vector<std::pair<qint64, QString>> m_columnStyles; // first column, default cell style
    // The number of columns defined so far, which is also the first column of the next definition.
    qint64 m_columns = 0;
    qint64 m_rows = 0;
    qint64 m_pendingEmptyRows = 0; // only a later row with values writes them
};

QString xmlError(const QXmlStreamReader& xml, const char* part) {
    return QStringLiteral("%1: %2 (line %3)")
        .arg(QLatin1String(part), xml.errorString())
        .arg(xml.lineNumber());
}

} // namespace

// Returns false with error set when the package cannot be opened, content.xml is missing or
// malformed, or it has no table. styles.xml may be absent.
bool OdsWorkbook::readFirstSheet(const QString& path, const SheetRowSink& row, QString& error) {
    ZipEntries package;
    if (!package.open(path, error))
        return false;
    const std::optional<QByteArray> content = package.read("content.xml");
    if (!content) {
        error = QStringLiteral("the workbook has no content.xml");
        return false;
    }
    Styles styles;
    // Common styles, which cells may take their number styles from.
    if (const std::optional<QByteArray> common = package.read("styles.xml")) {
        QXmlStreamReader xml(*common);
        styles.read(xml);
    }

    QXmlStreamReader xml(*content);
    SheetReader sheet(styles, row);
    bool found = false;
    // The scan stops at the first table, so later sheets are never read.
    while (!found && !xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.namespaceUri() == kOffice && xml.name() == u"automatic-styles") {
            styles.read(xml);
        } else if (xml.namespaceUri() == kTable && xml.name() == u"table") {
            sheet.readTable(xml);
            found = true;
        }
    }
    // A parse error met inside the table fails the call even though earlier rows have already gone
    // to the sink.
    if (xml.hasError()) {
        error = xmlError(xml, "content.xml");
        return false;
    }
    if (!found) {
        error = QStringLiteral("the workbook has no sheets");
        return false;
    }
    return true;
}

} // namespace corvelane::spreadsheet
