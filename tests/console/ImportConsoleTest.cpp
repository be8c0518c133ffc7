/*
 * Tests the import console, which gathers a file, its type and its options and hands them to a
 * replaceable acquisition runner, and also tests the host-database opener. The test runners either
 * record which entry point the console calls or capture the request they get. This lets the tests
 * see which acquisition the console picks, what it passes in and what it keeps from the result.
 * Other tests cover the file chooser's prompts, removal of temporary files, starting the external
 * editor whose path is kept per user, and opening the databases named by global parameters. Each
 * test builds its own ConsoleFixture, whose ui object supplies queued answers and records prompts
 * and messages.
 */
#include "console/ImportConsole.h"
#include "console/AcquisitionRunner.h"
#include "frame/DbHelpers.h"
#include "frame/HostDatabases.h"
#include "tests/console/ConsoleFixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Adds one word to a log owned by the test on each call, so the order of the console's calls
// compares as a list; both acquisitions return an empty result.
struct RecordingRunner : AcquisitionRunner {
    explicit RecordingRunner(QStringList& log) : m_log(log) {}
    AcquisitionResult runHandPicked(const AcquisitionRequest&) override {
        m_log << QStringLiteral("hand-picked");
        return {};
    }
    AcquisitionResult runReplicaGenerated(const AcquisitionRequest&) override {
        m_log << QStringLiteral("replica");
        return {};
    }
    void regulariseProvinces(ImportConsole&) override { m_log << QStringLiteral("provinces"); }
    // Held by reference: the log must outlive the runner, which the console owns after
    // setAcquisitionRunner.
    QStringList& m_log;
};

