// Column by column: one script line, one origin line, the value written and the anomaly found.

#include "export/ConversionEngine.h"

#include <QString>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// One column of a one-column script, and the single origin line it reads.
struct ColumnCase {
    // Always describes a column named C, so every anomaly reads "Colonna C".
    const char* scriptLine;
    // Origin text without its line end; expectColumn adds CRLF.
    QByteArray originLine;
    // Expected output without the ';' that ends every column and the CRLF that ends every line.
    QByteArray value;
    const char* anomaly; // the anomaly text after "Riga n. 1, Colonna C, Il dato: ", or nullptr
};

// Lets gtest print a failing parameter as its script line and origin text instead of raw bytes.
void PrintTo(const ColumnCase& c, std::ostream* os) {
    *os << c.scriptLine << " on \"" << c.originLine.toStdString() << '"';
}

// Builds the script as the mode header plus the column line, each ending in CRLF, and converts
// with default options. A failed script stops the case; otherwise the output is checked, along
// with the single anomaly if one is expected.
void expectColumn(const QByteArray& modeLine, const ColumnCase& c) {
    const QByteArray script = modeLine + "\r\n" + c.scriptLine + "\r\n";
    const auto run = ConversionEngine::convert(script, c.originLine + "\r\n", {});
    ASSERT_FALSE(run.outcome.failed()) << run.outcome.message.toStdString();
    // One column gives its value, its ';' terminator and CRLF.
    EXPECT_EQ(run.destination, c.value + ";\r\n");
    if (c.anomaly) {
        EXPECT_EQ(run.outcome.result, ConversionOutcome::Result::Anomalies);
        EXPECT_EQ(run.outcome.anomalies, QStringList{QStringLiteral("Riga n. 1, Colonna C, Il dato: ") +
                                                     QString::fromUtf8(c.anomaly)});
    } else {
        EXPECT_EQ(run.outcome.result, ConversionOutcome::Result::Ok)
            << run.outcome.anomalies.join('\n').toStdString();
    }
}

// Both suites share ColumnCase; the CSV one runs each case under the [CSV] header and the other
// under [LUNGHEZZAFISSA].
class CsvColumn : public testing::TestWithParam<ColumnCase> {};
class FixedLengthColumn : public testing::TestWithParam<ColumnCase> {};

} // namespace

TEST_P(CsvColumn, WritesTheValueAndItsAnomaly) {
    expectColumn("[CSV]", GetParam());
}
TEST_P(FixedLengthColumn, WritesTheValueAndItsAnomaly) {
    expectColumn("[LUNGHEZZAFISSA]", GetParam());
}

