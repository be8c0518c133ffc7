#pragma once

#include <QFile>
#include <QString>

namespace corvelane {

// A file written under a temporary name in the folder of its final path and renamed over that
// path only by commit(): readers never see it half written, and a write that is given up (or an
// object destroyed before commit()) leaves no file behind and an older file of the same name
// untouched. The data is not forced to disk: the file is as durable as any other the module writes.
class ReplacingFile {
public:
    explicit ReplacingFile(QString path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool open();
    bool write(const char* bytes, qint64 size);
    bool commit();
    void cancel();
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QFile m_file;
    QString m_error;
};

} // namespace corvelane
