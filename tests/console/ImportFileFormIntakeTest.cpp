#include "frame/console/ImportConsole.h"
#include "frame/console/ImportFileForm.h"
#include "tests/console/ConsoleFixture.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

void execute(const QString& database, const char* sql) {
    auto attachment = test::openDatabase(database);
    fb::Transaction t(*attachment);
    attachment->executeImmediate(t, sql);
    t.commit();
}

qint64 count(const QString& database, const char* select) {
    auto attachment = test::openDatabase(database);
    fb::Transaction t(*attachment);
    return fb::Statement(t, select).scalarInt();
}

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
    execute(f.installation.mainArchive(),
            "EXECUTE BLOCK AS BEGIN\n"
            "INSERT INTO CLIENTI (CODICE, CITTA, CAP, CODICEPAESE) VALUES ('C1', 'Milano', '20121', 'IT');\n"
            "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, CODICECLIENTE) VALUES (1, 'A', 7, 'C1');\n"
            "END");
    execute(f.dispenserArchive(),
            "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (1, 'DEMO', '7')");
    TImportFileForm form(f.dataModule, f.ui);

    click(form, "Import_ButtonRegolarizzaProvincie");
    EXPECT_TRUE(f.ui.memoLines.contains(QStringLiteral("- Clienti normalizzati: 1")));
    f.ui.memoLines.clear();
    form.console().setOption(ImportConsole::Option::RegolarizzaProvince, true);
    click(form, "Import_Corvelane_ButtonAcquisisci");
    EXPECT_EQ(f.ui.memoLines, (QStringList{QStringLiteral("Nessun cliente da elaborare"),
                                           QStringLiteral("Nessun corvelane da elaborare")}));
    // No file was chosen: the acquisition itself stopped at once.
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Selezionare un file")});
    f.ui.messages.clear();

    auto* field = form.findChild<QLineEdit*>(QStringLiteral("Annulla_Corvelane_EditCorvelaneName"));
    ASSERT_TRUE(field);
    click(form, "Annulla_Corvelane_ButtonAnnullaAcquisizione");
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Inserire un Corvelane Name")});
    EXPECT_EQ(form.focusWidget(), field);

    field->setText(QStringLiteral("A"));
    f.ui.answers.push_back(true);
    click(form, "Annulla_Corvelane_ButtonAnnullaAcquisizione");
    EXPECT_EQ(f.ui.messageTexts().last(), QStringLiteral("Annullamento effettuato"));
    EXPECT_EQ(count(f.installation.mainArchive(), "SELECT COUNT(*) FROM CORVELANE"), 0);
    EXPECT_EQ(count(f.dispenserArchive(), "SELECT COUNT(*) FROM PALLET_T"), 0);
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}
