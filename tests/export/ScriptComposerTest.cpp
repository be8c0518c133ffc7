// The script "Ok" composes from a layout: its text, the layouts it refuses, and what the
// conversion engine makes of it.

#include "export/ScriptComposer.h"
#include "export/ConversionEngine.h"
#include "export/ConversionScript.h"
#include "platform/text/Windows1252.h"
#include "tests/support/PrintTo.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

using namespace corvelane;

namespace {

// "No origine" and `count` columns named "Colonna NN".
std::vector<OrigineRow> origin(int count) {
    // Index 0 is the "No origine" entry; numbers are padded to at least two digits, so origin(134)
    // runs from "Colonna 01" to "Colonna 134".
    std::vector<OrigineRow> rows{OrigineRow{0, QStringLiteral("No origine"), false}};
    for (int i = 1; i <= count; ++i)
        rows.push_back(OrigineRow{i, QStringLiteral("Colonna %1").arg(i, 2, 10, QLatin1Char('0')), false});
    return rows;
}

QString script(const QStringList& lines) {
    // Lines are joined with CRLF and nothing follows the last one, matching the composer's text
    // exactly.
    return (QStringList{QStringLiteral("[CSV]")} + lines).join(QStringLiteral("\r\n"));
}

} // namespace

TEST(ScriptComposer, WritesEachRowAsTheEngineReadsIt) {
    // Two origin columns with the same name: each row keeps the one chosen.
    std::vector<OrigineRow> columns = origin(134);
    // Rows 4 and 5 below still come out as 2 and 3, so the composer writes the column number, not
    // a name it looks up.
    columns[1].Origine = columns[2].Origine = QStringLiteral("Codice");
    const std::vector<TracciatoRow> rows{
        {.N = 1, .Destinazione = "MAG", .Tipo = u'A', .Origine = 3, .Costante = "M1"}, // the constant wins
        {.N = 2, .Destinazione = "VUOTO", .Tipo = u'N'},
        {.N = 3, .Destinazione = "IGNOTA", .Tipo = u'A', .Origine = 135}, // not an origin column
        {.N = 4, .Destinazione = "COD", .Tipo = u'A', .Origine = 2},
        {.N = 5,
         .Destinazione = "DESCR",
         .Tipo = u'A',
         .Origine = 3,
         .NoBlankIni = true,
         .IntervalloInizio = 2,
         .IntervalloFine = 5,
         .PrimaParolaIntera = true,
         .UltimaParolaIntera = true,
         .Dimensione = 40},
        {.N = 6,
         .Destinazione = "SOLO INIZIO",
         .Tipo = u'A',
         .Origine = 3,
         .IntervalloInizio = 4,
         .Dimensione = 40},
        // A word rule without a whole range is not written.
        {.N = 7,
         .Destinazione = "PAROLA",
         .Tipo = u'A',
         .Origine = 3,
         .PrimaParolaIntera = true,
         .Dimensione = 40},
        {.N = 8,
         .Destinazione = "ULTIMA",
         .Tipo = u'A',
         .Origine = 3,
         .IntervalloInizio = 1,
         .IntervalloFine = 10,
         .UltimaParolaIntera = true,
         .Dimensione = 40},
        {.N = 9, .Destinazione = "Col \"101\"", .Tipo = u'A', .Origine = 101},
        {.N = 10, .Destinazione = "DATA", .Tipo = u'D', .Costante = "31/12/2024"},
        {.N = 11, .Destinazione = "QTA", .Tipo = u'N', .Costante = "-12,5"},
        {.N = 12, .Destinazione = "NOTE", .Tipo = u'A', .Costante = " Città € "},
    };
    const ScriptComposition composition = ScriptComposer::compose(rows, columns);
    ASSERT_TRUE(composition.done()) << composition.message.toStdString();
    // Traced: row 1 writes its constant though it has an origin; rows 2 and 3 have no origin in
    // 1..134 and write 0; row 6 has only a range start and row 7 only a word rule, so both write
    // the bare field; Dimensione never appears.
    EXPECT_EQ(composition.script, script({
                                      "1;MAG;'M1';A;",
                                      "2;VUOTO;0;N;",
                                      "3;IGNOTA;0;A;",
                                      "4;COD;2;A;",
                                      "5;DESCR;3[NOBLANKINI](2,5)PPIUPI;A;",
                                      "6;SOLO INIZIO;3;A;",
                                      "7;PAROLA;3;A;",
                                      "8;ULTIMA;3(1,10)UPI;A;",
                                      "9;Col \"101\";101;A;",
                                      "10;DATA;'31/12/2024';D;",
                                      "11;QTA;'-12,5';N;",
                                      "12;NOTE;' Città € ';A;",
                                  }));
    // bytes() is the Windows-1252 encoding of the script, one byte each for the accented letter
    // and the euro sign.
    EXPECT_TRUE(composition.bytes().endsWith("' Citt\xE0 \x80 ';A;"));
    EXPECT_TRUE(ConversionScript::parse(composition.bytes()).valid());
}

