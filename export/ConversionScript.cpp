#include "export/ConversionScript.h"

#include "export/ConversionEngine.h"
#include "platform/text/Windows1252.h"

#include <limits>

namespace corvelane {

namespace {

// Field numbers, positions and lengths stay within qint32, so a field number minus one always fits
// an int.
constexpr qint64 kLargestNumber = std::numeric_limits<qint32>::max();

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Only spaces and tabs are blanks; an all-blank view trims to empty.
QByteArrayView trimmed(QByteArrayView v) {
    qsizetype b = 0, e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

// Position of `word` (upper case) in `v`, ignoring the letter case of `v`; -1 when absent.
qsizetype findNoCase(QByteArrayView v, QByteArrayView word, qsizetype from = 0) {
    for (qsizetype i = from; i + word.size() <= v.size(); ++i) {
        qsizetype k = 0;
        while (k < word.size() && upper(v[i + k]) == word[k])
            ++k;
        if (k == word.size())
            return i;
    }
    return -1;
}

// Lines end with LF, CR LF or a lone CR; a last line without its end still counts.
std::vector<QByteArrayView> splitLines(QByteArrayView bytes) {
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            lines.push_back(bytes.sliced(start, i - start));
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < bytes.size())
        lines.push_back(bytes.sliced(start));
    return lines;
}

enum class Whole { Ok, NotNumber, TooLarge };

// A whole number as scripts write it: decimal digits only, no sign.
Whole parseWhole(QByteArrayView v, qint64& out) {
    if (v.isEmpty())
        return Whole::NotNumber;
    qint64 n = 0;
    bool tooLarge = false;
    for (char c : v) {
        if (c < '0' || c > '9')
            return Whole::NotNumber;
        if (!tooLarge) {
            n = n * 10 + (c - '0');
            tooLarge = n > kLargestNumber;
        }
    }
    out = n;
    return tooLarge ? Whole::TooLarge : Whole::Ok;
}

QString shown(QByteArrayView v) {
    return text::fromWindows1252(v);
}

// The text of a constant or literal: as written when it has no single quote, otherwise
// enclosed in single quotes, every single quote then removed.
bool unquote(QByteArrayView v, QByteArray& out) {
    if (!v.contains('\'')) {
        out = v.toByteArray();
        return true;
    }
    if (v.size() < 2 || v.front() != '\'' || v.back() != '\'')
        return false;
    out = v.toByteArray();
    out.replace("'", "");
    return true;
}

class Parser {
public:
    explicit Parser(ConversionScript::Mode mode) : m_mode(mode) {}

    // The column of one script line; false with error() set when the line is not valid.
    bool parseLine(int lineNumber, QByteArrayView line, ConversionColumn& column) {
        m_line = lineNumber;
        column.scriptLine = lineNumber;
        QByteArray text = line.toByteArray();
        if (m_mode == ConversionScript::Mode::Csv) {
            // The tag is removed before the line is split, so it may sit inside any field; 12 is
            // its length, and the search resumes at the same index because the text has shrunk.
            for (qsizetype at = findNoCase(text, "[NOBLANKINI]"); at >= 0;
                 at = findNoCase(text, "[NOBLANKINI]", at)) {
                text.remove(at, 12);
                column.noLeadingBlanks = true;
            }
        }
        // Every field ends with ";"; what follows the last ";" is not part of the line.
        std::vector<QByteArrayView> fields;
        qsizetype start = 0;
        // Text after the last ";" never becomes a field, and each field is trimmed of blanks.
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == ';') {
                fields.push_back(trimmed(QByteArrayView(text).sliced(start, i - start)));
                start = i + 1;
            }
        const bool fixed = m_mode == ConversionScript::Mode::FixedLength;
        const size_t expected = fixed ? 5 : 4;
        // Fields beyond the expected count are accepted and ignored.
        if (fields.size() < expected)
            return fail(
                fixed ? QStringLiteral("attesi 5 campi terminati da \";\" "
                                       "(Nr;NomeCampo;PosizioneInizio;LunghezzaCampo;TipoCampo;), trovati %1")
                            .arg(fields.size())
                      : QStringLiteral("attesi 4 campi terminati da \";\" (NrOut;NomeCampo;NrIn;TipoCampo;), "
                                       "trovati %1")
                            .arg(fields.size()));
        column.name = fields[1].toByteArray();
        // The type is read before the source so that checkConstant can test a constant against it.
        if (!parseType(fields[expected - 1], column))
            return false;
        if (!(fixed ? parseFixed(fields[2], fields[3], column) : parseCsv(fields[2], column)))
            return false;
        return checkConstant(column);
    }

