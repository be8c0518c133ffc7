// The `export` command run as a program on the demo installation, beside the export dialog.

#include "export/ui/ExportCorveLaneForm.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/TabX.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/cli/CommandLineRun.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Standard output is split into non-empty lines, so each written file path is one entry.
struct CommandRun {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// Prefixes the export subcommand to the given options.
CommandRun exportCommand(const test::TestInstallation& installation, const QStringList& options) {
    const test::CommandLineRun run =
        test::runCorvelane(installation, QStringList{QStringLiteral("export")} + options);
    return {run.exitCode, run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), run.err};
}

// Returns an empty array when the file can't be opened, so two missing files compare equal; the
// file lists are checked separately.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Extracts a PDF's text through the external pdftotext tool, writing UTF-8 to standard output
// ("-"), and waits up to 60 seconds. PDFs are compared by their text, not by their bytes.
QString pdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Five cartons, four of them in the demo's barcode range, under two keys.
void addCartons(const test::TestInstallation& installation) {
    // All seven inserts run in one transaction, committed once at the end. Shipment E1 gets two
    // cartons and E2 gets three, one of them DM0000009.
    test::ScriptedInteraction ui;
    auto context = installation.openContext(ui);
    fb::Transaction t(context->IBDatabase1());
    for (const char* sql :
         {"INSERT INTO CORVELANE (ID, CORVELANE_NAME, EXTRA_REF_ORD, NAME_OF_DELIVERY_ADDRESS, COD) VALUES "
          "(1, 'F1', 'E1', 'Negozio Città', 12.30)",
          "INSERT INTO CORVELANE (ID, CORVELANE_NAME, EXTRA_REF_ORD) VALUES (2, 'F1', 'E2')",
          "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA, PAIRS_QTY) "
          "VALUES (1, 1, 'DM0000001', 6)",
          "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (1, 2, 'DM0000002')",
          "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (2, 1, 'DM0000003')",
          "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (2, 2, 'DM0000004')",
          "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (2, 3, "
          "'DM0000009')"}) {
        fb::Statement s(t, sql);
        s.execute();
    }
    t.commit();
}

} // namespace

TEST(CommandLine, ExportWritesWhatTheDialogWrites) {
    // Applies the module's formats before any export runs.
    Formats::applyModuleFormats();
    test::TestInstallation installation;
    addCartons(installation);
    const QString byCommand = installation.home() + QStringLiteral("da-comando");
    const QString byDialog = installation.home() + QStringLiteral("da-dialogo");
    ASSERT_TRUE(QDir().mkpath(byCommand));
    ASSERT_TRUE(QDir().mkpath(byDialog));

    // The newest range of the log, text and labels, both splits.
    const CommandRun run = exportCommand(installation, {"--yes", "--dir", byCommand, "--name", "Colli"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList names{"Colli_E1.CSV", "Colli_E2.CSV", "Colli_E1.PDF", "Colli_E2.PDF"};
    QStringList expected;
    for (const QString& name : names)
        expected << byCommand + QLatin1Char('/') + name;
    EXPECT_EQ(run.out, expected);
    // The confirmation question, with the count of records it found, and the final message both go
    // to standard error.
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("Generare l'export per i 4 record individuati nel range specificato?")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.trimmed().endsWith(QStringLiteral("Export generato")));
    {
        test::ScriptedInteraction ui;
        auto context = installation.openContext(ui);
        // --dir is for this run only.
        EXPECT_EQ(context->ValoreTabX(QStringLiteral("DirExpCorveLane"), true), QString());
        TDataModuleCorvelane dataModule(*context);
        TExportCorveLaneForm form(dataModule);
        form.setInteraction(ui);
        form.findChild<QLineEdit*>(QStringLiteral("EditDirDest"))->setText(byDialog);
        form.findChild<QLineEdit*>(QStringLiteral("EditNomeFile"))->setText(QStringLiteral("Colli"));
        // The single scripted answer says yes to the dialog's confirmation question.
        ui.answers = {true};
        form.findChild<QPushButton*>(QStringLiteral("ButtonGeneraExport"))->click();
        EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Export generato")});
    }
    // Both folders must end up with the same file names before their contents are compared.
    EXPECT_EQ(QDir(byDialog).entryList(QDir::Files, QDir::Name),
              QDir(byCommand).entryList(QDir::Files, QDir::Name));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // CSV files must match byte for byte; PDF files are compared by their extracted text,
        // which must not be empty.
        if (name.endsWith(QLatin1String(".CSV"))) {
            EXPECT_EQ(readFile(byDialog + QLatin1Char('/') + name),
                      readFile(byCommand + QLatin1Char('/') + name));
        } else {
            const QString text = pdfText(byCommand + QLatin1Char('/') + name);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_EQ(pdfText(byDialog + QLatin1Char('/') + name), text);
        }
    }
    // The E1 labels carry the delivery address name of shipment 1.
    EXPECT_TRUE(
        pdfText(byCommand + QStringLiteral("/Colli_E1.PDF")).contains(QStringLiteral("Negozio Città")));
}

