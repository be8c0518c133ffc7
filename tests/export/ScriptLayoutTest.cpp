// The layout model of the script editor: the origin's columns, the tables and column kinds of a
// real main archive, and the editing rules.

#include "export/ScriptLayout.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/Databases.h"
#include "tests/support/PrintTo.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Overwrites the file with exactly these bytes; a failed open aborts only this helper.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Formats each origin row as "N name" so that a whole list can be compared in one check.
QStringList names(const std::vector<OrigineRow>& rows) {
    QStringList result;
    for (const OrigineRow& row : rows)
        result << QStringLiteral("%1 %2").arg(row.N).arg(row.Origine);
    return result;
}

// A main archive with a table of every column kind and tables with awkward names.
class ScriptLayoutArchive : public testing::Test {
protected:
    // Builds a fresh main archive and adds two tables. One has a column of every kind plus quoted
    // names with lowercase letters, a space, a semicolon and a double quote. The other has a name
    // holding quotes, a semicolon and a space.
    void SetUp() override {
        const QString path = folder.file(QStringLiteral("archivio.fdb"));
        test::createDatabase(path, SchemaKind::MainArchive);
        archive = test::openDatabase(path);
        test::execute(
            *archive,
            "CREATE TABLE TUTTI_I_TIPI ("
            " PICCOLO SMALLINT, INTERO INTEGER, GRANDE BIGINT, VIRGOLA FLOAT, DOPPIO DOUBLE PRECISION,"
            " IMPORTO DECIMAL(18,2), PREZZO NUMERIC(9,4), DECIMO NUMERIC(4,1), NUMERO NUMERIC(18,0),"
            " GIORNO DATE, TESTO VARCHAR(20), FISSO CHAR(5), LATINO VARCHAR(30) CHARACTER SET WIN1252,"
            " OTTETTI CHAR(8) CHARACTER SET OCTETS, VECCHIO VARCHAR(10) CHARACTER SET UNICODE_FSS,"
            " NOTE BLOB SUB_TYPE TEXT, DATI BLOB SUB_TYPE BINARY, ORA TIME, MOMENTO TIMESTAMP,"
            " FLAG BOOLEAN, \"minuscolo\" VARCHAR(7), \"Con spazio\" INTEGER, \"Punto;virgola\" DATE,"
            " \"Apice\"\"doppio\" VARCHAR(4))");
        // In SQL the doubled quotes stand for one quote each, so the stored name is: Tab "x"; y.
        test::execute(*archive, "CREATE TABLE \"Tab \"\"x\"\"; y\" (A INTEGER)");
    }

    test::TestFolder folder;
    std::unique_ptr<fb::Attachment> archive;
};

} // namespace

