/*
 * Checks the exact bytes TStQMXStampa::xml() writes: elements in a fixed order, three-space
 * indentation and CR LF line ends. Which parameter sections appear depends on what is set. The
 * first test builds a label export with variables, the second a list job with mail settings,
 * constants, fields and rows. The third checks escapeStQMX character by character, the cutting of
 * texts to their declared size and the rejection of a bad variable name.
 */
#include "frame/Formats.h"
#include "settings/StQMXStampa.h"

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// The expected job with "\n" for line ends: the file has CR LF.
QByteArray lines(const char* text) {
    // Lets the expected XML be written with plain "\n" while still matching the CR LF file byte
    // for byte.
    QByteArray bytes(text);
    bytes.replace("\n", "\r\n");
    return bytes;
}

} // namespace

TEST(PrintJobXml, ALabelJobWithItsOutputFile) {
    TStQMXStampa job;
    TStQMXParametri& p = job.Parametri();
    p.Report = QStringLiteral("C:\\Bin\\Report\\EticExpCorvelane.LBL");
    p.Modalita = TStQMXParametri::ModalitaEtichetta;
    p.DirectoryTemp = QStringLiteral("C:\\Temp");
    p.TitoloStampa = QStringLiteral("Stampa etichette");
    p.Nome = QStringLiteral("C:\\Export\\Spedizione_12.PDF");
    job.setAzione(TStQMXStampa::AzioneExport);
    job.defineVariable(QStringLiteral("Barcode"), StQMXTipo::ftString, 15);
    job.defineVariable(QStringLiteral("PAIRS_QTY"), StQMXTipo::ftInteger, 20);
    // addRecord() returns the new record, and value() finds its slot by variable name.
    TStQMXTestata& first = job.addRecord();
    job.value(first, QStringLiteral("Barcode"))->setText(QStringLiteral("DM0000001"));
    job.value(first, QStringLiteral("PAIRS_QTY"))->setInteger(12);
    job.value(job.addRecord(), QStringLiteral("Barcode"))->setText(QStringLiteral("DM0000002"));
    // The record just added becomes the current one.
    EXPECT_EQ(job.currentRecord()->values()[0].text(), QStringLiteral("DM0000002"));
    // A name that is not defined, here one differing only in case, gives nullptr.
    EXPECT_EQ(job.value(*job.currentRecord(), QStringLiteral("barcode")),
              nullptr); // names are case-sensitive

    // Every defined variable appears in every record in definition order: the second record's
    // unset PAIRS_QTY is written as an empty element. The File section reads PDF although Tipo was
    // never set, and the flags not set are written as 0.
    EXPECT_EQ(job.xml(), lines("<StampaQMX>\n"
                               "   <Parametri>\n"
                               "      <Report>C:\\Bin\\Report\\EticExpCorvelane.LBL</Report>\n"
                               "      <Modalita>Etichetta</Modalita>\n"
                               "      <DirectoryTemp>C:\\Temp</DirectoryTemp>\n"
                               "      <MostraPrintDialog>0</MostraPrintDialog>\n"
                               "      <MostraProgressBar>0</MostraProgressBar>\n"
                               "      <TitoloStampa>Stampa etichette</TitoloStampa>\n"
                               "      <File>\n"
                               "         <Tipo>PDF</Tipo>\n"
                               "         <Nome>C:\\Export\\Spedizione_12.PDF</Nome>\n"
                               "         <GeneraImplicitamente>0</GeneraImplicitamente>\n"
                               "         <MostraSubito>0</MostraSubito>\n"
                               "      </File>\n"
                               "   </Parametri>\n"
                               "   <Azione>Export</Azione>\n"
                               "   <DefinizioneDati>\n"
                               "      <Variabili>\n"
                               "         <Variabile>\n"
                               "            <Nome>Barcode</Nome>\n"
                               "            <Tipo>ftString</Tipo>\n"
                               "            <Dimensione>15</Dimensione>\n"
                               "         </Variabile>\n"
                               "         <Variabile>\n"
                               "            <Nome>PAIRS_QTY</Nome>\n"
                               "            <Tipo>ftInteger</Tipo>\n"
                               "            <Dimensione>20</Dimensione>\n"
                               "         </Variabile>\n"
                               "      </Variabili>\n"
                               "   </DefinizioneDati>\n"
                               "   <Dati>\n"
                               "      <Testata>\n"
                               "         <Variabili>\n"
                               "            <Barcode>DM0000001</Barcode>\n"
                               "            <PAIRS_QTY>12</PAIRS_QTY>\n"
                               "         </Variabili>\n"
                               "      </Testata>\n"
                               "      <Testata>\n"
                               "         <Variabili>\n"
                               "            <Barcode>DM0000002</Barcode>\n"
                               "            <PAIRS_QTY></PAIRS_QTY>\n"
                               "         </Variabili>\n"
                               "      </Testata>\n"
                               "   </Dati>\n"
                               "</StampaQMX>\n"));
}