// An "editor" that writes down the arguments it was started with.
QString writeEditor(const QString& folder) {
    // The folder is expected to end in a separator, as the home() paths used throughout do.
    const QString path = folder + QStringLiteral("editor.sh");
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/argomenti.txt\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Returns an empty string when the file cannot be opened, so a missing output file never matches
// expected argument text.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The table follows one rule. The generated-file acquisition runs only for work type 1 on a file
// not chosen by hand; any other work type, or a hand-picked file, takes the hand-picked
// acquisition. Province regularisation follows the acquisition only when its option is set,
// whichever path ran.
TEST(ImportConsole, AFileChosenByHandAlwaysTakesTheHandPickedAcquisition) {
    struct Case {
        const char* name;
        const char* workType;
        bool byHand;
        bool regularise;
        QStringList expected;
    };
    const Case cases[] = {
        {"by hand, Replica work", "1", true, false, {"hand-picked"}},
        {"by hand, other work", "0", true, true, {"hand-picked", "provinces"}},
        {"generated, Replica work", "1", false, true, {"replica", "provinces"}},
        {"generated, other work", "2", false, false, {"hand-picked"}},
    };
    // One fixture serves all four cases; setGlobal rewrites the work type before each new console
    // reads it.
    test::ConsoleFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.setGlobal(QStringLiteral("TipoLavCorveLane"), QString::fromLatin1(c.workType));
        ImportConsole console(f.dataModule, f.ui);
        QStringList log;
        // A fresh log and runner for each case, so each expectation holds only that case's calls.
        console.setAcquisitionRunner(std::make_unique<RecordingRunner>(log));
        console.setOption(ImportConsole::Option::RegolarizzaProvince, c.regularise);
        // A generated file first; picking one by hand afterwards marks it as such.
        console.placeGeneratedFile(f.installation.home() + QStringLiteral("import/replica.csv"));
        if (c.byHand) {
            f.ui.files.push_back(f.installation.home() + QStringLiteral("import/spedizioni.csv"));
            console.chooseFile();
        }
        // The flag is checked before acquiring, so a failure shows whether the choice or the
        // acquisition went wrong.
        EXPECT_EQ(console.fileChosenByHand(), c.byHand);
        console.acquire();
        EXPECT_EQ(log, c.expected);
    }
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

// The console hands its state over as a request, shows the file the result ended on and
// remembers its File Number; a setting that cannot be read stops the acquisition as an error.
TEST(ImportConsole, AnAcquisitionTakesTheConsolesStateAndReturnsItsResult) {
    // Captures the request it gets and returns whatever result the test has set; only the
    // hand-picked path matters here, because work type 2 never takes the other.
    struct AnsweringRunner : AcquisitionRunner {
        AcquisitionResult runHandPicked(const AcquisitionRequest& r) override {
            request = r;
            return result;
        }
        AcquisitionResult runReplicaGenerated(const AcquisitionRequest&) override { return {}; }
        void regulariseProvinces(ImportConsole&) override {}
        AcquisitionRequest request;
        AcquisitionResult result;
    };
    test::ConsoleFixture f;
    f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("2"));
    ImportConsole console(f.dataModule, f.ui);
    // The reference is taken before the move, so the test can still set results and read the
    // request once the console owns the runner.
    auto owned = std::make_unique<AnsweringRunner>();
    AnsweringRunner& runner = *owned;
    console.setAcquisitionRunner(std::move(owned));
    runner.result.outcome = AcquisitionResult::Outcome::Acquired;
    // This is 23 characters, more than the console keeps: lastFileNumber below holds only the
    // first 20, "F-123456789012345678".
    runner.result.fileNumber = QStringLiteral("F-123456789012345678901");
    runner.result.shownFile = f.installation.home() + QStringLiteral("import/0000001a.csv");
    runner.result.fileNumbersWritten = QStringList{runner.result.fileNumber};
    console.setOption(ImportConsole::Option::SaltaPrimaRiga, true);
    console.setFileType(ImportConsole::FileType::Excel);
    // Choosing by hand marks the file as hand-picked, so acquire goes through runHandPicked.
    f.ui.files.push_back(f.installation.home() + QStringLiteral("import/a.xlsx"));
    console.chooseFile();

    const AcquisitionResult result = console.acquire();
    EXPECT_EQ(result.outcome, AcquisitionResult::Outcome::Acquired);
    EXPECT_EQ(result.fileNumbersWritten, QStringList{QStringLiteral("F-123456789012345678901")});
    // The request carries the chosen file, the Excel type, the skip-first-line option, work type 2
    // read from the global setting, and the console's data module and ui.
    EXPECT_EQ(runner.request.file, f.installation.home() + QStringLiteral("import/a.xlsx"));
    EXPECT_TRUE(runner.request.excel);
    EXPECT_TRUE(runner.request.skipFirstLine);
    EXPECT_EQ(runner.request.workType, 2);
    EXPECT_EQ(runner.request.dataModule, &f.dataModule);
    EXPECT_EQ(runner.request.ui, &f.ui);
    // The console now shows the file the result names, not the one chosen.
    EXPECT_EQ(console.fileName(), runner.result.shownFile);
    EXPECT_EQ(console.lastFileNumber(), QStringLiteral("F-123456789012345678"));
    EXPECT_TRUE(console.option(ImportConsole::Option::SaltaPrimaRiga));

    // With the database detached, the work-type setting cannot be read. acquire returns Failed and
    // shows one message that joins the setting name and the database error with a carriage return.
    f.context->IBDatabase1().disconnect();
    f.ui.messages.clear();
    EXPECT_EQ(console.acquire().outcome, AcquisitionResult::Outcome::Failed);
    EXPECT_EQ(f.ui.messageTexts(),
              QStringList{QStringLiteral(
                  "Impossibile leggere il parametro \"TipoLavCorveLane\":\rArchivio non collegato")});
}

