/*
 * Tests the warehouse-file section of the import form: its help page, its File button and field,
 * acquisition of a missing file, and the button that gets a file from a document selection dialog.
 * That dialog runs through a runner the test installs with setDialogRunner. This lets the test
 * reject it, or pick and confirm its first document, without a real modal loop. InboundFixture
 * supplies the sample documents the dialog lists.
 */
#include "console/ui/ImportFileForm.h"
#include "settings/QMXGridModel.h"
#include "settings/ui/QMXGrid.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/support/InboundFixture.h"
#include "warehouse/ui/DocSol.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvelane::test {
namespace {

// A missing button fails the test with its name and returns only from this helper.
void click(QWidget& form, const char* name) {
    auto* button = form.findChild<QPushButton*>(QLatin1String(name));
    ASSERT_TRUE(button) << name;
    button->click();
}

// The help page must match this layout text exactly: 29 numbered fields in two groups.
TEST(ImportFileFormStock, HelpShowsTheWarehouseFileLayout) {
    ConsoleFixture f;
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    click(form, "Magazzino_File_ButtonHelp");
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Help"));
    EXPECT_EQ(form.findChild<QPlainTextEdit*>(QStringLiteral("Help_MemoHelp"))->toPlainText(),
              QStringLiteral("Il tracciato riconosciuto dalla procedura è il seguente:\n"
                             "\n"
                             "01 Doc. Entrata   (Numero intero)\n"
                             "02 Date   (Data)\n"
                             "03 1 CMR Ref. File   (Alfanumerico max 10 car.)\n"
                             "04 2 CMR Ref. File   (Alfanumerico max 10 car.)\n"
                             "05 3 CMR Ref. File   (Alfanumerico max 10 car.)\n"
                             "06 1 Truck Ref.   (Alfanumerico max 10 car.)\n"
                             "07 2 Truck Ref.   (Alfanumerico max 10 car.)\n"
                             "08 3 Truck Ref.   (Alfanumerico max 10 car.)\n"
                             "09 Service   (Alfanumerico max 2 car.)\n"
                             "10 CMR Nr. Plt   (Numero intero)\n"
                             "11 CMR Nr. Crt   (Numero intero)\n"
                             "12 Verified Crt   (Numero intero)\n"
                             "13 Position   (Numero intero)\n"
                             "14 Pallet   (Alfanumerico max 15 car.)\n"
                             "15 Barcode Orseta   (Alfanumerico max 15 car.)\n"
                             "16 Order   (Alfanumerico max 10 car.)\n"
                             "17 Barcode 10   (Alfanumerico max 10 car.)\n"
                             "18 ZelkoCargo   (Alfanumerico max 10 car.)\n"
                             "\n"
                             "Ci sono poi degli ulteriori campi generalmente acquisiti da Depotrix:\n"
                             "\n"
                             "19 Model-Color   (Alfanumerico max 64 car.)\n"
                             "20 Assortment   (Alfanumerico max 64 car.)\n"
                             "21 Goods value   (Numero decimale)\n"
                             "22 Carrier   (Alfanumerico max 20 car.)\n"
                             "23 Volume   (Numero decimale)\n"
                             "24 Qty   (Numero decimale)\n"
                             "25 Weight   (Numero decimale)\n"
                             "26 Arrival   (Alfanumerico max 1 car.)\n"
                             "27 Sender Cli.   (Alfanumerico max 10 car.)\n"
                             "28 Sender For.   (Alfanumerico max 10 car.)\n"
                             "29 Type   (Alfanumerico max 10 car.)"));
}

// "File" fills the section's field, "Acquisisci" loads it; the file written by "Ottieni da
// Depotrix" takes the field's place.
TEST(ImportFileFormStock, TheSectionsFileFieldFollowsFileAndTheDocumentDialog) {
    ConsoleFixture f;
    // QTemporaryDir removes the folder and its files when the test ends.
    QTemporaryDir folder;
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    auto* field = form.findChild<QLineEdit*>(QStringLiteral("Import_Magazzino_EditFile"));
    ASSERT_TRUE(field);

    // The path is chosen but never created, which the acquisition below relies on.
    const QString chosen = folder.filePath(QStringLiteral("scelto.csv"));
    f.ui.files.push_back(chosen);
    click(form, "Magazzino_File_ButtonFile");
    EXPECT_EQ(field->text(), chosen);

    click(form, "Magazzino_File_ButtonAcquisisci");
    // Acquiring a file that does not exist stops with this one message.
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Il file impostato non esiste")});

    // The dialog closed without a file leaves the field as it was.
    form.setDialogRunner([](QDialog& dialog) {
        dialog.reject();
        return int(QDialog::Rejected);
    });
    click(form, "Magazzino_File_ButtonOttieniDaDepotrix");
    EXPECT_EQ(field->text(), chosen);

    // OK on the first document: its file becomes the section's.
    InboundFixture host(f.installation);
    host.addSamples();
    const QString written = folder.filePath(QStringLiteral("documento.csv"));
    // Picks row 0 of the documents grid, queues the save path the dialog asks for, and confirms;
    // returning the dialog's result lets the form see the acceptance.
    form.setDialogRunner([&](QDialog& dialog) {
        auto& selection = static_cast<DocSol&>(dialog);
        selection.documentsView().setCurrentIndex(selection.documentsGrid().index(0, 0));
        f.ui.files.push_back(written);
        selection.confirm();
        return selection.result();
    });
    click(form, "Magazzino_File_ButtonOttieniDaDepotrix");
    EXPECT_EQ(field->text(), written);
    // Confirming wrote the document's file at the given path.
    EXPECT_TRUE(QFile::exists(written));
}

} // namespace
} // namespace corvelane::test
