#pragma once

#include "platform/db/TransactionOptions.h"

namespace Firebird {
class ITransaction;
}

namespace corvelane::fb {

class Attachment;
class DistributedTransaction;

// A transaction on one attachment with explicit parameters. It starts on first use (or by
// start()); commit and rollback end it, their retaining forms keep it going. A transaction
// still active when destroyed rolls back.
class Transaction {
public:
    explicit Transaction(Attachment& attachment, TransactionOptions options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    bool isActive() const;
    void commit();
    // Makes the work permanent and keeps the transaction (and its cursors) open.
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    // Ends the transaction if active (rollback) and starts a new one.
    void restart();

    Attachment& attachment() const { return *m_attachment; }
    // The started transaction handle, starting it when needed.
    Firebird::ITransaction* handle();

private:
    friend class Attachment;
    friend class DistributedTransaction;
    // The part of a distributed transaction on one of its databases: every call goes to the
    // whole transaction.
    Transaction(Attachment& attachment, DistributedTransaction& whole);

    Attachment* m_attachment;
    DistributedTransaction* m_whole = nullptr;
    TransactionOptions m_options;
    Firebird::ITransaction* m_handle = nullptr;
};

} // namespace corvelane::fb
