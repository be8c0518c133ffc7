/*
 * Tests StockFileLoader, which reads a semicolon-separated Windows-1252 file and inserts one
 * CORVELANE_MAGAZZINO row per line. It logs problems in the memo by row number, counted from 1,
 * and returns its line and row counters. stockLine builds lines by field number and writeFile
 * stores them with CRLF endings. load() runs the loader on one path. rowsOf and stockRows read the
 * table back, and archive() runs committed DDL. The tests cover field parsing, the closing message
 * kind, refusals before any write and the folder where the file dialog opens.
 */
#include "warehouse/StockFileLoader.h"

#include "frame/Formats.h"
#include "frame/ValueText.h"
#include "platform/text/Windows1252.h"
#include "tests/warehouse/WarehouseFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvelane::test {
namespace {

using Outcome = StockFileLoadResult::Outcome;

// A line of the warehouse file: 29 empty fields but the ones given, each followed by ";".
QString stockLine(std::initializer_list<std::pair<int, QString>> values, int fieldCount = 29) {
    // Field numbers start at 1. {{18, "ZK5"}} fills only the eighteenth of the 29 fields.
    QStringList fields(fieldCount);
    for (const auto& [number, value] : values)
        fields[number - 1] = value;
    // Every field, the last included, is followed by ";", so 29 fields give 29 semicolons.
    return fields.join(QLatin1Char(';')) + QLatin1Char(';');
}

struct StockFileLoaderTest : ::testing::Test {
    WarehouseFixture f;
    QTemporaryDir folder;

    StockFileLoaderTest() { Formats::applyModuleFormats(); }

    QString writeFile(const QStringList& lines, const QString& name = QStringLiteral("magazzino.csv")) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString& line : lines)
            file.write(text::toWindows1252(line) + "\r\n");
        return path;
    }

    StockFileLoadResult load(const QString& path) { return StockFileLoader(*f.context, f.ui).run({path}); }

    // The stock rows of a label, each column in the module's text form ("<null>" for NULL).
    std::vector<std::map<QString, QString>> rowsOf(const QString& label) {
        fb::Transaction t(f.context->IBDatabase1());
        fb::Statement q(t, "SELECT * FROM CORVELANE_MAGAZZINO WHERE ZELKOCARGO = :Z");
        q.set("Z", label).execute();
        ValueText text(q);
        std::vector<std::map<QString, QString>> rows;
        while (q.fetch()) {
            std::map<QString, QString> row;
            for (int i = 0; i < text.columnCount(); ++i)
                row[q.columnName(i)] = q.isNull(i) ? QStringLiteral("<null>") : text(i);
            rows.push_back(row);
        }
        return rows;
    }
    qint64 stockRows() {
        fb::Transaction t(f.context->IBDatabase1());
        return fb::Statement(t, "SELECT COUNT(*) FROM CORVELANE_MAGAZZINO").scalarInt();
    }
    void archive(const char* sql) {
        fb::Transaction t(f.context->IBDatabase1());
        f.context->IBDatabase1().executeImmediate(t, sql);
        // Committed so the exception and trigger exist for the loader's own transactions.
        t.commit();
    }
};

