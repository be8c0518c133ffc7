#include "platform/db/DistributedTransaction.h"

#include "platform/db/Attachment.h"
#include "platform/db/FbApi.h"
#include "platform/db/Transaction.h"

namespace corvelane::fb {

using namespace Firebird;
using detail::Status;

namespace {

std::function<void()>& afterPrepare() {
    static std::function<void()> hook;
    return hook;
}

} // namespace

void DistributedTransaction::setAfterPrepare(std::function<void()> hook) { afterPrepare() = std::move(hook); }

DistributedTransaction::DistributedTransaction(std::vector<Attachment*> databases, TransactionOptions options)
    : m_options(options), m_databases(std::move(databases)) {
    for (Attachment* database : m_databases)
        m_parts.push_back(std::unique_ptr<Transaction>(new Transaction(*database, *this)));
}

DistributedTransaction::~DistributedTransaction() {
    if (m_handle)
        detail::closeOrRelease(m_handle, [](ITransaction* t, CheckStatusWrapper* st) { t->rollback(st); });
}

Transaction& DistributedTransaction::on(Attachment& database) {
    for (std::size_t i = 0; i < m_databases.size(); ++i)
        if (m_databases[i] == &database)
            return *m_parts[i];
    throw Error::local("database not part of the transaction");
}

void DistributedTransaction::start() {
    if (m_handle)
        return;
    const auto tpb = m_options.tpb();
    // Every database connected before the builder exists, so that nothing is left half built.
    std::vector<IAttachment*> handles;
    for (Attachment* database : m_databases)
        handles.push_back(database->handle());
    Status st;
    IDtcStart* builder = detail::master()->getDtc()->startBuilder(&st);
    st.check();
    for (IAttachment* database : handles) {
        builder->addWithTpb(&st, database, unsigned(tpb.size()), tpb.data());
        if (st.failed()) {
            builder->dispose();
            st.check();
        }
    }
    // A successful start disposes of the builder.
    ITransaction* handle = builder->start(&st);
    if (st.failed()) {
        builder->dispose();
        st.check();
    }
    m_handle = handle;
}

ITransaction* DistributedTransaction::handle() {
    start();
    return m_handle;
}

void DistributedTransaction::commit() {
    if (!m_handle)
        return;
    Status st;
    // The first phase: every part prepares, recording the description of the whole (its
    // host, each database and the transaction there) that settles a part left in limbo.
    m_handle->prepare(&st, 0, nullptr);
    // A failed prepare leaves the transaction active too: a prepared part rolls back with it.
    st.check();
    if (afterPrepare())
        afterPrepare()();
    // The second phase: the prepared parts commit.
    m_handle->commit(&st);
    // A failed commit leaves the transaction active: the caller rolls it back.
    st.check();
    m_handle = nullptr;
}

void DistributedTransaction::rollback() {
    detail::closeOrReleaseChecked(m_handle, [](ITransaction* t, CheckStatusWrapper* st) { t->rollback(st); });
}

void DistributedTransaction::restart() {
    rollback();
    start();
}

} // namespace corvelane::fb
