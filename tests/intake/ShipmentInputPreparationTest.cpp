/*
 * Tests how ShipmentInputPreparation turns the file a user picks into the file the shipment reader
 * reads. The request given to prepare holds the chosen path, whether it is a workbook, a
 * conversion script path and whether to skip the first line; the result gives the file to read,
 * the file chosen and the skip flag the reader must use. A workbook becomes a semicolon-separated
 * file, a scripted input goes through a ShipmentFileConverter, here FakeConverter, and the files
 * the preparation creates go when it is destroyed, which is why tests close a scope before
 * checking. Failures return an empty result and report through ScriptedInteraction.
 */
#include "intake/ShipmentInputPreparation.h"
#include "intake/ShipmentFileConverter.h"
#include "intake/ShipmentFileReader.h"
#include "tests/support/Databases.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace corvelane;

namespace {

// Fixture in the source tree; tests copy it into their folder, so conversion and cleanup work on
// the copy.
const QString kOdsFixture = QStringLiteral(CORVELANE_SOURCE_DIR "/tests/data/intake/spedizione.ods");

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as "<missing>", which no expected content equals, so a
    // deleted file fails a comparison instead of matching empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Stands in for the conversion engine: it writes the origin's lines, upper-cased, to the
// destination and remembers how it was called.
class FakeConverter : public ShipmentFileConverter {
public:
    // The script copy is read at call time into scriptText because it is gone once the preparation
    // is destroyed. With skipFirstLine, "intestazione\nf1;a\n" splits into "intestazione", "f1;a"
    // and "", loses the first piece and is written as "F1;A\n".
    Outcome convert(const QString& script, const QString& origin, const QString& destination,
                    bool skipFirstLine) override {
        calls.push_back({script, origin, destination, skipFirstLine});
        scriptText = readBytes(script);
        QList<QByteArray> lines = readBytes(origin).split('\n');
        if (skipFirstLine && !lines.isEmpty())
            lines.removeFirst();
        // The destination is written whatever outcome is set, so a failing outcome still leaves a
        // file the preparation has to remove.
        writeBytes(destination, lines.join('\n').toUpper());
        return outcome;
    }
    struct Call {
        QString script, origin, destination;
        bool skipFirstLine;
    };
    std::vector<Call> calls;
    QByteArray scriptText;
    // Ok by default; tests assign a status with an error or anomaly text to simulate failures.
    Outcome outcome{Outcome::Status::Ok, {}, {}};
};

} // namespace

// The first sheet of an OpenDocument workbook becomes the semicolon-separated file beside it,
// which the shipment reader then reads; at the end of the acquisition it goes.
TEST(ShipmentInputPreparation, WorkbookBecomesTheFileToRead) {
    test::TestFolder folder;
    const QString workbook = folder.file(QStringLiteral("SPEDIZIONE.ODS"));
    ASSERT_TRUE(QFile::copy(kOdsFixture, workbook));
    test::ScriptedInteraction ui;
    QString besideCsv = folder.file(QStringLiteral("SPEDIZIONE.csv"));
    {
        ShipmentInputPreparation preparation(ui, nullptr);
        // Skipping is requested, so the result keeps skipFirstLine and leaves the heading for the
        // reader to drop, which then starts at row 2.
        const auto prepared = preparation.prepare({workbook, true, {}, true});
        ASSERT_TRUE(prepared);
        EXPECT_EQ(prepared->fileToRead, besideCsv);
        EXPECT_EQ(prepared->chosenFile, besideCsv);
        EXPECT_TRUE(prepared->skipFirstLine);
        ShipmentFileReader reader(prepared->fileToRead);
        ASSERT_TRUE(reader.open(prepared->skipFirstLine));
        ASSERT_TRUE(reader.next());
        EXPECT_EQ(reader.row(), 2);
        EXPECT_EQ(reader.field(2), QStringLiteral("05/03/2024"));
        EXPECT_EQ(reader.field(4), QStringLiteral("12,5"));
        EXPECT_EQ(reader.field(6), QStringLiteral("Città €"));
        ASSERT_TRUE(reader.next());
        // The next record reports row 4, so row numbers stay those of the file's physical lines
        // even when a line yields no record.
        EXPECT_EQ(reader.row(), 4);
        EXPECT_EQ(reader.field(3), QStringLiteral("8"));
    }
    EXPECT_FALSE(QFile::exists(besideCsv));
    EXPECT_TRUE(QFile::exists(workbook));
    EXPECT_TRUE(ui.messages.empty());
}

