/*
 * Brings a database up to a DDL script that can be run again and again. split cuts the script into
 * statements, and apply matches each one against four patterns. It checks the system tables
 * through exists or columnsOf and hands only what is missing to run. Every check and every
 * statement gets a transaction of its own on the shared attachment, and run commits at once, so a
 * later check sees what an earlier statement created. A statement that matches no pattern stops
 * apply with an error, and the statements before it stay committed.
 */
#include "platform/db/SchemaApplier.h"

#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace corvelane::fb {

namespace {

// The entries of a parenthesised list, split at the commas of its top level.
QStringList topLevelItems(const QString& list) {
    QStringList items;
    int depth = 0;
    bool quoted = false;
    QString current;
    // An apostrophe toggles the quoted state, so a doubled '' toggles twice and leaves it as it
    // was. Commas and parentheses inside quotes are ignored. "ID INTEGER, AMOUNT NUMERIC(12,2)"
    // splits only at the first comma, because the one in (12,2) is at depth 1.
    for (const QChar c : list) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted) {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            else if (c == QLatin1Char(',') && depth == 0) {
                items << current.trimmed();
                current.clear();
                continue;
            }
        }
        current += c;
    }
    // A blank remainder after a trailing comma is dropped. An empty entry between two commas was
    // already added at the comma.
    if (!current.trimmed().isEmpty())
        items << current.trimmed();
    return items;
}

bool isConstraint(const QString& item) {
    // The \b keeps column names out: "CHECKED_AT" or "UNIQUE_CODE" go on into a letter or
    // underscore, so they are not taken as constraints.
    static const QRegularExpression re(QStringLiteral("^(CONSTRAINT|PRIMARY\\s+KEY|UNIQUE|FOREIGN\\s+KEY|CHECK)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(item).hasMatch();
}

} // namespace

QStringList SchemaApplier::split(const QString& script) {
    QStringList statements;
    QString current;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        // A "--" comment is dropped up to its newline. The newline is kept so that the words on
        // either side of the comment stay apart.
        if (c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        // Quoted text is copied whole up to the next apostrophe, so a ";" or "--" inside it
        // neither splits nor strips. In 'it''s' the first run ends at the doubled quote and the
        // next run starts right there, which gives the same text back. An unclosed quote takes the
        // rest of the script.
        if (c == QLatin1Char('\'')) {
            const qsizetype end = script.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? script.size() : end + 1;
            current += script.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        // The ";" itself is not kept. Blank statements such as ";;" are skipped.
        if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

// Counts matching rows in the system tables in a read-committed transaction, so it sees whatever
// earlier run calls committed. SECOND is bound only when the query names it.
bool SchemaApplier::exists(const char* sql, const QString& name, const QString& second) {
    Transaction transaction(m_attachment, TransactionOptions::readCommitted());
    Statement query(transaction, sql);
    query.set("NAME", name);
    if (query.hasParameter("SECOND"))
        query.set("SECOND", second);
    return query.scalarInt() > 0;
}

QSet<QString> SchemaApplier::columnsOf(const QString& table) {
    Transaction transaction(m_attachment, TransactionOptions::readCommitted());
    // TRIM strips the blanks that pad the CHAR name column, so the names compare equal to the
    // plain names built in apply.
    Statement query(transaction, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :NAME");
    query.set("NAME", table);
    query.execute();
    QSet<QString> columns;
    while (query.fetch())
        columns.insert(query.text(0));
    return columns;
}

void SchemaApplier::run(const QString& sql) {
    Transaction transaction(m_attachment);
    try {
        m_attachment.executeImmediate(transaction, sql.toStdString());
        transaction.commit();
    } catch (const Error& e) {
        // The error is raised again with the failing statement appended. Its codes and SQL state
        // are kept so that callers can still test them.
        throw Error(std::string(e.what()) + "\n" + sql.toStdString(), e.codes(), e.sqlState());
    }
}

void SchemaApplier::apply(const QString& script) {
    // DotMatchesEverything lets the column list span lines. The greedy (.*) runs to the last ")",
    // so capture 2 keeps nested parentheses such as NUMERIC(12,2). A quoted table name does not
    // match \w+ and ends up refused.
    static const QRegularExpression createTable(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)\\s*\\((.*)\\)\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::DotMatchesEverythingOption);
    // The name must end the statement. A sequence created with any further clause matches none of
    // the patterns and is refused.
    static const QRegularExpression createGenerator(QStringLiteral("^CREATE\\s+(GENERATOR|SEQUENCE)\\s+(\\w+)\\s*$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    // Capture 4 is the index name. The optional UNIQUE and direction groups take captures 1 to 3.
    static const QRegularExpression createIndex(
        QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?((ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+(\\w+)\\s"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression addConstraint(
        QStringLiteral("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+CONSTRAINT\\s+(\\w+)\\s"),
        QRegularExpression::CaseInsensitiveOption);

    for (const QString& statement : split(script)) {
        if (const auto m = createTable.match(statement); m.hasMatch()) {
            // Unquoted names are stored in upper case in the system tables, so the lookup uses
            // upper case too.
            const QString table = m.captured(1).toUpper();
            if (!exists("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME", table)) {
                run(statement);
                continue;
            }
            // The columns are read once, before any is added. A name repeated in the list would
            // therefore be added twice.
            const QSet<QString> present = columnsOf(table);
            // Constraints in the list are skipped here, so on an existing table they are never
            // added. Only creation applies them.
            for (const QString& item : topLevelItems(m.captured(2))) {
                if (isConstraint(item))
                    continue;
                // A quoted name ("ROW_NUMBER") is stored as written between the quotes.
                QString column = item.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
                // The first word is the column name. For example "amount NUMERIC(12,2)" gives
                // AMOUNT, and "\"Row\" INTEGER" gives Row, which is kept as written.
                if (column.size() > 1 && column.startsWith(QLatin1Char('"')) && column.endsWith(QLatin1Char('"')))
                    column = column.mid(1, column.size() - 2);
                else
                    column = column.toUpper();
                // The whole entry is appended, type and default included: for example "ALTER TABLE
                // T ADD AMOUNT NUMERIC(12,2) DEFAULT 0".
                if (!present.contains(column))
                    run(QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, item));
            }
        } else if (const auto g = createGenerator.match(statement); g.hasMatch()) {
            // Capture 2 is the name. Capture 1 is only the keyword, GENERATOR or SEQUENCE.
            if (!exists("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :NAME", g.captured(2).toUpper()))
                run(statement);
        } else if (const auto x = createIndex.match(statement); x.hasMatch()) {
            if (!exists("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NAME", x.captured(4).toUpper()))
                run(statement);
        } else if (const auto c = addConstraint.match(statement); c.hasMatch()) {
            if (!exists("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = :NAME",
                        c.captured(2).toUpper()))
                run(statement);
        } else {
            // Statements before this one are already committed, so a refused statement leaves the
            // database partly brought up.
            throw Error::local("schema statement that cannot be applied repeatably: " + statement.toStdString());
        }
    }
}

} // namespace corvelane::fb
