/*
 * Exercises the "Import da Replica" screen as opened from the console's import form, and the
 * console-side steps before and after it. The first test replaces the console's dialog runner with
 * a lambda. The lambda checks the labels, works the screen by calling its slots and clicking its
 * buttons directly, then returns the form's result. The console should then hold the written file
 * as its file name. The second test drives ConsoleReplicaImport through its refusals and through
 * finish in two return modes. There, RecordingRunner stands in for the acquisition runner and logs
 * which acquisition is started.
 */
#include "replica/ui/ImportDaReplicaForm.h"

#include "app/CorvelaneWiring.h"
#include "console/AcquisitionRunner.h"
#include "console/ConsoleReplicaImport.h"
#include "console/ImportConsole.h"
#include "console/ui/ImportFileForm.h"
#include "settings/QMXGridModel.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/support/PrintTo.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Finds a widget by object name; when it is absent the failure is recorded with that name and null
// is returned.
template <class T> T* child(QWidget& form, const char* name) {
    auto* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

// Logs "hand-picked", or "replica" with the requested file, instead of acquiring, and returns
// empty results; province regularisation does nothing.
struct RecordingRunner : AcquisitionRunner {
    explicit RecordingRunner(QStringList& log) : m_log(log) {}
    AcquisitionResult runHandPicked(const AcquisitionRequest&) override {
        m_log << QStringLiteral("hand-picked");
        return {};
    }
    AcquisitionResult runReplicaGenerated(const AcquisitionRequest& request) override {
        m_log << QStringLiteral("replica ") + request.file;
        return {};
    }
    void regulariseProvinces(ImportConsole&) override {}
    QStringList& m_log;
};

// The console's "Import da Replica" on the demo: the screen previews, numbers, selects the
// number by double click and writes the file, which lands in the console's file field.
TEST(ImportDaReplicaForm, FromTheConsoleToTheFileField) {
    test::ConsoleFixture f;
    TImportFileForm console(f.dataModule, CorvelaneWiring(), f.ui);
    QString path;
    // The runner replaces running the dialog: the console hands the dialog over, and the lambda's
    // return value is taken as the dialog's result.
    console.setDialogRunner([&](QDialog& dialog) {
        auto& form = dynamic_cast<TImportDaReplicaForm&>(dialog);
        EXPECT_EQ(form.windowTitle(),
                  QStringLiteral("Import da Replica - Utente: demo - Ditta: Demo S.r.l."));
        // The demo holds five records over four shipments, so two of its records share a shipment.
        EXPECT_EQ(child<QLabel>(form, "LabelTotaleRecord")->text(), QStringLiteral("Totale record: 5"));
        EXPECT_EQ(child<QLabel>(form, "LabelTotaleSpedizioni")->text(),
                  QStringLiteral("Totale spedizioni: 4"));
        EXPECT_EQ(child<QLabel>(form, "LabelCodiceKtw")->text(),
                  QStringLiteral("Codice Ktw depositante: DM"));
        EXPECT_TRUE(child<QGroupBox>(form, "RadioModoRitorno")->isHidden()); // not Replica work
        EXPECT_EQ(form.grid().rowCount(), 5);

        // Double click: inclusion of the row's 71_Info3M, then the refreshed preview.
        child<QRadioButton>(form, "RadioModoDoppioClick1")->setChecked(true);
        // In double-click mode 1 the row's 71_Info3M is added to the inclusions; row 4 holds
        // SP-0004.
        form.doppioClick(4);
        EXPECT_EQ(child<QPlainTextEdit>(form, "MemoInclusioni")->toPlainText(), QStringLiteral("SP-0004"));

        // The prompt for the file number is replaced; the apostrophe in "NUM'1" checks that the
        // value survives quoting through assignment and back.
        form.setFileNumberInput(
            [](const QString&) { return std::optional<QString>(QStringLiteral("NUM'1")); });
        child<QPushButton>(form, "ButtonAssegnaFileNumber")->click();
        EXPECT_TRUE(f.ui.shown(QStringLiteral("Operazione completata")));

        // "Selezione file" takes the row's 01_FileNumber into the filter.
        child<QRadioButton>(form, "RadioModoDoppioClick0")->setChecked(true);
        // Mode 0 copies row 0's number into the file filter. The grid still shows 5 rows, so the
        // assignment numbered all five shown rows.
        form.doppioClick(0);
        EXPECT_EQ(child<QLineEdit>(form, "EditNumeroFile")->text(), QStringLiteral("NUM'1"));
        EXPECT_EQ(form.grid().rowCount(), 5);

        // "Reimposta aspetto base" forgets a widened column.
        form.grid().setColumnWidth(0, 333);
        // One Yes answers the reset question, whose text is checked next.
        f.ui.answers = {true};
        form.reimpostaAspettoBase();
        EXPECT_EQ(f.ui.questions.last(), QStringLiteral("Reimpostare l'aspetto base della griglia?"));
        EXPECT_NE(form.grid().layout()[0].width, 333);

        // Yes confirms the import. The file is written to the demo's replica folder, named after
        // the file number with the apostrophe kept, plus ".csv".
        f.ui.answers = {true};
        child<QPushButton>(form, "ButtonImport")->click();
        path = DemoInstallation(f.installation.home()).replicaFolder() + QStringLiteral("NUM'1.csv");
        return form.result();
    });
    // The click runs the whole lambda before returning, so path has been set by the time the
    // checks below run.
    child<QPushButton>(console, "Import_ButtonImportDaReplica")->click();
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_EQ(console.console().fileName(), path);
    // A file that arrives from the Replica screen is not flagged as chosen by hand.
    EXPECT_FALSE(console.console().fileChosenByHand());
    EXPECT_TRUE(f.ui.unexpected.isEmpty()) << f.ui.unexpected.join(' ').toStdString();
}

// What the console checks before the screen opens, and what it does once the file is written.
TEST(ConsoleReplicaImport, ChecksTheFolderAndTheConnectionThenHandsTheFileOn) {
    test::ConsoleFixture f;
    const QString folder = DemoInstallation(f.installation.home()).replicaFolder();
    // Each stop sets one setting, to nothing or to a folder that does not exist, and expects open
    // to fail with its outcome and message. The setting is then restored, so each stop is the only
    // bad setting in turn.
    const struct {
        const char* key;
        std::optional<QString> value;
        ConsoleReplicaImportResult::Outcome outcome;
        QString message;
    } stops[] = {
        {"DirFileReplica", std::nullopt, ConsoleReplicaImportResult::Outcome::NoFolder,
         "Manca l'impostazione della directory file Replica"},
        {"DirFileReplica", folder + "manca", ConsoleReplicaImportResult::Outcome::FolderMissing,
         "La directory file Replica \"" + folder + "manca\" non è stata trovata"},
        {"CodiceReplicaReplica", std::nullopt, ConsoleReplicaImportResult::Outcome::NotPrepared,
         "Errore: Impostare campi Codice replica nelle impostazioni"},
    };
    ImportConsole console(f.dataModule, f.ui);
    for (const auto& s : stops) {
        // The previous value is saved so the loop can put it back before the next stop.
        const QString before = f.context->ValoreTabX(QLatin1String(s.key), false);
        f.setGlobal(QLatin1String(s.key), s.value);
        f.ui.messages.clear();
        ConsoleReplicaImport step(console);
        EXPECT_FALSE(step.open(false)) << s.key;
        EXPECT_EQ(step.result().outcome, s.outcome) << s.key;
        EXPECT_EQ(f.ui.messageTexts(), QStringList{s.message}) << s.key;
        f.setGlobal(QLatin1String(s.key), before);
    }
    // A DSN that names no data source makes the open below fail at the connection, and the message
    // carries the driver's text after the fixed start.
    f.context->SettaValoreMTabX(QStringLiteral("ParametroConnReplica"),
                                QStringLiteral("DSN=ReplicaCheNonEsiste"), false);
    f.ui.messages.clear();
    ConsoleReplicaImport refused(console);
    EXPECT_FALSE(refused.open(true));
    EXPECT_EQ(refused.result().outcome, ConsoleReplicaImportResult::Outcome::NoConnection);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_TRUE(
        f.ui.messages[0].text.startsWith(QLatin1String("Impossibile stabilire la connessione a Replica:\r")));
    // The demo's own connection string is restored for the mode checks that follow.
    f.context->SettaValoreMTabX(QStringLiteral("ParametroConnReplica"),
                                DemoInstallation(f.installation.home()).replicaConnectionString(), false);

    // In Replica work the mode is kept and, but for Test1, the file is acquired at once.
    QStringList log;
    // With the runner replaced, an acquisition started by finish appears in log instead of
    // running.
    console.setAcquisitionRunner(std::make_unique<RecordingRunner>(log));
    f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("1"));
    // Test1 only keeps the file in the console; Test3 also acquires it at once through
    // runReplicaGenerated with the full path.
    const struct {
        ReplicaReturnMode mode;
        QStringList log;
    } modes[] = {
        {ReplicaReturnMode::Test1, {}},
        {ReplicaReturnMode::Test3, {"replica " + folder + "202403011200.csv"}},
    };
    for (const auto& m : modes) {
        log.clear();
        ConsoleReplicaImport step(console);
        const std::unique_ptr<ImportDaReplica> replica = step.open(false);
        ASSERT_TRUE(replica);
        f.ui.answers = {true};
        // One Yes confirms writing 202403011200.csv from all rows of that number, whatever their
        // read state.
        ASSERT_EQ(replica->ButtonImportClick({.numeroFile = "202403011200", .readFlag = ReplicaReadFlag::All}).outcome,
                  ReplicaImportResult::Outcome::Written);
        // finish stores the mode and the file name in the console in both modes; only the log
        // differs.
        step.finish(*replica, m.mode);
        EXPECT_EQ(console.replicaReturnMode(), int(m.mode));
        EXPECT_EQ(console.fileName(), folder + "202403011200.csv");
        EXPECT_EQ(log, m.log);
    }
}

} // namespace