    const QString& error() const { return m_error; }

private:
    bool fail(const QString& reason) {
        m_error = QStringLiteral("Script di conversione non valido, riga %1: %2").arg(m_line).arg(reason);
        return false;
    }

    // A constant is written as it is on every line, so a numeric or date column gets one that
    // its readers accept.
    bool checkConstant(const ConversionColumn& column) {
        if (column.source != ConversionColumn::Source::Constant)
            return true;
        if (column.type == ConversionColumn::Type::Number && !ConversionEngine::isNumber(column.constant))
            return fail(QStringLiteral("la costante \"%1\" di una colonna di tipo N non è un numero")
                            .arg(shown(column.constant)));
        if (column.type == ConversionColumn::Type::Date && !column.constant.isEmpty() &&
            !ConversionEngine::isDate(column.constant))
            return fail(QStringLiteral("la costante \"%1\" di una colonna di tipo D non è una data")
                            .arg(shown(column.constant)));
        return true;
    }

    bool parseType(QByteArrayView v, ConversionColumn& column) {
        const char t = v.size() == 1 ? upper(v[0]) : '\0';
        if (t == 'A')
            column.type = ConversionColumn::Type::Alpha;
        else if (t == 'N')
            column.type = ConversionColumn::Type::Number;
        else if (t == 'D')
            column.type = ConversionColumn::Type::Date;
        else
            return fail(QStringLiteral("tipo campo \"%1\" non valido: ammessi A, N e D").arg(shown(v)));
        return true;
    }

    bool parseFixed(QByteArrayView start, QByteArrayView length, ConversionColumn& column) {
        qint64 n = 0;
        // A zero length is an empty column whatever the start says.
        if (parseWhole(length, n) == Whole::Ok && n == 0) {
            column.source = ConversionColumn::Source::Empty;
            return true;
        }
        // "COSTANTE" may appear anywhere in the start field, in any case.
        if (findNoCase(start, "COSTANTE") >= 0) {
            column.source = ConversionColumn::Source::Constant;
            if (!unquote(length, column.constant))
                return fail(
                    QStringLiteral("la costante %1 deve essere racchiusa tra apici").arg(shown(length)));
            return true;
        }
        column.source = ConversionColumn::Source::Characters;
        if (!number(start, QStringLiteral("posizione iniziale"), column.start))
            return false;
        return number(length, QStringLiteral("lunghezza"), column.length);
    }

    // The tests run in order: zero, then a quoted constant, then a concatenation, then a field
    // with an optional range. A quoted text holding "+" is therefore read as a concatenation and
    // split at each "+".
    bool parseCsv(QByteArrayView spec, ConversionColumn& column) {
        qint64 n = 0;
        if (parseWhole(spec, n) == Whole::Ok && n == 0) {
            column.source = ConversionColumn::Source::Empty;
            return true;
        }
        const bool plus = spec.contains('+');
        if (spec.contains('\'') && !plus) {
            column.source = ConversionColumn::Source::Constant;
            if (!unquote(spec, column.constant))
                return fail(
                    QStringLiteral("la costante %1 deve essere racchiusa tra apici").arg(shown(spec)));
            return true;
        }
        if (plus)
            return parseConcatenation(spec, column);
        column.source = ConversionColumn::Source::Field;
        // In "3(2,4)PPI", the field number 3 is read from before "(" and the range from the rest.
        const qsizetype open = spec.indexOf('(');
        if (open < 0)
            return fieldNumber(spec, column.field);
        if (!fieldNumber(trimmed(spec.first(open)), column.field))
            return false;
        return parseRange(spec.sliced(open), column);
    }

    // "(start,length)" followed by the word tags PPI and UPI, in any order and letter case.
    bool parseRange(QByteArrayView v, ConversionColumn& column) {
        // The first comma and the first ")" are used; a missing ")" gives -1, which is caught by
        // close < comma.
        const qsizetype comma = v.indexOf(',');
        const qsizetype close = v.indexOf(')');
        if (comma < 0 || close < comma)
            return fail(
                QStringLiteral("intervallo \"%1\" non valido: si scrive (inizio,lunghezza)").arg(shown(v)));
        column.hasRange = true;
        if (!number(trimmed(v.sliced(1, comma - 1)), QStringLiteral("inizio dell'intervallo"),
                    column.start) ||
            !number(trimmed(v.sliced(comma + 1, close - comma - 1)),
                    QStringLiteral("lunghezza dell'intervallo"), column.length))
            return false;
        QByteArrayView rest = trimmed(v.sliced(close + 1));
        // Tags are read three characters at a time, with blanks between them optional. "PPIUPI"
        // and "ppi upi" are both accepted, and a repeated tag does no harm.
        while (!rest.isEmpty()) {
            // A rest shorter than three characters cannot match a tag and fails.
            const QByteArrayView tag = rest.first(std::min<qsizetype>(3, rest.size()));
            if (findNoCase(tag, "PPI") == 0)
                column.firstWord = true;
            else if (findNoCase(tag, "UPI") == 0)
                column.lastWord = true;
            else
                return fail(QStringLiteral("dopo l'intervallo sono ammessi solo PPI e UPI, trovato \"%1\"")
                                .arg(shown(rest)));
            rest = trimmed(rest.sliced(3));
        }
        return true;
    }

