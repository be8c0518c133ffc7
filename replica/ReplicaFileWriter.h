#pragma once

#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvelane {

// The Replica file: the rows of the Replica shipment view in the numbered-column layout of the
// shipment file, for the acquisition of Replica files. Windows-1252 text, lines ended by
// CR LF, the aliases as the first line, values separated by ";" and never quoted. A value
// loses its line breaks (CR LF, LF and a lone CR) and has each ";" written as ",", so that
// every row stays one line of the same columns; "02_Date" (yyyymmdd) and "27_ShipDate"
// (yyyy-mm-dd) become dd/mm/yyyy and a "09_Barcode" beginning with "06" begins with "AHD"
// instead. A character outside Windows-1252 is written "?".
//
// The file is written under a temporary name beside its own and takes its name only when
// complete (commit()): a failed or abandoned write leaves an earlier file as it was.
class ReplicaFileWriter {
public:
    explicit ReplicaFileWriter(const QStringList& aliases);
    ~ReplicaFileWriter();
    ReplicaFileWriter(const ReplicaFileWriter&) = delete;
    ReplicaFileWriter& operator=(const ReplicaFileWriter&) = delete;

    // The file of a file number in `folder`: the number with \ / : * ? " < > | made "_",
    // and ".csv".
    static QString filePath(const QString& folder, const QString& fileNumber);

    // Starts the file and writes the aliases; false with the reason in error().
    bool open(const QString& path);
    // One row, its values in the order of the aliases.
    void writeRow(const QStringList& values);
    // Gives the complete file its name; false with the reason in error().
    bool commit();
    // Drops what was written; an earlier file stays.
    void cancel();

    const QString& error() const { return m_error; }

    // A value as the file holds it under its alias.
    static QString fileValue(const QString& alias, const QString& value);

private:
    enum class Kind { Plain, Date, ShipDate, Barcode };
    static Kind kindOf(const QString& alias);
    static QString fileValue(Kind kind, const QString& value);
    void writeLine(const QString& line);

    QStringList m_aliases;
    std::vector<Kind> m_kinds;
    QSaveFile m_file;
    QByteArray m_buffer;
    QString m_error;
};

} // namespace corvelane
