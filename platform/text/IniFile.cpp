/*
 * Keeps an ini file as its lines in memory. The constructor loads them, value scans them, and
 * setValue edits one line and rewrites the whole file as Windows-1252 with CR LF endings. A file
 * that cannot be opened yields no lines, so every value is empty and the first setValue creates
 * the file.
 */
#include "platform/text/IniFile.h"

#include "platform/text/Windows1252.h"

#include <QFile>
#include <QSaveFile>

namespace corvelane::text {

namespace {

bool isSection(const QString& line, QString* name = nullptr) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool keyOf(const QString& line, QString* key, QString* value = nullptr) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // eq <= 0 refuses lines without '=' and lines with an empty key, and lines starting with ';'
    // are comments. Splitting at the first '=' lets a value hold further '=' signs.
    if (eq <= 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString content = fromWindows1252(file.readAll());
    content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = content.split(QLatin1Char('\n'));
    // Dropping the empty piece after the last line break stops setValue, which adds one line
    // ending, from growing the file by a blank line each time.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

QString IniFile::value(const QString& section, const QString& key) const {
    bool inSection = false;
    for (const QString& line : m_lines) {
        QString name, k, v;
        if (isSection(line, &name)) {
            // A section named again later is searched too, and the first matching key wins.
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && keyOf(line, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype sectionAt = -1, insertAt = -1, keyAt = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QString name, k;
        if (isSection(m_lines[i], &name)) {
            // insertAt becomes the header of the next section after the first matching one, which
            // also ends the key search there.
            if (sectionAt >= 0 && insertAt < 0)
                insertAt = i;
            if (name.compare(section, Qt::CaseInsensitive) == 0 && sectionAt < 0)
                sectionAt = i;
            continue;
        }
        if (sectionAt >= 0 && insertAt < 0 && keyOf(m_lines[i], &k) && k.compare(key, Qt::CaseInsensitive) == 0) {
            keyAt = i;
            break;
        }
    }
    if (keyAt >= 0) {
        m_lines[keyAt] = entry;
    } else if (sectionAt >= 0) {
        if (insertAt < 0)
            insertAt = m_lines.size();
        // Keep the new key with its section, before any blank lines that end it.
        while (insertAt > sectionAt + 1 && m_lines[insertAt - 1].trimmed().isEmpty())
            --insertAt;
        // For the lines "[A]", "x=1", "", "[B]", setting y in A gives insertAt 3, which moves back
        // to 2, so "y=2" lands after "x=1" and before the blank line.
        m_lines.insert(insertAt, entry);
    } else {
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toWindows1252(m_lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")));
    return file.commit();
}

} // namespace corvelane::text
