/*
 * Converts xlsx, ods and xls workbooks to semicolon-separated Windows-1252 CSV through
 * SpreadsheetToCsv::convert, and compares the written lines with what a spreadsheet program
 * displays: decimal commas, dd/mm/yyyy dates, the decimals a number format asks for, and the first
 * sheet only. Workbooks are either built on the spot with libxlsxwriter or read from fixtures
 * under tests/data/intake. Further cases cover cells containing semicolons, which are reported
 * while the destination is left untouched, unreadable inputs, detection of the format by
 * extension, and CellText's mapping from format codes and Excel serial numbers to text.
 */
#include "platform/spreadsheet/SpreadsheetToCsv.h"
#include "platform/spreadsheet/CellText.h"
#include "platform/text/Windows1252.h"
#include "tests/support/Databases.h"

#include <QFile>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace corvelane;
using spreadsheet::SpreadsheetToCsv;

namespace {

// Reads a written CSV back as its lines; a file that cannot be opened yields the single line
// "<missing>", so the comparison fails visibly.
QStringList csvLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    const QByteArray bytes = file.readAll();
    // Every line, the last included, must end in CRLF; splitting on CRLF then leaves one empty
    // element after the final terminator, which removeLast drops (an empty file becomes an empty
    // list).
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList lines = text::fromWindows1252(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// A workbook written by libxlsxwriter: the first sheet holds the values under test, the second
// one must not appear in the output. Streaming (its constant-memory mode) it keeps every text
// in its cell as an inline string instead of in the shared strings.
void writeWorkbook(const QString& path, bool withSemicolons = false, bool streaming = false) {
    // Zero-initialising the options before setting constant_memory leaves every other workbook
    // option at libxlsxwriter's default.
    lxw_workbook_options options = {};
    options.constant_memory = streaming ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Spedizioni");
    lxw_worksheet* other = workbook_add_worksheet(workbook, "Altro");
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* builtinDate = workbook_add_format(workbook);
    // A built-in format chosen only by its index, with no code of its own; the expected line shows
    // that cell as 05/03/2024, the same as the explicit dd/mm/yyyy of column B.
    format_set_num_format_index(builtinDate, 14);
    lxw_format* stamp = workbook_add_format(workbook);
    format_set_num_format(stamp, "dd/mm/yyyy hh:mm:ss");
    lxw_format* twoDecimals = workbook_add_format(workbook);
    format_set_num_format(twoDecimals, "#,##0.00");
    lxw_format* percent = workbook_add_format(workbook);
    format_set_num_format(percent, "0%");

    worksheet_write_string(sheet, 0, 0, "File Number", nullptr);
    worksheet_write_string(sheet, 0, 1, "Date", nullptr);
    worksheet_write_string(sheet, 1, 0, "F1", nullptr);
    lxw_datetime day = {2024, 3, 5, 0, 0, 0};
    worksheet_write_datetime(sheet, 1, 1, &day, date);
    worksheet_write_number(sheet, 1, 2, 7, nullptr);
    worksheet_write_number(sheet, 1, 3, 12.5, nullptr);
    // 1234.5 under "#,##0.00" is expected as "1234,50": the format's two decimals are kept, but no
    // thousands separator is written.
    worksheet_write_number(sheet, 1, 4, 1234.5, twoDecimals);
    lxw_datetime moment = {2024, 3, 5, 10, 11, 12};
    worksheet_write_datetime(sheet, 1, 5, &moment, stamp);
    worksheet_write_datetime(sheet, 1, 6, &day, builtinDate);
    worksheet_write_string(sheet, 1, 7, "Citt\xc3\xa0 \xe2\x82\xac", nullptr);
    // Thirteen digits that must come out whole, as 8012345678901, and not in exponent form.
    worksheet_write_number(sheet, 1, 8, 8012345678901.0, nullptr);
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet the expected field is "0,3", with no trailing
    // noise digits.
    worksheet_write_number(sheet, 1, 9, 0.1 + 0.2, nullptr);
    worksheet_write_boolean(sheet, 1, 10, 1, nullptr);
    // Both formulas are written with a cached result, 14 and "F1", and those results are what the
    // CSV must show.
    worksheet_write_formula_num(sheet, 1, 11, "=C2*2", nullptr, 14);
    worksheet_write_formula_str(sheet, 1, 12, "=A2", nullptr, "F1");
    // The embedded line break is expected as a space ("due righe"), so the row stays on one CSV
    // line.
    worksheet_write_string(sheet, 1, 13, "due\nrighe", nullptr);
    // 0.25 under "0%" is expected as "0,25", not as a percentage.
    worksheet_write_number(sheet, 1, 14, 0.25, percent);
    // Row 3 is empty; row 4 has a gap and a cell far to the right.
    worksheet_write_string(sheet, 3, 0, "F1", nullptr);
    worksheet_write_number(sheet, 3, 3, -0.5, nullptr);
    // These cells are written only for the semicolon test; the conversion must report them as B4
    // and AB5.
    if (withSemicolons) {
        worksheet_write_string(sheet, 3, 1, "Via Roma; 5", nullptr);
        worksheet_write_string(sheet, 4, 27, "a;b", nullptr);
    }
    // Written to the second sheet, so any "ignorato" in the output would mean a sheet other than
    // the first was converted.
    worksheet_write_string(other, 0, 0, "ignorato", nullptr);
    // An ASSERT inside a void helper returns only from writeWorkbook, so a failed close is
    // reported here and the calling test goes on.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

} // namespace

TEST(SpreadsheetToCsv, FirstSheetOfAnXlsxAsTheUserSeesIt) {
    // Both libxlsxwriter modes must give the same lines, covering texts kept in the shared strings
    // and texts stored inline in their cells.
    for (const bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "inline strings" : "shared strings");
        test::TestFolder folder;
        const QString workbook = folder.file(QStringLiteral("spedizioni.xlsx"));
        writeWorkbook(workbook, false, streaming);
        const QString csv = folder.file(QStringLiteral("spedizioni.csv"));

        const auto result = SpreadsheetToCsv::convert(workbook, csv);
        ASSERT_TRUE(result.converted()) << result.error.toStdString();
        // The header has only two fields, because rows are not padded to the widest row. Sheet row
        // 3 becomes an empty line, and row 4's empty B and C become empty fields before -0,5.
        EXPECT_EQ(csvLines(csv),
                  QStringList({
                      QStringLiteral("File Number;Date"),
                      QStringLiteral("F1;05/03/2024;7;12,5;1234,50;05/03/2024 10:11:12;05/03/2024;Città €;"
                                     "8012345678901;0,3;1;14;F1;due righe;0,25"),
                      QString(),
                      QStringLiteral("F1;;;-0,5"),
                  }));
    }
}

TEST(SpreadsheetToCsv, FirstSheetOfAnOdsFixture) {
    test::TestFolder folder;
    const QString csv = folder.file(QStringLiteral("spedizione.csv"));
    const auto result = SpreadsheetToCsv::convert(
        QStringLiteral(CORVELANE_SOURCE_DIR "/tests/data/intake/spedizione.ods"), csv);
    ASSERT_TRUE(result.converted()) << result.error.toStdString();
    // Each row ends at its last filled cell, so "F1;;8" has three fields while the row above has
    // six.
    EXPECT_EQ(csvLines(csv), QStringList({
                                 QStringLiteral("File Number;Date;Shipment No"),
                                 QStringLiteral("F1;05/03/2024;7;12,5;05/03/2024 10:11:12;Città €"),
                                 QString(),
                                 QStringLiteral("F1;;8"),
                             }));
}

// A sheet as a spreadsheet program saves it: identical carton lines as one row repeated,
// identical cells as one cell repeated, amounts in euro, percentages, times, booleans, the
// decimals of the number style a cell or its column names, spaces and line breaks kept as
// markup, notes that are not the cell's text, and the empty rows and cells that fill the
// sheet up to its edge.
TEST(SpreadsheetToCsv, OdsAsAProgramSavesIt) {
    test::TestFolder folder;
    const QString csv = folder.file(QStringLiteral("programma.csv"));
    const auto result = SpreadsheetToCsv::convert(
        QStringLiteral(CORVELANE_SOURCE_DIR "/tests/data/intake/programma.ods"), csv);
    ASSERT_TRUE(result.converted()) << result.error.toStdString();
    // The three identical "F1;7;B1;3" lines come from one repeated row, and "X;X;X" from one cell
    // repeated three times. 34:00:00 is an elapsed time past one day, and 1;0 are booleans.
    // Nothing of the filler rows and cells up to the sheet's edge follows the last filled line.
    EXPECT_EQ(csvLines(csv),
              QStringList({
                  QStringLiteral("File Number;Shipment No;Barcode;Quantity"),
                  QStringLiteral("F1;7;B1;3"),
                  QStringLiteral("F1;7;B1;3"),
                  QStringLiteral("F1;7;B1;3"),
                  QStringLiteral("X;X;X;;5"),
                  QString(),
                  QString(),
                  QStringLiteral("19,50;0,25;10:11:12;34:00:00;1;0;2,00;3,10;1234,5"),
                  QStringLiteral("05/03/2024;05/03/2024 10:11:12;05/03/2024 00:00:00;Via  Roma 1 A;unito"),
              }));
}

// Numbers shown with the decimals of their cell's format, dates as dates.
TEST(SpreadsheetToCsv, FirstSheetOfAnXlsFixture) {
    test::TestFolder folder;
    const QString csv = folder.file(QStringLiteral("spedizione.csv"));
    const auto result = SpreadsheetToCsv::convert(
        QStringLiteral(CORVELANE_SOURCE_DIR "/tests/data/intake/spedizione.xls"), csv);
    ASSERT_TRUE(result.converted()) << result.error.toStdString();
    // 12,50 keeps the two decimals of its cell's format, and an empty field stands between it and
    // "Città €".
    EXPECT_EQ(csvLines(csv), QStringList({
                                 QStringLiteral("File Number;Date;Shipment No"),
                                 QStringLiteral("F1;05/03/2024;7;12,50;;Città €"),
                                 QString(),
                                 QStringLiteral("F1;;8"),
                             }));
}

// Workbooks LibreOffice itself saved (tests/data/intake/make_libreoffice_workbooks.py): each
// format of one source reads as the same lines, as the program shows the cells. From
// programma.ods LibreOffice keeps the repeats, the types and the styles, but takes no number
// format from a style's automatic parent (3,1) and drops the tab and line break of "Via  Roma".
TEST(SpreadsheetToCsv, WorkbooksSavedByLibreOffice) {
    // The expected lines are joined with \n, so each case compares one string and a mismatch
    // prints the whole sheet.
    const QString programma = QStringList({
        QStringLiteral("File Number;Shipment No;Barcode;Quantity"),
        QStringLiteral("F1;7;B1;3"),
        QStringLiteral("F1;7;B1;3"),
        QStringLiteral("F1;7;B1;3"),
        QStringLiteral("X;X;X;;5"),
        QString(),
        QString(),
        QStringLiteral("19,50;0,25;10:11:12;34:00:00;1;0;2,00;3,1;1234,5"),
        QStringLiteral("05/03/2024;05/03/2024 10:11:12;05/03/2024 00:00:00;Via  Roma1A;unito"),
    }).join(QLatin1Char('\n'));
    const QString colli = QStringList({
        QStringLiteral("File Number;Shipment No;Barcode;Quantity;Total COD Value;Discount;Ship Date;Pickup;Fragile;"
                       "Weight;City"),
        QStringLiteral("F-LO;1001;B-1001;1;12,50;0,25;05/03/2024;05/03/2024 10:11:00;1;2,5;Città"),
        QStringLiteral("F-LO;1001;B-1001;1;12,50;0,25;05/03/2024;05/03/2024 10:11:00;1;2,5;Città"),
        QStringLiteral("F-LO;1001;B-1001;1;12,50;0,25;05/03/2024;05/03/2024 10:11:00;1;2,5;Città"),
        QStringLiteral("F-LO;1002;B-1002;3;1234,00;0,055;31/12/2024;31/12/2024 23:59:00;0;0,125;Forlì"),
    }).join(QLatin1Char('\n'));
    // Case holds references to programma and colli, which outlive the loop that reads them.
    struct Case {
        const char* file;
        const QString& lines;
    };
    for (const Case& c : {Case{"programma_lo.ods", programma}, Case{"programma_lo.xlsx", programma}, Case{"programma_lo.xls", programma},
                          Case{"colli_lo.ods", colli}, Case{"colli_lo.xlsx", colli}, Case{"colli_lo.xls", colli}}) {
        SCOPED_TRACE(c.file);
        test::TestFolder folder;
        const QString csv = folder.file(QStringLiteral("out.csv"));
        const auto result = SpreadsheetToCsv::convert(
            QStringLiteral(CORVELANE_SOURCE_DIR "/tests/data/intake/") + QLatin1String(c.file), csv);
        ASSERT_TRUE(result.converted()) << result.error.toStdString();
        // Comparing std::string values gives gtest a readable diff of the joined lines.
        EXPECT_EQ(csvLines(csv).join(QLatin1Char('\n')).toStdString(), c.lines.toStdString());
    }
}

// A semicolon in a cell would move every later field of its row: the cells are reported and
// nothing is written over the destination.
TEST(SpreadsheetToCsv, SemicolonsInCellsAreReportedNotWritten) {
    test::TestFolder folder;
    const QString workbook = folder.file(QStringLiteral("spedizioni.xlsx"));
    writeWorkbook(workbook, true);
    const QString csv = folder.file(QStringLiteral("spedizioni.csv"));
    // A file already at the destination, which the refused conversion must leave exactly as it
    // was.
    QFile previous(csv);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("gia' presente\r\n");
    previous.close();

    const auto result = SpreadsheetToCsv::convert(workbook, csv);
    // Both cells are reported, not just the first. A cell's name is its zero-based column turned
    // into letters plus its one-based row: (3, 1) gives B4, and (4, 27) gives AB5, since A to Z
    // cover 0 to 25 and AA is 26.
    EXPECT_EQ(result.outcome, SpreadsheetToCsv::Result::Outcome::SemicolonInCells);
    ASSERT_EQ(result.semicolonCells.size(), 2u);
    EXPECT_EQ(result.semicolonCells[0].name(), QStringLiteral("B4"));
    EXPECT_EQ(result.semicolonCells[0].text, QStringLiteral("Via Roma; 5"));
    EXPECT_EQ(result.semicolonCells[1].name(), QStringLiteral("AB5"));
    EXPECT_EQ(csvLines(csv), QStringList{QStringLiteral("gia' presente")});
}

TEST(SpreadsheetToCsv, UnreadableWorkbooksFail) {
    test::TestFolder folder;
    const QString fake = folder.file(QStringLiteral("finto.xlsx"));
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a zip");
    file.close();
    // Four inputs that must all fail: a .xlsx that is not a zip, an .ods that does not exist, an
    // .xls holding the same text, and a .txt whose extension is none of the handled formats.
    for (const QString& path :
         {fake, folder.file(QStringLiteral("manca.ods")), folder.file(QStringLiteral("finto.xls")),
          folder.file(QStringLiteral("testo.txt"))}) {
        // Only the .xls path is created, as a copy of the fake file; manca.ods and testo.txt stay
        // absent.
        if (path.endsWith(QLatin1String(".xls")))
            QFile::copy(fake, path);
        const auto result = SpreadsheetToCsv::convert(path, folder.file(QStringLiteral("out.csv")));
        EXPECT_EQ(result.outcome, SpreadsheetToCsv::Result::Outcome::Failed) << path.toStdString();
        EXPECT_FALSE(result.error.isEmpty()) << path.toStdString();
        // A failed conversion must leave no out.csv behind; this is checked after each input.
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("out.csv"))));
    }
    // formatOf matches the extension without regard to case, and yields an empty result for an
    // extension it does not handle, such as .csv.
    EXPECT_EQ(SpreadsheetToCsv::formatOf(QStringLiteral("a.XLSX")), SpreadsheetToCsv::Format::Xlsx);
    EXPECT_EQ(SpreadsheetToCsv::formatOf(QStringLiteral("a.Ods")), SpreadsheetToCsv::Format::Ods);
    EXPECT_EQ(SpreadsheetToCsv::formatOf(QStringLiteral("a.xls")), SpreadsheetToCsv::Format::Xls);
    EXPECT_FALSE(SpreadsheetToCsv::formatOf(QStringLiteral("a.csv")));
}

