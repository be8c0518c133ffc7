// The carton export dialog and the barcode log selection, driven like a user would, offscreen.

#include "export/ui/ExportCorveLaneForm.h"
#include "export/ui/SelLogBarcodeGenForm.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/TabX.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "settings/QMXGridModel.h"
#include "settings/ui/QMXGrid.h"
#include "tests/support/FixedClock.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

template <typename T> T* child(QWidget& form, const char* name) {
    T* widget = form.findChild<T*>(QString::fromLatin1(name));
    // Looks the widget up by its object name. A miss records a non-fatal failure that names the
    // widget and returns nullptr, so later checks in the same test still run.
    EXPECT_TRUE(widget) << name;
    return widget;
}

// Each test gets a connected installation and a data module on the fixed clock. It also gets one
// extra barcode log row and a shipment holding the two cartons of that row's range.
class ExportDialog : public ::testing::Test {
protected:
    void SetUp() override {
        Formats::applyModuleFormats();
        // The context reports through the scripted interaction, so every message, question, file
        // choice and progress value lands in `ui` for the tests to read.
        context = installation.openContext(ui);
        ASSERT_TRUE(context->IBDatabase1().isConnected());
        dataModule = std::make_unique<TDataModuleCorvelane>(*context, clock);
        // A later assignment than the demo's, and the cartons of both.
        fb::Transaction t(context->IBDatabase1());
        // The statements share one transaction and are committed together at the end.
        // CURRENT_TIMESTAMP + 1 dates the new log row one day later, so it is the newest and gives
        // the DM0000010–DM0000011 range the dialog opens with.
        for (const char* sql :
             {"INSERT INTO LOG_GEN_BARCODE (ID, DATA_ORA, OPERATORE, BARCODE_INIZIO, BARCODE_FINE) VALUES "
              "(GEN_ID(ID_LOG_GEN_BARCODE_COUNTER, 1), CURRENT_TIMESTAMP + 1, 1, 'DM0000010', 'DM0000011')",
              "INSERT INTO CORVELANE (ID, CORVELANE_NAME, EXTRA_REF_ORD) VALUES (1, 'F1', 'E1')",
              "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (1, 1, "
              "'DM0000010')",
              "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO, CODICE10_ORSETA) VALUES (1, 2, "
              "'DM0000011')"}) {
            fb::Statement s(t, sql);
            s.execute();
        }
        // Without this commit, the form's own transactions would not see the rows.
        t.commit();
    }

    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    test::FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
    // Members are destroyed in reverse order, so the data module goes before the context it was
    // built on. The context goes before `ui` and the installation.
    std::unique_ptr<TTabXForm> context;
    std::unique_ptr<TDataModuleCorvelane> dataModule;
    test::TestFolder out;
};

} // namespace