// One small file carries every rule: its row numbers count the empty line and the skipped one.
TEST_F(StockFileLoaderTest, EachFieldByItsKindRowsCountedFromTheFirstLine) {
    // The trigger makes the database refuse any row labelled BAD, which exercises the loader's
    // failure path.
    archive("CREATE EXCEPTION E_STOCK_REFUSED 'collo rifiutato'");
    archive("CREATE TRIGGER STOCK_REFUSE FOR CORVELANE_MAGAZZINO BEFORE INSERT AS BEGIN "
            "IF (NEW.ZELKOCARGO = 'BAD') THEN EXCEPTION E_STOCK_REFUSED; END");
    const qint64 before = stockRows();
    // Row 2 is empty, row 3 has no label, row 4 has bad numbers, row 5 is refused, row 6 has a bad
    // date and 40 fields, and row 7 lacks its final ";".
    const QString path = writeFile({
        stockLine({{1, QStringLiteral("1.234")},
                   {2, QStringLiteral("05.03.2024")},
                   {9, QStringLiteral(" RS ")},
                   {14, QStringLiteral("PALLET-ABCDEFGHI")},
                   {18, QStringLiteral(" zk001 ")},
                   {19, QStringLiteral("Scarpa è nera")},
                   {21, QStringLiteral("1.234,5")},
                   {24, QString()}}),
        QString(),
        stockLine({{1, QStringLiteral("7")}, {19, QStringLiteral("senza etichetta")}}),
        stockLine({{2, QStringLiteral("0")},
                   {10, QStringLiteral("abc")},
                   {18, QStringLiteral("ZK004")},
                   {23, QStringLiteral("1,2,3")}}),
        stockLine({{18, QStringLiteral("BAD")}}),
        stockLine({{2, QStringLiteral("31.02.2024")},
                   {18, QStringLiteral("ZK006")},
                   {29, QStringLiteral("T")},
                   {35, QStringLiteral("oltre")}},
                  40),
        stockLine({{18, QStringLiteral("ZK007")}}).chopped(1),
    });
    f.ui.answers.push_back(true);
    const StockFileLoadResult result = load(path);

    ASSERT_EQ(result.outcome, Outcome::Loaded) << result.message.toStdString();
    EXPECT_EQ(f.ui.questions, QStringList{QStringLiteral("Acquisire il file?")});
    // 7 lines, the empty one included. Rows 1, 4, 6 and 7 are created (4), row 5 fails (1) and row
    // 3 is skipped (1); the empty line counts as neither.
    EXPECT_EQ(result.lines, 7);
    EXPECT_EQ(result.created, 4);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(stockRows(), before + 4);

    // Rows left out make the closing message a warning.
    ASSERT_EQ(f.ui.messages.size(), 1u);
    // The failed and skipped rows make the closing message a warning instead of information.
    EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(f.ui.messages[0].text, QStringLiteral("Acquisizione completata"));

    const QStringList memo = f.ui.memoLines;
    // 14 lines: start, four field notes, a three-line error block and a blank line for row 5, the
    // row 6 note, the end line, a blank line and two totals. Skipped rows have no total line.
    ASSERT_EQ(memo.size(), 14) << memo.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(memo.mid(0, 5),
              (QStringList{
                  QStringLiteral("Inizio acquisizione file"),
                  QStringLiteral("Riga 1: valore \"PALLET-ABCDEFGHI\" troppo lungo per PALLET (max 15 car.). "
                                 "Verrà troncato"),
                  QStringLiteral("Riga 3: non è specificato nessun valore per ZELKOCARGO. Record saltato"),
                  QStringLiteral("Riga 4: valore \"abc\" non valido per il campo numerico CMR_NR_PLT"),
                  QStringLiteral("Riga 4: valore \"1,2,3\" non valido per il campo decimale VOLUME"),
              }));
    EXPECT_EQ(memo[5], QStringLiteral("Riga 5: errore durante la creazione:"));
    // Only the exception's name is checked in the database's error text.
    EXPECT_TRUE(memo[6].contains(QLatin1String("E_STOCK_REFUSED"))) << memo[6].toStdString();
    EXPECT_EQ(
        memo.mid(7),
        (QStringList{QStringLiteral("Record scartato"), QString(),
                     QStringLiteral("Riga 6: valore \"31.02.2024\" non valido per il campo data DATA"),
                     QStringLiteral("Terminata acquisizione file"), QString(),
                     QStringLiteral("Totale record creati: 4"), QStringLiteral("Totale record falliti: 1")}));

    // label, column, stored value in the module's text form
    const struct {
        const char* label;
        const char* column;
        QString stored;
    } cases[] = {
        {"ZK001", "DOC_ENTRATA", QStringLiteral("1234")},
        {"ZK001", "DATA", QStringLiteral("05/03/2024")},
        {"ZK001", "SERVICE", QStringLiteral("RS")},
        {"ZK001", "PALLET", QStringLiteral("PALLET-ABCDEFGH")},
        {"ZK001", "MODEL_COLOR", QStringLiteral("Scarpa è nera")},
        {"ZK001", "GOODS_VALUE", QStringLiteral("1234,5")},
        {"ZK001", "QTY", QStringLiteral("0")},
        {"ZK001", "CMR_REF_FILE_1", QStringLiteral("<null>")},
        {"ZK004", "DATA", QStringLiteral("<null>")},
        {"ZK004", "CMR_NR_PLT", QStringLiteral("0")},
        {"ZK004", "VOLUME", QStringLiteral("0")},
        {"ZK006", "DATA", QStringLiteral("<null>")},
        {"ZK006", "PROD_TYPE", QStringLiteral("T")},
        {"ZK007", "REF_POSITION", QStringLiteral("0")},
    };
    for (const auto& c : cases) {
        const auto rows = rowsOf(QLatin1String(c.label));
        ASSERT_EQ(rows.size(), 1u) << c.label;
        EXPECT_EQ(rows[0].at(QLatin1String(c.column)), c.stored) << c.label << " " << c.column;
    }
    // The row refused by the trigger is not stored.
    EXPECT_TRUE(rowsOf(QStringLiteral("BAD")).empty());
}

