/*
 * Thin helpers over the fb wrapper. Each helper either opens its own short transaction from the
 * attachment or runs in the transaction the caller passes. Text helpers pad strings and swap
 * apostrophes, and they touch no database.
 */
#include "frame/DbHelpers.h"

#include "platform/db/Attachment.h"
#include "platform/db/Identifier.h"
#include "platform/db/Statement.h"

namespace corvelane {

// The generator name is quoted by fb::identifier and the step goes into the text as a number. The
// rollback ends the read-only transaction, while the generator stays advanced.
qint64 generatorValueWithStep(fb::Attachment& database, const QString& generator, qint64 step) {
    fb::Transaction transaction(database);
    fb::Statement query(transaction, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE")
                                         .arg(fb::identifier(generator))
                                         .arg(step)
                                         .toStdString());
    const qint64 value = query.scalarInt();
    transaction.rollback();
    return value;
}

QString nextGeneratorValue(fb::Attachment& database, const QString& generator) {
    return QString::number(generatorValueWithStep(database, generator, 1));
}

// The select becomes a derived table, so its parameter names still apply and `bind` sets them on
// the outer statement. Only execute and fetch are caught; an error while preparing or binding
// propagates.
qint64 countRows(fb::Transaction& transaction, const QString& select,
                 const std::function<void(fb::Statement&)>& bind) {
    fb::Statement query(transaction, (QStringLiteral("SELECT COUNT(*) FROM(") + select + QLatin1Char(')')).toStdString());
    if (bind)
        bind(query);
    try {
        query.execute();
        // A count that returns no row also yields -1.
        return query.fetch() ? query.integer(0) : -1;
    } catch (const fb::Error&) {
        return -1;
    }
}

std::unique_ptr<fb::Transaction> concurrencyTransaction(fb::Attachment& database) {
    return std::make_unique<fb::Transaction>(database, fb::TransactionOptions::concurrencyNoWait());
}

// When several global rows share the name, only the first one fetched is returned.
QString globalParameter(fb::Attachment& database, const QString& key) {
    fb::Transaction transaction(database);
    fb::Statement query(transaction, "SELECT TESTO FROM TABX WHERE NOME = :NOME AND UTENTE IS NULL");
    query.set("NOME", key);
    query.execute();
    return query.fetch() ? query.text(0) : QString();
}

// The names are appended to `names` without clearing it. TRIM removes the padding of the CHAR
// column. The table name must match RDB$RELATION_NAME exactly, which holds unquoted names in upper
// case.
bool columnNames(fb::Attachment&, const QString& table, fb::Transaction& transaction, QStringList& names) {
    fb::Statement query(transaction, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                     "WHERE RDB$RELATION_NAME = :TABELLA ORDER BY RDB$FIELD_POSITION");
    query.set("TABELLA", table);
    query.execute();
    bool found = false;
    while (query.fetch()) {
        names << query.text(0);
        found = true;
    }
    return found;
}

// padLeft("42", 5, '0') gives "00042"; a text already longer than `length` is returned uncut.
QString padLeft(const QString& text, int length, QChar fill) {
    return text.size() >= length ? text : QString(length - text.size(), fill) + text;
}

QString replaceApostrophes(const QString& text, const QString& replacement) {
    QString result = text;
    return result.replace(QLatin1Char('\''), replacement);
}

// Example: "l'anno" becomes "l´anno" (U+00B4).
QString withAcuteAccents(const QString& text) { return replaceApostrophes(text, QString(QChar(0x00B4))); }

} // namespace corvelane
