#pragma once

#include "export/ConversionOutcome.h"
#include "export/ConversionScript.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvelane {

struct ConversionOptions {
    // The first origin line is a heading: it is not converted.
    bool skipFirstLine = false;
    // The destination starts with the script's column names.
    bool insertHeader = false;
    // What replaces each ";" found inside a fixed-length value (Windows-1252 bytes).
    QByteArray replacement = QByteArrayLiteral(":");
};

// The conversion engine: it rewrites an origin text file, fixed-length or ";"-separated, into
// a ";"-separated destination as a conversion script prescribes. It has no window and no file
// of its own: origin bytes go in through feed(), destination bytes come out through a sink, so
// a file of any length converts in the memory of its longest line. The file-level call
// (FileConversion.h) and the fuzz target drive this same class.
//
// Text. Origin, script and destination are Windows-1252. The engine works on the bytes: every
// rule below is about ASCII characters (";", quotes, spaces, digits, letters), so a byte of
// 0x80-0xFF is carried over unchanged and counts as neither a space nor a word character.
//
// Lines. Origin and script lines end with CR LF, LF or a lone CR (files from every kind of
// system convert line by line); a last line without its end is a line; an empty file has no
// lines; an empty line is a line (its fields are all empty). Destination lines, the heading
// included, are every value followed by ";" and end with CR LF.
//
// The script.
// - Line 1 is the mode line: when it holds "LUNGHEZZAFISSA" in any letter case the script is
//   fixed-length, otherwise (empty, "[CSV]", anything else) ";"-separated.
// - Every further line holding a ";" is one destination column; lines without ";" are
//   comments and are skipped. Each field of a line ends with ";" (the text after the last ";"
//   is not read); blanks (spaces, tabs) around a field are layout and are dropped, so a
//   constant that begins or ends with a blank is written in quotes. Fields after those the
//   mode needs are ignored.
// - Fixed-length line: Nr;NomeCampo;PosizioneInizio;LunghezzaCampo;TipoCampo;
//   A length that is the number 0 is an empty column (whatever the start says). A start holding
//   "COSTANTE" in any case makes the length field the constant. Otherwise start and length are
//   whole numbers from 1 up; the characters past the end of the line are simply missing.
// - ";"-separated line: NrOut;NomeCampo;NrIn;TipoCampo; with "[NOBLANKINI]" (any case) anywhere
//   in the line. NrIn is one of: the number 0 (empty column); a constant 'text'; a field number
//   from 1; a field number with a range "n(start,length)" where start and length are whole
//   numbers from 1 up, followed by nothing but the tags PPI and UPI (any case, any order);
//   a concatenation of parts joined by "+", each part a field number or a literal ('text', or
//   a bare word). A concatenation cannot hold a range.
// - Types: A, N or D, in either letter case.
// - Constants and literals: a text with no single quote is taken as written; a text with one
//   must begin and end with a single quote, and all its single quotes are removed. A constant
//   is written as it is on every line, so one of an N column must pass the number check and
//   one of a D column must be empty or pass the date check.
// - Numbers in scripts are decimal digits only (no sign), up to 2,147,483,647.
// - A script that breaks any of these rules, or has no column at all, is not run: the outcome
//   is Failed with "Script di conversione non valido, riga {n}: {why}".
// Whenever the outcome is Failed, what went to the sink is to be thrown away (the file-level
// call leaves no destination file).
//
// Values (per column and origin line).
// - Empty column: "" for A and D, "0" for N. Constant: its text.
// - ";"-separated origin: the line is split at every ";" (a non-empty rest after the last ";"
//   is one more field) and padded with empty fields up to the number of script columns. A
//   field number beyond both is a script the file does not fit: the outcome is Failed with
//   "Riga n. {line}, Colonna {name}: il campo n. {k} non esiste nella riga del file origine".
// - Range: a value shorter than the start gives ""; otherwise the first-word rule (PPI) moves
//   the start back to the separator before the word it cuts, then the last-word rule (UPI)
//   shortens the range to end before the word it would cut (down to its first character);
//   word characters are a-z, A-Z, 0-9. Then the characters from the start for the length.
// - Concatenation: the parts in order, fields and literals.
// - Fixed-length origin: the characters from the start for the length.
// - Ranges and concatenations give their value to columns of every type: a numeric or date
//   column takes the text they build and checks it.
// - A: leading spaces removed with [NOBLANKINI], trailing spaces always. In a fixed-length
//   script a ";" inside the value is an anomaly and is replaced by the replacement text.
// - N: all spaces removed; the text must be a number in the module's format: an optional sign,
//   decimal digits with at most one decimal comma (",", no thousands separator), at least one
//   digit, and a finite value. Otherwise an anomaly and "0".
// - D: all spaces removed; the text must be a date in the module's format, day/month/year with
//   "/" (dd/MM/yyyy; one or two digit years read as 1950-2049), as Formats::toDate reads it.
//   Otherwise an anomaly and "".
//   Only the space character is removed; tabs and other control characters are data.
// - Anomaly lines (line numbers count converted lines from 1, a skipped heading excluded),
//   "Riga n. {line}, Colonna {name}, Il dato: "{value}" " followed by one of
//     non è numerico
//     non è una data
//     contiente il carattere ";". Verrà sostituito con "{replacement}"
class ConversionEngine {
public:
    // Takes destination bytes; false with `error` set when they cannot be written.
    using Sink = std::function<bool(QByteArrayView bytes, QString& error)>;
    // Takes each anomaly line as it is found; false with `error` set when it cannot be kept.
    using AnomalySink = std::function<bool(const QString& line, QString& error)>;