    // "1+'-'+2" gives field 0, the literal "-" and field 1; a bare word such as abc becomes the
    // literal abc.
    bool parseConcatenation(QByteArrayView spec, ConversionColumn& column) {
        column.source = ConversionColumn::Source::Concatenation;
        qsizetype start = 0;
        // The loop runs to i == size so that the last part is closed like the others.
        for (qsizetype i = 0; i <= spec.size(); ++i) {
            if (i < spec.size() && spec[i] != '+')
                continue;
            const QByteArrayView part = trimmed(spec.sliced(start, i - start));
            start = i + 1;
            if (part.isEmpty())
                return fail(
                    QStringLiteral("la concatenazione %1 ha una parte vuota (\"+\" all'inizio, alla fine o "
                                   "ripetuto)")
                        .arg(shown(spec)));
            ConversionColumn::Part piece;
            qint64 n = 0;
            const Whole whole = parseWhole(part, n);
            // TooLarge also goes to fieldNumber so that it gets the too-large message; "0" is
            // rejected there as well.
            if (whole == Whole::Ok || whole == Whole::TooLarge) {
                if (!fieldNumber(part, piece.field))
                    return false;
            } else if (!part.contains('\'') && (part.contains('(') || part.contains(')'))) {
                return fail(QStringLiteral("nella concatenazione %1 gli intervalli non sono ammessi")
                                .arg(shown(spec)));
            } else if (!unquote(part, piece.literal)) {
                return fail(
                    QStringLiteral("nella concatenazione %1 il testo %2 deve essere racchiuso tra apici")
                        .arg(shown(spec), shown(part)));
            }
            column.parts.push_back(std::move(piece));
        }
        return true;
    }

    // A 1-based field number, stored 0-based.
    bool fieldNumber(QByteArrayView v, int& field) {
        qint64 n = 0;
        switch (parseWhole(v, n)) {
        case Whole::Ok:
            if (n >= 1) {
                field = int(n - 1);
                return true;
            }
            break;
        case Whole::TooLarge:
            return fail(QStringLiteral("il numero di colonna %1 è troppo grande").arg(shown(v)));
        case Whole::NotNumber:
            break;
        }
        return fail(QStringLiteral("il numero di colonna \"%1\" non è un numero intero maggiore di zero")
                        .arg(shown(v)));
    }

    // A position or a length: a whole number from 1 up.
    bool number(QByteArrayView v, const QString& what, qint64& out) {
        switch (parseWhole(v, out)) {
        case Whole::Ok:
            if (out >= 1)
                return true;
            break;
        case Whole::TooLarge:
            return fail(QStringLiteral("%1: %2 è un numero troppo grande").arg(what, shown(v)));
        case Whole::NotNumber:
            break;
        }
        return fail(QStringLiteral("%1: \"%2\" non è un numero intero maggiore di zero").arg(what, shown(v)));
    }

    ConversionScript::Mode m_mode;
    int m_line = 0;
    QString m_error;
};

} // namespace

ConversionScript ConversionScript::parse(QByteArrayView bytes) {
    ConversionScript script;
    const std::vector<QByteArrayView> lines = splitLines(bytes);
    // The mode line is never parsed as a column, whatever it holds.
    if (!lines.empty() && findNoCase(lines[0], "LUNGHEZZAFISSA") >= 0)
        script.m_mode = Mode::FixedLength;
    Parser parser(script.m_mode);
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!lines[i].contains(';'))
            continue;
        ConversionColumn column;
        if (!parser.parseLine(int(i + 1), lines[i], column)) {
            script.m_error = parser.error();
            // A failed script keeps no columns, so a partial column list cannot be run.
            script.m_columns.clear();
            return script;
        }
        script.m_columns.push_back(std::move(column));
    }
    // This message has no line number, since no single line is at fault.
    if (script.m_columns.empty())
        script.m_error =
            QStringLiteral("Script di conversione non valido: nessuna riga di conversione (le righe "
                           "dopo la prima, con i campi terminati da \";\")");
    return script;
}

} // namespace corvelane
