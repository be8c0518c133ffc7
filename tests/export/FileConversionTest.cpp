// Conversions of files as the callers and the dialog run them.

#include "export/FileConversion.h"
#include "platform/text/Windows1252.h"
#include "tests/support/Databases.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Golden fixtures live in the source tree and file names are appended by plain concatenation, so
// the trailing slash is required; tests copy their inputs from here into a TestFolder so that each
// run writes only there.
const QString kGolden = QStringLiteral(CORVELANE_SOURCE_DIR "/tests/export/golden/");

// A missing or unopenable file reads as an empty array, so comparing a missing output with a
// non-empty golden file fails the expectation instead of throwing.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function; a failed open returns from this helper only, and the calling
// test carries on with its later steps.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Hidden files are listed too, so a dot-prefixed leftover would break the expected lists; sorting
// by name lets those lists be written alphabetically.
QStringList filesIn(const test::TestFolder& folder) {
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Runs the whole conversion with first-line skipping and a header line, through a scripted
// interaction, and compares both outputs byte for byte with the golden files.
TEST(FileConversion, ShipmentFileWithHeadingAndAnomaliesMatchesTheGoldenFiles) {
    test::TestFolder folder;
    for (const char* name : {"spedizioni.csv", "spedizioni.conf"})
        ASSERT_TRUE(QFile::copy(kGolden + QLatin1String(name), folder.file(QLatin1String(name))));
    test::ScriptedInteraction ui;

    FileConversionRequest request;
    request.script = folder.file(QStringLiteral("spedizioni.conf"));
    request.origin = folder.file(QStringLiteral("spedizioni.csv"));
    request.destination = folder.file(QStringLiteral("convertito.csv"));
    request.skipFirstLine = true;
    request.insertHeader = true;
    const ConversionOutcome outcome = FileConversion::run(request, &ui);

    // Anomalies is not a failure: the destination is still written and is checked next.
    EXPECT_EQ(outcome.result, ConversionOutcome::Result::Anomalies);
    EXPECT_EQ(readFile(request.destination), readFile(kGolden + QStringLiteral("spedizioni.atteso.dat")));
    const QByteArray anomalies = readFile(kGolden + QStringLiteral("Anomalie.atteso.txt"));
    EXPECT_EQ(readFile(folder.file(QStringLiteral("Anomalie.txt"))), anomalies);
    EXPECT_EQ(outcome.anomalyFile, folder.file(QStringLiteral("Anomalie.txt")));
    // The memo holds the anomaly file's lines in order: the file must be Windows-1252 text with
    // CRLF endings, and SkipEmptyParts drops any empty piece, such as one after a final CRLF.
    EXPECT_EQ(outcome.memoLines(),
              text::fromWindows1252(anomalies).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    EXPECT_EQ(outcome.convertedLines, 4);
    // Nothing is copied beside the user's files: the run adds the destination and the anomalies only.
    EXPECT_EQ(filesIn(folder),
              (QStringList{QStringLiteral("Anomalie.txt"), QStringLiteral("convertito.csv"),
                           QStringLiteral("spedizioni.conf"), QStringLiteral("spedizioni.csv")}));
    // Asserted first so that front() and back() below never run on an empty container.
    ASSERT_FALSE(ui.progressValues.empty());
    EXPECT_EQ(ui.progressValues.front(), 0);
    EXPECT_EQ(ui.progressValues.back(), -1);
    // A run that only finds anomalies shows no message and asks nothing through the interaction.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.questions.isEmpty());
}

// A run without anomalies reports Ok, creates no anomaly file, and both the memo and the failure
// text carry the single no-anomaly sentence.
TEST(FileConversion, CleanFixedLengthRunWritesNoAnomalyFile) {
    test::TestFolder folder;
    for (const char* name : {"magazzino.txt", "magazzino.conf"})
        ASSERT_TRUE(QFile::copy(kGolden + QLatin1String(name), folder.file(QLatin1String(name))));
    FileConversionRequest request;
    request.script = folder.file(QStringLiteral("magazzino.conf"));
    request.origin = folder.file(QStringLiteral("magazzino.txt"));
    request.destination = folder.file(QStringLiteral("magazzino.dat"));
    const ConversionOutcome outcome = FileConversion::run(request);

    EXPECT_EQ(outcome.result, ConversionOutcome::Result::Ok);
    EXPECT_EQ(readFile(request.destination), readFile(kGolden + QStringLiteral("magazzino.atteso.dat")));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Anomalie.txt"))));
    EXPECT_EQ(outcome.memoLines(), QStringList{QStringLiteral("Non sono state rilevate anomalie")});
    EXPECT_EQ(outcome.failureText(), QStringLiteral("Non sono state rilevate anomalie"));
}

// A run that fails, before or in the middle of the origin, leaves no destination: neither a
// partial file nor a temporary one, and an older destination stays as it was.
TEST(FileConversion, FailedRunLeavesNoDestinationFile) {
    test::TestFolder folder;
    const QString origin = folder.file(QStringLiteral("ordini.csv"));
    // Field 2 is not numeric for column B, so an anomaly is recorded before the run fails; the
    // final file list shows that it still leaves no anomaly file.
    QByteArray lines = "x;abc;y;z\r\n"; // an anomaly in the first line
    // 30000 valid lines push the failure deep into the origin, after much output could already
    // have been produced.
    for (int i = 0; i < 30000; ++i)
        lines +=
            "riga " + QByteArray::number(i) + ";" + QByteArray::number(i) + ";aaaaaaaaaaaaaaaaaaaa;b\r\n";
    lines += "corta;1;2\r\n"; // no fourth field: the script does not fit this line
    writeFile(origin, lines);
    const QString script = folder.file(QStringLiteral("ordini.conf"));
    // Each line after the [CSV] heading is number;name;source;type;, so A reads field 1 as text
    // and B reads field 2 as a number.
    writeFile(script, "[CSV]\r\n1;A;1;A;\r\n2;B;2;N;\r\n3;C;4+'!';A;\r\n");

    FileConversionRequest request;
    request.script = script;
    request.origin = origin;
    request.destination = folder.file(QStringLiteral("nuovo.csv"));
    ConversionOutcome outcome = FileConversion::run(request);
    EXPECT_EQ(outcome.result, ConversionOutcome::Result::Failed);
    EXPECT_EQ(
        outcome.message,
        QStringLiteral("Riga n. 30002, Colonna C: il campo n. 4 non esiste nella riga del file origine"));
    EXPECT_EQ(outcome.failureText(), outcome.message);
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("ordini.conf"), QStringLiteral("ordini.csv")}));

    request.destination = folder.file(QStringLiteral("vecchio.csv"));
    writeFile(request.destination, "file precedente\r\n");
    writeFile(script, "[CSV]\r\n1;A;1;A;\r\n2;B;2(1,x;N;\r\n");
    outcome = FileConversion::run(request);
    EXPECT_EQ(outcome.result, ConversionOutcome::Result::Failed);
    EXPECT_TRUE(
        outcome.message.startsWith(QStringLiteral("Script di conversione non valido, riga 3: intervallo")));
    EXPECT_EQ(readFile(request.destination), "file precedente\r\n");
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("ordini.conf"), QStringLiteral("ordini.csv"),
                                            QStringLiteral("vecchio.csv")}));
}

