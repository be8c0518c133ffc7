#pragma once

#include "platform/db/TransactionOptions.h"

#include <functional>
#include <memory>
#include <vector>

namespace Firebird {
class ITransaction;
}

namespace corvelane::fb {

class Attachment;
class Transaction;

// One transaction over several databases, committed in two phases: every database first
// prepares its part, and only when all of them have done so is each part committed. A
// database that refuses to prepare leaves nothing committed anywhere. Statements run in it
// through on(database), the part of the transaction on that database, which behaves as a
// Transaction: ending it ends the whole. A retaining commit or rollback ends the whole too; the
// next use starts it again. Still active when destroyed, it rolls back.
//
// Each part records, when it prepares, which databases and transactions make the whole. A
// process that dies between the two phases leaves the parts prepared ("in limbo"); the next
// connection to any of them settles them all from those records (see LimboResolution).
class DistributedTransaction {
public:
    explicit DistributedTransaction(std::vector<Attachment*> databases, TransactionOptions options = {});
    ~DistributedTransaction();
    DistributedTransaction(const DistributedTransaction&) = delete;
    DistributedTransaction& operator=(const DistributedTransaction&) = delete;

    // The part on `database`, one of those given to the constructor.
    Transaction& on(Attachment& database);

    void start();
    bool isActive() const { return m_handle != nullptr; }
    void commit();
    void commitRetaining() { commit(); }
    void rollback();
    void rollbackRetaining() { rollback(); }
    void restart();

    Firebird::ITransaction* handle();

    // Called in every commit after all the databases have prepared and before any commits:
    // the moment a crash leaves the parts in limbo. Fault-injection tests stop the process
    // there; nothing else sets it.
    static void setAfterPrepare(std::function<void()> hook);

private:
    TransactionOptions m_options;
    std::vector<Attachment*> m_databases;
    std::vector<std::unique_ptr<Transaction>> m_parts;
    Firebird::ITransaction* m_handle = nullptr;
};

} // namespace corvelane::fb