TEST_F(ExportDialog, OpensWithTheStoredFolderAndTheNewestRange) {
    ASSERT_TRUE(context->SettaValoreTabX(QStringLiteral("DirExpCorveLane"), out.path(), true));
    TExportCorveLaneForm form(*dataModule);
    form.setInteraction(ui);
    form.show();

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Export CorveLane - Utente: demo - Ditta: Demo S.r.l."));
    EXPECT_EQ(child<QLineEdit>(form, "EditDirDest")->text(), out.path());
    EXPECT_EQ(child<QLineEdit>(form, "EditBarcodeInizio")->text(), QStringLiteral("DM0000010"));
    EXPECT_EQ(child<QLineEdit>(form, "EditBarcodeFine")->text(), QStringLiteral("DM0000011"));
    // The file name field accepts at most 64 characters.
    EXPECT_EQ(child<QLineEdit>(form, "EditNomeFile")->maxLength(), 64);
    // The progress bar stays hidden until an export runs.
    EXPECT_FALSE(child<QProgressBar>(form, "BarraProgresso")->isVisible());
    EXPECT_TRUE(child<QCheckBox>(form, "CheckSplitCSV")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(form, "CheckSplitPDF")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(form, "CheckEditaReport")->isChecked());
    EXPECT_EQ(child<QCheckBox>(form, "CheckSplitPDF")->text(),
              QStringLiteral("Opzione SPLIT in base a campo 30 EXTRA REF ORD per PDF"));

    // The export items follow the file type; the chosen item stays.
    const auto texts = [&] {
        // Each call reads the captions again, so it shows the labels as they are after each click.
        return QStringList{child<QRadioButton>(form, "RadioTipoExport0")->text(),
                           child<QRadioButton>(form, "RadioTipoExport1")->text(),
                           child<QRadioButton>(form, "RadioTipoExport2")->text(),
                           child<QCheckBox>(form, "CheckSplitCSV")->text()};
    };
    EXPECT_TRUE(child<QRadioButton>(form, "RadioTipoFile0")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(form, "RadioTipoExport2")->isChecked());
    EXPECT_EQ(texts(), (QStringList{"Solo CSV", "Solo PDF etic.", "CSV e PDF",
                                    "Opzione SPLIT in base a campo 30 EXTRA REF ORD per CSV"}));
    // Text only is chosen before the file type changes. This shows a type switch relabels the
    // items but keeps the selection.
    child<QRadioButton>(form, "RadioTipoExport0")->click();
    child<QRadioButton>(form, "RadioTipoFile1")->click();
    EXPECT_EQ(texts(), (QStringList{"Solo XLS", "Solo PDF etic.", "XLS e PDF",
                                    "Opzione SPLIT in base a campo 30 EXTRA REF ORD per XLS"}));
    EXPECT_TRUE(child<QRadioButton>(form, "RadioTipoExport0")->isChecked());
    // The request is built from the widgets, so it reflects both clicks: Excel and text only.
    EXPECT_EQ(form.request().fileType, ExportCorveLaneRequest::FileType::Excel);
    EXPECT_EQ(form.request().kind, ExportCorveLaneRequest::Kind::Text);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExportDialog, PicksTheFolderAndStoresItForTheUserOnClose) {
    // No folder is stored in this test, so the field opens empty.
    TExportCorveLaneForm form(*dataModule);
    form.setInteraction(ui);
    EXPECT_EQ(child<QLineEdit>(form, "EditDirDest")->text(), QString());

    // An empty field starts the choice in the program's folder.
    ui.files = {out.path()};
    // Clicking pops the next answer queued in `ui.files` and records the request it was asked.
    child<QPushButton>(form, "ButtonDirDest")->click();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].mode, FileRequest::Mode::Folder);
    EXPECT_EQ(ui.fileRequests[0].title, QStringLiteral("Selezione percorso"));
    // While the field is empty, the choice starts in the installation folder.
    EXPECT_EQ(ui.fileRequests[0].initialFolder, context->installationFolder());
    EXPECT_EQ(child<QLineEdit>(form, "EditDirDest")->text(), out.path());
    // Then in the folder of the field; a cancelled choice changes nothing.
    ui.files = {std::nullopt};
    child<QPushButton>(form, "ButtonDirDest")->click();
    EXPECT_EQ(ui.fileRequests[1].initialFolder, out.path());
    EXPECT_EQ(child<QLineEdit>(form, "EditDirDest")->text(), out.path());

    // The focus buttons.
    child<QPushButton>(form, "ButtonNomeFile")->click();
    EXPECT_EQ(form.focusWidget(), child<QLineEdit>(form, "EditNomeFile"));
    child<QPushButton>(form, "ButtonBarcodeFine")->click();
    EXPECT_EQ(form.focusWidget(), child<QLineEdit>(form, "EditBarcodeFine"));

    // Closing the form stores the field's folder in the per-user setting. The count below proves
    // no global row (UTENTE NULL) was written.
    child<QPushButton>(form, "ButtonChiudi")->click();
    EXPECT_EQ(context->ValoreTabX(QStringLiteral("DirExpCorveLane"), true), out.path());
    fb::Transaction t(context->IBDatabase1());
    fb::Statement global(t, "SELECT COUNT(*) FROM TABX WHERE NOME = 'DirExpCorveLane' AND UTENTE IS NULL");
    EXPECT_EQ(global.scalarInt(), 0);
}