// The third CSV field picks origin fields split on ';', with an optional (start,length). For
// example, 1(6,5) on "ABC DEF GHIJKL" takes 5 characters from the 6th, giving "EF GH", while UPI
// on 1(1,10) cuts "ABC DEF GH" back to its last whole word, "ABC DEF". Numbers lose their spaces
// and accept only a decimal comma, so "1.234,5" and "12.5" fail. A failed number becomes 0 and a
// failed date becomes empty, each with its anomaly.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvColumn,
    testing::Values(
        // Fields: trailing spaces always go, leading ones only with [NOBLANKINI] (any case, anywhere).
        ColumnCase{"1;C;2;A;", "x;  AB  ;y", "  AB", nullptr},
        ColumnCase{"1;C;2[NOBLANKINI];A;", "x;  AB  ;y", "AB", nullptr},
        ColumnCase{"[noBlankIni]1;C;2;A;", "x;  AB  ;y", "AB", nullptr},
        ColumnCase{"1;C;1;A;", "Perch\xE9 \x80 5", "Perch\xE9 \x80 5", nullptr}, // bytes pass unchanged
        ColumnCase{"1;C;1;A;", "a\tb\t", "a\tb\t", nullptr},                     // only spaces are blanks
        // Ranges and word rules on "ABC DEF GHIJKL".
        ColumnCase{"1;C;1(1,10);A;", "ABC DEF GHIJKL", "ABC DEF GH", nullptr},
        ColumnCase{"1;C;1(1,10)UPI;A;", "ABC DEF GHIJKL", "ABC DEF", nullptr},
        ColumnCase{"1;C;1(6,5);A;", "ABC DEF GHIJKL", "EF GH", nullptr},
        ColumnCase{"1;C;1(6,5)PPI;A;", "ABC DEF GHIJKL", " DEF", nullptr},
        ColumnCase{"1;C;1(6,5)ppi[NOBLANKINI];A;", "ABC DEF GHIJKL", "DEF", nullptr},
        ColumnCase{"1;C;1(2,5)UPI PPI;A;", "ABC DEF GHIJKL", "ABC", nullptr}, // first word first
        ColumnCase{"1;C;1(1,3)UPI;A;", "ABCDEF", "A", nullptr},      // shrinks to its first character
        ColumnCase{"1;C;1(1,6)UPI;A;", "ABCDEF", "ABCDEF", nullptr}, // ends with the value
        ColumnCase{"1;C;1(3,3)PPI;A;",
                   "A\xC8"
                   "BCD",
                   "BCD", nullptr}, // an accented letter is no word character
        ColumnCase{"1;C;1(3,10);A;", "ABCDE", "CDE", nullptr},
        ColumnCase{"1;C;1(26,25);A;", "SHORT VALUE", "", nullptr},
        ColumnCase{"1;C; 1 ( 2 , 2 ) ;a;", "ABCD", "BC", nullptr}, // blanks are layout
        // Constants and empty columns.
        ColumnCase{"1;C;'2061';A;", "x", "2061", nullptr}, ColumnCase{"1;C;' X ';A;", "x", " X ", nullptr},
        ColumnCase{"1;C;'l''uomo';A;", "x", "luomo", nullptr},
        ColumnCase{"1;C;'12,5';N;", "x", "12,5", nullptr}, ColumnCase{"1;C;'';D;", "x", "", nullptr},
        ColumnCase{"1;C;'1/2/24';D;", "x", "1/2/24", nullptr}, ColumnCase{"1;C;0;A;", "x", "", nullptr},
        ColumnCase{"1;C;0;N;", "x", "0", nullptr}, ColumnCase{"1;C;0;D;", "x", "", nullptr},
        // Concatenations: fields and literals, for every type.
        ColumnCase{"1;C;1+' '+2;A;", "AB;CD", "AB CD", nullptr},
        ColumnCase{"1;C;1 + - + 2;A;", "AB;CD", "AB-CD", nullptr},
        ColumnCase{"1;C;' '+1[NOBLANKINI];A;", "AB", "AB", nullptr},
        ColumnCase{"1;C;1+','+2;N;", "12;50", "12,50", nullptr},
        ColumnCase{"1;C;1+'/'+2+'/'+3;D;", "31;12;2020", "31/12/2020", nullptr},
        ColumnCase{"1;C;1+'/'+2;D;", "31;12", "", "\"31/12\" non è una data"},
        // Numbers: spaces removed, decimal comma, no thousands separator.
        ColumnCase{"1;C;1;N;", " 1 234,5 ", "1234,5", nullptr}, ColumnCase{"1;C;1;N;", "-3", "-3", nullptr},
        ColumnCase{"1;C;1;N;", "+,5", "+,5", nullptr}, ColumnCase{"1;C;1;n;", "007", "007", nullptr},
        ColumnCase{"1;C;1;N;", "1.234,5", "0", "\"1.234,5\" non è numerico"},
        ColumnCase{"1;C;1;N;", "12.5", "0", "\"12.5\" non è numerico"},
        ColumnCase{"1;C;1;N;", "1,2,3", "0", "\"1,2,3\" non è numerico"},
        ColumnCase{"1;C;1;N;", "12a", "0", "\"12a\" non è numerico"},
        ColumnCase{"1;C;1;N;", "-", "0", "\"-\" non è numerico"},
        ColumnCase{"1;C;1;N;", "   ", "0", "\"\" non è numerico"},
        ColumnCase{"1;C;1(1,4);N;", "1234XYZ", "1234", nullptr}, // ranges cut numbers too
        // Dates: day/month/year as the module reads them.
        ColumnCase{"1;C;1;D;", "31/12/2020", "31/12/2020", nullptr},
        ColumnCase{"1;C;1;D;", " 1/ 2/20 ", "1/2/20", nullptr},
        ColumnCase{"1;C;1;D;", "29/02/2024", "29/02/2024", nullptr},
        ColumnCase{"1;C;1;D;", "29/02/2023", "", "\"29/02/2023\" non è una data"},
        ColumnCase{"1;C;1;D;", "2020-12-31", "", "\"2020-12-31\" non è una data"},
        ColumnCase{"1;C;1;D;", "31/12/20201", "", "\"31/12/20201\" non è una data"},
        ColumnCase{"1;C;1;D;", "", "", "\"\" non è una data"},
        ColumnCase{"1;C;1(1,10);d;", "31/12/2020 10:30", "31/12/2020", nullptr}));

