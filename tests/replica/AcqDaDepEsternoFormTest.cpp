/*
 * Tests the depot acquisition screen in three parts: its title, buttons and log memo; a one-line
 * depot file imported and then transferred into the carton table; and the screen opened modally
 * from the import console. The fixture's scripted user supplies the picked files and the yes/no
 * answers, and records every message shown.
 */
#include "replica/ui/AcqDaDepEsternoForm.h"

#include "app/CorvelaneWiring.h"
#include "console/ui/ImportFileForm.h"
#include "tests/replica/DepotFixture.h"
#include "tests/support/PrintTo.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Finds a push button by object name. A miss records a non-fatal failure naming the button and
// returns null, so the caller can stop with one ASSERT.
QPushButton* button(QWidget& form, const char* name) {
    auto* b = form.findChild<QPushButton*>(QLatin1String(name));
    EXPECT_TRUE(b) << name;
    return b;
}

} // namespace

TEST(AcqDaDepEsternoForm, ImportsThePickedReportAndTransfersIt) {
    test::DepotFixture f;
    TAcqDaDepEsternoForm form(f.dataModule, &f.ui);
    EXPECT_EQ(form.windowTitle(),
              QStringLiteral("Acquisizione da deposito esterno - Utente: demo - Ditta: Demo S.r.l."));
    QPushButton* import = button(form, "ButtonImporta");
    QPushButton* transfer = button(form, "ButtonRiversa");
    QPushButton* close = button(form, "ButtonChiudi");
    ASSERT_TRUE(import && transfer && close);
    EXPECT_EQ(import->text(), QStringLiteral("Importa"));
    EXPECT_EQ(transfer->text(), QStringLiteral("Riversa da STO_COLLI_VIRT a CORVELANE"));
    EXPECT_EQ(close->text(), QStringLiteral("Chiudi"));
    EXPECT_TRUE(form.findChild<QPlainTextEdit*>(QStringLiteral("MemoLog")));

    // The scripted user hands back this one file at the form's file request and answers yes to the
    // single confirmation.
    f.ui.files = {f.writeFile(QStringLiteral("stock.csv"), {test::depotLine("P1", "A", "1", "05/03/2024")})};
    f.ui.answers = {true};
    import->click();
    // Exactly one file request shows that the import asked the user for the file instead of taking
    // a path.
    ASSERT_EQ(f.ui.fileRequests.size(), 1u);
    EXPECT_EQ(f.ui.messageTexts(), QStringList{"Import completato"});
    EXPECT_EQ(f.depotRows().size(), 1);

    transfer->click();
    // The lines are joined by CR. The one line has no exit date, so it counts as 1 entry and 0
    // exits.
    EXPECT_EQ(f.ui.messageTexts().last(),
              QStringLiteral("Elaborazione terminata\r\rAcquisite:\r- 1 entrate\r- 0 uscite"));
    // The serial parts "A" and "1" end up as barcode "A1", and the entry date 05/03/2024 lands in
    // INFO2D.
    EXPECT_EQ(f.rows("SELECT BARCODE_CLIENT, PROGRESSIVO, INFO2D FROM CORVELANE_COLLI"),
              QStringList{"A1|1|05/03/2024"});
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

// The console's "Acq. da deposito est." opens the screen modally over it.
TEST(AcqDaDepEsternoForm, OpensFromTheImportConsole) {
    test::DepotFixture f;
    TImportFileForm console(f.dataModule, CorvelaneWiring(), f.ui);
    QString title;
    // A zero-delay timer fires only once the event loop runs, which is inside the modal loop the
    // click below starts. It records the title and closes the form so that loop returns. If no
    // form is modal, the title stays empty and the final check fails.
    QTimer::singleShot(0, [&title] {
        auto* form = qobject_cast<TAcqDaDepEsternoForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        title = form->windowTitle();
        if (auto* close = form->findChild<QPushButton*>(QStringLiteral("ButtonChiudi")))
            close->click();
    });
    // The click blocks in the modal loop until the timer's callback closes the form.
    if (QPushButton* open = button(console, "Import_ButtonAcqDaDepositoEst"))
        open->click();
    EXPECT_EQ(title, QStringLiteral("Acquisizione da deposito esterno - Utente: demo - Ditta: Demo S.r.l."));
}