TEST(ScriptLayoutOrigin, ColumnsFromTheFirstLine) {
    struct Case {
        QByteArray text;
        bool namesInFirstLine;
        QStringList expected; // after "0 No origine"
    };
    // Columns without names are numbered "Colonna NN". Names are trimmed. An empty field after the
    // last separator is no column. LF, CR and CRLF each end the first line. A line without
    // separators is one column. An empty file or an empty first line gives no columns.
    const Case cases[] = {
        {"a;b;c\r\n1;2;3\r\n", false, {"1 Colonna 01", "2 Colonna 02", "3 Colonna 03"}},
        {"a;b;c\r\n1;2;3\r\n", true, {"1 a", "2 b", "3 c"}},
        {" Nome ; Cognome ;resto\n", true, {"1 Nome", "2 Cognome", "3 resto"}},
        {"Codice;Codice;\r", true, {"1 Codice", "2 Codice"}}, // an empty rest is no column
        {";;\r\n", true, {"1 ", "2 "}},
        {"senza separatori\r\nx;y\r\n", true, {"1 senza separatori"}},
        {"senza separatori", false, {"1 Colonna 01"}},
        {"Citt\xE0;Qt\xE0\rx;y;z", true, {"1 Città", "2 Qtà"}},
        {"", true, {}},
        {"\r\na;b\r\n", false, {}},
    };
    test::TestFolder folder;
    for (const Case& c : cases) {
        const QString path = folder.file(QStringLiteral("origine.csv"));
        writeFile(path, c.text);
        QString error;
        // The error goes through a pointer, which may be null, as in the wide-file call below.
        const auto rows = TScriptLayout::readOrigin(path, c.namesInFirstLine, &error);
        EXPECT_TRUE(error.isEmpty());
        // The "0 No origine" row always comes first, even when there are no columns.
        EXPECT_EQ(names(rows), QStringList{"0 No origine"} + c.expected) << c.text.toStdString();
    }

    // A shipment file is 134 columns wide.
    QByteArray wide;
    // Each of the 134 fields is followed by ";". The empty rest after the last one adds no column,
    // so the result has 134 columns plus "No origine", 135 rows in all.
    for (int i = 1; i <= 134; ++i)
        wide += "f" + QByteArray::number(i) + ";";
    writeFile(folder.file(QStringLiteral("largo.csv")), wide + "\r\n");
    const auto rows = TScriptLayout::readOrigin(folder.file(QStringLiteral("largo.csv")), false, nullptr);
    ASSERT_EQ(rows.size(), 135u);
    EXPECT_EQ(rows.back().N, 134);
    EXPECT_EQ(rows.back().Origine, QStringLiteral("Colonna 134"));
    // Past 99 the number simply grows to three digits.
    EXPECT_EQ(rows[100].Origine, QStringLiteral("Colonna 100"));

    QString error;
    const auto missing = TScriptLayout::readOrigin(folder.file(QStringLiteral("manca.csv")), true, &error);
    // A file that cannot be read still yields the "No origine" row, and the reason goes to the
    // error.
    EXPECT_EQ(names(missing), QStringList{"0 No origine"});
    EXPECT_TRUE(error.startsWith(QStringLiteral("Impossibile leggere il file origine ")))
        << error.toStdString();
}

TEST_F(ScriptLayoutArchive, TablesAndColumnKinds) {
    TScriptLayout layout;
    // Table names are kept as stored: quotes unescaped, no names with "$", no padding spaces at
    // the end, sorted by name.
    layout.setTables(TScriptLayout::readTables(*archive));
    // Names as stored, none holding "$", in name order.
    EXPECT_TRUE(layout.tables().contains(QStringLiteral("TUTTI_I_TIPI")));
    EXPECT_TRUE(layout.tables().contains(QStringLiteral("Tab \"x\"; y")));
    // TABX belongs to the main archive's own schema.
    EXPECT_TRUE(layout.tables().contains(QStringLiteral("TABX")));
    for (const QString& table : layout.tables())
        EXPECT_FALSE(table.contains(QLatin1Char('$')) || table.endsWith(QLatin1Char(' ')))
            << table.toStdString();
    QStringList sorted = layout.tables();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(layout.tables(), sorted);

    ASSERT_TRUE(layout.CaricaTabella(*archive, QStringLiteral("TUTTI_I_TIPI")).ok());
    struct Expected {
        const char* name;
        char tipo;
        int dimensione;
        const char* sqlType;
    };
    // Integer and floating types, including DOUBLE, map to 'N' with no size (-1). NUMERIC shows as
    // DECIMAL(18, scale), or as BIGINT when the scale is 0. Character types, whatever their
    // character set, map to 'A' with their length, with CHAR shown as VARCHAR. BLOBs map to 'A'
    // with size 32767. TIME, TIMESTAMP and BOOLEAN map to 'A' with size 255. DATE maps to 'D'.
    const Expected expected[] = {
        {"PICCOLO", 'N', -1, "SMALLINT"},      {"INTERO", 'N', -1, "INTEGER"},
        {"GRANDE", 'N', -1, "BIGINT"},         {"VIRGOLA", 'N', -1, "FLOAT"},
        {"DOPPIO", 'N', -1, "FLOAT"},          {"IMPORTO", 'N', -1, "DECIMAL(18,2)"},
        {"PREZZO", 'N', -1, "DECIMAL(18,4)"},  {"DECIMO", 'N', -1, "DECIMAL(18,1)"},
        {"NUMERO", 'N', -1, "BIGINT"},         {"GIORNO", 'D', -1, "DATE"},
        {"TESTO", 'A', 20, "VARCHAR(20)"},     {"FISSO", 'A', 5, "VARCHAR(5)"},
        {"LATINO", 'A', 30, "VARCHAR(30)"},    {"OTTETTI", 'A', 8, "VARCHAR(8)"},
        {"VECCHIO", 'A', 10, "VARCHAR(10)"},   {"NOTE", 'A', 32767, "BLOB"},
        {"DATI", 'A', 32767, "BLOB"},          {"ORA", 'A', 255, "VARCHAR(255)"},
        {"MOMENTO", 'A', 255, "VARCHAR(255)"}, {"FLAG", 'A', 255, "VARCHAR(255)"},
        {"minuscolo", 'A', 7, "VARCHAR(7)"},   {"Con spazio", 'N', -1, "INTEGER"},
        {"Punto;virgola", 'D', -1, "DATE"},    {"Apice\"doppio", 'A', 4, "VARCHAR(4)"},
    };
    const auto& rows = layout.TabTracciato();
    ASSERT_EQ(rows.size(), std::size(expected));
    ASSERT_EQ(layout.TabTabella().size(), std::size(expected));
    // Rows are numbered from 1 in column order and start with no origin and no constant. The
    // reference table stays in step row by row.
    for (size_t i = 0; i < rows.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(rows[i].N, int(i + 1));
        EXPECT_EQ(rows[i].Destinazione, QString::fromUtf8(e.name));
        EXPECT_EQ(rows[i].Tipo, QChar(e.tipo)) << e.name;
        EXPECT_EQ(rows[i].Dimensione, e.dimensione) << e.name;
        EXPECT_EQ(rows[i].Origine, 0);
        EXPECT_TRUE(rows[i].Costante.isEmpty());
        EXPECT_EQ(layout.TabTabella()[i].Campo, QString::fromUtf8(e.name));
        EXPECT_EQ(layout.TabTabella()[i].Tipo, QString::fromUtf8(e.sqlType)) << e.name;
    }

    // An awkward name is read as the identifier it is; an empty table loads too.
    ASSERT_TRUE(layout.CaricaTabella(*archive, QStringLiteral("Tab \"x\"; y")).ok());
    ASSERT_EQ(layout.TabTracciato().size(), 1u);
    EXPECT_EQ(layout.TabTracciato()[0].Destinazione, QStringLiteral("A"));

    // Only a name of the list reaches the archive.
    const LayoutLoad refused = layout.CaricaTabella(*archive, QStringLiteral("TABX; DROP TABLE TABX"));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(layout.TabTracciato().empty());
}

