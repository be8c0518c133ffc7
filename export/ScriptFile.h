#pragma once

#include <QByteArray>
#include <QString>

namespace corvelane {

// The conversion script file that the script editor writes or hands to the user's editor.
class ScriptFile {
public:
    // Writes the whole script in place of the file at `path`: the new text takes the file's
    // name only once completely written, so a failed write leaves the old script as it was.
    // A script the user cannot write to (a read-only file) is left alone too.
    // Empty on success, otherwise the system's reason.
    static QString write(const QString& path, const QByteArray& bytes);

    // Creates the file empty when it does not exist; an existing one is kept as it is.
    // Empty on success (created or already there), otherwise the system's reason.
    static QString createIfMissing(const QString& path);
};

} // namespace corvelane
