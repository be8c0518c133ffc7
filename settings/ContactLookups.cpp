/*
 * Reads the CRM choice lists of the main archive: list gives a whole table, search filters one by
 * text. Both build the SQL around a fixed table name, run it in a read-committed transaction and
 * collect two text columns per row through rows. list turns database errors into an empty list,
 * while search lets them through.
 */
#include "settings/ContactLookups.h"

#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

namespace {

const char* tableName(ContactTable table) {
    switch (table) {
    case ContactTable::Lines:
        return "LINCON";
    case ContactTable::Classifications:
        return "CLASCON";
    case ContactTable::Actions:
        return "AZCON";
    }
    // Reached only with a value outside the three enumerators.
    return "LINCON";
}

std::vector<ContactEntry> rows(fb::Statement& query) {
    std::vector<ContactEntry> entries;
    query.execute();
    while (query.fetch())
        entries.push_back({query.text(0), query.text(1)});
    return entries;
}

} // namespace

std::vector<ContactEntry> ContactLookups::list(ContactTable table) {
    const QString sql =
        table == ContactTable::Lines
            ? QStringLiteral("SELECT DESCRIZIONE, CODICE FROM LINCON ORDER BY DESCRIZIONE, CODICE")
            : QStringLiteral("SELECT DESCRIZIONE, DESCRIZIONE1 FROM %1 ORDER BY DESCRIZIONE")
                  .arg(QLatin1String(tableName(table)));
    try {
        fb::Transaction transaction(m_context.IBDatabase1(), fb::TransactionOptions::readCommitted());
        fb::Statement query(transaction, sql.toStdString());
        return rows(query);
    } catch (const fb::Error&) {
        return {};
    }
}

QString ContactLookups::searchText(const QString& typed) {
    QString text = typed.toUpper();
    // For example, "l'auto" becomes "L´AUTO".
    text.replace(QLatin1Char('\''), QChar(0x00B4));
    return text;
}

std::vector<ContactEntry> ContactLookups::search(ContactTable table, const QString& typed) {
    QString sql = QStringLiteral("SELECT DESCRIZIONE, DESCRIZIONE1 FROM %1 WHERE CODICE IS NOT NULL")
                      .arg(QLatin1String(
                          tableName(table == ContactTable::Lines ? ContactTable::Classifications : table)));
    const QString text = searchText(typed);
    // An empty search text adds no filter and binds no parameter, giving every row with a CODICE.
    if (!text.isEmpty())
        sql += QStringLiteral(" AND (DESCRIZIONE CONTAINING :TESTO OR DESCRIZIONE1 CONTAINING :TESTO)");
    sql += QStringLiteral(" ORDER BY DESCRIZIONE, DESCRIZIONE1");
    fb::Transaction transaction(m_context.IBDatabase1(), fb::TransactionOptions::readCommitted());
    fb::Statement query(transaction, sql.toStdString());
    if (!text.isEmpty())
        query.set("TESTO", text);
    return rows(query);
}

} // namespace corvelane
