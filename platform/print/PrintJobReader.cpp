/*
 * Reads a print job stored as Windows-1252 XML with a <StampaQMX> root. The constructor reads
 * everything before <Dati> into m_header, and each call to next() then returns one <Testata>
 * record. The file is fed to QXmlStreamReader in 64 KiB chunks through advance(), which every
 * other reader goes through, so memory stays bounded by what one record needs. The helpers share
 * the stream's position: each starts on a StartElement and returns after the matching EndElement.
 * Any malformed input raises a PrintError naming the file.
 */
#include "platform/print/PrintJobReader.h"

#include "platform/print/PrintError.h"
#include "platform/text/Windows1252.h"

namespace corvelane::print {

namespace {

// Bytes read from the file per refill in advance().
constexpr qint64 kChunk = 64 * 1024;

// Only "1", after trimming, means true; "true", "0" or an empty value all mean false.
bool flag(const QString& text) {
    return text.trimmed() == QLatin1String("1");
}

// "&#128;" to "&#159;" carry Windows-1252 codes, which differ from Unicode only there.
QString fromCodePageReferences(QString text) {
    // U+0080 to U+009F are C1 control codes, which is what a numeric reference such as "&#150;"
    // becomes. Each is decoded as the single Windows-1252 byte of the same value. If the decoding
    // does not give exactly one character, the code is kept as it is.
    for (QChar& c : text) {
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) {
            const QString mapped = text::fromWindows1252(QByteArray(1, char(c.unicode())));
            if (mapped.size() == 1)
                c = mapped.at(0);
        }
    }
    return text;
}

} // namespace

// The header is read during construction, so a file with a bad header fails before any record is
// asked for.
PrintJobReader::PrintJobReader(const QString& path) : m_path(path), m_file(path) {
    if (!m_file.open(QIODevice::ReadOnly))
        throw PrintError(QStringLiteral("Impossibile leggere il file di stampa \"%1\": %2")
                             .arg(m_path, m_file.errorString()));
    readHeader();
}

void PrintJobReader::fail(const QString& problem) const {
    throw PrintError(QStringLiteral("File di stampa \"%1\" non valido: %2").arg(m_path, problem));
}

// QXmlStreamReader reports Invalid with PrematureEndOfDocumentError when it simply needs more
// input, so that case refills from the file and tries again. If the file is not at its end but the
// read returns nothing, the device's error is reported. Running out of file in the middle of the
// document means the file is incomplete. Any other error gives the XML line number and the
// reader's message.
QXmlStreamReader::TokenType PrintJobReader::advance() {
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token != QXmlStreamReader::Invalid)
            return token;
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_file.atEnd()) {
            const QByteArray chunk = m_file.read(kChunk);
            if (chunk.isEmpty())
                fail(m_file.errorString());
            // Adding text (not bytes) fixes the encoding: the file is Windows-1252 whatever it
            // declares.
            m_xml.addData(text::fromWindows1252(chunk));
            continue;
        }
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            fail(QStringLiteral("il file è incompleto"));
        fail(QStringLiteral("riga %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString()));
    }
}

// Returns true on the next child's start tag and false on the end of `parent`, skipping text and
// comments in between. If the document ends first, the message names `parent`.
bool PrintJobReader::nextStart(const QString& parent) {
    for (;;) {
        switch (advance()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
            return false;
        case QXmlStreamReader::EndDocument:
            fail(QStringLiteral("manca la chiusura di <%1>").arg(parent));
        default:
            break;
        }
    }
}

// Joins all character data up to the element's end, including unresolved entity references. A
// child element inside it raises, so this must only be called on leaf elements.
QString PrintJobReader::readText() {
    const QString element = m_xml.name().toString();
    QString text;
    for (;;) {
        switch (advance()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += m_xml.text();
            break;
        case QXmlStreamReader::EndElement:
            return fromCodePageReferences(text);
        case QXmlStreamReader::StartElement:
            fail(QStringLiteral("<%1> non può contenere <%2>").arg(element, m_xml.name().toString()));
        default:
            break;
        }
    }
}