TEST(ScriptLayoutEditing, RulesOfTheGrid) {
    using F = TScriptLayout::Field;
    TScriptLayout layout;
    // Index 0 is "No origine", which means no column of the file.
    layout.setOrigin({{0, "No origine", false}, {1, "Codice", false}, {2, "Descrizione", false}});
    // Three rows: alphanumeric with size 10, numeric, and alphanumeric with size 32767.
    layout.setRows({{.N = 1, .Destinazione = "DESCR", .Tipo = u'A', .Dimensione = 10},
                    {.N = 2, .Destinazione = "QTA", .Tipo = u'N', .Dimensione = -1},
                    {.N = 3, .Destinazione = "NOTE", .Tipo = u'A', .Dimensione = 32767}});
    const auto& rows = layout.TabTracciato();
    const auto& origin = layout.TabOrigine();

    // Without an origin: a constant, none of the origin's details.
    for (F f :
         {F::NoBlankIni, F::IntervalloInizio, F::IntervalloFine, F::PrimaParolaIntera, F::UltimaParolaIntera})
        EXPECT_FALSE(layout.editable(0, f));
    // Number, name and size are never editable.
    EXPECT_FALSE(layout.editable(0, F::Destinazione) || layout.editable(0, F::N) ||
                 layout.editable(0, F::Dimensione));
    // Origin and constant exclude each other. Either one is refused while the other is set, and
    // setting the constant to "" reopens the origin.
    EXPECT_TRUE(layout.setCostante(0, "K"));
    EXPECT_FALSE(layout.editable(0, F::Origine));
    EXPECT_FALSE(layout.setOrigine(0, 2));
    EXPECT_TRUE(layout.setCostante(0, ""));
    EXPECT_TRUE(layout.setOrigine(0, 2));
    EXPECT_FALSE(layout.editable(0, F::Costante));
    EXPECT_FALSE(layout.setCostante(0, "K"));
    EXPECT_TRUE(layout.editable(0, F::NoBlankIni) && layout.editable(0, F::IntervalloInizio));

    // The range: start 1..Dimensione, length up to what is left; the word rules need both.
    EXPECT_FALSE(layout.editable(0, F::IntervalloFine));
    // A start of 11 lies past size 10.
    EXPECT_FALSE(layout.setIntervalloInizio(0, 11));
    EXPECT_TRUE(layout.setIntervalloInizio(0, 3));
    // 10 - 3 + 1 = 8 characters are left from position 3.
    EXPECT_EQ(layout.maxIntervalloFine(0), 8);
    EXPECT_FALSE(layout.setPrimaParolaIntera(0, true));
    EXPECT_FALSE(layout.setIntervalloFine(0, 9));
    EXPECT_TRUE(layout.setIntervalloFine(0, 8));
    EXPECT_TRUE(layout.setPrimaParolaIntera(0, true) && layout.setUltimaParolaIntera(0, true));
    // A start of 5 with length 8 would end at 12, past 10. The length is cut to 10 - 5 + 1 = 6,
    // and the word rules stay.
    EXPECT_TRUE(layout.setIntervalloInizio(0, 5)); // the length no longer fits: shortened
    EXPECT_EQ(rows[0].IntervalloFine, 6);
    EXPECT_TRUE(rows[0].PrimaParolaIntera && rows[0].UltimaParolaIntera);
    EXPECT_TRUE(layout.setIntervalloFine(0, 0)); // an emptied length clears the word rules
    EXPECT_EQ(rows[0].IntervalloFine, 0);
    EXPECT_FALSE(rows[0].PrimaParolaIntera || rows[0].UltimaParolaIntera);
    EXPECT_TRUE(layout.setIntervalloFine(0, 2) && layout.setUltimaParolaIntera(0, true));
    EXPECT_TRUE(layout.setIntervalloInizio(0, -1)); // a start of 0 or less empties both
    EXPECT_EQ(rows[0].IntervalloInizio, 0);
    EXPECT_EQ(rows[0].IntervalloFine, 0);
    EXPECT_FALSE(rows[0].UltimaParolaIntera);

    // Another type drops the alphanumeric details; a numeric column has no size for a range.
    EXPECT_TRUE(layout.setNoBlankIni(0, true) && layout.setIntervalloInizio(0, 2) &&
                layout.setIntervalloFine(0, 2));
    // 'D' clears NoBlankIni and the whole range.
    EXPECT_TRUE(layout.setTipo(0, u'D'));
    EXPECT_FALSE(rows[0].NoBlankIni);
    EXPECT_EQ(rows[0].IntervalloInizio, 0);
    // Only the three known types are accepted.
    EXPECT_FALSE(layout.setTipo(0, u'X'));
    EXPECT_TRUE(layout.setOrigine(1, 1));
    // Row 1 is numeric, so NoBlankIni is closed.
    EXPECT_FALSE(layout.editable(1, F::NoBlankIni));
    EXPECT_TRUE(layout.setTipo(1, u'A'));
    EXPECT_TRUE(layout.editable(1, F::NoBlankIni));
    // Switching to 'A' opens NoBlankIni. The range stays closed because the row's size is -1.
    EXPECT_FALSE(layout.editable(1, F::IntervalloInizio));

    // Used origins: marked while some row takes them; "No origine" never.
    EXPECT_TRUE(layout.setOrigine(2, 2));
    // Usato marks each origin that some row takes.
    EXPECT_TRUE(origin[1].Usato && origin[2].Usato);
    EXPECT_TRUE(layout.setOrigine(0, 0));
    EXPECT_TRUE(origin[2].Usato); // row 3 still takes it
    EXPECT_TRUE(layout.setOrigine(2, 1));
    EXPECT_FALSE(origin[2].Usato);
    // "No origine" is never marked, even while row 1 took it.
    EXPECT_FALSE(origin[0].Usato);
    // Index 3 lies past the origin list, which ends at 2.
    EXPECT_FALSE(layout.setOrigine(2, 3)); // not an origin column
}