TEST(CommandLine, ExportOptionsAndExitStatuses) {
    Formats::applyModuleFormats();
    test::TestInstallation installation;
    addCartons(installation);
    const QString folder = installation.home() + QStringLiteral("uscita");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        test::ScriptedInteraction ui;
        // The folder is stored as DirExpCorveLane so that cases without --dir write into it.
        ASSERT_TRUE(
            installation.openContext(ui)->SettaValoreTabX(QStringLiteral("DirExpCorveLane"), folder, true));
    }

    const struct {
        const char* what;
        QStringList options;
        int exitCode;
        const char* lastMessage; // the end of standard error; empty: not checked
        QStringList files;
    } cases[] = {
        {"declined", {"--name", "A"}, 1, "-> No (per rispondere Si usare --yes)", {}},
        {"no name", {"--yes"}, 1, "Specificare un nome file", {}},
        {"missing folder",
         {"--yes", "--name", "A", "--dir", "/non/esiste"},
         1,
         "La directory di destinazione impostata non esiste",
         {}},
        {"unknown log row",
         {"--yes", "--name", "A", "--log", "999"},
         1,
         "Specificare un range di barcode per l'export",
         {}},
        {"empty range",
         {"--yes", "--name", "A", "--from", "X", "--to", "Y"},
         1,
         "Nessun record da esportare nel range indicato",
         {}},
        {"from without to", {"--yes", "--name", "A", "--from", "X"}, 2, "", {}},
        {"both kinds only", {"--yes", "--name", "A", "--text-only", "--labels-only"}, 2, "", {}},
        {"unknown option", {"--yes", "--name", "A", "--fast"}, 2, "", {}},
        {"log row, whole text",
         {"--yes", "--name", "B", "--log", "1", "--text-only", "--no-split-text"},
         0,
         "Export generato",
         {"B.CSV"}},
        {"range, Excel",
         {"--yes", "--name", "C", "--from", "DM0000003", "--to", "DM0000009", "--excel", "--text-only"},
         0,
         "Export generato",
         {"C_E2.xlsx"}},
        {"labels without split",
         {"--yes", "--name", "D", "--labels-only", "--no-split-labels"},
         0,
         "Export generato",
         {"D.PDF"}},
    };
    // The folder is emptied before each case, so its listing shows only what that run wrote.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + QLatin1Char('/') + name);
        const CommandRun run = exportCommand(installation, c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // An empty lastMessage skips the standard error check, as in the usage errors with status
        // 2.
        if (*c.lastMessage) {
            EXPECT_TRUE(run.err.trimmed().endsWith(QString::fromUtf8(c.lastMessage)))
                << run.err.toStdString();
        }
        QStringList written;
        for (const QString& name : c.files)
            written << folder + QLatin1Char('/') + name;
        EXPECT_EQ(run.out, written);
        // The folder's listing, sorted by name, must equal the expected files: none for every
        // failing case.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), c.files);
    }
}
