#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <optional>
#include <vector>

namespace corvelane {

// Reads a shipment file record by record: Windows-1252 text, one record per line, fields
// separated by ";" with no quoting. It streams: whatever the size of the file, it holds one
// block of it and the current line.
//
// A client's file may come from a program that saves Unicode text instead: asked to, the
// reader decodes such a file by what it is (see TextEncoding) rather than reading its bytes
// as Windows-1252 and turning every accented letter, or every second byte, into garbage.
//
//     ShipmentFileReader reader(path);
//     if (!reader.open(skipFirstLine)) ... reader.errorString()
//     while (reader.next())
//         use(reader.row(), reader.field(ShipmentFields::FileNumber));
class ShipmentFileReader {
public:
    enum class TextEncoding {
        Windows1252,
        Utf8,    // without a byte order mark: valid UTF-8 holding multi-byte sequences
        Utf8Bom, // marked as such by a byte order mark
        Utf16LE, // UTF-16 as its byte order mark says
        Utf16BE
    };
    enum class Decoding {
        Windows1252, // the module's own files: always the code page
        Detect       // a client's file: by its byte order mark, else UTF-8 when it reads as such
    };

    explicit ShipmentFileReader(const QString& path, Decoding decoding = Decoding::Windows1252);

    // Opens the file (again) from the top; with skipFirstLine its first line, the column
    // headings, is passed over. False when the file cannot be read.
    bool open(bool skipFirstLine);
    void close();
    QString errorString() const { return m_error; }
    // How the file is decoded; known once open() succeeded.
    TextEncoding encoding() const { return m_encoding; }
    // "UTF-8", "UTF-16"...: the encoding as the operator knows it.
    static QString encodingName(TextEncoding encoding);
    // The encoding a client's file is in: its byte order mark decides; without one, a file
    // that holds multi-byte sequences and reads whole as valid UTF-8 is UTF-8, anything else
    // Windows-1252 (a text written in the code page almost never reads as valid UTF-8). The
    // whole file is looked at once. Nothing when it cannot be read.
    static std::optional<TextEncoding> detectEncoding(const QString& path);

    const QString& path() const { return m_path; }

    // The next record. Lines that are empty, or hold nothing but blanks and control
    // characters, are passed over. False at the end of the file (or on a read error).
    bool next();

    // The physical line number of the current record, from 1, heading line included: the
    // row number every message about the record shows.
    qint64 row() const { return m_row; }
    // Lines passed so far after the heading, empty ones included (for progress).
    qint64 linesRead() const { return m_linesRead; }

    // Field `position` (from 1) of the current record: the text between the (position-1)-th
    // and the position-th ";", trimmed of blanks and control characters; empty when the line
    // has fewer fields. Valid until the next call to next().
    QStringView field(int position) const;
    // The current record as read, without its line end.
    QStringView line() const { return m_line; }

    // The lines of the file after the heading (when skipped), empty ones included: the total
    // that progress is measured against. -1 when the file cannot be read.
    static qint64 countLines(const QString& path, bool skipFirstLine);

    // Blanks and control characters, which fields are trimmed of.
    static bool isBlank(QChar c) { return c.unicode() <= 0x20; }
    static QStringView trimmed(QStringView text);

private:
    bool readLine();
    bool fill();

    QString m_path;
    Decoding m_decoding;
    TextEncoding m_encoding = TextEncoding::Windows1252;
    QStringDecoder m_decoder; // the Unicode encodings, whose characters may span two blocks
    QFile m_file;
    QString m_error;
    QString m_text; // decoded text not consumed yet starts at m_position
    qsizetype m_position = 0;
    bool m_atEnd = true;
    QStringView m_line;
    std::vector<qsizetype> m_separators; // positions of the ";" of the current line
    qint64 m_row = 0;
    qint64 m_linesRead = 0;
};

} // namespace corvelane
