/*
 * Reads a depot stock report one carton line at a time. readLine takes a raw line, drops its line
 * end and decodes it from Windows-1252. next skips lines that trim to nothing and hands the rest
 * to DepotLine::parse, which splits them on ";". open must run before next.
 */
#include "replica/DepotFile.h"

#include "platform/text/Windows1252.h"

#include <QStringView>

namespace corvelane {

namespace {

// Any code unit up to the space counts as blank, so control characters are trimmed along with
// spaces.
bool isBlank(QChar c) {
    return c.unicode() <= 0x20;
}

QString trimmed(QStringView text) {
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from).toString();
}

// A date is the text up to its first blank: "05/03/2024 10:30" is 05/03/2024.
QString datePart(const QString& field) {
    const qsizetype blank = field.indexOf(QLatin1Char(' '));
    return blank < 0 ? field : field.left(blank);
}

} // namespace

DepotLine DepotLine::parse(const QString& text) {
    DepotLine line;
    line.text = text;
    // The text between the (N-1)-th and the N-th ";"; missing fields are empty.
    QString fields[10];
    qsizetype start = 0;
    // fields[0] is field 1 of the header's numbering, and at most ten fields are taken. Example:
    // "x;P1;AB;12;05/03/2024 10:30;;;S;;30" gives product P1, serial AB12, entry 05/03/2024, no
    // exit date, exited "S" and lot days 30.
    for (int n = 0; n < 10 && start <= text.size(); ++n) {
        qsizetype end = text.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            end = text.size();
        fields[n] = trimmed(QStringView(text).mid(start, end - start));
        start = end + 1;
    }
    line.product = fields[1];
    line.serialFirst = fields[2];
    line.serialSecond = fields[3];
    line.entryDate = datePart(fields[4]);
    line.exitDate = datePart(fields[5]);
    line.exited = fields[7] == QLatin1String("S");
    line.lotDays = fields[9];
    return line;
}

bool DepotFileReader::open() {
    // Closing first lets a second open read again from the top, passing over the header once more.
    if (m_file.isOpen())
        m_file.close();
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    QString header;
    readLine(header);
    return m_file.error() == QFileDevice::NoError;
}

bool DepotFileReader::readLine(QString& text) {
    if (m_file.atEnd())
        return false;
    QByteArray bytes = m_file.readLine();
    if (bytes.isEmpty())
        return false;
    qsizetype length = bytes.size();
    while (length > 0 && (bytes[length - 1] == '\n' || bytes[length - 1] == '\r'))
        --length;
    text = text::fromWindows1252(QByteArrayView(bytes.constData(), length));
    return true;
}

bool DepotFileReader::next(DepotLine& line) {
    QString text;
    while (readLine(text)) {
        if (trimmed(text).isEmpty())
            continue;
        line = DepotLine::parse(text);
        return true;
    }
    return false;
}

int DepotFileReader::percent() const {
    // An empty file reports 100 instead of dividing by zero.
    return m_size > 0 ? int(100 * m_file.pos() / m_size) : 100;
}

} // namespace corvelane
