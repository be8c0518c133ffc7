/*
 * Turns a print job held in memory into the XML text the print server reads, and runs it.
 * TStQMXStampa collects parameters, an action, constants, variable and field definitions, and
 * records. write() walks them in a fixed order through JobWriter, which indents each line, encodes
 * it to Windows-1252 and buffers it; escapeStQMX and TStQMXDato::formatted decide how each text is
 * carried. xml() sends the same output to memory. run() sends it to a timestamped file, passes the
 * path to PrintServer, and deletes the file only after success. A definition added after a record
 * exists gets an empty value in that record.
 */
#include "settings/StQMXStampa.h"

#include "frame/Clock.h"
#include "platform/print/PrintPaths.h"
#include "platform/print/PrintServer.h"
#include "platform/text/Windows1252.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvelane {

namespace {

// Only ASCII letters and digits and the listed punctuation pass unchanged. Accented letters,
// double quotes, "<", ">" and "&" are not plain, so they go on to referencedCode.
bool plainCharacter(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    return QStringView(u" @,.-;:_\\/()[]=!?^*+#|%{}'").contains(QChar(c));
}

// Takes a single-byte Windows-1252 code and says whether it is written as a numeric reference. Any
// other code, such as 164, 172 to 175 or 255, ends up as "?" in escapeStQMX.
bool referencedCode(int code) {
    switch (code) {
    case 34:
    case 36:
    case 38:
    case 60:
    case 62:
    case 96:
    case 126:
    case 128:
    case 138:
    case 140:
    case 142:
    case 152:
    case 153:
    case 154:
    case 156:
    case 158:
    case 159:
        return true;
    default:
        return (code >= 161 && code <= 163) || (code >= 165 && code <= 171) || (code >= 176 && code <= 254);
    }
}

// An action value outside the six constants, including the job's initial 0, gives
// "MostraFinestraStCb".
QString actionName(std::uint8_t action) {
    switch (action) {
    case TStQMXStampa::AzioneStampa:
        return QStringLiteral("Stampa");
    case TStQMXStampa::AzioneAnteprima:
        return QStringLiteral("Anteprima");
    case TStQMXStampa::AzioneEditaReport:
        return QStringLiteral("EditaReport");
    case TStQMXStampa::AzioneStampaMultiOpz:
        return QStringLiteral("StampaMultiOpz");
    case TStQMXStampa::AzioneInvioMail:
        return QStringLiteral("InvioMail");
    case TStQMXStampa::AzioneExport:
        return QStringLiteral("Export");
    default:
        return QStringLiteral("MostraFinestraStCb");
    }
}

// TipoPdf, the initial 0 and any value other than the three listed all give "PDF".
QString outputTypeName(std::uint8_t type) {
    switch (type) {
    case TStQMXParametri::TipoXls:
        return QStringLiteral("XLS");
    case TStQMXParametri::TipoCsv:
        return QStringLiteral("CSV");
    case TStQMXParametri::TipoRtf:
        return QStringLiteral("RTF");
    default:
        return QStringLiteral("PDF");
    }
}

// Writes the job one line at a time: three spaces per level, CR LF, Windows-1252, through
// a buffer so that a large job reaches the device in large blocks.
class JobWriter {
public:
    // Holds the device by reference, so the device must outlive the writer. Lines collect in
    // m_buffer and reach the device only in flush().
    explicit JobWriter(QIODevice& device) : m_device(device) {}
    // The destructor writes what is left in the buffer, so the device holds the whole job only
    // once the writer goes out of scope, that is, when write() returns.
    ~JobWriter() { flush(); }

