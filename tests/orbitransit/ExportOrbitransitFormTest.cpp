/*
 * Opens the Orbitransit export screen through the application's entry point, on a test
 * installation holding one shipment waiting for export. The test then drives the form through its
 * buttons with a WatchingUser, which records whether the progress panel was visible at each
 * message. It checks four steps in turn: exporting without a file gives only a warning; the file
 * dialog fills the read-only edit, adding ".csv"; a cancelled dialog keeps the earlier choice; a
 * confirmed export writes the file with the panel hidden by the time the last message appears. The
 * panelShown record is never cleared, so it covers every message in the test.
 */
#include "orbitransit/ui/ExportOrbitransitForm.h"
#include "app/EntryPoints.h"
#include "frame/TabX.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// The user of the form: notes whether the progress panel showed while the question was asked
// and while each message came.
class WatchingUser : public test::ScriptedInteraction {
public:
    // The test sets panel and label before any message can arrive, because message dereferences
    // both.
    QWidget* panel = nullptr;
    QLabel* label = nullptr;
    std::vector<bool> panelShown;
    QStringList labels;

    // Visibility and label text are recorded first, and the message is then passed to the scripted
    // base, which stores it.
    void message(MessageKind kind, const QString& text) override {
        panelShown.push_back(panel->isVisible());
        labels << label->text();
        ScriptedInteraction::message(kind, text);
    }
};

} // namespace

TEST(ExportOrbitransitForm, ChoosesTheFileAndExportsBehindItsPanel) {
    test::TestInstallation installation;
    {
        auto archive = test::openDatabase(installation.mainArchive());
        fb::Transaction t(*archive);
        archive->executeImmediate(t, "INSERT INTO CORVELANE (ID, STATUSSPEDIZIONE, CUSTOMER_NAME) "
                                     "VALUES (1, 'IN ESPORTA', 'Negozio')");
        t.commit();
    }
    QPointer<QWidget> opened = openScreen(Screen::ExportOrbitransit, 1, 9);
    // qobject_cast gives null if the screen opened is not an export form, which the assertion
    // catches.
    auto* form = qobject_cast<TExportOrbitransitForm*>(opened.data());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Export per Orbitransit - Utente: demo - Ditta: Demo S.r.l."));
    auto* edit = form->findChild<QLineEdit*>(QStringLiteral("EditFile"));
    auto* panel = form->findChild<QWidget*>(QStringLiteral("PanelElab"));
    ASSERT_TRUE(edit && panel && form->findChild<QProgressBar*>(QStringLiteral("BarraProgresso")));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_FALSE(panel->isVisible());

    WatchingUser ui;
    ui.panel = panel;
    ui.label = form->findChild<QLabel*>(QStringLiteral("LabelElab"));
    form->setInteraction(ui);

    // Export without a file: the warning, nothing else.
    form->findChild<QPushButton*>(QStringLiteral("ButtonExport"))->click();
    EXPECT_EQ(
        ui.messageTexts(),
        QStringList{QStringLiteral("Indicare il percorso ed il nome del file da creare per l'esportazione")});

    const QString base = installation.home() + QStringLiteral("spedizioni");
    // The queued name has no extension. The form adds ".csv", as the check on the edit shows.
    ui.files.push_back(base);
    form->findChild<QPushButton*>(QStringLiteral("ButtonFile"))->click();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].title, QStringLiteral("Export file"));
    EXPECT_EQ(ui.fileRequests[0].mode, FileRequest::Mode::Save);
    EXPECT_EQ(edit->text(), base + QStringLiteral(".csv"));
    // std::nullopt plays a cancelled dialog.
    ui.files.push_back(std::nullopt);
    form->findChild<QPushButton*>(QStringLiteral("ButtonFile"))->click();
    EXPECT_EQ(edit->text(), base + QStringLiteral(".csv")) << "a cancelled dialog keeps the file";

    ui.messages.clear();
    // The queued true answers the confirmation question asked before exporting.
    ui.answers.push_back(true);
    form->findChild<QPushButton*>(QStringLiteral("ButtonExport"))->click();
    EXPECT_EQ(ui.questions.back(), QStringLiteral("Avviare l'esportazione di 1 spedizioni?"));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Esportazione completata")});
    // The first entry comes from the earlier no-file warning and the second from "Esportazione
    // completata". Both were shown with the panel hidden.
    EXPECT_EQ(ui.panelShown, (std::vector<bool>{false, false}))
        << "the panel is hidden before the last message";
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".csv")));

    form->findChild<QPushButton*>(QStringLiteral("ButtonChiudi"))->click();
    // The QPointer becomes null if closing deletes the form, so either a deleted or a hidden form
    // passes.
    EXPECT_TRUE(opened.isNull() || !opened->isVisible());
}