// A file already beside the workbook under the CSV's name is the user's: it is neither
// overwritten nor deleted, and the conversion is read from the private folder.
TEST(ShipmentInputPreparation, UsersOwnCsvBesideTheWorkbookIsLeftAlone) {
    test::TestFolder folder;
    const QString workbook = folder.file(QStringLiteral("spedizione.ods"));
    ASSERT_TRUE(QFile::copy(kOdsFixture, workbook));
    const QString own = folder.file(QStringLiteral("spedizione.csv"));
    writeBytes(own, "il mio file\r\n");
    test::ScriptedInteraction ui;
    {
        ShipmentInputPreparation preparation(ui, nullptr);
        // No skip here, so the converted text starts with the sheet's heading.
        const auto prepared = preparation.prepare({workbook, true, {}, false});
        ASSERT_TRUE(prepared);
        // chosenFile stays the path beside the workbook even though the text read lies elsewhere.
        EXPECT_EQ(prepared->chosenFile, own);
        EXPECT_NE(prepared->fileToRead, own);
        EXPECT_TRUE(readBytes(prepared->fileToRead).startsWith("File Number;Date;Shipment No\r\n"));
    }
    EXPECT_EQ(readBytes(own), QByteArray("il mio file\r\n"));
}

TEST(ShipmentInputPreparation, WorkbookProblemsEndTheAcquisition) {
    test::TestFolder folder;
    test::ScriptedInteraction ui;
    ShipmentInputPreparation preparation(ui, nullptr);

    const QString text = folder.file(QStringLiteral("spedizioni.csv"));
    writeBytes(text, "F1;05/03/2024\r\n");
    // A workbook request on a plain text file ends with the invalid-file message.
    EXPECT_FALSE(preparation.prepare({text, true, {}, false}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Il file Excel indicato non è valido."));

    const QString broken = folder.file(QStringLiteral("rotto.xlsx"));
    writeBytes(broken, "not a workbook");
    EXPECT_FALSE(preparation.prepare({broken, true, {}, false}));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].kind, MessageKind::Error);
    EXPECT_TRUE(ui.messages[1].text.startsWith(
        QStringLiteral("Errore interno durante la conversione del file Excel in CSV")));
    // A failed conversion leaves no CSV beside the workbook.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("rotto.csv"))));

    const QString withSemicolon = folder.file(QStringLiteral("punto e virgola.xlsx"));
    lxw_workbook* book = workbook_new(QFile::encodeName(withSemicolon).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(sheet, 0, 0, "F1", nullptr);
    worksheet_write_string(sheet, 1, 12, "Via Roma; 5", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    EXPECT_FALSE(preparation.prepare({withSemicolon, true, {}, false}));
    EXPECT_EQ(ui.memoLines, QStringList{QStringLiteral(
                                "Riga 2: la cella M2 contiene il carattere \";\" (\"Via Roma; 5\")")});
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_TRUE(ui.messages[2].text.startsWith(
        QStringLiteral("Errore interno durante la conversione del file Excel in CSV\r")));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("punto e virgola.csv"))));
}