TEST_F(StockFileLoaderTest, AFileWithoutFailuresEndsWithInformation) {
    f.ui.answers.push_back(true);
    const StockFileLoadResult result = load(writeFile({stockLine({{18, QStringLiteral("ZK100")}})}));
    EXPECT_EQ(result.outcome, Outcome::Loaded);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(f.ui.messages[0].text, QStringLiteral("Acquisizione completata"));
}

TEST_F(StockFileLoaderTest, RefusedOrDeclinedWritesNothing) {
    const qint64 before = stockRows();
    // A file of empty and blank lines counts as having no data.
    const QString blank =
        writeFile({QString(), QStringLiteral("   "), QString()}, QStringLiteral("vuoto.csv"));
    const QString good = writeFile({stockLine({{18, QStringLiteral("ZK200")}})});
    // path, answer to "Acquisire il file?", outcome, message
    const struct {
        QString path;
        std::optional<bool> answer;
        Outcome outcome;
        QString message;
    } cases[] = {
        {QString(), {}, Outcome::Refused, QStringLiteral("Selezionare un file")},
        {folder.filePath(QStringLiteral("assente.csv")),
         {},
         Outcome::Refused,
         QStringLiteral("Il file impostato non esiste")},
        {blank, {}, Outcome::Refused, QStringLiteral("Il file impostato non contiene dati")},
        {good, false, Outcome::Declined, QString()},
    };
    // The question is asked only once a file passes its checks, so only the case with an answer
    // expects one.
    for (const auto& c : cases) {
        f.ui.messages.clear();
        f.ui.questions.clear();
        if (c.answer)
            f.ui.answers.push_back(*c.answer);
        const StockFileLoadResult result = load(c.path);
        EXPECT_EQ(result.outcome, c.outcome) << c.path.toStdString();
        EXPECT_EQ(f.ui.messageTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.path.toStdString();
        EXPECT_EQ(f.ui.questions.size(), c.answer ? 1 : 0) << c.path.toStdString();
    }
    EXPECT_EQ(stockRows(), before);
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

TEST_F(StockFileLoaderTest, TheFileDialogStartsInTheCurrentFilesFolder) {
    const QString current = writeFile({QStringLiteral("x")});
    f.ui.files.push_back(folder.filePath(QStringLiteral("altro.csv")));
    // The path queued in ui.files is what the dialog returns; the dialog opens in the folder of
    // the current file.
    const auto chosen = StockFileLoader(*f.context, f.ui).chooseFile(current);
    EXPECT_EQ(chosen, folder.filePath(QStringLiteral("altro.csv")));
    ASSERT_EQ(f.ui.fileRequests.size(), 1u);
    EXPECT_EQ(f.ui.fileRequests[0].title, QStringLiteral("Selezionare il file da acquisire"));
    EXPECT_EQ(f.ui.fileRequests[0].filter, QStringLiteral("File CSV (*.csv)|*.CSV"));
    EXPECT_EQ(f.ui.fileRequests[0].initialFolder, folder.path());
    // A folder that is gone leaves the dialog where it opens by itself.
    EXPECT_TRUE(StockFileLoader::fileRequest(QStringLiteral("/non/esiste/file.csv")).initialFolder.isEmpty());
}

} // namespace
} // namespace corvelane::test