// In fixed-length mode, the third field is a 1-based start and the fourth a length: 4;10 on
// "ABCDEF" gives "DEF" because the line ends first, and a start past the end gives an empty value.
// A non-numeric start makes the fourth field a constant, quoted or not, yet a zero length still
// yields empty, or 0 for N. A ';' in a text value becomes ':' with an anomaly quoting the trimmed
// value, while a date containing one is simply not a date.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedLengthColumn,
    testing::Values(ColumnCase{"1;C;1;3;A;", "ABCDEF", "ABC", nullptr},
                    ColumnCase{"1;C;4;10;A;", "ABCDEF", "DEF", nullptr}, // the line ends earlier
                    ColumnCase{"1;C;10;5;A;", "ABC", "", nullptr},
                    ColumnCase{"1;C;1;6;A;", "  AB    ", "  AB", nullptr}, // trailing spaces only
                    ColumnCase{"1;C;1;5;A;", "A;B;C", "A:B:C",
                               "\"A;B;C\" contiente il carattere \";\". Verrà sostituito con \":\""},
                    ColumnCase{"1;C;1;5;A;", "A;B  ", "A:B",
                               "\"A;B\" contiente il carattere \";\". Verrà sostituito con \":\""},
                    ColumnCase{"1;C;COSTANTE;'MI01';A;", "x", "MI01", nullptr},
                    ColumnCase{"1;C;la costante;'X';A;", "x", "X", nullptr},
                    ColumnCase{"1;C;Costante;ABC;A;", "x", "ABC", nullptr},
                    ColumnCase{"1;C;1;0;A;", "ABC", "", nullptr},
                    ColumnCase{"1;C;1;0;N;", "ABC", "0", nullptr},
                    ColumnCase{"1;C;COSTANTE;0;N;", "ABC", "0", nullptr}, // a zero length wins
                    ColumnCase{"1;C;1;8;N;", "  12,50 ", "12,50", nullptr},
                    ColumnCase{"1;C;1;5;N;", "12.50", "0", "\"12.50\" non è numerico"},
                    ColumnCase{"1;C;1;5;N;", "     ", "0", "\"\" non è numerico"},
                    ColumnCase{"1;C;9;5;N;", "123", "0", "\"\" non è numerico"},
                    ColumnCase{"1;C;3;10;D;", "xx01/02/2020yy", "01/02/2020", nullptr},
                    ColumnCase{"1;C;1;10;D;", "2020/01/02", "", "\"2020/01/02\" non è una data"},
                    ColumnCase{"1;C;1;10;D;", "3;/01/2020", "", "\"3;/01/2020\" non è una data"}));