TEST(FileConversion, MissingFilesAndFoldersStopTheRun) {
    test::TestFolder folder;
    const QString origin = folder.file(QStringLiteral("a.csv"));
    writeFile(origin, "1\r\n");
    struct Case {
        QString origin;
        QString destination;
        QString message;
    };
    // An empty path, a missing file and a folder all count as a missing origin; a destination of
    // blanks counts as none given.
    const Case cases[] = {
        {QString(), folder.file(QStringLiteral("b.csv")),
         QStringLiteral("Attenzione: file origine inesistente")},
        {folder.file(QStringLiteral("manca.csv")), folder.file(QStringLiteral("b.csv")),
         QStringLiteral("Attenzione: file origine inesistente")},
        {folder.path(), folder.file(QStringLiteral("b.csv")),
         QStringLiteral("Attenzione: file origine inesistente")},
        {origin, QStringLiteral("  "),
         QStringLiteral("Attenzione: si prega di specificare un file di destinazione")},
        {origin, folder.file(QStringLiteral("manca/b.csv")),
         QStringLiteral("Attenzione: il percorso scelto per il file destinazione è inesistente")},
    };
    for (const Case& c : cases) {
        FileConversionRequest request;
        // a.conf is never written, yet these cases expect file messages, so the origin and
        // destination checks come before the script is read.
        request.script = folder.file(QStringLiteral("a.conf"));
        request.origin = c.origin;
        request.destination = c.destination;
        EXPECT_EQ(FileConversion::precondition(request), c.message);
        const ConversionOutcome outcome = FileConversion::run(request);
        EXPECT_TRUE(outcome.failed());
        EXPECT_EQ(outcome.message, c.message);
    }

    FileConversionRequest request;
    request.script = folder.file(QStringLiteral("a.conf"));
    request.origin = origin;
    request.destination = folder.file(QStringLiteral("b.csv"));
    const ConversionOutcome outcome = FileConversion::run(request);
    EXPECT_TRUE(outcome.failed());
    // The message names the script with native separators, then a carriage return before the
    // reason; the streamed text shows the whole message if this fails.
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Impossibile leggere lo script di conversione \"") +
                                           QDir::toNativeSeparators(request.script) +
                                           QStringLiteral("\":\r")))
        << outcome.message.toStdString();
    EXPECT_FALSE(QFile::exists(request.destination));
}