TEST(ScriptComposer, RefusesWhatTheScriptCannotHold) {
    struct Case {
        TracciatoRow row;
        const char* message;
    };
    // A comma is accepted in a number where a point is not, a leading blank is refused, and the
    // marker is refused in any letter case, in names as in constants.
    const Case cases[] = {
        {{.N = 3, .Destinazione = "MAG", .Costante = "a;b"},
         "Riga 3 (MAG): la costante non può contenere \";\", \"+\" o \"'\""},
        {{.N = 3, .Destinazione = "MAG", .Costante = "a+b"},
         "Riga 3 (MAG): la costante non può contenere \";\", \"+\" o \"'\""},
        {{.N = 3, .Destinazione = "MAG", .Costante = "l'uno"},
         "Riga 3 (MAG): la costante non può contenere \";\", \"+\" o \"'\""},
        {{.N = 3, .Destinazione = "QTA", .Tipo = u'N', .Costante = "12.5"},
         "Riga 3 (QTA): la costante \"12.5\" non è un numero"},
        {{.N = 3, .Destinazione = "QTA", .Tipo = u'N', .Costante = " 12"},
         "Riga 3 (QTA): la costante \" 12\" non è un numero"},
        {{.N = 3, .Destinazione = "DATA", .Tipo = u'D', .Costante = "2024-12-31"},
         "Riga 3 (DATA): la costante \"2024-12-31\" non è una data"},
        {{.N = 3, .Destinazione = "A;B", .Origine = 1},
         "Riga 3 (A;B): il nome della colonna non può contenere \";\""},
        {{.N = 3, .Destinazione = "X[noblankini]", .Origine = 1},
         "Riga 3 (X[noblankini]): il nome della colonna non può contenere \"[NOBLANKINI]\""},
        {{.N = 3, .Destinazione = "MAG", .Costante = "[NoBlankIni]"},
         "Riga 3 (MAG): la costante non può contenere \"[NOBLANKINI]\""},
        {{.N = 3, .Destinazione = "MAG", .Costante = "due\nrighe"},
         "Riga 3 (MAG): la costante non può andare a capo"},
        {{.N = 3, .Destinazione = "MAG", .Costante = "Ω"},
         "Riga 3 (MAG): la costante contiene il carattere \"Ω\", che il file dello script non può contenere"},
    };
    // Each refused row follows a valid first row, so composition.row is the position 1 while the
    // message quotes the row's N, here 3; no script text is kept.
    for (const Case& c : cases) {
        const std::vector<TracciatoRow> rows{{.N = 1, .Destinazione = "PRIMA", .Origine = 1}, c.row};
        const ScriptComposition composition = ScriptComposer::compose(rows, origin(2));
        EXPECT_FALSE(composition.done()) << c.message;
        EXPECT_EQ(composition.message, QString::fromUtf8(c.message));
        EXPECT_EQ(composition.row, 1) << c.message;
        EXPECT_TRUE(composition.script.isEmpty());
    }
    // An empty layout is refused with its own message.
    const ScriptComposition empty = ScriptComposer::compose({}, origin(2));
    EXPECT_FALSE(empty.done());
    EXPECT_EQ(empty.message, QStringLiteral("Nessun tracciato impostato"));
}

