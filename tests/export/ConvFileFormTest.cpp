// The conversion dialog driven like a user would, offscreen.

#include "export/ui/ConvFileForm.h"
#include "frame/TabX.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// ASSERT_TRUE here returns only from this helper. The bytes are written out when the QFile closes
// on leaving scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing destination compares equal to an empty
// array.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks a widget up by its Latin-1 object name; a missing widget fails non-fatally and yields
// nullptr.
template <typename T> T* child(QWidget& form, const char* name) {
    T* widget = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

} // namespace

// The script is the origin file's name with .conf in place of its extension. The scripted ui
// supplies file choices and question answers, and records messages and progress.
TEST(ConvFileForm, ConvertsTheChosenFileWithTheScriptBesideIt) {
    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    const auto context = installation.openContext(ui);
    TConvFileForm form(context.get());
    form.setInteraction(ui);
    form.show();

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Conversione file - Ditta: Demo S.r.l."));
    // ':' is the default replacement for a ';' found inside a value.
    EXPECT_EQ(child<QLineEdit>(form, "EditCarattere")->text(), QStringLiteral(":"));
    EXPECT_TRUE(child<QLineEdit>(form, "EditFileOrigine")->isReadOnly());
    EXPECT_TRUE(child<QLineEdit>(form, "EditFileDestinazione")->isReadOnly());
    EXPECT_EQ(child<QCheckBox>(form, "CheckSaltaRiga")->text(),
              QStringLiteral("Salta prima riga su file origine (perchè presenti le intestazioni)"));
    EXPECT_EQ(child<QCheckBox>(form, "CheckIntestazione")->text(),
              QStringLiteral("Inserisci intestazione campi su destinazione"));
    EXPECT_EQ(child<QPushButton>(form, "ButtonComponiScript")->text(), QStringLiteral("Componi script"));
    EXPECT_FALSE(child<QProgressBar>(form, "ProgressElab")->isVisible());

    // Nothing chosen yet.
    child<QPushButton>(form, "ButtonConverti")->click();
    // With no origin chosen, the form warns and asks nothing.
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Attenzione: file origine inesistente")});

    const QString folder = installation.home();
    // Fixed-length script: Codice is 4 characters from column 1, Peso is 1 character at column 6,
    // and Magazzino is the constant M1. On "AB;C;1" that gives AB;C, 1 and M1; on the second line,
    // Peso reads "x".
    writeFile(folder + QStringLiteral("colli.txt"), "AB;C;1\r\nDE;F;x\r\n");
    writeFile(folder + QStringLiteral("colli.conf"),
              "[LUNGHEZZAFISSA]\r\n1;Codice;1;4;A;\r\n2;Peso;6;1;N;\r\n3;Magazzino;COSTANTE;'M1';A;\r\n");
    // Dialog answers are consumed in order, origin first; the destination has no extension, so
    // .dat is added.
    ui.files = {folder + QStringLiteral("colli.txt"), folder + QStringLiteral("uscita")};
    child<QPushButton>(form, "ButtonFileOrigine")->click();
    child<QPushButton>(form, "ButtonFileDestinazione")->click();
    EXPECT_EQ(child<QLineEdit>(form, "EditFileOrigine")->text(), folder + QStringLiteral("colli.txt"));
    EXPECT_EQ(child<QLineEdit>(form, "EditFileDestinazione")->text(), folder + QStringLiteral("uscita.dat"));
    // Sets a '/' replacement and asks for a header line of the column names.
    child<QLineEdit>(form, "EditCarattere")->setText(QStringLiteral("/"));
    child<QCheckBox>(form, "CheckIntestazione")->setChecked(true);

    // The user says No: nothing happens.
    ui.messages.clear();
    // Answering No to the confirmation writes nothing and reports nothing.
    ui.answers = {false};
    child<QPushButton>(form, "ButtonConverti")->click();
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Avviare la conversione?")});
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("uscita.dat")));
    EXPECT_TRUE(ui.messages.empty());

    ui.answers = {true};
    child<QPushButton>(form, "ButtonConverti")->click();
    // Every value is followed by ';' and every line by CRLF. The ';' inside Codice became '/', and
    // the non-numeric Peso became 0.
    EXPECT_EQ(readFile(folder + QStringLiteral("uscita.dat")),
              "Codice;Peso;Magazzino;\r\nAB/C;1;M1;\r\nDE/F;0;M1;\r\n");
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Elaborazione Completata")});
    // One anomaly per problem, joined by newlines. Rows are numbered from the first origin line,
    // since no line is skipped.
    EXPECT_EQ(
        child<QPlainTextEdit>(form, "MemoAnomalie")->toPlainText(),
        QStringLiteral("Riga n. 1, Colonna Codice, Il dato: \"AB;C\" contiente il carattere \";\". Verrà "
                       "sostituito con \"/\"\n"
                       "Riga n. 2, Colonna Codice, Il dato: \"DE;F\" contiente il carattere \";\". Verrà "
                       "sostituito con \"/\"\n"
                       "Riga n. 2, Colonna Peso, Il dato: \"x\" non è numerico"));
    // The destination is still written, with Anomalies as the result; the last progress value
    // reported is -1.
    EXPECT_EQ(form.lastOutcome().result, ConversionOutcome::Result::Anomalies);
    EXPECT_EQ(ui.progressValues.back(), -1);

    // A bad script: an error and the reason in the list, no destination.
    QFile::remove(folder + QStringLiteral("uscita.dat"));
    writeFile(folder + QStringLiteral("colli.conf"), "[LUNGHEZZAFISSA]\r\n1;Codice;1;4;X;\r\n");
    ui.messages.clear();
    ui.answers = {true};
    child<QPushButton>(form, "ButtonConverti")->click();
    const QString reason =
        QStringLiteral("Script di conversione non valido, riga 2: tipo campo \"X\" non valido: "
                       "ammessi A, N e D");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(ui.messages[0].text, reason);
    EXPECT_EQ(child<QPlainTextEdit>(form, "MemoAnomalie")->toPlainText(), reason);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("uscita.dat")));
    EXPECT_TRUE(ui.unexpected.isEmpty());
}

