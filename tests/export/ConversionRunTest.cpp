// Whole conversions in memory: scripts that cannot run, the mode line, line ends, headings,
// short lines, and origins handed over in pieces.

#include "export/ConversionEngine.h"
#include "frame/Formats.h"

#include <QString>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// One rejected script and the exact message its failure must carry; the message is UTF-8 text,
// read with QString::fromUtf8 when compared.
struct BadScript {
    QByteArray script;
    const char* message;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name a failing case
// by its script in quotes, instead of dumping the struct's bytes.
void PrintTo(const BadScript& c, std::ostream* os) {
    *os << '"' << c.script.toStdString() << '"';
}

// Holds no state: it exists only so that each BadScript becomes one case of the test below.
class BadScriptTest : public testing::TestWithParam<BadScript> {};

// Returns n copies of c; the tests use it to build numbers, names and constants far longer than
// any real script holds.
QByteArray many(char c, int n) {
    return QByteArray(n, c);
}

} // namespace

// Every script runs against a three-field origin line with insertHeader set, so an empty
// destination shows that a rejected script writes not even the heading; no anomalies are counted
// either.
TEST_P(BadScriptTest, FailsWithItsReasonAndWritesNothing) {
    ConversionOptions options;
    options.insertHeader = true;
    const auto run = ConversionEngine::convert(GetParam().script, "A;B;C\r\n", options);
    EXPECT_EQ(run.outcome.result, ConversionOutcome::Result::Failed);
    EXPECT_EQ(run.outcome.message, QString::fromUtf8(GetParam().message));
    EXPECT_TRUE(run.destination.isEmpty());
    EXPECT_EQ(run.outcome.anomalyCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadScriptTest,
    testing::Values(
        BadScript{
            "",
            "Script di conversione non valido: nessuna riga di conversione (le righe dopo la prima, con i "
            "campi terminati da \";\")"},
        BadScript{
            "[CSV]\r\ncommento senza punto e virgola\r\n\r\n",
            "Script di conversione non valido: nessuna riga di conversione (le righe dopo la prima, con i "
            "campi terminati da \";\")"},
        BadScript{"[CSV]\r\n1;C;1;A",
                  "Script di conversione non valido, riga 2: attesi 4 campi terminati da \";\" "
                  "(NrOut;NomeCampo;NrIn;TipoCampo;), trovati 3"},
        BadScript{"[CSV]\r\n1;C;1;X;",
                  "Script di conversione non valido, riga 2: tipo campo \"X\" non valido: "
                  "ammessi A, N e D"},
        BadScript{"[CSV]\r\n1;C;1;;", "Script di conversione non valido, riga 2: tipo campo \"\" non valido: "
                                      "ammessi A, N e D"},
        BadScript{"[CSV]\r\n1;C;x;A;",
                  "Script di conversione non valido, riga 2: il numero di colonna \"x\" non è "
                  "un numero intero maggiore di zero"},
        BadScript{"[CSV]\r\n1;C;;A;",
                  "Script di conversione non valido, riga 2: il numero di colonna \"\" non è "
                  "un numero intero maggiore di zero"},
        BadScript{"[CSV]\r\n1;C;-1;A;",
                  "Script di conversione non valido, riga 2: il numero di colonna \"-1\" non "
                  "è un numero intero maggiore di zero"},
        BadScript{"[CSV]\n\n1;C;1;A;\n2;D;0(1,2);A;",
                  "Script di conversione non valido, riga 4: il numero di "
                  "colonna \"0\" non è un numero intero maggiore di zero"},
        BadScript{"[CSV]\r\n1;C;99999999999999999999999;A;",
                  "Script di conversione non valido, riga 2: il numero "
                  "di colonna 99999999999999999999999 è troppo grande"},
        BadScript{"[CSV]\r\n1;C;1(0,5);A;",
                  "Script di conversione non valido, riga 2: inizio dell'intervallo: "
                  "\"0\" non è un numero intero maggiore di zero"},
        BadScript{"[CSV]\r\n1;C;1(5,0);A;",
                  "Script di conversione non valido, riga 2: lunghezza dell'intervallo: "
                  "\"0\" non è un numero intero maggiore di zero"},
        BadScript{"[CSV]\r\n1;C;1(5,-1);A;",
                  "Script di conversione non valido, riga 2: lunghezza dell'intervallo: "
                  "\"-1\" non è un numero intero maggiore di zero"},
        BadScript{"[CSV]\r\n1;C;1(x,1);A;",
                  "Script di conversione non valido, riga 2: inizio dell'intervallo: "
                  "\"x\" non è un numero intero maggiore di zero"},
        BadScript{
            "[CSV]\r\n1;C;1(2147483648,1);A;",
            "Script di conversione non valido, riga 2: inizio dell'intervallo: 2147483648 è un numero troppo "
            "grande"},
        BadScript{"[CSV]\r\n1;C;1(5,5;A;",
                  "Script di conversione non valido, riga 2: intervallo \"(5,5\" non "
                  "valido: si scrive (inizio,lunghezza)"},
        BadScript{"[CSV]\r\n1;C;1(5);A;", "Script di conversione non valido, riga 2: intervallo \"(5)\" non "
                                          "valido: si scrive (inizio,lunghezza)"},
        BadScript{"[CSV]\r\n1;C;1 5,5);A;",
                  "Script di conversione non valido, riga 2: il numero di colonna \"1 "
                  "5,5)\" non è un numero intero maggiore di zero"},
        BadScript{"[CSV]\r\n1;C;1(5,5)PPX;A;",
                  "Script di conversione non valido, riga 2: dopo l'intervallo sono "
                  "ammessi solo PPI e UPI, trovato \"PPX\""},
        BadScript{"[CSV]\r\n1;C;'abc;A;",
                  "Script di conversione non valido, riga 2: la costante 'abc deve essere "
                  "racchiusa tra apici"},
        BadScript{"[CSV]\r\n1;C;a'b';A;",
                  "Script di conversione non valido, riga 2: la costante a'b' deve essere "
                  "racchiusa tra apici"},
        BadScript{"[CSV]\r\n1;C;+1;A;",
                  "Script di conversione non valido, riga 2: la concatenazione +1 ha una "
                  "parte vuota (\"+\" all'inizio, alla fine o ripetuto)"},
        BadScript{"[CSV]\r\n1;C;1+;A;",
                  "Script di conversione non valido, riga 2: la concatenazione 1+ ha una "
                  "parte vuota (\"+\" all'inizio, alla fine o ripetuto)"},
        BadScript{"[CSV]\r\n1;C;1++2;A;",
                  "Script di conversione non valido, riga 2: la concatenazione 1++2 ha una "
                  "parte vuota (\"+\" all'inizio, alla fine o ripetuto)"},
        BadScript{"[CSV]\r\n1;C;1+'a;A;",
                  "Script di conversione non valido, riga 2: nella concatenazione 1+'a il "
                  "testo 'a deve essere racchiuso tra apici"},
        BadScript{"[CSV]\r\n1;C;1(2,3)+2;A;",
                  "Script di conversione non valido, riga 2: nella concatenazione "
                  "1(2,3)+2 gli intervalli non sono ammessi"},
        BadScript{"[CSV]\r\n1;C;1+0;A;",
                  "Script di conversione non valido, riga 2: il numero di colonna \"0\" non "
                  "è un numero intero maggiore di zero"},
        BadScript{"[CSV]\r\n1;C\xE8;\xE8;A;",
                  "Script di conversione non valido, riga 2: il numero di colonna \"è\" "
                  "non è un numero intero maggiore di zero"},
        BadScript{"[CSV]\r\n1;C;'12.5';N;",
                  "Script di conversione non valido, riga 2: la costante \"12.5\" di una "
                  "colonna di tipo N non è un numero"},
        BadScript{"[CSV]\r\n1;C;'';N;", "Script di conversione non valido, riga 2: la costante \"\" di una "
                                        "colonna di tipo N non è un numero"},
        BadScript{"[LUNGHEZZAFISSA]\r\n1;C;COSTANTE;'31/02/2024';d;",
                  "Script di conversione non valido, riga 2: la "
                  "costante \"31/02/2024\" di una colonna di "
                  "tipo D non è una data"},
        BadScript{"[LUNGHEZZAFISSA]\r\n1;C;1;5;A",
                  "Script di conversione non valido, riga 2: attesi 5 campi "
                  "terminati da \";\" "
                  "(Nr;NomeCampo;PosizioneInizio;LunghezzaCampo;TipoCampo;), "
                  "trovati 4"},
        BadScript{"[LUNGHEZZAFISSA]\r\n1;C;0;5;A;",
                  "Script di conversione non valido, riga 2: posizione iniziale: "
                  "\"0\" non è un numero intero maggiore di zero"},
        BadScript{"[LUNGHEZZAFISSA]\r\n1;C;x;5;A;",
                  "Script di conversione non valido, riga 2: posizione iniziale: "
                  "\"x\" non è un numero intero maggiore di zero"},
        BadScript{"[LUNGHEZZAFISSA]\r\n1;C;1;-2;A;",
                  "Script di conversione non valido, riga 2: lunghezza: \"-2\" "
                  "non è un numero intero maggiore di zero"},
        BadScript{"[LUNGHEZZAFISSA]\r\n1;C;1;5x;A;",
                  "Script di conversione non valido, riga 2: lunghezza: \"5x\" "
                  "non è un numero intero maggiore di zero"},
        BadScript{"[LUNGHEZZAFISSA]\r\n1;C;1;3000000000;A;",
                  "Script di conversione non valido, riga 2: "
                  "lunghezza: 3000000000 è un numero troppo grande"},
        BadScript{"[LUNGHEZZAFISSA]\r\n1;C;COSTANTE;'abc;A;",
                  "Script di conversione non valido, riga 2: la "
                  "costante 'abc deve essere racchiusa tra apici"}));

// The huge field number above is written out in its message; it is checked apart here.
TEST(ConversionRun, HugeNumbersInScriptsAreTooLarge) {
    // This is a 100000-digit column number; its message would repeat the whole number, so only the
    // ending is checked.
    const auto run = ConversionEngine::convert("[CSV]\r\n1;C;" + many('9', 100000) + ";A;", "1", {});
    EXPECT_TRUE(run.outcome.failed());
    EXPECT_TRUE(run.outcome.message.endsWith(QStringLiteral(" è troppo grande")));
    // A start and a length at the largest accepted value do not overflow.
    const auto edge = ConversionEngine::convert("[LUNGHEZZAFISSA]\r\n1;C;2147483647;2147483647;A;\r\n"
                                                "2;D;1;2147483647;A;",
                                                "ABC", {});
    // Start and length both equal the largest int, so adding them would overflow. Field C starts
    // past the three-byte line and comes out empty, while D takes from position 1 as far as the
    // line goes, giving "ABC".
    EXPECT_EQ(edge.outcome.result, ConversionOutcome::Result::Ok);
    EXPECT_EQ(edge.destination, ";ABC;\r\n");
    // A very long name or constant is no problem.
    const auto longLine = ConversionEngine::convert(
        "[CSV]\r\n1;" + many('N', 100000) + ";'" + many('K', 100000) + "';A;", "1", {});
    // No heading is asked for, so only the 100000-character constant reaches the output, followed
    // by its ";" and CR LF; the long name leaves no trace.
    EXPECT_EQ(longLine.destination, many('K', 100000) + ";\r\n");
}

// Each of these mode lines lacks the fixed-length word, even the empty one and the free text, and
// each gives a CSV script: field 2 of "ABCDEF;GHI;LMN" is "GHI".
TEST(ConversionRun, TheModeLineChoosesTheScriptKindInAnyCase) {
    for (const char* mode : {"", "[CSV]", "CSV", "qualunque cosa"}) {
        const auto run = ConversionEngine::convert(QByteArray(mode) + "\r\n1;C;2;A;", "ABCDEF;GHI;LMN", {});
        EXPECT_EQ(run.destination, "GHI;\r\n") << mode;
    }
    // The fixed-length word is recognised in any letter case and inside other text. "1;C;2;3;A;"
    // then takes three bytes from position 2 of the whole line, giving "BCD".
    for (const char* mode :
         {"[LUNGHEZZAFISSA]", "[LunghezzaFissa]", "lunghezzafissa", "tipo: LUNGHEZZAfissa ;"}) {
        const auto run = ConversionEngine::convert(QByteArray(mode) + "\r\n1;C;2;3;A;", "ABCDEF;GHI;LMN", {});
        EXPECT_EQ(run.destination, "BCD;\r\n") << mode;
    }
}

TEST(ConversionRun, ShortLinesArePaddedButAFieldBeyondTheScriptFails) {
    // Column A reads origin field 1, and columns B and C both read field 3, C as a number (N).
    const QByteArray script = "[CSV]\r\n1;A;1;A;\r\n2;B;3;A;\r\n3;C;3;N;\r\n";
    // The line "x" has no field 3, so B is left empty and C, empty and so not numeric, is written
    // as 0 with an anomaly. On "x;y;z;w" C gets "z", which again gives 0 and an anomaly. Anomalies
    // count origin lines from 1.
    const auto padded = ConversionEngine::convert(script, "x\r\nx;y;z;w\r\n", {});
    EXPECT_EQ(padded.destination, "x;;0;\r\nx;z;0;\r\n");
    EXPECT_EQ(padded.outcome.anomalies,
              QStringList{QStringLiteral("Riga n. 1, Colonna C, Il dato: \"\" non è numerico")} +
                  QStringList{QStringLiteral("Riga n. 2, Colonna C, Il dato: \"z\" non è numerico")});

    // B reads field 4 as a number, and C concatenates fields 1 and 5.
    const QByteArray beyond = "[CSV]\r\n1;A;1;A;\r\n2;B;4;N;\r\n3;C;1+5;A;\r\n";
    // "a;b;c;4;5" gives A = a, B = 4 and C = "a" + "5" = "a5".
    const auto fits = ConversionEngine::convert(beyond, "a;b;c;4;5\r\n", {});
    EXPECT_EQ(fits.destination, "a;4;a5;\r\n");
    // The second line has four fields, enough for B, but C's concatenation needs field 5. The
    // whole run fails with a message naming that line and column, and the first line's output is
    // dropped as well.
    const auto fails = ConversionEngine::convert(beyond, "a;b;c;4;5\r\nshort;0;0;1\r\n", {});
    EXPECT_EQ(fails.outcome.result, ConversionOutcome::Result::Failed);
    EXPECT_EQ(fails.outcome.message,
              QStringLiteral("Riga n. 2, Colonna C: il campo n. 5 non esiste nella riga del file origine"));
    EXPECT_TRUE(fails.destination.isEmpty());
}

TEST(ConversionRun, LineEndsHeadingAndSkippedLine) {
    const QByteArray script = "[CSV]\r1;Uno;1;A;\r2;Due;2;N;\r"; // a script with CR line ends
    struct Case {
        QByteArray origin;
        QByteArray destination;
    };
    // Each case pairs an origin with its expected output. LF, CR and CR LF all end a line, a last
    // line without an end is still written, and every output line here ends in CR LF. The two CRs
    // after "a;1" are two line ends, not one CR LF, so four lines come out, the blank ones as
    // ";0;". Trailing ";" in the origin only add empty fields past those the script reads.
    const Case cases[] = {
        {"", ""},
        {"a;1", "a;1;\r\n"},
        {"a;1\r\n", "a;1;\r\n"},
        {"a;1\nb;2\rc;3\r\nd;4", "a;1;\r\nb;2;\r\nc;3;\r\nd;4;\r\n"},
        {"a;1\r\rb;2\n\n", "a;1;\r\n;0;\r\nb;2;\r\n;0;\r\n"}, // empty lines are lines
        {"a;1;", "a;1;\r\n"},
        {"a;1;;;", "a;1;\r\n"},
    };
    for (const Case& c : cases) {
        const auto run = ConversionEngine::convert(script, c.origin, {});
        EXPECT_EQ(run.destination, c.destination) << c.origin.toStdString();
    }

    // With both options set, the heading is the script's field names, "Uno;Due;". It is written
    // even when the origin is empty or holds only the skipped first line.
    ConversionOptions options;
    options.skipFirstLine = true;
    options.insertHeader = true;
    EXPECT_EQ(ConversionEngine::convert(script, "", options).destination, "Uno;Due;\r\n");
    EXPECT_EQ(ConversionEngine::convert(script, "T1;T2", options).destination, "Uno;Due;\r\n");
    // After the skipped line, "a;x" is reported as Riga n. 1, so anomalies count lines from the
    // first one kept. convertedLines counts neither the skipped line nor the heading.
    const auto run = ConversionEngine::convert(script, "T1;T2\r\na;x\r\n", options);
    EXPECT_EQ(run.destination, "Uno;Due;\r\na;0;\r\n");
    EXPECT_EQ(run.outcome.anomalies,
              QStringList{QStringLiteral("Riga n. 1, Colonna Due, Il dato: \"x\" non è numerico")});
    EXPECT_EQ(run.outcome.convertedLines, 1);
}

// The file-level call hands the origin over in pieces cut anywhere, a CR LF included.
TEST(ConversionRun, PiecesCutAnywhereGiveTheSameResult) {
    // B takes a range of field 1 with the UPI suffix, and C reads field 3 as a number.
    const QByteArray script = "[CSV]\r\n1;A;2;A;\r\n2;B;1(2,3)UPI;A;\r\n3;C;3;N;\r\n";
    // The origin mixes CR LF, a blank line, a lone CR, a lone LF and a last line without an end,
    // so a cut can fall between a CR and its LF.
    const QByteArray origin = "x;first line;1\r\ny;second;xx\r\n\r\nzz;third;3\rw;fourth;4\nlast;no end;5";
    const auto whole = ConversionEngine::convert(script, origin, {});
    // "xx" and the blank line are not numbers in C, so the whole run reports anomalies, and every
    // cut must reproduce them.
    ASSERT_EQ(whole.outcome.result, ConversionOutcome::Result::Anomalies);
    // Size 1 cuts the origin at every offset, and sizes 2 to 9 cut it at shifting offsets. The
    // sink appends each chunk it is given and returns true.
    for (qsizetype piece = 1; piece <= 9; ++piece) {
        QByteArray out;
        ConversionEngine engine(ConversionScript::parse(script), {}, [&out](QByteArrayView b, QString&) {
            out.append(b);
            return true;
        });
        for (qsizetype at = 0; at < origin.size(); at += piece)
            ASSERT_TRUE(engine.feed(QByteArrayView(origin).sliced(at, std::min(piece, origin.size() - at))));
        // The last origin line has no line end, so its output depends on finish.
        ASSERT_TRUE(engine.finish());
        EXPECT_EQ(out, whole.destination) << piece;
        EXPECT_EQ(engine.outcome().anomalies, whole.outcome.anomalies) << piece;
    }
}

// The checks of numeric and date values read what the module's own readers read.
TEST(ConversionRun, NumberAndDateChecksAgreeWithTheModuleFormats) {
    // Loads the module's number and date formats, which Formats::toNumber and Formats::toDate
    // read. isNumber and isDate take raw bytes, so each text is passed to Formats as Latin-1, and
    // both must give the same verdict.
    Formats::applyModuleFormats();
    const char* numbers[] = {"0",   "12",    "-12", "+12",     "1,5",  ",5",  "5,", "-,5",
                             "007", "1,2,3", "1.5", "1.234,5", "",     "-",   "+",  ",",
                             "+-1", "1-",    "1e5", "0x10",    "\xB2", "12 3"};
    for (const char* t : numbers)
        EXPECT_EQ(ConversionEngine::isNumber(t), Formats::toNumber(QString::fromLatin1(t)).has_value()) << t;
    // A 1 followed by 400 zeros is rejected, and so is a fraction with 400 zeros before its 1. Yet
    // 400 leading zeros before "1,5" are accepted, so length alone does not decide.
    const QByteArray huge = "1" + many('0', 400);
    EXPECT_FALSE(ConversionEngine::isNumber(huge));
    EXPECT_FALSE(ConversionEngine::isNumber("0," + many('0', 400) + "1"));
    EXPECT_TRUE(ConversionEngine::isNumber(many('0', 400) + "1,5"));
    EXPECT_EQ(ConversionEngine::isNumber(huge), Formats::toNumber(QString::fromLatin1(huge)).has_value());

    // The dates cover two- and four-digit years, leap days in 2000 and 1900, days and months out
    // of range, signs, extra or missing parts, other separators and surrounding blanks; only
    // agreement with Formats::toDate is required.
    const char* dates[] = {"31/12/2020", "1/2/20",     "01/02/49",    "01/02/50",    "1/2/3",
                           "01/02/123",  "01/01/0000", "29/02/2000",  "29/02/1900",  "31/04/2021",
                           "00/01/2020", "1/13/2020",  "001/02/2020", "+1/2/2020",   "1/2/+2020",
                           "1/2/-20",    "1//2020",    "1/2/",        "/1/2020",     "1/2/2020/",
                           "01-02-2020", "",           "1/2/20201",   "31/12/2020 ", "\t1/2/2020"};
    for (const char* t : dates)
        EXPECT_EQ(ConversionEngine::isDate(t), Formats::toDate(QString::fromLatin1(t)).has_value()) << t;
}