// The conversion script works on copies in a private folder: the user's file, the script and
// a file of the user's named "convertito.csv" all stay as they were.
TEST(ShipmentInputPreparation, ConversionScriptWorksOnPrivateCopies) {
    test::TestFolder folder;
    const QString input = folder.file(QStringLiteral("X.csv"));
    const QString script = folder.file(QStringLiteral("X.conf"));
    const QString ownConverted = folder.file(QStringLiteral("convertito.csv"));
    writeBytes(input, "intestazione\nf1;a\n");
    writeBytes(script, "[CSV]\n1;A;1;A;\n");
    writeBytes(ownConverted, "mio\n");
    test::ScriptedInteraction ui;
    FakeConverter converter;
    QString privateOutput;
    {
        ShipmentInputPreparation preparation(ui, &converter);
        // A scripted input with skipping: the skip goes to the converter, and the result clears it
        // so the reader does not drop a second line.
        const auto prepared = preparation.prepare({input, false, script, true});
        ASSERT_TRUE(prepared);
        ASSERT_EQ(converter.calls.size(), 1u);
        const auto& call = converter.calls[0];
        EXPECT_TRUE(call.skipFirstLine);
        EXPECT_EQ(QFileInfo(call.script).fileName(), QStringLiteral("X.conf"));
        EXPECT_EQ(QFileInfo(call.origin).fileName(), QStringLiteral("X.csv"));
        EXPECT_EQ(QFileInfo(call.destination).fileName(), QStringLiteral("convertito.csv"));
        // None of the three paths lies in the user's folder: the fake saw copies with the original
        // names and the script's exact content.
        for (const QString& path : {call.script, call.origin, call.destination})
            EXPECT_FALSE(path.startsWith(folder.path())) << path.toStdString();
        EXPECT_EQ(converter.scriptText, QByteArray("[CSV]\n1;A;1;A;\n"));
        EXPECT_EQ(prepared->fileToRead, call.destination);
        EXPECT_EQ(prepared->chosenFile, input);
        EXPECT_FALSE(prepared->skipFirstLine);
        EXPECT_EQ(readBytes(prepared->fileToRead), QByteArray("F1;A\n"));
        privateOutput = prepared->fileToRead;
    }
    // Leaving the scope removes both the converted file and the private folder that held it.
    EXPECT_FALSE(QFile::exists(privateOutput));
    EXPECT_FALSE(QDir(QFileInfo(privateOutput).path()).exists());
    EXPECT_EQ(readBytes(input), QByteArray("intestazione\nf1;a\n"));
    EXPECT_EQ(readBytes(script), QByteArray("[CSV]\n1;A;1;A;\n"));
    EXPECT_EQ(readBytes(ownConverted), QByteArray("mio\n"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST(ShipmentInputPreparation, ConversionProblemsEndTheAcquisition) {
    test::TestFolder folder;
    const QString input = folder.file(QStringLiteral("spedizioni.csv"));
    const QString script = folder.file(QStringLiteral("spedizioni.conf"));
    writeBytes(input, "f1;a\n");
    writeBytes(script, "[CSV]\n");
    test::ScriptedInteraction ui;
    FakeConverter converter;
    ShipmentInputPreparation preparation(ui, &converter);

    // Outcome takes a status, an error text and an anomaly text; each failure's message is the
    // fixed prefix followed by whichever text it carries.
    converter.outcome = {ShipmentFileConverter::Outcome::Status::Anomalies,
                         {},
                         QStringLiteral("Riga n. 1, Colonna QTA, Il dato: \"a\" non è numerico")};
    EXPECT_FALSE(preparation.prepare({input, false, script, false}));
    converter.outcome = {
        ShipmentFileConverter::Outcome::Status::Failed, QStringLiteral("script non valido"), {}};
    EXPECT_FALSE(preparation.prepare({input, false, script, false}));
    // A script path that does not exist also fails with the same prefix.
    EXPECT_FALSE(preparation.prepare({input, false, folder.file(QStringLiteral("manca.conf")), false}));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(
        ui.messages[0].text,
        QStringLiteral("Impossibile convertire file Riga n. 1, Colonna QTA, Il dato: \"a\" non è numerico"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Impossibile convertire file script non valido"));
    EXPECT_TRUE(ui.messages[2].text.startsWith(QStringLiteral("Impossibile convertire file ")));
    // After the failures nothing is left registered for deletion, and no destination the fake
    // wrote remains on disk.
    EXPECT_TRUE(preparation.temporaryFiles().isEmpty());
    for (const auto& call : converter.calls)
        EXPECT_FALSE(QFile::exists(call.destination));
    EXPECT_EQ(readBytes(input), QByteArray("f1;a\n"));
}