// However many anomalies there are, all reach the anomaly file; the memo keeps a bounded list.
TEST(FileConversion, EveryAnomalyReachesTheFileWhileTheListStaysBounded) {
    test::TestFolder folder;
    const qint64 count = ConversionOutcome::kKeptAnomalies + 2000;
    QByteArray lines;
    for (qint64 i = 0; i < count; ++i)
        lines += "A;B\r\n";
    writeFile(folder.file(QStringLiteral("o.csv")), lines);
    writeFile(folder.file(QStringLiteral("o.conf")), "[CSV]\r\n1;Numero;2;N;\r\n");
    FileConversionRequest request{folder.file(QStringLiteral("o.conf")), folder.file(QStringLiteral("o.csv")),
                                  folder.file(QStringLiteral("d.csv"))};
    const ConversionOutcome outcome = FileConversion::run(request);
    EXPECT_EQ(outcome.result, ConversionOutcome::Result::Anomalies);
    EXPECT_EQ(outcome.anomalyCount, count);
    EXPECT_EQ(outcome.anomalies.size(), ConversionOutcome::kKeptAnomalies);
    // Splitting on LF leaves the CR at the end of each piece; count lines ending in CRLF give
    // count pieces plus an empty one after the last LF.
    const QList<QByteArray> written = readFile(folder.file(QStringLiteral("Anomalie.txt"))).split('\n');
    EXPECT_EQ(written.size(), count + 1);
    // The last anomaly carries line number count, since lines are numbered from 1; the accented
    // letter is a single Windows-1252 byte.
    EXPECT_EQ(written[count - 1], "Riga n. " + QByteArray::number(count) +
                                      ", Colonna Numero, Il dato: \"B\" non \xE8 numerico\r");
    // The memo ends with a line counting the anomalies not kept, count minus kKeptAnomalies, that
    // is 2000, and naming the anomaly file.
    EXPECT_EQ(outcome.memoLines().back(), QStringLiteral("Altre 2000 anomalie sono elencate nel file \"%1\"")
                                              .arg(folder.file(QStringLiteral("Anomalie.txt"))));
    // failureText(2) keeps two anomalies plus one summary line counting the other count-2, joined
    // by CR: three parts.
    const QStringList shortText = outcome.failureText(2).split(QLatin1Char('\r'));
    EXPECT_EQ(shortText.size(), 3);
    EXPECT_EQ(shortText[2], QStringLiteral("Altre %1 anomalie sono elencate nel file \"%2\"")
                                .arg(count - 2)
                                .arg(folder.file(QStringLiteral("Anomalie.txt"))));
}