// Starts at depth 1 for the current start tag and returns right after its matching end tag,
// whatever is nested inside.
void PrintJobReader::skipElement() {
    int depth = 1;
    while (depth > 0) {
        const QXmlStreamReader::TokenType token = advance();
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
}

void PrintJobReader::readHeader() {
    // A zero-length file gets its own message instead of "il file è incompleto".
    if (m_file.size() == 0)
        fail(QStringLiteral("il file è vuoto"));
    for (;;) {
        const QXmlStreamReader::TokenType token = advance();
        if (token == QXmlStreamReader::StartElement)
            break;
        if (token == QXmlStreamReader::EndDocument)
            fail(QStringLiteral("manca l'elemento <StampaQMX>"));
    }
    if (m_xml.name() != QLatin1String("StampaQMX"))
        fail(QStringLiteral("l'elemento principale è <%1> invece di <StampaQMX>")
                 .arg(m_xml.name().toString()));
    // Children of the root may come in any order, and unknown ones are skipped. Reaching <Dati>
    // stops the header with the stream left inside it, so next() can stream the records.
    while (nextStart(QStringLiteral("StampaQMX"))) {
        const QStringView name = m_xml.name();
        if (name == QLatin1String("Parametri"))
            readParameters();
        else if (name == QLatin1String("Azione"))
            m_header.action = readText().trimmed();
        else if (name == QLatin1String("Costanti"))
            readConstants();
        else if (name == QLatin1String("DefinizioneDati"))
            readDefinitions();
        else if (name == QLatin1String("Dati")) {
            m_inData = true;
            return;
        } else
            skipElement();
    }
    // No <Dati> was found, so next() will return false at once.
    m_dataDone = true;
}

// Mail and File have children of their own. Every other child is read as plain text, and names not
// listed here are read and dropped.
void PrintJobReader::readParameters() {
    while (nextStart(QStringLiteral("Parametri"))) {
        const QString name = m_xml.name().toString();
        if (name == QLatin1String("Mail")) {
            readMail();
        } else if (name == QLatin1String("File")) {
            readOutput();
        } else {
            const QString value = readText();
            if (name == QLatin1String("Report"))
                m_header.report = value;
            else if (name == QLatin1String("Modalita"))
                m_header.mode = value.trimmed();
            else if (name == QLatin1String("DirectoryTemp"))
                m_header.workingFolder = value;
            else if (name == QLatin1String("MostraPrintDialog"))
                m_header.showPrintDialog = flag(value);
            else if (name == QLatin1String("MostraProgressBar"))
                m_header.showProgressBar = flag(value);
            else if (name == QLatin1String("TitoloStampa"))
                m_header.title = value;
        }
    }
}

void PrintJobReader::readMail() {
    // Mail is not sent by this server; the section is read past.
    skipElement();
}

void PrintJobReader::readOutput() {
    // Set as soon as <File> appears, even if it has no children.
    m_header.hasOutput = true;
    while (nextStart(QStringLiteral("File"))) {
        const QString name = m_xml.name().toString();
        const QString value = readText();
        if (name == QLatin1String("Tipo"))
            m_header.outputType = value.trimmed();
        else if (name == QLatin1String("Nome"))
            m_header.outputName = value;
        else if (name == QLatin1String("GeneraImplicitamente"))
            m_header.generateImplicitly = flag(value);
        else if (name == QLatin1String("MostraSubito"))
            m_header.showAtOnce = flag(value);
    }
}

// Children other than <Costante> are skipped. Nome is trimmed, while Valore keeps its spaces. A
// constant without a Nome raises.
void PrintJobReader::readConstants() {
    while (nextStart(QStringLiteral("Costanti"))) {
        if (m_xml.name() != QLatin1String("Costante")) {
            skipElement();
            continue;
        }
        QString name, value;
        while (nextStart(QStringLiteral("Costante"))) {
            const QString element = m_xml.name().toString();
            const QString text = readText();
            if (element == QLatin1String("Nome"))
                name = text.trimmed();
            else if (element == QLatin1String("Valore"))
                value = text;
        }
        if (name.isEmpty())
            fail(QStringLiteral("una costante non ha nome"));
        m_header.constants.insert(name, value);
    }
}

// Collects the trimmed Nome of each `itemElement` in document order. Other children of an item are
// read and ignored, and other children of the list are skipped.
QStringList PrintJobReader::readNames(const QString& listElement, const QString& itemElement) {
    QStringList names;
    while (nextStart(listElement)) {
        if (m_xml.name() != itemElement) {
            skipElement();
            continue;
        }
        QString name;
        while (nextStart(itemElement)) {
            const QString element = m_xml.name().toString();
            const QString text = readText();
            if (element == QLatin1String("Nome"))
                name = text.trimmed();
        }
        if (name.isEmpty())
            fail(QStringLiteral("un elemento <%1> non ha nome").arg(itemElement));
        names << name;
    }
    return names;
}

// A second <Variabili> or <Campi> section replaces the first rather than adding to it.
void PrintJobReader::readDefinitions() {
    while (nextStart(QStringLiteral("DefinizioneDati"))) {
        if (m_xml.name() == QLatin1String("Variabili"))
            m_header.variables = readNames(QStringLiteral("Variabili"), QStringLiteral("Variabile"));
        else if (m_xml.name() == QLatin1String("Campi"))
            m_header.fields = readNames(QStringLiteral("Campi"), QStringLiteral("Campo"));
        else
            skipElement();
    }
}

// Maps each child's tag name to its text. QHash::insert replaces an existing key, so a repeated
// tag keeps its last value.
QHash<QString, QString> PrintJobReader::readValues(const QString& element) {
    QHash<QString, QString> values;
    while (nextStart(element)) {
        const QString name = m_xml.name().toString();
        values.insert(name, readText());
    }
    return values;
}

// The record is cleared first, so a false return always leaves it empty. Children of <Dati> other
// than <Testata> are skipped. Rows are appended in file order, and a repeated <Variabili> replaces
// the earlier one.
bool PrintJobReader::next(PrintJobRecord& record) {
    record = PrintJobRecord();
    while (m_inData && !m_dataDone) {
        // Once <Dati> closes, m_dataDone makes every later call return false without touching the
        // stream again.
        if (!nextStart(QStringLiteral("Dati"))) {
            m_dataDone = true;
            // The rest of the document must be there too: a job cut after its records is
            // as incomplete as one cut inside them.
            while (nextStart(QStringLiteral("StampaQMX")))
                skipElement();
            // Reads through to the end of the document so that a file cut after </Dati> still
            // fails in advance().
            while (advance() != QXmlStreamReader::EndDocument) {
            }
            return false;
        }
        if (m_xml.name() != QLatin1String("Testata")) {
            skipElement();
            continue;
        }
        while (nextStart(QStringLiteral("Testata"))) {
            if (m_xml.name() == QLatin1String("Variabili")) {
                record.variables = readValues(QStringLiteral("Variabili"));
            } else if (m_xml.name() == QLatin1String("Righe")) {
                while (nextStart(QStringLiteral("Righe"))) {
                    if (m_xml.name() == QLatin1String("Riga"))
                        record.rows.push_back(readValues(QStringLiteral("Riga")));
                    else
                        skipElement();
                }
            } else {
                skipElement();
            }
        }
        return true;
    }
    return false;
}

} // namespace corvelane::print
