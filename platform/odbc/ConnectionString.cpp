/*
 * Parses ODBC and OLE DB connection strings into an ordered list of key and value entries, finds
 * and edits entries by key without regard to case, writes the list back in ODBC form, and masks
 * passwords in text. parse splits on ';' and '=' and hands braced or quoted values to
 * readEnclosed. secrets collects the PWD and Password values, and scrub masks those values and any
 * password assignment still left in the text.
 */
#include "platform/odbc/ConnectionString.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvelane::odbc {

namespace {

const QString kMask = QStringLiteral("****");

// Keys match after trimming and without regard to case, so " pwd " and "PWD" are the same key.
bool sameKey(QStringView a, QStringView b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool isSecretKey(QStringView key) {
    return sameKey(key, u"PWD") || sameKey(key, u"Password");
}

// Reads an enclosed value starting at text[pos] (the opening character) up to its closing
// character; a doubled closing character stands for itself. Returns the position after it.
qsizetype readEnclosed(QStringView text, qsizetype pos, QChar close, QString& value) {
    // Trace for the value part of PWD={a;b}};c}: the ';' is kept, the doubled '}' gives a single
    // one, and the value is a;b};c. A value that is never closed runs to the end of the text.
    ++pos;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (c == close) {
            if (pos + 1 < text.size() && text[pos + 1] == close) {
                value += close;
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        value += c;
        ++pos;
    }
    return pos;
}

} // namespace

ConnectionString ConnectionString::parse(QStringView text, Syntax syntax) {
    ConnectionString result;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), pos);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), pos);
        // A ';' before the next '=', or no '=' left at all, means this piece has no value.
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // A piece without "=": kept as a key without a value.
            const qsizetype end = semicolon < 0 ? text.size() : semicolon;
            // Empty pieces such as those in ";;" add nothing; "Trusted" in "DSN=x;Trusted" becomes
            // a key with an empty value.
            const QString word = text.mid(pos, end - pos).trimmed().toString();
            if (!word.isEmpty())
                result.m_entries.push_back({word, QString()});
            // Moves past the semicolon, or one past the end, which ends the loop.
            pos = end + 1;
            continue;
        }
        Entry entry{text.mid(pos, equals - pos).trimmed().toString(), QString()};
        pos = equals + 1;
        while (pos < text.size() && text[pos].isSpace() && text[pos] != QLatin1Char(';'))
            ++pos;
        const QChar first = pos < text.size() ? text[pos] : QChar();
        // Braces count only in ODBC syntax and quotes only in OLE DB syntax; in the other syntax
        // they are ordinary characters of a bare value.
        const bool braced = syntax == Syntax::Odbc && first == QLatin1Char('{');
        const bool quoted =
            syntax == Syntax::OleDb && (first == QLatin1Char('"') || first == QLatin1Char('\''));
        if (braced || quoted) {
            pos = readEnclosed(text, pos, braced ? QChar(QLatin1Char('}')) : first, entry.value);
            // Anything between the closing character and the next ';' is dropped.
            const qsizetype end = text.indexOf(QLatin1Char(';'), pos);
            pos = end < 0 ? text.size() : end + 1;
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(';'), pos);
            const qsizetype stop = end < 0 ? text.size() : end;
            // Bare values are trimmed; only enclosed ones keep their leading and trailing spaces.
            entry.value = text.mid(pos, stop - pos).trimmed().toString();
            pos = stop + 1;
        }
        // A piece such as "=x", which has no key, is dropped.
        if (!entry.key.isEmpty())
            result.m_entries.push_back(std::move(entry));
    }
    return result;
}

bool ConnectionString::contains(QStringView key) const {
    return value(key).has_value();
}

std::optional<QString> ConnectionString::value(QStringView key) const {
    for (const Entry& entry : m_entries) {
        if (sameKey(entry.key, key))
            return entry.value;
    }
    return std::nullopt;
}

void ConnectionString::set(const QString& key, const QString& value) {
    for (Entry& entry : m_entries) {
        if (sameKey(entry.key, key)) {
            entry.value = value;
            return;
        }
    }
    m_entries.push_back({key, value});
}

void ConnectionString::remove(QStringView key) {
    // Removes every entry with this key, not only the first.
    std::erase_if(m_entries, [&](const Entry& entry) { return sameKey(entry.key, key); });
}

QString ConnectionString::toOdbc() const {
    QStringList parts;
    for (const Entry& entry : m_entries) {
        const QString& v = entry.value;
        // Braces are needed for a value holding ';', a brace or '=', or one that starts or ends
        // with a space. Only '}' is doubled inside, so a}b is written {a}}b}.
        const bool needsBraces = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) ||
                                 v.contains(QLatin1Char('}')) || v.contains(QLatin1Char('=')) ||
                                 (!v.isEmpty() && (v.front().isSpace() || v.back().isSpace()));
        if (needsBraces) {
            QString escaped = v;
            escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
            parts << entry.key + QLatin1String("={") + escaped + QLatin1Char('}');
        } else {
            parts << entry.key + QLatin1Char('=') + v;
        }
    }
    return parts.join(QLatin1Char(';'));
}

QStringList ConnectionString::secrets() const {
    QStringList result;
    for (const Entry& entry : m_entries) {
        // Empty values are left out.
        if (isSecretKey(entry.key) && !entry.value.isEmpty())
            result << entry.value;
    }
    return result;
}

QString ConnectionString::scrub(QString text, const QStringList& secrets) {
    // Longer secrets first, so that one containing another is masked whole.
    QStringList ordered = secrets;
    std::sort(ordered.begin(), ordered.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // With the secrets ab and abc, abc is masked first, so the text abc becomes **** rather than
    // ****c.
    for (const QString& secret : ordered) {
        if (!secret.isEmpty())
            text.replace(secret, kMask);
    }
    // Masks the value after any PWD= or Password=, whatever its form: braced with doubled braces,
    // in double or single quotes, or bare up to ';' or a space. An unclosed brace or quote runs to
    // the end. This also covers assignments whose value is not among the given secrets.
    static const QRegularExpression assignment(
        QStringLiteral(R"(\b(PWD|Password)(\s*=\s*)(\{(?:[^}]|\}\})*\}?|"[^"]*"?|'[^']*'?|[^;\s]*))"),
        QRegularExpression::CaseInsensitiveOption);
    // The key and the text around '=' are kept, so "Password = {x}" becomes "Password = ****".
    text.replace(assignment, QStringLiteral("\\1\\2") + kMask);
    return text;
}

} // namespace corvelane::odbc
