/*
 * Each method either forwards to the distributed transaction when m_whole is set, or manages its
 * own handle, started lazily from the attachment with the options' parameter block. Both
 * constructors register with the attachment, and the destructor unregisters, rolling back an own
 * handle that is still open. A null m_handle means no own transaction is active; commit clears it
 * only after success.
 */
#include "platform/db/Transaction.h"

#include "platform/db/Attachment.h"
#include "platform/db/DistributedTransaction.h"
#include "platform/db/FbApi.h"

namespace corvelane::fb {

using namespace Firebird;
using detail::Status;

Transaction::Transaction(Attachment& attachment, TransactionOptions options)
    : m_attachment(&attachment), m_options(options) {
    m_attachment->attachTransaction(this);
}

Transaction::Transaction(Attachment& attachment, DistributedTransaction& whole)
    : m_attachment(&attachment), m_whole(&whole) {
    m_attachment->attachTransaction(this);
}

Transaction::~Transaction() {
    // The whole transaction ends its own handle.
    if (!m_whole && isActive())
        detail::closeOrRelease(m_handle, [](ITransaction* t, CheckStatusWrapper* st) { t->rollback(st); });
    if (m_attachment)
        m_attachment->detachTransaction(this);
}

bool Transaction::isActive() const {
    return m_whole ? m_whole->isActive() : m_handle != nullptr;
}

void Transaction::start() {
    if (m_whole)
        return m_whole->start();
    if (m_handle)
        return;
    if (!m_attachment)
        throw Error::local("transaction without database");
    // The handle is stored only after st.check(), so a failed start leaves m_handle null and a
    // later call tries again.
    const auto tpb = m_options.tpb();
    Status st;
    ITransaction* handle = m_attachment->handle()->startTransaction(&st, unsigned(tpb.size()), tpb.data());
    st.check();
    m_handle = handle;
}

ITransaction* Transaction::handle() {
    if (m_whole)
        return m_whole->handle();
    // Any caller needing the handle, such as a Statement, implicitly begins the transaction here.
    start();
    return m_handle;
}

void Transaction::commit() {
    if (m_whole)
        return m_whole->commit();
    if (!m_handle)
        return;
    Status st;
    m_handle->commit(&st);
    // A failed commit leaves the transaction active: the caller decides to roll back.
    st.check();
    m_handle = nullptr;
}

void Transaction::commitRetaining() {
    if (m_whole)
        return m_whole->commitRetaining();
    if (!m_handle)
        return;
    Status st;
    m_handle->commitRetaining(&st);
    // m_handle is left as is: the same transaction stays active.
    st.check();
}

void Transaction::rollback() {
    if (m_whole)
        return m_whole->rollback();
    // A connection gone or broken leaves nothing to undo on our side; its error is raised.
    detail::closeOrReleaseChecked(m_handle, [](ITransaction* t, CheckStatusWrapper* st) { t->rollback(st); });
}

void Transaction::rollbackRetaining() {
    if (m_whole)
        return m_whole->rollbackRetaining();
    if (!m_handle)
        return;
    Status st;
    m_handle->rollbackRetaining(&st);
    st.check();
}

void Transaction::restart() {
    if (m_whole)
        return m_whole->restart();
    // If rollback raises, start is not reached and no new transaction begins; otherwise the new
    // one reuses m_options.
    rollback();
    start();
}

} // namespace corvelane::fb