TEST(ScriptComposer, ComposedScriptConvertsTheOrigin) {
    // Three lines of a wide origin: 110 fields, field 101 "F101-n".
    QByteArray originText;
    // Per line, field 2 carries the description and field 3 the date; every other field is
    // F<number>-<line>.
    const QByteArray descriptions[] = {"ABC DEFGHI JKL", "  XY ZW", "UNO"};
    const QByteArray dates[] = {"01/02/2024", "bad", ""};
    for (int line = 0; line < 3; ++line) {
        QList<QByteArray> fields;
        for (int f = 1; f <= 110; ++f)
            fields << QByteArray("F") + QByteArray::number(f) + "-" + QByteArray::number(line + 1);
        // fields is zero-based, so index 1 is origin field 2 and index 2 is field 3.
        fields[1] = descriptions[line];
        fields[2] = dates[line];
        originText += fields.join(';') + "\r\n";
    }
    // Row 1 reads six characters from position 6 of field 2: in "ABC DEFGHI JKL" that is "EFGHI ",
    // and the first-word rule moves the start to position 4 keeping the length, giving " DEFGH".
    // In "  XY ZW" position 6 already begins "ZW", which stays; "UNO" is shorter than 6, giving an
    // empty field.
    const std::vector<TracciatoRow> rows{
        {.N = 1,
         .Destinazione = "DESCR",
         .Tipo = u'A',
         .Origine = 2,
         .IntervalloInizio = 6,
         .IntervalloFine = 6,
         .PrimaParolaIntera = true,
         .Dimensione = 30},
        {.N = 2, .Destinazione = "MAG", .Tipo = u'A', .Costante = "M1"},
        {.N = 3, .Destinazione = "VUOTA", .Tipo = u'A'},
        {.N = 4, .Destinazione = "DATA", .Tipo = u'D', .Origine = 3},
        {.N = 5, .Destinazione = "CENTOUNO", .Tipo = u'A', .Origine = 101, .Dimensione = 20},
    };
    const ScriptComposition composition = ScriptComposer::compose(rows, origin(110));
    ASSERT_TRUE(composition.done()) << composition.message.toStdString();
    ConversionOptions options;
    options.insertHeader = true;
    // insertHeader makes the first destination line the column names.
    const auto run = ConversionEngine::convert(composition.bytes(), originText, options);
    ASSERT_FALSE(run.outcome.failed()) << run.outcome.message.toStdString();
    // The first-word rule moves the start of "EFGHI" back to the blank before "DEFGHI".
    EXPECT_EQ(run.destination, "DESCR;MAG;VUOTA;DATA;CENTOUNO;\r\n"
                               " DEFGH;M1;;01/02/2024;F101-1;\r\n"
                               "ZW;M1;;;F101-2;\r\n"
                               ";M1;;;F101-3;\r\n");
    // Only the bad and empty dates are anomalies, numbered by origin line with the header not
    // counted; their field is left empty in the output.
    EXPECT_EQ(run.outcome.anomalies,
              QStringList({QStringLiteral("Riga n. 2, Colonna DATA, Il dato: \"bad\" non è una data"),
                           QStringLiteral("Riga n. 3, Colonna DATA, Il dato: \"\" non è una data")}));
}

namespace {

// Whether the engine reads `column` as the layout row means it.
bool faithful(const ConversionColumn& column, const TracciatoRow& row, int originCount) {
    using Source = ConversionColumn::Source;
    // Any type letter other than N or D is read as alpha.
    const auto type = row.Tipo == u'N'   ? ConversionColumn::Type::Number
                      : row.Tipo == u'D' ? ConversionColumn::Type::Date
                                         : ConversionColumn::Type::Alpha;
    if (text::fromWindows1252(column.name) != row.Destinazione || column.type != type)
        return false;
    // A constant wins over the origin, and the engine must not apply the leading-blank rule to it.
    if (!row.Costante.isEmpty())
        return column.source == Source::Constant && text::fromWindows1252(column.constant) == row.Costante &&
               !column.noLeadingBlanks;
    // An origin outside 1..originCount must read as an empty column, as 0 and 135 do when
    // originCount is 134.
    if (row.Origine < 1 || row.Origine > originCount)
        return column.source == Source::Empty;
    // The engine counts fields from 0; the range's second number is compared with length, and the
    // word rules count only when both range ends are set.
    const bool range = row.IntervalloInizio > 0 && row.IntervalloFine > 0;
    return column.source == Source::Field && column.field == row.Origine - 1 &&
           column.noLeadingBlanks == row.NoBlankIni && column.hasRange == range &&
           (!range ||
            (column.start == row.IntervalloInizio && column.length == row.IntervalloFine &&
             column.firstWord == row.PrimaParolaIntera && column.lastWord == row.UltimaParolaIntera));
}

// The row as it would be written without any check: a constant as it is, word rules whether
// or not there is a range.
QByteArray uncheckedScript(const TracciatoRow& row) {
    QString source;
    if (!row.Costante.isEmpty()) {
        // Unlike the composer, the constant is quoted unchecked and a word rule follows even
        // without a range; only one word rule is written, PPI before UPI.
        source = QLatin1Char('\'') + row.Costante + QLatin1Char('\'');
    } else {
        source = QString::number(row.Origine);
        if (row.NoBlankIni)
            source += QStringLiteral("[NOBLANKINI]");
        if (row.IntervalloInizio > 0 && row.IntervalloFine > 0)
            source += QStringLiteral("(%1,%2)").arg(row.IntervalloInizio).arg(row.IntervalloFine);
        if (row.PrimaParolaIntera)
            source += QStringLiteral("PPI");
        else if (row.UltimaParolaIntera)
            source += QStringLiteral("UPI");
    }
    // Encoded as Windows-1252 under a [CSV] heading, so a valid parse yields this row as its only
    // column.
    return text::toWindows1252(
        QStringLiteral("[CSV]\r\n%1;%2;%3;%4;").arg(row.N).arg(row.Destinazione, source, QString(row.Tipo)));
}

} // namespace

