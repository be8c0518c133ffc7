/*
 * Writes the Replica file as semicolon-separated lines: open writes the alias header, and writeRow
 * formats and cleans each value by its column's kind. Lines are encoded to Windows-1252 and
 * gathered into blocks before they are written. commit flushes the rest and completes the file.
 * cancel, also run by the destructor, drops the buffer and cancels the writing.
 */
#include "replica/ReplicaFileWriter.h"

#include "platform/text/Windows1252.h"

#include <QDir>

#include <algorithm>

namespace corvelane {

namespace {

const QLatin1String kDate("02_Date");
const QLatin1String kShipDate("27_ShipDate");
const QLatin1String kBarcode("09_Barcode");

// Lines are gathered and written in blocks of about this size.
constexpr qsizetype kBlock = 64 * 1024;

QString cleaned(QString value) {
    // Most values hold none of these: they are passed on without a copy.
    const auto special = [](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(';');
    };
    if (std::none_of(value.cbegin(), value.cend(), special))
        return value;
    // The CRLF pair is removed first, then any lone line end, and ";" becomes ",". So "a;b\r\nc"
    // becomes "a,bc" and cannot break the columns.
    value.remove(QLatin1String("\r\n"));
    value.remove(QLatin1Char('\n'));
    value.remove(QLatin1Char('\r'));
    value.replace(QLatin1Char(';'), QLatin1Char(','));
    return value;
}

// Windows-1252 bytes, "?" for a character without a code (one for a surrogate pair).
QByteArray encoded(const QString& text) {
    // A text that is all Windows-1252 is converted at once without building a fitted copy.
    if (text::isWindows1252(text))
        return text::toWindows1252(text);
    QString fitted;
    fitted.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character outside Windows-1252, so it becomes a single "?" and
        // the index skips its second half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            fitted += QLatin1Char('?');
            ++i;
        } else {
            fitted += text::isWindows1252(QStringView(&c, 1)) ? c : QLatin1Char('?');
        }
    }
    return text::toWindows1252(fitted);
}

} // namespace

// Kinds are worked out once per column; m_kinds is kept index for index with m_aliases for
// writeRow.
ReplicaFileWriter::ReplicaFileWriter(const QStringList& aliases) : m_aliases(aliases) {
    for (const QString& alias : aliases)
        m_kinds.push_back(kindOf(alias));
}

ReplicaFileWriter::~ReplicaFileWriter() {
    cancel();
}

QString ReplicaFileWriter::filePath(const QString& folder, const QString& fileNumber) {
    QString name = fileNumber;
    // Characters that are not allowed in file names become "_": "12/34" gives "12_34.csv".
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        name.replace(c, QLatin1Char('_'));
    QString path = folder;
    // A folder that already ends in either separator gets no second one.
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return QDir::cleanPath(path + name + QLatin1String(".csv"));
}

ReplicaFileWriter::Kind ReplicaFileWriter::kindOf(const QString& alias) {
    if (alias == kDate)
        return Kind::Date;
    if (alias == kShipDate)
        return Kind::ShipDate;
    if (alias == kBarcode)
        return Kind::Barcode;
    return Kind::Plain;
}

QString ReplicaFileWriter::fileValue(const QString& alias, const QString& value) {
    return fileValue(kindOf(alias), value);
}

// The value is cleaned before formatting, so the date and barcode rules see it without line breaks
// or ";".
QString ReplicaFileWriter::fileValue(Kind kind, const QString& value) {
    QString v = cleaned(value);
    switch (kind) {
    case Kind::Date:
        // 02_Date comes as YYYYMMDD and is written as DD/MM/YYYY; an empty value stays empty.
        if (!v.isEmpty())
            return v.mid(6, 2) + QLatin1Char('/') + v.mid(4, 2) + QLatin1Char('/') + v.left(4);
        break;
    case Kind::ShipDate:
        // 27_ShipDate comes as YYYY-MM-DD, with anything after the day, such as a time, dropped;
        // it is written as DD/MM/YYYY.
        if (!v.isEmpty())
            return v.mid(8, 2) + QLatin1Char('/') + v.mid(5, 2) + QLatin1Char('/') + v.left(4);
        break;
    case Kind::Barcode:
        // Only the "06" prefix is replaced: "06123" becomes "AHD123".
        if (v.startsWith(QLatin1String("06")))
            return QLatin1String("AHD") + v.mid(2);
        break;
    case Kind::Plain:
        break;
    }
    return v;
}

// The error and the buffer are cleared, so one writer can open another file after a failure.
bool ReplicaFileWriter::open(const QString& path) {
    m_error.clear();
    m_buffer.clear();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error = m_file.errorString();
        return false;
    }
    // The header is the aliases as given, not passed through fileValue.
    writeLine(m_aliases.join(QLatin1Char(';')));
    return true;
}

void ReplicaFileWriter::writeRow(const QStringList& values) {
    QString line;
    // Each line has one column per alias: missing values leave empty columns and extra values are
    // ignored.
    for (qsizetype i = 0; i < m_aliases.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(';');
        if (i < values.size())
            line += fileValue(m_kinds[size_t(i)], values[i]);
    }
    writeLine(line);
}

void ReplicaFileWriter::writeLine(const QString& line) {
    m_buffer += encoded(line);
    m_buffer += "\r\n";
    // A block is written once the buffer reaches 64 KiB, so a line is never split across blocks.
    if (m_buffer.size() >= kBlock) {
        m_file.write(m_buffer); // a failure stays with the file until commit() reports it
        m_buffer.clear();
    }
}

bool ReplicaFileWriter::commit() {
    if (!m_file.isOpen()) {
        m_error = QStringLiteral("File non aperto");
        return false;
    }
    // The last part of the buffer, under one block, is written only here.
    if (!m_buffer.isEmpty())
        m_file.write(m_buffer);
    m_buffer.clear();
    // A write failure from an earlier block surfaces here through the file's commit.
    if (!m_file.commit()) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

void ReplicaFileWriter::cancel() {
    m_buffer.clear();
    // cancelWriting before commit makes the commit drop what was written; with no open file
    // nothing is done, so the destructor's call after a commit is harmless.
    if (m_file.isOpen())
        m_file.cancelWriting(), m_file.commit();
}

} // namespace corvelane