// Follows the console's signals: one caption when the chooser opens and one file name for each
// accepted choice.
TEST(ImportConsole, ChoosingTheFile) {
    test::ConsoleFixture f;
    ImportConsole console(f.dataModule, f.ui);
    QStringList captions, names;
    QObject::connect(&console, &ImportConsole::captionChanged,
                     [&captions](const QString& c) { captions << c; });
    QObject::connect(&console, &ImportConsole::fileNameChanged, [&names](const QString& n) { names << n; });

    // Queues the answer to the next file request; a std::nullopt entry below stands for a
    // cancelled chooser.
    f.ui.files.push_back(f.installation.home() + QStringLiteral("import/a.csv"));
    console.chooseFile();
    ASSERT_EQ(f.ui.fileRequests.size(), 1u);
    EXPECT_EQ(f.ui.fileRequests[0].filter, QStringLiteral("File CSV (*.csv)|*.CSV"));
    // There is no current file yet, so the chooser opens with no starting folder.
    EXPECT_TRUE(f.ui.fileRequests[0].initialFolder.isEmpty());
    EXPECT_EQ(captions, QStringList{QStringLiteral("Selezionare il file da acquisire")});
    EXPECT_EQ(console.fileName(), f.installation.home() + QStringLiteral("import/a.csv"));
    EXPECT_EQ(names, QStringList{console.fileName()});

    // Excel files, from the folder of the current file; cancelling keeps the file.
    console.setFileType(ImportConsole::FileType::Excel);
    f.ui.files.push_back(std::nullopt);
    console.chooseFile();
    EXPECT_EQ(f.ui.fileRequests[1].filter,
              QStringLiteral("File Excel (*.xls, *.xlsx, *.ods)|*.XLS;*.XLSX;*.ODS"));
    // The starting folder is now the current file's folder, with its trailing separator.
    EXPECT_EQ(f.ui.fileRequests[1].initialFolder, f.installation.home() + QStringLiteral("import/"));
    EXPECT_EQ(console.fileName(), f.installation.home() + QStringLiteral("import/a.csv"));

    // The acquisition's temporary files go; names it did not use are skipped.
    const QString first = f.installation.home() + QStringLiteral("temp/a.tmp");
    const QString second = f.installation.home() + QStringLiteral("temp/b.tmp");
    for (const QString& name : {first, second}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The empty entry in the middle is skipped, and both real files are removed.
    console.deleteTemporaryFiles({first, QString(), second});
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
}

// The stored editor path points at a missing file. So the first openEditor warns, asks for the
// executable, stores the choice per user and runs it; later calls reuse the stored path until
// resetEditor clears it.
TEST(ImportConsole, TheEditorIsAskedForAgainWhenTheStoredOneIsGone) {
    test::ConsoleFixture f;
    const QString editor = writeEditor(f.installation.home());
    const QString arguments = f.installation.home() + QStringLiteral("argomenti.txt");
    f.setPerUser(QStringLiteral("EseguibileWordPad"),
                 f.installation.home() + QStringLiteral("non-esiste/editor"));
    ImportConsole console(f.dataModule, f.ui);
    // Blanks and shell characters stay inside the one argument.
    const QString file = f.installation.home() + QStringLiteral("import/file con spazi; $(rm -rf x).csv");
    // The generated file becomes the console's current file, the one the editor is started on.
    console.placeGeneratedFile(file);

    f.ui.files.push_back(editor);
    console.openEditor();
    EXPECT_EQ(f.ui.messageTexts(),
              QStringList{QStringLiteral("Selezionare percorso file eseguibile wordpad")});
    EXPECT_EQ(f.perUser(QStringLiteral("EseguibileWordPad")), editor);
    // The console waited for the editor: what it wrote is already there.
    EXPECT_EQ(readAll(arguments), QStringLiteral("1|") + file);

    // Stored and present: no question.
    QFile::remove(arguments);
    // The script's earlier output was deleted, so reading it again proves the editor ran a second
    // time.
    console.openEditor();
    // Still one file request: the stored path was used without asking.
    EXPECT_EQ(f.ui.fileRequests.size(), 1u);
    EXPECT_EQ(readAll(arguments), QStringLiteral("1|") + file);

    console.resetEditor();
    EXPECT_EQ(f.ui.messageTexts().last(), QStringLiteral("Reset fatto"));
    EXPECT_TRUE(f.perUser(QStringLiteral("EseguibileWordPad")).isEmpty());
    // Asked again; cancelling starts nothing and stores nothing.
    QFile::remove(arguments);
    f.ui.files.push_back(std::nullopt);
    console.openEditor();
    // The reset made the console ask again, and the cancelled answer leaves the path empty and
    // runs nothing.
    EXPECT_EQ(f.ui.fileRequests.size(), 2u);
    EXPECT_FALSE(QFile::exists(arguments));
    EXPECT_TRUE(f.perUser(QStringLiteral("EseguibileWordPad")).isEmpty());
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

// Each open reads a global parameter that names a database and attaches to it; a missing parameter
// gives false, with no attachment and no message.
TEST(HostDatabases, OpensTheDatabasesTheGlobalParametersName) {
    test::ConsoleFixture f;
    HostDatabases host(*f.context);
    fb::Attachment warehouse, documents;
    ASSERT_TRUE(host.openWarehouse(warehouse));
    // The warehouse attachment is checked by reading its own ArchivioDispenser parameter, which
    // must equal the fixture's dispenser archive.
    EXPECT_EQ(globalParameter(warehouse, QStringLiteral("ArchivioDispenser")), f.dispenserArchive());
    ASSERT_TRUE(host.openDocuments(documents));
    EXPECT_EQ(QString::fromStdString(documents.database()),
              DemoInstallation(f.installation.home()).documentsDatabase());

    // Not set: nothing is opened, and nothing created in its place.
    f.setGlobal(QStringLiteral("ArchivioSol"), std::nullopt);
    fb::Attachment none;
    EXPECT_FALSE(host.openDocuments(none));
    EXPECT_FALSE(none.isConnected());
    EXPECT_TRUE(f.ui.messages.empty());
}