    void open(int level, const QString& name) { line(level, QLatin1Char('<') + name + QLatin1Char('>')); }
    void close(int level, const QString& name) {
        line(level, QStringLiteral("</") + name + QLatin1Char('>'));
    }
    // Writes the value as given, with no escaping. Callers pass names and values already fit for
    // the file, or go through text() or value().
    void leaf(int level, const QString& name, const QString& value) {
        line(level, QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name +
                        QLatin1Char('>'));
    }
    void text(int level, const QString& name, const QString& value) { leaf(level, name, escapeStQMX(value)); }
    void flag(int level, const QString& name, bool value) {
        leaf(level, name, value ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // formatted() reports through `escape` whether the string still needs escapeStQMX; when it
    // does not, the string is written unchanged.
    void value(int level, const QString& name, const TStQMXDato& dato) {
        bool escape = false;
        const QString formatted = dato.formatted(escape);
        leaf(level, name, escape ? escapeStQMX(formatted) : formatted);
    }
    void flush() {
        if (!m_buffer.isEmpty())
            m_device.write(m_buffer);
        m_buffer.clear();
    }

private:
    void line(int level, const QString& content) {
        // Indentation is three spaces per level: level 2 gives six spaces, level 5 gives fifteen.
        m_buffer += QByteArray(level * 3, ' ');
        m_buffer += text::toWindows1252(content);
        m_buffer += "\r\n";
        // Once 64 KiB (65536 bytes) have gathered, the buffer is written out, so memory stays
        // bounded for a large job; the destructor writes the rest.
        if (m_buffer.size() >= 64 * 1024)
            flush();
    }

    QIODevice& m_device;
    QByteArray m_buffer;
};

// An empty list writes nothing at all, not even the group element. Names go out unescaped, which
// relies on definitions accepting only plain names.
void writeDefinitions(JobWriter& out, const TStQMXListaTipiDati& list, const QString& group,
                      const QString& item) {
    if (list.count() == 0)
        return;
    out.open(2, group);
    for (int i = 0; i < list.count(); ++i) {
        const TStQMXTipoDato& d = list.at(i);
        out.open(3, item);
        out.leaf(4, QStringLiteral("Nome"), d.Nome);
        out.leaf(4, QStringLiteral("Tipo"), StQMXTipo::nome(d.Tipo));
        out.leaf(4, QStringLiteral("Dimensione"), QString::number(d.Dimensione));
        out.close(3, item);
    }
    out.close(2, group);
}

} // namespace

QString escapeStQMX(const QString& source) {
    QString text = source;
    // The acute accent becomes an apostrophe before the loop, so it passes as a plain character
    // instead of becoming a reference or "?".
    text.replace(QChar(0x00B4), QLatin1Char('\''));
    // CR LF is replaced first so a Windows line break becomes one space; replacing lone CR and LF
    // first would give two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString result;
    result.reserve(text.size());
    // Takes one UTF-16 unit at a time and tries it alone against Windows-1252. Only a single-byte
    // result whose code passes referencedCode becomes "&#N;". Trace of "a<": "a" is plain and
    // kept; "<" is not, encodes to code 60, which is listed, so the result is "a&#60;".
    for (const QChar c : text) {
        if (plainCharacter(c.unicode())) {
            result += c;
            continue;
        }
        const QString one(c);
        const QByteArray code = text::isWindows1252(one) ? text::toWindows1252(one) : QByteArray();
        // A character with no Windows-1252 form, or one that encodes to more than one byte, gets
        // -1 and so becomes "?".
        const int value = code.size() == 1 ? static_cast<unsigned char>(code[0]) : -1;
        if (value >= 0 && referencedCode(value))
            result += QStringLiteral("&#%1;").arg(value);
        else
            result += QLatin1Char('?');
    }
    return result;
}

// m_clock is a reference, so the clock passed in must outlive the job.
TStQMXStampa::TStQMXStampa(const Clock& clock) : m_clock(clock) {}
// Without a clock of its own, the job names its files by the system clock.
TStQMXStampa::TStQMXStampa() : m_clock(Clock::system()) {}

// Definitions keep their address as the list grows, so values of records already added stay tied
// to their definitions after a new variable is defined.
int TStQMXStampa::defineVariable(const QString& name, std::uint8_t type, std::int16_t size) {
    return m_variabili.add(name, type, size);
}

int TStQMXStampa::defineField(const QString& name, std::uint8_t type, std::int16_t size) {
    return m_campi.add(name, type, size);
}

// The constant gets a definition of its own. The reference returned stays valid while more
// constants are added, so it can be filled later.
TStQMXDato& TStQMXStampa::addConstant(const QString& name, std::uint8_t type, std::int16_t size) {
    return m_costanti.add(name, type, size);
}

// The record is sized by the variables defined so far, and keeps the field list to size the rows
// it adds later. A variable defined afterwards has no value in this record.
TStQMXTestata& TStQMXStampa::addRecord() {
    m_testate.push_back(std::make_unique<TStQMXTestata>(m_variabili, m_campi));
    return *m_testate.back();
}

// Elements go out in a fixed order: Parametri, Azione, Costanti when there are any,
// DefinizioneDati always (possibly empty), then Dati with one Testata per record in the order
// added.
void TStQMXStampa::write(QIODevice& device) const {
    JobWriter out(device);
    const TStQMXParametri& p = m_parametri;
    out.open(0, QStringLiteral("StampaQMX"));
    out.open(1, QStringLiteral("Parametri"));
    out.text(2, QStringLiteral("Report"), p.Report);
    out.leaf(2, QStringLiteral("Modalita"),
             p.Modalita == TStQMXParametri::ModalitaEtichetta ? QStringLiteral("Etichetta")
                                                              : QStringLiteral("Lista"));
    // Optional texts are left out when empty instead of being written as empty elements.
    if (!p.DirectoryTemp.isEmpty())
        out.text(2, QStringLiteral("DirectoryTemp"), p.DirectoryTemp);
    out.flag(2, QStringLiteral("MostraPrintDialog"), p.MostraPrintDialog);
    out.flag(2, QStringLiteral("MostraProgressBar"), p.MostraProgressBar);
    if (!p.TitoloStampa.isEmpty())
        out.text(2, QStringLiteral("TitoloStampa"), p.TitoloStampa);
    // The Mail element appears when at least one of address, subject, body or attachments is set.
    // UsaApplicativoMailDefault is written only inside it.
    if (!p.Indirizzo.isEmpty() || !p.Oggetto.isEmpty() || !p.Corpo.isEmpty() || !p.Allegati.isEmpty()) {
        out.open(2, QStringLiteral("Mail"));
        if (!p.Indirizzo.isEmpty())
            out.text(3, QStringLiteral("Indirizzo"), p.Indirizzo);
        if (!p.Oggetto.isEmpty())
            out.text(3, QStringLiteral("Oggetto"), p.Oggetto);
        if (!p.Corpo.isEmpty())
            out.text(3, QStringLiteral("Corpo"), p.Corpo);
        out.flag(3, QStringLiteral("UsaApplicativoMailDefault"), p.UsaApplicativoMailDefault);
        if (!p.Allegati.isEmpty()) {
            out.open(3, QStringLiteral("Allegati"));
            for (const QString& file : p.Allegati)
                out.text(4, QStringLiteral("File"), file);
            out.close(3, QStringLiteral("Allegati"));
        }
        out.close(2, QStringLiteral("Mail"));
    }
    // The File element, with its type and flags, depends only on the output name. With no name,
    // the type and flags are not written.
    if (!p.Nome.isEmpty()) {
        out.open(2, QStringLiteral("File"));
        out.leaf(3, QStringLiteral("Tipo"), outputTypeName(p.Tipo));
        out.text(3, QStringLiteral("Nome"), p.Nome);
        out.flag(3, QStringLiteral("GeneraImplicitamente"), p.GeneraImplicitamente);
        out.flag(3, QStringLiteral("MostraSubito"), p.MostraSubito);
        out.close(2, QStringLiteral("File"));
    }
    out.close(1, QStringLiteral("Parametri"));
    // Azione follows Parametri as a sibling element, not inside it.
    out.leaf(1, QStringLiteral("Azione"), actionName(m_azione));

    if (m_costanti.count() > 0) {
        out.open(1, QStringLiteral("Costanti"));
        for (int i = 0; i < m_costanti.count(); ++i) {
            const TStQMXDato& c = m_costanti.at(i);
            out.open(2, QStringLiteral("Costante"));
            out.leaf(3, QStringLiteral("Nome"), c.definition().Nome);
            out.leaf(3, QStringLiteral("Tipo"), StQMXTipo::nome(c.definition().Tipo));
            out.leaf(3, QStringLiteral("Dimensione"), QString::number(c.definition().Dimensione));
            // Constants carry their definition and their value together; a null constant gets an
            // empty Valore.
            out.value(3, QStringLiteral("Valore"), c);
            out.close(2, QStringLiteral("Costante"));
        }
        out.close(1, QStringLiteral("Costanti"));
    }

    out.open(1, QStringLiteral("DefinizioneDati"));
    writeDefinitions(out, m_variabili, QStringLiteral("Variabili"), QStringLiteral("Variabile"));
    writeDefinitions(out, m_campi, QStringLiteral("Campi"), QStringLiteral("Campo"));
    out.close(1, QStringLiteral("DefinizioneDati"));

    out.open(1, QStringLiteral("Dati"));
    for (const auto& record : m_testate) {
        out.open(2, QStringLiteral("Testata"));
        out.open(3, QStringLiteral("Variabili"));
        // A record added before a later definition has no value for it: written empty.
        for (int i = 0; i < m_variabili.count(); ++i) {
            // Each value goes under an element named after its definition, matched by position:
            // values()[i] belongs to definition i.
            const QString& name = m_variabili.at(i).Nome;
            if (size_t(i) < record->values().size())
                out.value(4, name, record->values()[size_t(i)]);
            else
                out.leaf(4, name, QString());
        }
        out.close(3, QStringLiteral("Variabili"));
        // A record with no rows writes no Righe element.
        if (!record->righe().empty()) {
            out.open(3, QStringLiteral("Righe"));
            for (const TStQMXRiga& row : record->righe()) {
                out.open(4, QStringLiteral("Riga"));
                // Rows follow the same rule as the variables, sized by the field definitions
                // present when addRow made them.
                for (int i = 0; i < m_campi.count(); ++i) {
                    const QString& name = m_campi.at(i).Nome;
                    if (size_t(i) < row.values().size())
                        out.value(5, name, row.values()[size_t(i)]);
                    else
                        out.leaf(5, name, QString());
                }
                out.close(4, QStringLiteral("Riga"));
            }
            out.close(3, QStringLiteral("Righe"));
        }
        out.close(2, QStringLiteral("Testata"));
    }
    out.close(1, QStringLiteral("Dati"));
    out.close(0, QStringLiteral("StampaQMX"));
}

// Fills `bytes` through a QBuffer. write() returns only after its writer has flushed, so the array
// is complete before close().
QByteArray TStQMXStampa::xml() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    buffer.close();
    return bytes;
}

TStQMXStampaResult TStQMXStampa::run() const {
    // The working folder is DirectoryTemp when it names an existing folder; otherwise the layout
    // file's folder is used.
    const QString workingFolder = print::localPrintPath(m_parametri.DirectoryTemp);
    const QString folder = !workingFolder.isEmpty() && QFileInfo(workingFolder).isDir()
                               ? workingFolder
                               : QFileInfo(print::localPrintPath(m_parametri.Report)).absolutePath();
    // Names the file from the clock with 17 digits (year, month, day, hour, minute, second,
    // millisecond) plus ".xml". Truncate overwrites any file of the same name.
    const QString jobFile = QDir(folder).filePath(
        m_clock.now().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QStringLiteral(".xml"));
    {
        // The file lives in its own block so that it is closed, and its data handed over, before
        // the print server reads it.
        QFile file(jobFile);
        // An open failure throws with an empty job-file path, since no file was made.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw TStQMXStampaError(QStringLiteral("Impossibile scrivere il file di stampa \"%1\": %2")
                                        .arg(jobFile, file.errorString()),
                                    {});
        write(file);
        // Write errors show up here, after write() has flushed its buffer. The partial file is
        // closed and removed, and the error carries no job file.
        if (!file.flush() || file.error() != QFileDevice::NoError) {
            const QString reason = file.errorString();
            file.close();
            QFile::remove(jobFile);
            throw TStQMXStampaError(
                QStringLiteral("Impossibile scrivere il file di stampa \"%1\": %2").arg(jobFile, reason), {});
        }
    }
    // Uses the opener set by setDocumentOpener when there is one, otherwise the server's default.
    const print::PrintOutcome outcome =
        (m_opener ? print::PrintServer(m_opener) : print::PrintServer()).run(jobFile);
    if (!outcome.done())
        throw TStQMXStampaError(outcome.message, jobFile); // the job file stays for a later look
    // The file is deleted only after success; the result carries the server's output file and page
    // count.
    QFile::remove(jobFile);
    return {outcome.output, outcome.labels};
}

} // namespace corvelane
