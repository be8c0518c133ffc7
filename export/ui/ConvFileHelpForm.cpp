/*
 * Builds the help dialog for file conversion: a read-only, fixed-width text view filled from
 * helpText() and a close button aligned to the right. The constructor lays out both widgets and
 * connects the button. helpText() is static, so the same text can be read without creating the
 * dialog.
 */
#include "export/ui/ConvFileHelpForm.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvelane {

// The dialog, the text view and the button each get an object name, which lets other code find
// them with findChild by name.
TConvFileHelpForm::TConvFileHelpForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ConvFileHelpForm"));
    setWindowTitle(QStringLiteral("Help conversione file"));
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("MemoHelp"));
    text->setReadOnly(true);
    // The help text lines up its option tables and script examples with spaces, so it needs the
    // system's fixed-width font to keep those columns aligned.
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlainText(helpText());
    layout->addWidget(text);
    auto* close = new QPushButton(QStringLiteral("Ch&iudi"), this);
    close->setObjectName(QStringLiteral("ButtonChiudi"));
    // Calling close() on a dialog goes through its close event, which rejects it, so an exec() of
    // this dialog returns QDialog::Rejected.
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
}

// The whole text is one literal, with each line ended by "\n". Some sentences are split across two
// adjacent literals only to keep source lines short, and the compiler joins them. The text
// describes the script format for the user; no code here parses it.
QString TConvFileHelpForm::helpText() {
    return QStringLiteral(
        "CONVERSIONE FILE\n"
        "\n"
        "Il file origine viene convertito nel file destinazione secondo lo script di conversione: un file "
        "di\n"
        "testo con estensione \".conf\" che ha lo stesso nome del file origine e sta nella stessa cartella.\n"
        "Nel file destinazione ogni valore è seguito da \";\" e ogni riga termina con CR LF.\n"
        "\n"
        "La prima riga dello script indica il tipo di file origine:\n"
        "  [CSV]             file con i campi separati da \";\"\n"
        "  [LUNGHEZZAFISSA]  file con i campi a lunghezza fissa\n"
        "Ogni riga successiva che contiene \";\" descrive una colonna del file destinazione, nell'ordine;\n"
        "le righe senza \";\" sono ignorate. Ogni campo della riga termina con \";\".\n"
        "Tipo campo: A alfanumerico, N numerico (es. 1234,56), D data (gg/mm/aaaa).\n"
        "\n"
        "SCRIPT [CSV]:  NrOut;NomeCampo;NrIn;TipoCampo;\n"
        "  NrIn:\n"
        "    0                colonna vuota (0 per il tipo N)\n"
        "    '2061'           costante\n"
        "    6                il campo n. 6 del file origine\n"
        "    4(26,25)         il campo n. 4, dal carattere 26 per 25 caratteri\n"
        "    7(10,50)PPI      come sopra, iniziando dalla prima parola intera\n"
        "    2(1,25)UPI       come sopra, terminando all'ultima parola intera\n"
        "    1+' '+2          concatenazione: campo 1, uno spazio, campo 2\n"
        "  [NOBLANKINI] in qualunque punto della riga toglie gli spazi iniziali del valore.\n"
        "  Esempio:\n"
        "    [CSV]\n"
        "    1;CODICE;3;A;\n"
        "    2;DESCRIZIONE;5(1,30)UPI;A;\n"
        "    3;NOMINATIVO;1+' '+2;A;\n"
        "    4;QUANTITA;7;N;\n"
        "    5;DATA;8;D;\n"
        "    6;DEPOSITO;'MI01';A;\n"
        "    7;NOTE;0;A;\n"
        "\n"
        "SCRIPT [LUNGHEZZAFISSA]:  Nr;NomeCampo;PosizioneInizio;LunghezzaCampo;TipoCampo;\n"
        "  PosizioneInizio: posizione del primo carattere nella riga (da 1), oppure COSTANTE\n"
        "  LunghezzaCampo:  numero di caratteri (0 = colonna vuota), oppure la costante tra apici\n"
        "  I caratteri \";\" presenti nei valori sono sostituiti con il carattere indicato.\n"
        "  Esempio:\n"
        "    [LUNGHEZZAFISSA]\n"
        "    1;CODICE;1;10;A;\n"
        "    2;QUANTITA;11;8;N;\n"
        "    3;DATA;19;10;D;\n"
        "    4;DEPOSITO;COSTANTE;'MI01';A;\n"
        "    5;NOTE;0;0;A;\n"
        "\n"
        "ANOMALIE\n"
        "Un valore non numerico in una colonna N diventa 0, una data non valida in una colonna D diventa "
        "vuota;\n"
        "le anomalie sono elencate nella finestra e nel file \"Anomalie.txt\" nella cartella del file "
        "origine.\n"
        "Uno script non valido interrompe la conversione senza scrivere il file destinazione.\n");
}

} // namespace corvelane
