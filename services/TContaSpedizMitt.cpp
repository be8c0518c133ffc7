/*
 * Counts the distinct shipments behind a set of sender names in one pre-load session, summing
 * per-sender counts from a single grouped query.
 */
#include "services/TContaSpedizMitt.h"

#include "frame/TabX.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

qint64 TContaSpedizMitt::shipments(const std::set<QString>& names) {
    // An empty set gives 0 without opening a transaction.
    if (names.empty())
        return 0;
    // One grouped query over the session; only the list's names are added up.
    fb::Transaction transaction(m_context.IBDatabase1(), fb::TransactionOptions::concurrencyNoWait());
    fb::Statement count(transaction,
                        "SELECT SENDER, COUNT(DISTINCT IDSHIPMENTNOZELKO) FROM CORVELANE_PRELOAD "
                        "WHERE IDSESSIONE_PRELOAD = :SESSIONE AND SENDER IS NOT NULL GROUP BY SENDER");
    count.set("SESSIONE", m_session);
    count.execute();
    qint64 total = 0;
    // Rows for senders outside the set are skipped; each sender appears once because of GROUP BY.
    while (count.fetch())
        if (names.count(count.text(0)))
            total += count.integer(1);
    // The transaction only read, so it is rolled back.
    transaction.rollback();
    return total;
}

} // namespace corvelane
