#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace corvelane::odbc {

// A connection string as "key=value" pairs separated by ";". Keys compare without regard to
// case. ODBC strings enclose a value holding ";" in braces ("PWD={a;b}", "}}" for "}"); OLE DB
// strings quote it instead ("Password=\"a;b\"" or with apostrophes, the quote doubled inside).
class ConnectionString {
public:
    enum class Syntax { Odbc, OleDb };
    struct Entry {
        QString key;
        QString value;
    };

    static ConnectionString parse(QStringView text, Syntax syntax = Syntax::Odbc);

    bool contains(QStringView key) const;
    // The value of the first entry with this key.
    std::optional<QString> value(QStringView key) const;
    // Replaces the value of the first entry with this key, or adds the entry at the end.
    void set(const QString& key, const QString& value);
    void remove(QStringView key);
    const std::vector<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

    // The ODBC form, values enclosed in braces where their text needs it.
    QString toOdbc() const;

    // The values a message must never show: those of the PWD and Password keys.
    QStringList secrets() const;

    // `text` with every secret and every "PWD=..." or "Password=..." value masked.
    static QString scrub(QString text, const QStringList& secrets);

private:
    std::vector<Entry> m_entries;
};

} // namespace corvelane::odbc
