/*
 * Tests the pre-load dialog TPreLoadCorveLaneForm and QtPreLoadPresenter, the presenter that shows
 * that dialog modally and turns the button pressed into an outcome. The fixture opens a test
 * installation context driven by a scripted interaction, builds a data module on a fixed clock,
 * and creates and opens a dispenser database in the installation home. writeInput writes one
 * semicolon-separated line per shipment number and returns the PreLoadInput that names that file.
 * Each test runs PreLoadFile, checks which of ButtonSi, ButtonNo and ButtonChiudi are shown and
 * what MemoEsito says, then presses a button and checks the dialog result, the integrated file or
 * the session.
 */
#include "intake/ui/PreLoadCorveLaneForm.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/TabX.h"
#include "intake/ShipmentFields.h"
#include "intake/ui/QtPreLoadPresenter.h"
#include "platform/db/Attachment.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

PreLoadInput writeInput(const QString& path, const QStringList& shipments) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QString& shipment : shipments) {
        QStringList fields;
        // Every line carries ShipmentFields::Count empty fields, then fills four of them by
        // zero-based index. Index 2 is Shipment No [03], and indexes 9 and 30 put 1 in Quantity
        // [10] and Tot. Q.ty shipment [31], so the two agree.
        for (int i = 0; i < ShipmentFields::Count; ++i)
            fields << QString();
        fields[0] = QStringLiteral("F1");
        fields[2] = shipment;
        fields[9] = QStringLiteral("1");
        fields[30] = QStringLiteral("1");
        // No heading line is written, and skipFirstLine is left unset on the input.
        file.write(fields.join(QLatin1Char(';')).toLatin1() + "\r\n");
    }
    PreLoadInput input;
    // The file read and the file chosen are the same path, so the integrated file is written next
    // to it.
    input.fileToRead = input.chosenFile = path;
    input.cartonSign = QStringLiteral("ZK");
    return input;
}

class PreLoadFormTest : public ::testing::Test {
protected:
    // Members are built in declaration order: ui before context, and context and clock before
    // dataModule. Moving the fields would hand unbuilt objects to these constructors.
    PreLoadFormTest()
        : context(installation.openContext(ui)), clock(QDateTime(QDate(2024, 3, 6), QTime(9, 30))),
          dataModule(*context, clock) {
        Formats::applyModuleFormats();
        const QString path = installation.home() + QStringLiteral("dispenser.fdb");
        // The dispenser database is created before it is opened, so every test starts with an
        // empty registry.
        test::createDatabase(path, SchemaKind::Dispenser);
        dispenser = test::openDatabase(path);
    }

    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    std::unique_ptr<TTabXForm> context;
    test::FixedClock clock;
    TDataModuleCorvelane dataModule;
    std::unique_ptr<fb::Attachment> dispenser;
};

} // namespace

TEST_F(PreLoadFormTest, SiWritesTheIntegratedFileAndAccepts) {
    TPreLoadCorveLaneForm form(dataModule, *dispenser);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Pre-Load CorveLane - Utente: demo - Ditta: Demo S.r.l."));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LabelEsito"))->text(), QStringLiteral("Esito:"));

    ASSERT_TRUE(
        form.PreLoadFile(writeInput(installation.home() + QStringLiteral("spedizioni.csv"), {"10", "11"})));
    auto* yes = form.findChild<QPushButton*>(QStringLiteral("ButtonSi"));
    auto* no = form.findChild<QPushButton*>(QStringLiteral("ButtonNo"));
    auto* close = form.findChild<QPushButton*>(QStringLiteral("ButtonChiudi"));
    EXPECT_FALSE(yes->isHidden());
    EXPECT_FALSE(no->isHidden());
    EXPECT_TRUE(close->isHidden());
    EXPECT_EQ(yes->text(), QStringLiteral("&Si"));
    const QString memo = form.findChild<QPlainTextEdit*>(QStringLiteral("MemoEsito"))->toPlainText();
    EXPECT_TRUE(memo.startsWith(QStringLiteral("Verrà ora generata una versione del file integrata")))
        << memo.toStdString();

    yes->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The integrated file gets the first session's seven-digit prefix in front of the chosen
    // file's name.
    const QString integrated = installation.home() + QStringLiteral("0000001spedizioni.csv");
    EXPECT_EQ(form.preLoad().integratedFile(), integrated);
    EXPECT_TRUE(QFile::exists(integrated));
}

TEST_F(PreLoadFormTest, FailedPreLoadOffersOnlyChiudi) {
    TPreLoadCorveLaneForm form(dataModule, *dispenser);
    EXPECT_FALSE(
        form.PreLoadFile(writeInput(installation.home() + QStringLiteral("spedizioni.csv"), {"10", ""})));
    EXPECT_TRUE(form.findChild<QPushButton*>(QStringLiteral("ButtonSi"))->isHidden());
    auto* close = form.findChild<QPushButton*>(QStringLiteral("ButtonChiudi"));
    ASSERT_FALSE(close->isHidden());
    EXPECT_EQ(form.findChild<QPlainTextEdit*>(QStringLiteral("MemoEsito"))->toPlainText(),
              QStringLiteral("Il file non ha la colonna Shipment No [03] valorizzata per ogni riga"));
    close->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // A failed pre-load leaves the session at 0.
    EXPECT_EQ(form.preLoad().session(), 0);
}

// The presenter the console screen uses: the window, shown modally, answered by its buttons.
TEST_F(PreLoadFormTest, QtPresenterReportsTheButtonPressed) {
    // The pre-load runs before the window is shown and lets events through as it goes: the
    // button is pressed once the window is up.
    const auto press = [](const char* button) {
        // The presenter blocks in its modal loop, so a zero-interval timer keeps checking on each
        // pass of the event loop until the dialog is the active modal widget. It then stops
        // itself, deletes itself later because it has no parent, and clicks the named button.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, button] {
            auto* window = qobject_cast<TPreLoadCorveLaneForm*>(QApplication::activeModalWidget());
            if (!window)
                return;
            timer->stop();
            timer->deleteLater();
            window->findChild<QPushButton*>(QLatin1String(button))->click();
        });
        timer->start(0);
    };
    QtPreLoadPresenter presenter(nullptr);
    const QString file = installation.home() + QStringLiteral("spedizioni.csv");

    press("ButtonSi");
    // Pressing Si accepts, and the integrated file exists afterwards.
    auto result = presenter.present(dataModule, *dispenser, writeInput(file, {"10"}));
    EXPECT_EQ(result.outcome, PreLoadPresenter::Result::Outcome::Accepted);
    EXPECT_TRUE(QFile::exists(result.integratedFile));

    press("ButtonNo");
    // Pressing No declines, but the session created by the pre-load still has its number.
    result = presenter.present(dataModule, *dispenser, writeInput(file, {"11"}));
    EXPECT_EQ(result.outcome, PreLoadPresenter::Result::Outcome::Declined);
    EXPECT_GT(result.session, 0);

    press("ButtonChiudi");
    // The empty Shipment No makes the pre-load fail, so only Chiudi is shown and the outcome is
    // Failed.
    result = presenter.present(dataModule, *dispenser, writeInput(file, {"12", ""}));
    EXPECT_EQ(result.outcome, PreLoadPresenter::Result::Outcome::Failed);
}
