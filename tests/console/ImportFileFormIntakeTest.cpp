/*
 * Tests the import form's intake buttons through the ui fixture: province regularisation,
 * cancelling a file by its typed File Number, acquiring a chosen file up to the final question,
 * and the field layout help page. Each test fills the archives it needs with direct SQL and clicks
 * buttons by object name. It then checks the memo lines, messages and questions the fixture
 * recorded and counts the rows left in the archives.
 */
#include "console/ImportConsole.h"
#include "console/ui/ImportFileForm.h"
#include "intake/ShipmentFields.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/support/DatabaseQueries.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace corvelane;
using test::count;
using test::execute;

namespace {

// Finds a button by object name and clicks it; a missing button fails the test with its name, and
// the failed assertion returns only from this helper.
void click(QWidget& form, const char* name) {
    auto* button = form.findChild<QPushButton*>(QLatin1String(name));
    ASSERT_TRUE(button) << name;
    button->click();
}

} // namespace

// The console's buttons reach the shipment file intake: the regularisation (by its button
// and after "Acquisisci" with the option set) and the cancellation of the typed File Number.
TEST(ImportFileForm, RegularisesProvincesAndCancelsTheTypedFile) {
    test::ConsoleFixture f;
    // One client in Milano with its CAP and country, and shipment 1 ('A', PROG_NR 7) linked to it;
    // the dispenser holds pallet 1 under shipment number '7'.
    execute(f.installation.mainArchive(),
            "EXECUTE BLOCK AS BEGIN\n"
            "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE) VALUES ('C1', 'Milano', '20121', 'IT');\n"
            "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, CODICECLIENTE) VALUES (1, 'A', 7, 'C1');\n"
            "END");
    execute(f.dispenserArchive(),
            "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (1, 'DEMO', '7')");
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);

    click(form, "Import_ButtonRegolarizzaProvincie");
    // The button on its own normalises the one client.
    EXPECT_TRUE(f.ui.memoLines.contains(QStringLiteral("- Clienti normalizzati: 1")));
    f.ui.memoLines.clear();
    form.console().setOption(ImportConsole::Option::RegolarizzaProvince, true);
    click(form, "Import_Corvelane_ButtonAcquisisci");
    // Regularisation still runs when the acquisition stops, and finds nothing left because the
    // client was done above.
    EXPECT_EQ(f.ui.memoLines, (QStringList{QStringLiteral("Nessun cliente da elaborare"),
                                           QStringLiteral("Nessun corvelane da elaborare")}));
    // No file was chosen: the acquisition itself stopped at once.
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Selezionare un file")});
    f.ui.messages.clear();

    auto* field = form.findChild<QLineEdit*>(QStringLiteral("Annulla_Corvelane_EditCorvelaneName"));
    ASSERT_TRUE(field);
    // With the field empty, the button shows a message, puts focus on the field and cancels
    // nothing.
    click(form, "Annulla_Corvelane_ButtonAnnullaAcquisizione");
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Inserire un Corvelane Name")});
    EXPECT_EQ(form.focusWidget(), field);

    field->setText(QStringLiteral("A"));
    f.ui.answers.push_back(true);
    // A confirmed cancellation of 'A' removes the shipment from the main archive and the pallet
    // under its number '7' from the dispenser archive.
    click(form, "Annulla_Corvelane_ButtonAnnullaAcquisizione");
    EXPECT_EQ(f.ui.messageTexts().last(), QStringLiteral("Annullamento effettuato"));
    EXPECT_EQ(count(f.installation.mainArchive(), "CORVELANE"), 0);
    EXPECT_EQ(count(f.dispenserArchive(), "PALLET_T"), 0);
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

// "Acquisisci" on a chosen file: preparation, pre-load (answered Si), analysis, and the
// question, answered No.
TEST(ImportFileForm, AcquisisciRunsAChosenFileToTheQuestion) {
    test::ConsoleFixture f;
    const QString path = f.installation.home() + QStringLiteral("import/spedizioni.csv");
    {
        // Writes a header line, then one data line of ShipmentFields::Count fields split by
        // semicolons, each line ending in CRLF; only fields 0 (the File Number), 2, 8, 9 and 30
        // hold values.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QStringList fields;
        for (int i = 0; i < ShipmentFields::Count; ++i)
            fields << QString();
        fields[0] = QStringLiteral("DEMO-01");
        fields[2] = QStringLiteral("7");
        fields[8] = QStringLiteral("B7");
        fields[9] = QStringLiteral("1");
        fields[30] = QStringLiteral("1");
        file.write("File Number;Shipment No\r\n" + fields.join(QLatin1Char(';')).toLatin1() + "\r\n");
    }
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    // Skips the header line, so the single data line is read as the shipment.
    form.console().setOption(ImportConsole::Option::SaltaPrimaRiga, true);
    f.ui.files.push_back(path);
    click(form, "Import_Corvelane_ButtonFile");
    auto* field = form.findChild<QLineEdit*>(QStringLiteral("Import_Corvelane_EditFile"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), path);

    // reviewAnswers answers the pre-load step with yes; answers answers "Acquisire il file?" with
    // no.
    f.ui.reviewAnswers.push_back(true);
    f.ui.answers.push_back(false);
    click(form, "Import_Corvelane_ButtonAcquisisci");

    EXPECT_EQ(f.ui.questions, QStringList{QStringLiteral("Acquisire il file?")});
    EXPECT_EQ(f.ui.memoLines,
              (QStringList{QStringLiteral("Inizio analisi file"), QStringLiteral("Analisi file terminata")}));
    // The field now shows a prepared file whose name ends in 0000001spedizioni.csv, not the one
    // chosen.
    EXPECT_TRUE(field->text().endsWith(QStringLiteral("0000001spedizioni.csv")))
        << field->text().toStdString();
    EXPECT_EQ(form.console().lastFileNumber(), QStringLiteral("DEMO-01"));
    auto* skip = form.findChild<QCheckBox*>(QStringLiteral("Import_Corvelane_CheckSaltaPrimaRiga"));
    ASSERT_TRUE(skip);
    EXPECT_TRUE(skip->isChecked());
    // The analysis leaves one ERRORE row in the dispenser archive; with the question refused,
    // nothing reaches CORVELANE.
    EXPECT_EQ(count(f.dispenserArchive(), "STOSHIPMENTNOZELKO", "STATUS = 'ERRORE'"), 1);
    EXPECT_EQ(count(f.installation.mainArchive(), "CORVELANE"), 0);
    EXPECT_TRUE(f.ui.unexpected.isEmpty()) << f.ui.unexpected.join(QLatin1Char('|')).toStdString();
}

// "?" of the Corvelane section: the field table on the Help page, and back.
TEST(ImportFileForm, FileFormatOnTheHelpPage) {
    test::ConsoleFixture f;
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    auto* help = form.findChild<QPlainTextEdit*>(QStringLiteral("Help_MemoHelp"));
    ASSERT_TRUE(pages && help);
    // Text is placed first, so the check proves the button replaced it.
    help->setPlainText(QStringLiteral("prima"));
    click(form, "Import_Corvelane_ButtonHelpTracciato");
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Help"));
    const QStringList lines = help->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines, ShipmentFields::helpPage());
    // The page is four fixed lines plus one line for each field.
    EXPECT_EQ(lines.size(), 4 + ShipmentFields::Count);
    EXPECT_EQ(lines[0], QStringLiteral("Il tracciato riconosciuto dalla procedura è il seguente:"));
    // The close button returns to the Import page.
    click(form, "Help_ButtonChiudi");
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Import"));
}