// With no context, the title has an empty company. The help opens as a visible child named
// ConvFileHelpForm, and Chiudi hides the form.
TEST(ConvFileForm, HelpWindowAndClose) {
    TConvFileForm form(nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Conversione file - Ditta: "));
    child<QPushButton>(form, "ButtonHelp")->click();
    QWidget* help = form.findChild<QWidget*>(QStringLiteral("ConvFileHelpForm"));
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Help conversione file"));
    const QString text = help->findChild<QPlainTextEdit*>(QStringLiteral("MemoHelp"))->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("[LUNGHEZZAFISSA]")) && text.contains(QStringLiteral("[CSV]")));
    EXPECT_TRUE(help->findChild<QPlainTextEdit*>(QStringLiteral("MemoHelp"))->isReadOnly());

    child<QPushButton>(form, "ButtonChiudi")->click();
    EXPECT_FALSE(form.isVisible());
}

// scriptFor replaces only the last extension with .conf, or appends .conf when there is none.
// withDefaultExtension appends .dat when the name has no extension or ends in a dot; a dot in a
// folder name does not count.
TEST(ConvFileForm, ScriptAndDestinationNames) {
    EXPECT_EQ(TConvFileForm::scriptFor(QStringLiteral("/d/ordini.2024.csv")),
              QStringLiteral("/d/ordini.2024.conf"));
    EXPECT_EQ(TConvFileForm::scriptFor(QStringLiteral("/d/ordini")), QStringLiteral("/d/ordini.conf"));
    EXPECT_EQ(TConvFileForm::withDefaultExtension(QStringLiteral("/d/uscita")),
              QStringLiteral("/d/uscita.dat"));
    EXPECT_EQ(TConvFileForm::withDefaultExtension(QStringLiteral("/d/uscita.")),
              QStringLiteral("/d/uscita.dat"));
    EXPECT_EQ(TConvFileForm::withDefaultExtension(QStringLiteral("/d/uscita.csv")),
              QStringLiteral("/d/uscita.csv"));
    EXPECT_EQ(TConvFileForm::withDefaultExtension(QStringLiteral("/d.x/uscita")),
              QStringLiteral("/d.x/uscita.dat"));
}
