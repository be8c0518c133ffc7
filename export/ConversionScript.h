#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace corvelane {

// One destination column of a conversion script, as read from one script line.
// Texts are kept as the script's own Windows-1252 bytes: they are copied to the destination
// file byte for byte.
struct ConversionColumn {
    enum class Type { Alpha, Number, Date };
    enum class Source {
        Empty,         // "0": nothing ("0" for a numeric column)
        Constant,      // a fixed text
        Field,         // a ";"-separated field of the origin line, optionally cut by a range
        Concatenation, // fields and literals joined
        Characters,    // a character range of a fixed-length origin line
    };
    // One piece of a concatenation: a field (index >= 0) or a literal text.
    struct Part {
        int field = -1;
        QByteArray literal;
    };

    int scriptLine = 0; // 1-based line of the script, for messages
    QByteArray name;    // NomeCampo: the header text and the name in anomaly lines
    Type type = Type::Alpha;
    Source source = Source::Empty;
    QByteArray constant;
    int field = 0;                // 0-based origin field (Field)
    bool hasRange = false;        // Field: cut to [start, start + length)
    qint64 start = 1;             // 1-based first character (Field with range, Characters)
    qint64 length = 0;            // characters (Field with range, Characters)
    bool firstWord = false;       // "PPI": the range starts at the beginning of the word it cuts
    bool lastWord = false;        // "UPI": the range ends before the word it would cut
    bool noLeadingBlanks = false; // "[NOBLANKINI]": leading spaces are removed too
    std::vector<Part> parts;      // Concatenation
};

// A conversion script (".conf"): the mode line and one column per script line.
// Parsing never fails silently: a script that cannot be read gives error() and no columns.
// The rules are described with the engine (ConversionEngine.h).
class ConversionScript {
public:
    enum class Mode { Csv, FixedLength };

    static ConversionScript parse(QByteArrayView bytes);

    bool valid() const { return m_error.isEmpty(); }
    // Why the script cannot be used, in the words shown to the user.
    const QString& error() const { return m_error; }
    Mode mode() const { return m_mode; }
    const std::vector<ConversionColumn>& columns() const { return m_columns; }

private:
    Mode m_mode = Mode::Csv;
    std::vector<ConversionColumn> m_columns;
    QString m_error;
};

} // namespace corvelane
