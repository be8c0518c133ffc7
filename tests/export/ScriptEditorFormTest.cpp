// "Componi script" and the guided script editor driven like a user would, offscreen, on the demo
// installation's main archive.

#include "export/ui/ScriptEditorForm.h"
#include "export/ConversionScript.h"
#include "export/ui/ConvFileForm.h"
#include "export/ui/SceltaWizardForm.h"
#include "export/ui/ScriptLayoutGrid.h"
#include "frame/TabX.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

using namespace corvelane;
using Field = TScriptLayout::Field;

namespace {

// Overwrites the file with exactly these bytes. ASSERT_TRUE returns only from this helper when the
// open fails, so the calling test keeps running and its later checks on the file report the
// failure.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives "(missing)" when the file cannot be opened. That keeps a missing script apart from an
// empty one, which reads as "". The free-editing step relies on this to see that an empty script
// was created.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Finds a widget anywhere under the form by its objectName. When none matches, the failure names
// the object and the helper returns null.
template <typename T> T* child(QWidget& form, const char* name) {
    T* widget = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

// Sends a key press and its release straight to the widget, as a user would. Pass the text for
// keys such as Space, which toggle check boxes and list items only when the event carries " ".
void press(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
    // The grid commits some editors a moment later.
    QApplication::processEvents();
}

// The demo installation with a table PROVA in its main archive and an origin file with a heading.
class EditorFixture : public testing::Test {
protected:
    // The inner scope commits PROVA and drops its attachment and transaction before the
    // installation's context is opened on the same archive. The origin file has a heading line and
    // one data line, both ending in CRLF.
    void SetUp() override {
        {
            const auto archive = test::openDatabase(installation.mainArchive());
            fb::Transaction t(*archive);
            // The three column kinds drive the grid rules checked below. VARCHAR(10) is
            // alphanumeric with size 10, which bounds the range spin boxes. INTEGER is numeric and
            // DATE is a date.
            archive->executeImmediate(t, "CREATE TABLE PROVA (CODICE VARCHAR(10), QTA INTEGER, DATA DATE)");
            t.commit();
        }
        context = installation.openContext(ui);
        origin = installation.home() + QStringLiteral("ordini.csv");
        script = installation.home() + QStringLiteral("ordini.conf");
        // Three heading fields, so the origin drop-down has four entries: "No origine" first, then
        // these names.
        writeFile(origin, "Codice;Descrizione articolo;Data\r\nA1;Scarpa bassa;01/02/2024\r\n");
    }

    // Owns the home folder that holds the origin, the script and the files written by the tests.
    test::TestInstallation installation;
    // Records every message shown and supplies the scripted answers to questions.
    test::ScriptedInteraction ui;
    // Its IBDatabase1() is the archive the script editors read their tables from.
    std::unique_ptr<TTabXForm> context;
    QString origin;
    QString script;
};

// The user puts the grid on the cell and presses a key that opens its editor; the editor, or
// null when none opened.
template <typename T = QWidget>
T* openEditor(QTableView* grid, const QModelIndex& index, int key = Qt::Key_F2) {
    // Moving the current index first makes the key act on that cell, as a user would do it.
    grid->setCurrentIndex(index);
    press(grid, key);
    // qobject_cast gives null both when no editor opened and when the editor is of another type
    // than T.
    return qobject_cast<T*>(grid->indexWidget(index));
}

} // namespace

// The form is built with the flag set to true, and in that case the origin list below shows the
// heading's names rather than numbered columns.
TEST_F(EditorFixture, GridFollowsTheEditingRules) {
    TScriptEditorForm form(ui, context->IBDatabase1(), origin, true, script);
    ASSERT_TRUE(form.load());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Wizard composizione file .conf per la conversione"));
    auto* tables = child<QComboBox>(form, "ComboTabella");
    ASSERT_GE(tables->findText(QStringLiteral("PROVA")), 0);
    tables->setCurrentIndex(tables->findText(QStringLiteral("PROVA")));

    auto* grid = child<QTableView>(form, "GridTracciato");
    QAbstractItemModel* model = grid->model();
    // One layout row for each PROVA column, in table order: CODICE, QTA, DATA.
    ASSERT_EQ(model->rowCount(), 3);
    auto* reference = child<QTableWidget>(form, "GridTabella");
    ASSERT_EQ(reference->rowCount(), 3);
    EXPECT_EQ(reference->item(0, 1)->text(), QStringLiteral("VARCHAR(10)"));
    EXPECT_EQ(reference->item(1, 1)->text(), QStringLiteral("INTEGER"));
    // The size is used for bounds but is not shown as a column.
    EXPECT_TRUE(grid->isColumnHidden(int(Field::Dimensione)));
    // The origin column is 1.3 times as wide as the widest origin name, rounded up. For example,
    // if the name's advance is 140 px, the width is ceil(182) = 182.
    EXPECT_EQ(
        grid->columnWidth(int(Field::Origine)),
        int(std::ceil(1.3 * grid->fontMetrics().horizontalAdvance(QStringLiteral("Descrizione articolo")))));
    auto cell = [&](int row, Field f) { return model->index(row, int(f)); };
    auto grey = [&](int row, Field f) {
        // A cell counts as closed when its background is the model's disabled colour.
        return cell(row, f).data(Qt::BackgroundRole).value<QColor>() == TracciatoTableModel::disabledColour();
    };

    // No origin yet: the range is grey, empty and closed.
    EXPECT_TRUE(grey(0, Field::IntervalloInizio));
    EXPECT_FALSE(cell(0, Field::IntervalloInizio).data().isValid());
    // Without the user-checkable flag, the word-rule check box cannot be toggled.
    EXPECT_FALSE(cell(0, Field::NoBlankIni).flags() & Qt::ItemIsUserCheckable);
    // No key opens an editor on a closed cell, so openEditor returns null.
    EXPECT_FALSE(openEditor(grid, cell(0, Field::IntervalloInizio)));

    // The origin from its drop-down list.
    auto* origins = openEditor<QComboBox>(grid, cell(0, Field::Origine));
    ASSERT_TRUE(origins);
    // "No origine" plus the three heading columns.
    ASSERT_EQ(origins->count(), 4);
    EXPECT_EQ(origins->itemText(0), QStringLiteral("No origine"));
    EXPECT_EQ(origins->itemText(2), QStringLiteral("Descrizione articolo"));
    origins->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the test emits it as a user's pick would. Only
    // then does the grid commit the choice.
    Q_EMIT origins->activated(2);
    // The layout stores the origin's index (2), not its name.
    EXPECT_EQ(form.layout().TabTracciato()[0].Origine, 2);
    EXPECT_EQ(cell(0, Field::Origine).data().toString(), QStringLiteral("Descrizione articolo"));
    EXPECT_FALSE(grey(0, Field::IntervalloInizio));
    // Choosing an origin closes the constant. Origin and constant exclude each other.
    EXPECT_TRUE(grey(0, Field::Costante));
    EXPECT_FALSE(cell(0, Field::Costante).flags() & Qt::ItemIsEditable);
    // The word rules stay closed because there is no range yet.
    EXPECT_FALSE(cell(0, Field::PrimaParolaIntera).flags() & Qt::ItemIsUserCheckable);

    // The range from its spin boxes, bounded by the column's size.
    auto* start = openEditor<QSpinBox>(grid, cell(0, Field::IntervalloInizio));
    ASSERT_TRUE(start);
    // The start can be at most the column's size, which is 10 for CODICE VARCHAR(10).
    EXPECT_EQ(start->maximum(), 10);
    start->setValue(3);
    press(start, Qt::Key_Return);
    EXPECT_EQ(form.layout().TabTracciato()[0].IntervalloInizio, 3);
    // A start alone does not open the word rules; a length is needed too.
    EXPECT_FALSE(cell(0, Field::PrimaParolaIntera).flags() & Qt::ItemIsUserCheckable);
    auto* length = openEditor<QSpinBox>(grid, cell(0, Field::IntervalloFine));
    ASSERT_TRUE(length);
    // The length is bounded by what remains after the start: 10 - 3 + 1 = 8 characters, positions
    // 3 through 10.
    EXPECT_EQ(length->maximum(), 8);
    length->setValue(4);
    press(length, Qt::Key_Return);
    EXPECT_EQ(form.layout().TabTracciato()[0].IntervalloFine, 4);

    // With a whole range the word rules open; space toggles them.
    grid->setCurrentIndex(cell(0, Field::PrimaParolaIntera));
    // Space on a checkable cell toggles it, and the toggle lands in the layout row as well as in
    // the check state shown.
    press(grid, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(form.layout().TabTracciato()[0].PrimaParolaIntera);
    EXPECT_EQ(cell(0, Field::PrimaParolaIntera).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // A constant: yellow, and the origin closed; Down goes to the next row.
    auto* constant = openEditor<QLineEdit>(grid, cell(1, Field::Costante), Qt::Key_Return);
    ASSERT_TRUE(constant);
    constant->setText(QStringLiteral("5"));
    // Down both commits the text and moves the current cell one row down in the same column.
    press(constant, Qt::Key_Down);
    EXPECT_EQ(form.layout().TabTracciato()[1].Costante, QStringLiteral("5"));
    EXPECT_EQ(grid->currentIndex(), cell(2, Field::Costante));
    // A cell holding a constant is highlighted rather than greyed.
    EXPECT_EQ(cell(1, Field::Costante).data(Qt::BackgroundRole).value<QColor>(),
              TracciatoTableModel::highlightColour());
    EXPECT_TRUE(grey(1, Field::Origine));
    // With a constant set, the origin cell is both greyed and read-only.
    EXPECT_FALSE(cell(1, Field::Origine).flags() & Qt::ItemIsEditable);

    // The origin list shows the used column in yellow.
    origins = openEditor<QComboBox>(grid, cell(2, Field::Origine));
    ASSERT_TRUE(origins);
    // Origin 2 is highlighted in the list because row 0 uses it. Origin 1 is used by no row, so it
    // has no background at all.
    EXPECT_EQ(origins->itemData(2, Qt::BackgroundRole).value<QColor>(),
              TracciatoTableModel::highlightColour());
    EXPECT_FALSE(origins->itemData(1, Qt::BackgroundRole).isValid());
    // Escape closes the list without changing row 2.
    press(origins, Qt::Key_Escape);

    // Another type from the type editor: the range goes with it.
    auto* tipo = openEditor<TipoCellEditor>(grid, cell(0, Field::Tipo), Qt::Key_Return);
    ASSERT_TRUE(tipo);
    EXPECT_EQ(tipo->value(), QChar(u'A'));
    // Return on the editor's focus proxy opens its list of the three types.
    press(tipo->focusProxy(), Qt::Key_Return);
    EXPECT_TRUE(tipo->list()->isVisible());
    EXPECT_EQ(tipo->list()->count(), 3);
    EXPECT_EQ(tipo->list()->item(2)->text(), QStringLiteral("N - Numerico"));
    tipo->list()->setCurrentRow(2);
    // Space on the list picks the current row, 'N'.
    press(tipo->list(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(form.layout().TabTracciato()[0].Tipo, QChar(u'N'));
    // A numeric type has no size for a range, so the start is cleared and the range cell is greyed
    // again.
    EXPECT_EQ(form.layout().TabTracciato()[0].IntervalloInizio, 0);
    EXPECT_TRUE(grey(0, Field::IntervalloInizio));
    // None of the steps above showed a message.
    EXPECT_TRUE(ui.messages.empty());
}

// Starts from a script file with known content. Every refused Ok can then be checked to leave that
// content as it was.
TEST_F(EditorFixture, OkWritesOnlyAScriptTheEngineReads) {
    writeFile(script, "vecchio script");
    {
        TScriptEditorForm form(ui, context->IBDatabase1(), origin, false, script);
        ASSERT_TRUE(form.load());
        form.show();
        // No table, no rows.
        child<QPushButton>(form, "ButtonOk")->click();
        EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Nessun tracciato impostato")});
        EXPECT_TRUE(form.isVisible());

        form.chooseTable(QStringLiteral("PROVA"));
        ASSERT_TRUE(form.layout().setOrigine(0, 1));
        // QTA is numeric and "1.5" uses a dot. The same value with a comma is accepted further
        // down.
        ASSERT_TRUE(form.layout().setCostante(1, QStringLiteral("1.5")));
        ui.messages.clear();
        child<QPushButton>(form, "ButtonOk")->click();
        EXPECT_EQ(ui.messageTexts(),
                  QStringList{QStringLiteral("Riga 2 (QTA): la costante \"1.5\" non è un numero")});
        // The grid moves to the offending row, index 1, which the message reports as "Riga 2".
        EXPECT_EQ(child<QTableView>(form, "GridTracciato")->currentIndex().row(), 1);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(readFile(script), "vecchio script");

        // "Cancel" leaves the script as it was.
        child<QPushButton>(form, "ButtonCancel")->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(readFile(script), "vecchio script");
    }

    // A script that cannot be written: the reason shown, the window open.
    const QString blocked = installation.home() + QStringLiteral("bloccato.conf");
    // The script path is made a directory so that writing the script fails.
    ASSERT_TRUE(QDir().mkpath(blocked));
    // The file inside shows that the failed write left the directory's content alone.
    writeFile(blocked + QStringLiteral("/dentro"), "intatto");
    TScriptEditorForm failing(ui, context->IBDatabase1(), origin, false, blocked);
    ASSERT_TRUE(failing.load());
    failing.show();
    failing.chooseTable(QStringLiteral("PROVA"));
    ui.messages.clear();
    child<QPushButton>(failing, "ButtonOk")->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    // Only the prefix, the path, the colon and the CR are fixed. The text after them is the
    // system's reason and is not checked.
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Errore durante la scrittura dello script ") +
                                               blocked + QStringLiteral(":\r")))
        << ui.messages[0].text.toStdString();
    EXPECT_TRUE(failing.isVisible());
    EXPECT_EQ(readFile(blocked + QStringLiteral("/dentro")), "intatto");
    // No file whose name contains ".tmp" is left in the home folder, hidden or not.
    EXPECT_EQ(QDir(installation.home()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tmp")),
              QStringList());

    TScriptEditorForm form(ui, context->IBDatabase1(), origin, false, script);
    ASSERT_TRUE(form.load());
    form.show();
    form.chooseTable(QStringLiteral("PROVA"));
    ASSERT_TRUE(form.layout().setOrigine(0, 1));
    // "1,5" passes the numeric check that refused "1.5".
    ASSERT_TRUE(form.layout().setCostante(1, QStringLiteral("1,5")));
    // DATA takes origin 3, so every row has either an origin or a constant.
    ASSERT_TRUE(form.layout().setOrigine(2, 3));
    ui.messages.clear();
    child<QPushButton>(form, "ButtonOk")->click();
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('\n').toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // "[CSV]" comes first, then one line per row: number, column, origin index or the quoted
    // constant, type, and a trailing separator. The lines are joined by CRLF, with none after the
    // last.
    EXPECT_EQ(readFile(script), "[CSV]\r\n1;CODICE;1;A;\r\n2;QTA;'1,5';N;\r\n3;DATA;3;D;");
}

TEST_F(EditorFixture, ComponiScriptFromTheConversionDialog) {
    TConvFileForm form(context.get());
    form.setInteraction(ui);
    QStringList dialogs;
    std::deque<std::function<int(QDialog&)>> plays;
    // Stands in for running each modal dialog. It records the dialog's objectName and plays the
    // next queued reaction. When the queue is empty it rejects.
    form.setDialogRunner([&](QDialog& dialog) {
        dialogs << dialog.objectName();
        if (plays.empty())
            return int(QDialog::Rejected);
        auto play = std::move(plays.front());
        plays.pop_front();
        return play(dialog);
    });
    QStringList opened;
    // Stands in for opening the script outside the program. It records the path and reports
    // success.
    form.setScriptOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    // Builds a reaction that sets the wizard's choice and accepts, as the wizard's Ok would.
    auto choose = [](bool guided) {
        return [guided](QDialog& dialog) {
            static_cast<TSceltaWizardForm&>(dialog).setGuided(guided);
            return int(QDialog::Accepted);
        };
    };
    auto compose = child<QPushButton>(form, "ButtonComponiScript");
    EXPECT_TRUE(compose->isEnabled());

    // No origin, a missing origin.
    compose->click();
    form.setOrigin(installation.home() + QStringLiteral("manca.csv"));
    compose->click();
    EXPECT_EQ(ui.messageTexts(), QStringList({QStringLiteral("Attenzione: File Origine mancante"),
                                              QStringLiteral("Attenzione: File Origine inesistente")}));
    EXPECT_TRUE(dialogs.isEmpty());

    // The choice as the user sees it; Cancel ends.
    form.setOrigin(origin);
    // Checks the wizard as the user first sees it, with guided composition preselected, then
    // cancels it.
    plays.push_back([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Scelta wizard"));
        EXPECT_EQ(child<QGroupBox>(dialog, "RadioTipoWizard")->title(),
                  QStringLiteral("Scegliere il tipo di wizard"));
        EXPECT_TRUE(child<QRadioButton>(dialog, "RadioComposizioneGuidata")->isChecked());
        EXPECT_EQ(child<QRadioButton>(dialog, "RadioEditazioneLibera")->text(),
                  QStringLiteral("Editazione libera"));
        EXPECT_EQ(
            child<QLabel>(dialog, "LabelNota")->text(),
            QStringLiteral("NOTA: con l'opzione \"Salta prima riga su file origine\" verranno visualizzati i "
                           "nomi delle colonne nel wizard"));
        return int(QDialog::Rejected);
    });
    compose->click();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("SceltaWizardForm")});
    // The script is the origin's path with ".conf" in place of its extension. A cancelled wizard
    // creates no script.
    EXPECT_FALSE(QFile::exists(script));
    EXPECT_TRUE(opened.isEmpty());

    // Free editing: an empty script the first time, then the one the user wrote.
    plays.push_back(choose(false));
    compose->click();
    // Free editing creates an empty script when none exists and hands it to the opener.
    EXPECT_EQ(readFile(script), "");
    writeFile(script, "[CSV]\r\n1;A;1;A;");
    plays.push_back(choose(false));
    compose->click();
    // An existing script is opened as it is, not overwritten.
    EXPECT_EQ(readFile(script), "[CSV]\r\n1;A;1;A;");
    EXPECT_EQ(opened, QStringList({script, script}));

    // Guided, then "Cancel": the script stays and is not opened.
    dialogs.clear();
    plays.push_back(choose(true));
    plays.push_back([](QDialog& dialog) {
        child<QPushButton>(dialog, "ButtonCancel")->click();
        return dialog.result();
    });
    compose->click();
    // A guided choice runs the wizard, then the script editor.
    EXPECT_EQ(dialogs, QStringList({QStringLiteral("SceltaWizardForm"), QStringLiteral("ScriptEditorForm")}));
    EXPECT_EQ(readFile(script), "[CSV]\r\n1;A;1;A;");
    // The opener was not called again after the editor was cancelled.
    EXPECT_EQ(opened.size(), 2);

    // Guided with the heading's names, then "Ok": the script is written, converts, and is opened.
    child<QCheckBox>(form, "CheckSaltaRiga")->setChecked(true);
    plays.push_back(choose(true));
    plays.push_back([](QDialog& dialog) {
        auto& editor = static_cast<TScriptEditorForm&>(dialog);
        EXPECT_EQ(editor.layout().TabOrigine()[2].Origine, QStringLiteral("Descrizione articolo"));
        editor.chooseTable(QStringLiteral("PROVA"));
        // CODICE takes origin 2, "Descrizione articolo". QTA gets neither origin nor constant.
        EXPECT_TRUE(editor.layout().setOrigine(0, 2));
        EXPECT_TRUE(editor.layout().setOrigine(2, 3));
        child<QPushButton>(dialog, "ButtonOk")->click();
        return dialog.result();
    });
    compose->click();
    // A row with neither origin nor constant is written with origin 0.
    EXPECT_EQ(readFile(script), "[CSV]\r\n1;CODICE;2;A;\r\n2;QTA;0;N;\r\n3;DATA;3;D;");
    EXPECT_EQ(opened, QStringList({script, script, script}));
    form.setDestination(installation.home() + QStringLiteral("uscita.csv"));
    // Answers yes to the one question the conversion asks.
    ui.answers = {true};
    ui.messages.clear();
    child<QPushButton>(form, "ButtonConverti")->click();
    // The heading line is skipped. QTA, which has no origin, comes out as 0, and each field is
    // followed by ";".
    EXPECT_EQ(readFile(installation.home() + QStringLiteral("uscita.csv")), "Scarpa bassa;0;01/02/2024;\r\n");
    EXPECT_TRUE(ui.unexpected.isEmpty());
}

// Runs without a database context. Accepting the wizard with guided composition preselected still
// leads straight to free editing: no editor dialog runs, and an empty script is created.
TEST(ScriptEditorWithoutArchive, GuidedChoiceEditsFreely) {
    test::TestFolder folder;
    test::ScriptedInteraction ui;
    writeFile(folder.file(QStringLiteral("dati.txt")), "a;b\r\n");
    TConvFileForm form(nullptr);
    form.setInteraction(ui);
    form.setOrigin(folder.file(QStringLiteral("dati.txt")));
    QStringList dialogs, opened;
    form.setDialogRunner([&](QDialog& dialog) {
        dialogs << dialog.objectName();
        return int(QDialog::Accepted); // the guided composition, preselected
    });
    form.setScriptOpener([&](const QString& path) {
        opened << path;
        // Reports failure to open, which the form turns into a message naming the script.
        return false;
    });
    child<QPushButton>(form, "ButtonComponiScript")->click();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("SceltaWizardForm")});
    EXPECT_EQ(readFile(folder.file(QStringLiteral("dati.conf"))), "");
    EXPECT_EQ(opened, QStringList{folder.file(QStringLiteral("dati.conf"))});
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Impossibile aprire lo script ") +
                                             folder.file(QStringLiteral("dati.conf"))});
}