TEST(PrintJobXml, AListJobWithMailConstantsAndRows) {
    // The expected float and date texts use a comma decimal and day/month/year, as they come out
    // after this call.
    Formats::applyModuleFormats();
    TStQMXStampa job;
    TStQMXParametri& p = job.Parametri();
    p.Report = QStringLiteral("lista.lst");
    p.MostraProgressBar = true;
    p.Indirizzo = QStringLiteral("magazzino@example.com");
    // The CR LF inside the body is written as a single space, as in escapeStQMX.
    p.Corpo = QStringLiteral("Riga 1\r\nRiga 2");
    p.UsaApplicativoMailDefault = true;
    p.Allegati = {QStringLiteral("a.pdf"), QStringLiteral("b&c.pdf")};
    job.setAzione(TStQMXStampa::AzioneInvioMail);
    // addConstant() returns the constant's value, so the value can be set in the same statement.
    job.addConstant(QStringLiteral("Ditta"), StQMXTipo::ftString, 30).setText(QStringLiteral("Demo S.r.l."));
    job.addConstant(QStringLiteral("Cambio"), StQMXTipo::ftFloat, 0).setNumber(1.25);
    job.addConstant(QStringLiteral("Giorno"), StQMXTipo::ftDate, 0).setDate(QDate(2024, 3, 5));
    job.defineVariable(QStringLiteral("Ordine"), StQMXTipo::ftString, 10);
    // Fields are the columns of a record's rows; row.values() follows their definition order, so
    // index 0 is Articolo and 1 is Ora.
    job.defineField(QStringLiteral("Articolo"), StQMXTipo::ftString, 10);
    job.defineField(QStringLiteral("Ora"), StQMXTipo::ftDateTime, 0);
    TStQMXTestata& order = job.addRecord();
    job.value(order, QStringLiteral("Ordine"))->setText(QStringLiteral("O1"));
    TStQMXRiga& row = order.addRow();
    row.values()[0].setText(QStringLiteral("SCARPA"));
    row.values()[1].setDateTime(QDateTime(QDate(2024, 3, 5), QTime(8, 30, 5)));
    // A record with no rows gets no Righe element at all.
    job.value(job.addRecord(), QStringLiteral("Ordine"))->setText(QStringLiteral("O2")); // no rows

    // Unlike the label job, this one expects no DirectoryTemp, TitoloStampa or File elements;
    // instead a Mail section follows the progress flag.
    EXPECT_EQ(job.xml(), lines("<StampaQMX>\n"
                               "   <Parametri>\n"
                               "      <Report>lista.lst</Report>\n"
                               "      <Modalita>Lista</Modalita>\n"
                               "      <MostraPrintDialog>0</MostraPrintDialog>\n"
                               "      <MostraProgressBar>1</MostraProgressBar>\n"
                               "      <Mail>\n"
                               "         <Indirizzo>magazzino@example.com</Indirizzo>\n"
                               "         <Corpo>Riga 1 Riga 2</Corpo>\n"
                               "         <UsaApplicativoMailDefault>1</UsaApplicativoMailDefault>\n"
                               "         <Allegati>\n"
                               "            <File>a.pdf</File>\n"
                               "            <File>b&#38;c.pdf</File>\n"
                               "         </Allegati>\n"
                               "      </Mail>\n"
                               "   </Parametri>\n"
                               "   <Azione>InvioMail</Azione>\n"
                               "   <Costanti>\n"
                               "      <Costante>\n"
                               "         <Nome>Ditta</Nome>\n"
                               "         <Tipo>ftString</Tipo>\n"
                               "         <Dimensione>30</Dimensione>\n"
                               "         <Valore>Demo S.r.l.</Valore>\n"
                               "      </Costante>\n"
                               "      <Costante>\n"
                               "         <Nome>Cambio</Nome>\n"
                               "         <Tipo>ftFloat</Tipo>\n"
                               "         <Dimensione>0</Dimensione>\n"
                               "         <Valore>1,25</Valore>\n"
                               "      </Costante>\n"
                               "      <Costante>\n"
                               "         <Nome>Giorno</Nome>\n"
                               "         <Tipo>ftDate</Tipo>\n"
                               "         <Dimensione>0</Dimensione>\n"
                               "         <Valore>05/03/2024</Valore>\n"
                               "      </Costante>\n"
                               "   </Costanti>\n"
                               "   <DefinizioneDati>\n"
                               "      <Variabili>\n"
                               "         <Variabile>\n"
                               "            <Nome>Ordine</Nome>\n"
                               "            <Tipo>ftString</Tipo>\n"
                               "            <Dimensione>10</Dimensione>\n"
                               "         </Variabile>\n"
                               "      </Variabili>\n"
                               "      <Campi>\n"
                               "         <Campo>\n"
                               "            <Nome>Articolo</Nome>\n"
                               "            <Tipo>ftString</Tipo>\n"
                               "            <Dimensione>10</Dimensione>\n"
                               "         </Campo>\n"
                               "         <Campo>\n"
                               "            <Nome>Ora</Nome>\n"
                               "            <Tipo>ftDateTime</Tipo>\n"
                               "            <Dimensione>0</Dimensione>\n"
                               "         </Campo>\n"
                               "      </Campi>\n"
                               "   </DefinizioneDati>\n"
                               "   <Dati>\n"
                               "      <Testata>\n"
                               "         <Variabili>\n"
                               "            <Ordine>O1</Ordine>\n"
                               "         </Variabili>\n"
                               "         <Righe>\n"
                               "            <Riga>\n"
                               "               <Articolo>SCARPA</Articolo>\n"
                               "               <Ora>05/03/2024 08:30:05</Ora>\n"
                               "            </Riga>\n"
                               "         </Righe>\n"
                               "      </Testata>\n"
                               "      <Testata>\n"
                               "         <Variabili>\n"
                               "            <Ordine>O2</Ordine>\n"
                               "         </Variabili>\n"
                               "      </Testata>\n"
                               "   </Dati>\n"
                               "</StampaQMX>\n"));
}