    // The script must be valid (ConversionScript::valid()). The heading, when asked for, is
    // produced at once.
    ConversionEngine(const ConversionScript& script, ConversionOptions options, Sink destination,
                     AnomalySink anomalies = {});

    // More origin bytes, cut anywhere. False once the conversion has failed.
    bool feed(QByteArrayView bytes);
    // The origin has ended: the last line is converted and everything is handed to the sink.
    bool finish();
    const ConversionOutcome& outcome() const { return m_outcome; }

    // The whole conversion in memory: script and origin bytes in, destination bytes out.
    // A script that is not valid gives Failed with its message.
    struct InMemory {
        ConversionOutcome outcome;
        QByteArray destination;
    };
    static InMemory convert(QByteArrayView script, QByteArrayView origin, const ConversionOptions& options);

    // The checks of N and D values (spaces already removed).
    static bool isNumber(QByteArrayView text);
    static bool isDate(QByteArrayView text);

private:
    qsizetype consume(QByteArrayView data, bool final);
    qsizetype consumeCsv(QByteArrayView data, bool final);
    void convertLine(QByteArrayView line);
    void convertFields();
    void splitFields(QByteArrayView line);
    void addSemicolons(std::uint32_t mask, qsizetype base, qsizetype& count);
    void reserveBounds(qsizetype count);
    bool appendCsvColumn(const ConversionColumn& column);
    void appendFixedColumn(const ConversionColumn& column, QByteArrayView line);
    void appendChecked(const ConversionColumn& column, QByteArrayView value);
    void appendPlainChecked(const ConversionColumn& column, QByteArrayView value);
    void anomaly(const ConversionColumn& column, QByteArrayView value, const QString& what);
    void fail(const QString& message);
    bool flush();

    // The destination bytes not yet handed to the sink.
    void put(const char* bytes, qsizetype size);
    void put(QByteArrayView bytes) { put(bytes.data(), bytes.size()); }
    void putChar(char c);
    // A value of the current line and its ";": `lineEnd` is where the bytes readable from
    // `bytes` end, so short values can be moved in one piece.
    void putField(const char* bytes, qsizetype size, const char* lineEnd);
    void grow(size_t more);
    QByteArrayView field(qsizetype index) const {
        return QByteArrayView(m_lineData + m_bounds[size_t(index)] + 1,
                              m_bounds[size_t(index) + 1] - m_bounds[size_t(index)] - 1);
    }

    // How each column of a ";"-separated script is built: the common plain fields directly.
    struct Plan {
        enum Kind : unsigned char { General, PlainAlpha, PlainChecked };
        int field = 0;
        Kind kind = General;
        bool noLeadingBlanks = false;
    };

    ConversionScript m_script;
    std::vector<Plan> m_plans;
    ConversionOptions m_options;
    Sink m_sink;
    AnomalySink m_anomalySink;
    ConversionOutcome m_outcome;
    bool m_fixed = false;
    bool m_skipNext = false;
    bool m_stopped = false;
    qint64 m_line = 0;
    std::unique_ptr<char[]> m_out;
    size_t m_outSize = 0;
    size_t m_outCapacity = 0;
    QByteArray m_pending;
    // The fields of the current line: field i is between the ";" at m_bounds[i] (-1 before
    // the first) and the one at m_bounds[i + 1] (the line's end after the last).
    const char* m_lineData = nullptr;
    const char* m_bufferEnd = nullptr;
    std::vector<qsizetype> m_bounds;
    qsizetype m_fieldCount = 0;
    // Scratch texts: concatenations, and values with their spaces removed.
    std::string m_built;
    std::string m_compact;
};

} // namespace corvelane