TEST(CellText, NumberFormatsTellDatesFromNumbers) {
    using Kind = spreadsheet::NumberDisplay::Kind;
    struct Case {
        const char* code;
        Kind kind;
        int decimals;
        bool elapsed = false;
    };
    // Brackets such as [Red] or [$-410] and quoted text like "Data" do not decide the kind. The
    // first section of "#,##0.00;[Red]-#,##0.00" gives the decimals, a percent code counts as
    // General, and [h] marks a time as elapsed.
    for (const Case& c : {Case{"General", Kind::General, 0}, Case{"0.000", Kind::Decimals, 3},
                          Case{"#,##0.00;[Red]-#,##0.00", Kind::Decimals, 2}, Case{"0", Kind::Decimals, 0},
                          Case{"dd/mm/yyyy", Kind::Date, 0}, Case{"[$-410]d mmmm yyyy", Kind::Date, 0},
                          Case{"d/m/yy h:mm", Kind::DateTime, 0}, Case{"hh:mm:ss", Kind::Time, 0},
                          Case{"[h]:mm", Kind::Time, 0, true}, Case{"\"Data\" 0.0", Kind::Decimals, 1},
                          Case{"0.00%", Kind::General, 0}}) {
        const auto display = spreadsheet::CellText::displayOf(QString::fromLatin1(c.code));
        EXPECT_EQ(display.kind, c.kind) << c.code;
        EXPECT_EQ(display.decimals, c.decimals) << c.code;
        EXPECT_EQ(display.elapsed, c.elapsed) << c.code;
    }
    // Excel's serial numbers, its phantom 29/02/1900 included.
    const spreadsheet::NumberDisplay date{Kind::Date, 0};
    EXPECT_EQ(spreadsheet::CellText::serial(45356, date), QStringLiteral("05/03/2024"));
    EXPECT_EQ(spreadsheet::CellText::serial(1, date), QStringLiteral("01/01/1900"));
    // Serial 61 reads as 01/03/1900, one day after 28/02, because serial 60 is taken by the
    // phantom day.
    EXPECT_EQ(spreadsheet::CellText::serial(61, date), QStringLiteral("01/03/1900"));
    // The fraction .5 is half a day, shown as 12:00:00 after the date.
    EXPECT_EQ(spreadsheet::CellText::serial(45356.5, {Kind::DateTime, 0}),
              QStringLiteral("05/03/2024 12:00:00"));
    // A value that rounds to zero at two decimals is shown with no minus sign.
    EXPECT_EQ(spreadsheet::CellText::number(-0.001, {Kind::Decimals, 2}), QStringLiteral("0,00"));
    // 34 hours: elapsed time runs on past a day, the time of day starts again.
    EXPECT_EQ(spreadsheet::CellText::serial(34.0 / 24, {Kind::Time, 0, true}), QStringLiteral("34:00:00"));
    EXPECT_EQ(spreadsheet::CellText::serial(34.0 / 24, {Kind::Time, 0}), QStringLiteral("10:00:00"));
}
