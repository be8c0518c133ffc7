#pragma once

#include <QString>
#include <QStringList>

namespace corvelane::text {

// A Windows ini file ("[SECTION]" lines and "Key=Value" lines, Windows-1252 text), read and
// written the way Windows' own profile functions do: section and key names compare without
// regard to case, values are taken verbatim (backslashes in paths stay as they are), and a
// write keeps every other line of the file. QSettings is not used because it treats
// backslashes in values as escapes, which breaks the "\\server\share" paths these files hold.
class IniFile {
public:
    explicit IniFile(QString path);

    // The value, trimmed; empty when the file, the section or the key is missing.
    QString value(const QString& section, const QString& key) const;
    // Sets the value and writes the file (created when missing). False when it cannot be written.
    bool setValue(const QString& section, const QString& key, const QString& value);

private:
    QString m_path;
    QStringList m_lines;
};

} // namespace corvelane::text