TEST_F(ExportDialog, TheLogSelectionLoadsTheRangeOfTheChosenRow) {
    TExportCorveLaneForm form(*dataModule);
    form.setInteraction(ui);
    int shown = 0;
    // The runner replaces the modal run. It is called each time the log dialog would be shown, and
    // its return value plays the part of the dialog's exec result.
    form.setDialogRunner([&](QDialog& dialog) {
        ++shown;
        auto& log = static_cast<TSelLogBarcodeGenForm&>(dialog);
        EXPECT_EQ(log.windowTitle(), QStringLiteral("Selezione log generazione barcode"));
        // There are two rows: the demo's log and the one added in SetUp.
        EXPECT_EQ(log.grid().rowCount(), 2);
        EXPECT_EQ(log.grid().CodiceSituazione(), TDataModuleCorvelane::CodiceSituazione3);
        // The rows by ID: the demo's first.
        log.selectRow(0);
        EXPECT_EQ(log.selectedId(), std::optional<qint64>(1));
        // The first showing is cancelled, so the fields keep the newest range. The second is
        // confirmed, so they take row 0's range.
        if (shown == 1) {
            child<QPushButton>(log, "ButtonCancel")->click();
        } else {
            child<QPushButton>(log, "ButtonOK")->click();
        }
        return log.result();
    });
    child<QPushButton>(form, "ButtonConsultaLog")->click();
    EXPECT_EQ(child<QLineEdit>(form, "EditBarcodeInizio")->text(), QStringLiteral("DM0000010"));
    child<QPushButton>(form, "ButtonConsultaLog")->click();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(child<QLineEdit>(form, "EditBarcodeInizio")->text(), QStringLiteral("DM0000001"));
    EXPECT_EQ(child<QLineEdit>(form, "EditBarcodeFine")->text(), QStringLiteral("DM0000005"));
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ExportDialog, GeneraExportWritesTheFilesWithTheBarWhileItRuns) {
    TExportCorveLaneForm form(*dataModule);
    form.setInteraction(ui);
    form.show();
    child<QLineEdit>(form, "EditDirDest")->setText(out.path());
    child<QLineEdit>(form, "EditNomeFile")->setText(QStringLiteral("Colli"));
    // The Text-only item is chosen, so only a CSV file is expected.
    child<QRadioButton>(form, "RadioTipoExport0")->click();

    // A check that fails: its warning, nothing written.
    child<QLineEdit>(form, "EditBarcodeFine")->clear();
    child<QPushButton>(form, "ButtonGeneraExport")->click();
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Specificare un range di barcode per l'export")});

    ui.messages.clear();
    child<QLineEdit>(form, "EditBarcodeFine")->setText(QStringLiteral("DM0000011"));
    // The queued answer `true` confirms the question about the record count.
    ui.answers = {true};
    child<QPushButton>(form, "ButtonGeneraExport")->click();
    // The count is 2: the cartons DM0000010 and DM0000011 inserted in SetUp.
    EXPECT_EQ(ui.questions.back(),
              QStringLiteral("Generare l'export per i 2 record individuati nel range specificato?"));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Export generato")});
    ASSERT_TRUE(form.lastResult());
    // CSV split is on by default, so the file is named name + "_" + the shipment's key. Both
    // cartons belong to shipment E1, giving one file, Colli_E1.CSV.
    EXPECT_EQ(form.lastResult()->files, QStringList{out.path() + QStringLiteral("Colli_E1.CSV")});
    EXPECT_TRUE(QFile::exists(out.path() + QStringLiteral("Colli_E1.CSV")));
    // Progress starts at 0 and ends at -1. After that the bar is hidden and the button is enabled
    // again.
    EXPECT_EQ(ui.progressValues.front(), 0);
    EXPECT_EQ(ui.progressValues.back(), -1);
    EXPECT_FALSE(child<QProgressBar>(form, "BarraProgresso")->isVisible());
    EXPECT_TRUE(child<QPushButton>(form, "ButtonGeneraExport")->isEnabled());
}