TEST(PrintJobXml, TextsAreEscapedByCodePageAndCutToTheirSize) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"<", "&#60;"},
        {"&", "&#38;"},
        {"\"$`~", "&#34;&#36;&#96;&#126;"},
        {"è", "&#232;"},
        {"D´Amico", "D'Amico"},
        {"a\r\nb\rc\nd", "a b c d"},
        {"€", "&#128;"},
        {"Š", "&#138;"},
        {"ÿ", "?"},
        {"¤\t", "??"},
        {"日", "?"},
        {"Via Roma 1/A, (MI) [x] {y} #2 | 50% = ok! ^*+:;_\\@",
         "Via Roma 1/A, (MI) [x] {y} #2 | 50% = ok! ^*+:;_\\@"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeStQMX(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped)) << c.text;

    TStQMXStampa job;
    job.defineVariable(QStringLiteral("Barcode"), StQMXTipo::ftString, 15);
    job.defineVariable(QStringLiteral("Note"), StQMXTipo::ftMemo, 10);
    TStQMXTestata& record = job.addRecord();
    // Values of a new record start null until set.
    EXPECT_TRUE(record.values()[0].isNull());
    job.value(record, QStringLiteral("Barcode"))->setText(QStringLiteral("DM00000000001234567"));
    const QString memo = QStringLiteral("una nota ben più lunga di dieci caratteri");
    job.value(record, QStringLiteral("Note"))->setText(memo);
    // An ftString of size 15 keeps the first 15 characters: the 19-character barcode loses its
    // last four.
    EXPECT_EQ(record.values()[0].text(), QStringLiteral("DM0000000000123"));
    // An ftMemo is not cut, although its declared size is 10.
    EXPECT_EQ(record.values()[1].text(), memo);
    // Escaping happens on output: ù is written as &#249;.
    EXPECT_TRUE(job.xml().contains("<Note>una nota ben pi&#249; lunga di dieci caratteri</Note>"));
    // A variable name with a space is refused, since it would become an XML element name in each
    // record.
    EXPECT_THROW(job.defineVariable(QStringLiteral("Due parole"), StQMXTipo::ftString, 5),
                 std::invalid_argument);
}
