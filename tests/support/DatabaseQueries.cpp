/*
 * Implements the tests' database helpers on a Firebird attachment. Each overload that takes a path
 * opens an attachment of its own with openDatabase, passes it to the attachment overload, and the
 * unique_ptr releases it when the call returns.
 */
#include "tests/support/DatabaseQueries.h"

#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/Databases.h"

namespace corvelane::test {

void execute(fb::Attachment& database, const QString& sql) {
    fb::Transaction transaction(database);
    // The commit is reached only if executeImmediate returns; if it throws, the commit is skipped.
    database.executeImmediate(transaction, sql.toStdString());
    transaction.commit();
}

void execute(const QString& database, const QString& sql) {
    execute(*openDatabase(database), sql);
}

qint64 scalar(fb::Attachment& database, const QString& select) {
    fb::Transaction transaction(database);
    // The value is read before the transaction goes out of scope, and nothing is committed.
    return fb::Statement(transaction, select.toStdString()).scalarInt();
}

qint64 scalar(const QString& database, const QString& select) {
    return scalar(*openDatabase(database), select);
}

qint64 count(fb::Attachment& database, const QString& table, const QString& condition) {
    // With no condition, count(db, "TABX") runs SELECT COUNT(*) FROM TABX; a condition such as
    // UTENTE IS NULL adds " WHERE UTENTE IS NULL".
    QString select = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!condition.isEmpty())
        select += QStringLiteral(" WHERE ") + condition;
    return scalar(database, select);
}

qint64 count(const QString& database, const QString& table, const QString& condition) {
    return count(*openDatabase(database), table, condition);
}

QStringList rows(fb::Attachment& database, const QString& select) {
    fb::Transaction transaction(database);
    fb::Statement query(transaction, select.toStdString());
    query.execute();
    QStringList result;
    while (query.fetch()) {
        QStringList values;
        for (int i = 0; i < query.columnCount(); ++i)
            values << (query.isNull(i) ? QStringLiteral("-") : query.text(i));
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

QStringList rows(const QString& database, const QString& select) {
    return rows(*openDatabase(database), select);
}

} // namespace corvelane::test
