#pragma once

#include <QFile>
#include <QString>

namespace corvelane {

// One line of an external depot's stock report: one carton, fields separated by ";" and
// numbered from 1, each trimmed of blanks and control characters. Fields 1, 7 and 9 are
// not used.
struct DepotLine {
    QString text;        // the line as read, without its line end
    QString product;     // 2: the carton's product code
    QString serialFirst; // 3 and 4: the two parts of the serial
    QString serialSecond;
    QString entryDate;   // 5: "dd/mm/yyyy", up to its first blank (a time may follow)
    QString exitDate;    // 6: the same
    bool exited = false; // 8: "S" once the carton has left the depot
    QString lotDays;     // 10

    QString serial() const { return serialFirst + serialSecond; }

    static DepotLine parse(const QString& text);
};

// Reads a depot stock report line by line: Windows-1252 text whose first line is a header.
// Empty lines (nothing but blanks and control characters) are passed over.
class DepotFileReader {
public:
    explicit DepotFileReader(const QString& path) : m_file(path) {}

    // Opens the file from the top and passes over its header. False when it cannot be read.
    bool open();
    // The next carton line; false at the end of the file or on a read error.
    bool next(DepotLine& line);
    QString errorString() const { return m_file.errorString(); }
    // How far the reading has come, 0 to 100.
    int percent() const;

private:
    bool readLine(QString& text);

    QFile m_file;
    qint64 m_size = 0;
};

} // namespace corvelane
