/*
 * Looks up a postcode's province through one statement prepared on first use, in a read-committed
 * transaction kept for the object's life; each answer, found or not, is cached per postcode. The
 * static helpers only normalise text and never touch the database.
 */
#include "intake/PostcodeTable.h"

#include "frame/DbHelpers.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

PostcodeTable::PostcodeTable(fb::Attachment& database) : m_database(database) {}

PostcodeTable::~PostcodeTable() = default;

bool PostcodeTable::available() {
    // The first attempt's outcome is kept either way, so a failed preparation is not retried and
    // later calls just return false.
    if (!m_available) {
        try {
            m_transaction = std::make_unique<fb::Transaction>(
                m_database, fb::TransactionOptions{fb::TransactionOptions::Isolation::ReadCommitted, false, true});
            m_lookup = std::make_unique<fb::Statement>(*m_transaction,
                                                       "SELECT FIRST 1 PROVINCIA FROM CAP_PROVINCE WHERE CAP = :CAP");
            m_available = true;
        } catch (const fb::Error&) {
            // Releases any transaction or statement built before the failure.
            m_lookup.reset();
            m_transaction.reset();
            m_available = false;
        }
    }
    return *m_available;
}

std::optional<QString> PostcodeTable::province(const QString& postcode) {
    const auto cached = m_cache.constFind(postcode);
    if (cached != m_cache.cend())
        return *cached;
    if (!available())
        return std::nullopt;
    m_lookup->set("CAP", postcode);
    m_lookup->execute();
    std::optional<QString> result;
    if (m_lookup->fetch())
        result = m_lookup->text(0).trimmed();
    // Closing the cursor lets the same prepared lookup run again for the next postcode.
    m_lookup->closeCursor();
    m_cache.insert(postcode, result);
    return result;
}

bool PostcodeTable::isItalian(const QString& country) {
    const QString c = country.trimmed().toUpper();
    // An empty country counts as Italy.
    return c.isEmpty() || c == QLatin1String("I") || c == QLatin1String("IT") || c == QLatin1String("ITALIA") ||
           c == QLatin1String("ITALY") || c == QLatin1String("ITA");
}

QString PostcodeTable::padded(const QString& postcode) { return padLeft(postcode, 5, QLatin1Char('0')); }

} // namespace corvelane
