/*
 * Reads the first worksheet of an .xlsx file: liborcus opens the zip, the code takes out
 * xl/worksheets/sheet1.xml and streams it through a SAX parser into an XlsxSheet. SheetHandler
 * copies a c element's r and t attributes when the element starts and gathers the text of a t
 * element inside it. When the c element ends, the handler stores that text at the row and column
 * decoded from its reference. An exception from the archive or the parser becomes the sheet's
 * error, and the rows read before it are kept.
 */
#include "tests/export/XlsxSheet.h"

#include <orcus/sax_parser.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <QFile>

#include <exception>
#include <string>
#include <vector>

namespace corvelane::test {

namespace {

class SheetHandler : public orcus::sax_handler {
public:
    explicit SheetHandler(XlsxSheet& sheet) : m_sheet(sheet) {}

    // orcus reports an element's attributes before calling start_element for it, so they are held
    // here until the element that owns them starts.
    void attribute(const orcus::sax::parser_attribute& attr) {
        if (attr.name == "r")
            m_reference = QString::fromUtf8(attr.value.data(), qsizetype(attr.value.size()));
        else if (attr.name == "t")
            m_type = QString::fromUtf8(attr.value.data(), qsizetype(attr.value.size()));
    }
    void start_element(const orcus::sax::parser_element& elem) {
        if (elem.name == "c") {
            m_inCell = true;
            m_cellReference = m_reference;
            m_cellType = m_type;
            m_text.clear();
        } else if (elem.name == "t" && m_inCell) {
            m_inText = true;
        }
        // Cleared at every element, so a c without an r or t attribute never inherits one from an
        // earlier element; without r, store drops the cell.
        m_reference.clear();
        m_type.clear();
    }
    void characters(std::string_view value, bool) {
        // Only text inside a t element is gathered, so a cell whose value sits in another element,
        // such as v, is stored as empty text.
        if (m_inText)
            m_text += value;
    }
    void end_element(const orcus::sax::parser_element& elem) {
        if (elem.name == "t") {
            m_inText = false;
        } else if (elem.name == "c") {
            m_inCell = false;
            store();
        }
    }

private:
    void store() {
        int column = 0;
        int i = 0;
        // Letters are read as base 26 with A=1: for "AB12", A gives 1, then 1*26+2 gives column
        // 28, and the rest gives row 12.
        while (i < m_cellReference.size() && m_cellReference[i].isLetter())
            column = column * 26 + (m_cellReference[i++].unicode() - u'A' + 1);
        const int row = m_cellReference.mid(i).toInt();
        // A reference with no letters or no row number, such as an empty one, is skipped.
        if (row < 1 || column < 1)
            return;
        if (m_cellType != QLatin1String("inlineStr") && m_cellType != QLatin1String("s") &&
            m_cellType != QLatin1String("str"))
            m_sheet.nonTextCells << m_cellReference;
        // Rows and cells are padded with empties so that list positions match the reference; a
        // repeated reference overwrites the earlier text.
        while (m_sheet.rows.size() < row)
            m_sheet.rows.append(QStringList());
        QStringList& cells = m_sheet.rows[row - 1];
        while (cells.size() < column)
            cells.append(QString());
        cells[column - 1] = QString::fromStdString(m_text);
    }

    XlsxSheet& m_sheet;
    QString m_reference, m_type;
    QString m_cellReference, m_cellType;
    bool m_inCell = false;
    bool m_inText = false;
    std::string m_text;
};

} // namespace

XlsxSheet XlsxSheet::read(const QString& path) {
    XlsxSheet sheet;
    try {
        // QFile::encodeName gives the path in the local file-system encoding that the
        // file-descriptor stream expects.
        const QByteArray file = QFile::encodeName(path);
        orcus::zip_archive_stream_fd stream(file.constData());
        orcus::zip_archive archive(&stream);
        archive.load();
        std::vector<unsigned char> xml;
        if (!archive.read_file_entry("xl/worksheets/sheet1.xml", xml)) {
            sheet.error = QStringLiteral("no first sheet");
            return sheet;
        }
        SheetHandler handler(sheet);
        orcus::sax_parser<SheetHandler> parser(reinterpret_cast<const char*>(xml.data()), xml.size(),
                                               handler);
        parser.parse();
    } catch (const std::exception& e) {
        sheet.error = QString::fromUtf8(e.what());
    }
    return sheet;
}

} // namespace corvelane::test