// Composes 400 random layouts: each is either refused for a row the engine would misread, or
// parsed back column by column and converted without failure.
TEST(ScriptComposer, GeneratedLayoutsAreRefusedOrConvertAsComposed) {
    // Mostly names and constants a table and a user would have; now and then an awkward one.
    const QStringList names{"CODICE",        "QTA",           "DATA",         "NOTE",     "Con spazio",
                            "Apice\"doppio", "Apo'strofo",    "Città",        "Più+meno", "Pct%1",
                            "€uro",          "Punto;virgola", "X[NOBLANKINI]"};
    const QStringList constants{"",        "",    "",          "",           "",
                                "",        "",    "",          "M1",         "12,5",
                                "-3",      "0",   "PPI",       "31/12/2024", "1/1/24",
                                " spazi ", "€",   "tab\there", "1.5",        "32/01/2024",
                                "x;y",     "a+b", "l'uno",     "Ω",          "[noblankini]",
                                "a\r\nb"};
    const int originCount = 134;
    QByteArray originLine;
    // Each field starts with two blanks and holds a comma number, so the leading-blank and range
    // rules have something to act on.
    for (int f = 1; f <= originCount; ++f)
        originLine += "  Val " + QByteArray::number(f) + " 12,5 ;";
    // A fixed seed makes every run draw the same layouts.
    std::mt19937 random(20240633);
    // pick(n) gives a value in 0..n-1.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    int done = 0, refused = 0;
    for (int layout = 0; layout < 400; ++layout) {
        std::vector<TracciatoRow> rows;
        const int count = 1 + pick(4);
        for (int i = 0; i < count; ++i) {
            TracciatoRow row;
            row.N = i + 1;
            row.Destinazione = names[pick(int(names.size()))];
            row.Tipo = QStringLiteral("ADN")[pick(3)];
            row.Dimensione = row.Tipo == u'A' ? 1 + pick(60) : -1;
            // Draws 0..135, so 0 and 135 fall outside the 134 origin columns.
            row.Origine = pick(originCount + 2);
            row.NoBlankIni = pick(2) == 0;
            // Each range end is 0, which faithful treats as unset, one time in three, otherwise
            // 1..70.
            row.IntervalloInizio = pick(3) == 0 ? 0 : 1 + pick(70);
            row.IntervalloFine = pick(3) == 0 ? 0 : 1 + pick(70);
            row.PrimaParolaIntera = pick(2) == 0;
            row.UltimaParolaIntera = pick(2) == 0;
            // Eight of the 26 constants are empty, so about a third of the rows read an origin
            // field instead of a constant.
            row.Costante = constants[pick(int(constants.size()))];
            rows.push_back(row);
        }
        const ScriptComposition composition = ScriptComposer::compose(rows, origin(originCount));
        if (!composition.done()) {
            ++refused;
            // composition.row indexes rows, so it must be non-negative for the lookup below.
            ASSERT_GE(composition.row, 0);
            const TracciatoRow& row = rows[size_t(composition.row)];
            EXPECT_TRUE(composition.message.startsWith(
                QStringLiteral("Riga %1 (%2): ").arg(row.N).arg(row.Destinazione)))
                << composition.message.toStdString();
            // What was refused is a row that the engine would not read as meant.
            const ConversionScript unchecked = ConversionScript::parse(uncheckedScript(row));
            // The refusal holds only if the unchecked row fails to parse, yields other than one
            // column, or reads unfaithfully.
            EXPECT_FALSE(unchecked.valid() && unchecked.columns().size() == 1 &&
                         faithful(unchecked.columns()[0], row, originCount))
                << composition.message.toStdString();
            continue;
        }
        ++done;
        const ConversionScript parsed = ConversionScript::parse(composition.bytes());
        ASSERT_TRUE(parsed.valid()) << parsed.error().toStdString() << "\n"
                                    << composition.script.toStdString();
        ASSERT_EQ(parsed.columns().size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            // The word rules only stand after a range.
            TracciatoRow meant = rows[i];
            // The composer drops word rules without a full range, as row 7 of the first test
            // shows, so they are cleared before comparing.
            if (meant.IntervalloInizio == 0 || meant.IntervalloFine == 0)
                meant.PrimaParolaIntera = meant.UltimaParolaIntera = false;
            EXPECT_TRUE(faithful(parsed.columns()[i], meant, originCount))
                << composition.script.toStdString();
        }
        // Two identical origin lines with default options; only a failure counts here, and
        // anomalies such as bad numbers are allowed.
        const auto run = ConversionEngine::convert(composition.bytes(), originLine + "\r\n" + originLine, {});
        EXPECT_FALSE(run.outcome.failed()) << run.outcome.message.toStdString();
    }
    // Each branch must be taken more than 50 times out of 400, so the generator keeps producing
    // both refusals and composed layouts.
    EXPECT_GT(done, 50);
    EXPECT_GT(refused, 50);
}
