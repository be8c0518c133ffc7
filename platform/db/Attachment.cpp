/*
 * Opens, creates and closes one Firebird connection through the process-wide dispatcher, with a
 * parameter block from a scoped builder that is disposed on every exit. connect and create
 * disconnect first and store the handle and path only after the call succeeds, so a failed attach
 * leaves the object disconnected. Transactions and statements register themselves through the
 * attach and detach methods. disconnect releases the statements and rolls back the active
 * transactions before detaching, and the destructor clears their back pointers.
 */
#include "platform/db/Attachment.h"

#include "platform/db/FbApi.h"
#include "platform/db/LimboResolution.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <cctype>

namespace corvelane::fb {

using namespace Firebird;
using detail::Status;

namespace {

// A parameter block builder that is always released.
class Dpb {
public:
    // Items that every attach and create share: the user name and character set always, the
    // password only when not empty, and a provider list chosen by isServerPath.
    Dpb(const std::string& database, const ConnectOptions& options) {
        Status st;
        m_builder = detail::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        st.check();
        insert(isc_dpb_user_name, options.user);
        if (!options.password.empty())
            insert(isc_dpb_password, options.password);
        insert(isc_dpb_lc_ctype, options.charset);
        // A file path is opened by the embedded engine only, a server path by the remote
        // provider only: a missing file must not be looked for on a local server too.
        insert(isc_dpb_config, std::string("Providers=") +
                                   (Attachment::isServerPath(database) ? "Remote" : "Engine12"));
    }
    ~Dpb() { m_builder->dispose(); }
    Dpb(const Dpb&) = delete;
    Dpb& operator=(const Dpb&) = delete;

    void insert(unsigned char tag, const std::string& value) {
        Status st;
        m_builder->insertString(&st, tag, value.c_str());
        st.check();
    }
    void insert(unsigned char tag, int value) {
        Status st;
        m_builder->insertInt(&st, tag, value);
        st.check();
    }
    // Both read the block as it stands, so create adds its own items before they are called.
    unsigned length() {
        Status st;
        return m_builder->getBufferLength(&st);
    }
    const unsigned char* buffer() {
        Status st;
        return m_builder->getBuffer(&st);
    }

private:
    IXpbBuilder* m_builder = nullptr;
};

} // namespace

Attachment::~Attachment() {
    disconnect();
    // Wrappers that outlive their attachment must not reach back into it.
    for (Statement* s : m_statements)
        s->m_attachment = nullptr;
    for (Transaction* t : m_transactions)
        t->m_attachment = nullptr;
}

// The limbo pass runs only after the handle and path are stored, because it reads both through
// handle() and database(). It connects elsewhere with a copy of these options whose resolvesLimbo
// is off, so it does not recurse.
void Attachment::connect(const std::string& database, const ConnectOptions& options) {
    disconnect();
    Dpb dpb(database, options);
    Status st;
    IAttachment* handle = detail::provider()->attachDatabase(&st, database.c_str(), dpb.length(), dpb.buffer());
    st.check();
    m_handle = handle;
    m_database = database;
    if (options.resolvesLimbo)
        LimboResolution(*this, options).run();
}

void Attachment::create(const std::string& database, const ConnectOptions& options, const CreateOptions& creation) {
    disconnect();
    Dpb dpb(database, options);
    dpb.insert(isc_dpb_page_size, creation.pageSize);
    dpb.insert(isc_dpb_sql_dialect, creation.dialect);
    dpb.insert(isc_dpb_force_write, creation.forcedWrites ? 1 : 0);
    if (!creation.defaultCharset.empty())
        dpb.insert(isc_dpb_set_db_charset, creation.defaultCharset);
    Status st;
    IAttachment* handle = detail::provider()->createDatabase(&st, database.c_str(), dpb.length(), dpb.buffer());
    st.check();
    m_handle = handle;
    m_database = database;
}

// Traced: "srv:/data/a.fdb" has host "srv", so true. "C:\dati" has one letter and a backslash
// after the colon, so false. "C:D:\dati" has a letter and a colon after it, so true. "./a:b" has a
// slash before the colon, so false.
bool Attachment::isServerPath(const std::string& database) {
    if (database.rfind("inet://", 0) == 0 || database.rfind("inet4://", 0) == 0 || database.rfind("inet6://", 0) == 0 ||
        database.rfind("xnet://", 0) == 0 || database.rfind("wnet://", 0) == 0)
        return true;
    const size_t colon = database.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string host = database.substr(0, colon);
    if (host.find_first_of("/\\") != std::string::npos)
        return false;
    if (host.size() > 1)
        return true;
    // One letter before the colon is a drive ("C:\dati"), unless a drive follows: "C:D:\dati"
    // names the computer C.
    return database.size() > colon + 2 && std::isalpha(static_cast<unsigned char>(database[colon + 1])) &&
           database[colon + 2] == ':';
}

// The loops run over copies, so they stay valid if release or rollback changes the registered
// lists.
void Attachment::disconnect() {
    if (!m_handle)
        return;
    // Statements first (they may hold open cursors), then the transactions.
    for (Statement* s : std::vector<Statement*>(m_statements))
        s->release();
    for (Transaction* t : std::vector<Transaction*>(m_transactions))
        if (t->isActive())
            t->rollback();
    // A failed detach still drops the reference and clears the handle: the object ends
    // disconnected and the error is not thrown.
    detail::closeOrRelease(m_handle, [](IAttachment* a, CheckStatusWrapper* st) { a->detach(st); });
    m_database.clear();
}

void Attachment::executeImmediate(Transaction& transaction, const std::string& sql) {
    Status st;
    // Length 0 reads the text up to its terminating null, 3 is the SQL dialect, and no parameter
    // or result buffers are passed.
    handle()->execute(&st, transaction.handle(), 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    st.check();
}

IAttachment* Attachment::handle() {
    if (!m_handle)
        throw Error::local("database not connected");
    return m_handle;
}

// Registration allows duplicates; std::erase removes every match.
void Attachment::attachTransaction(Transaction* t) { m_transactions.push_back(t); }
void Attachment::detachTransaction(Transaction* t) { std::erase(m_transactions, t); }
void Attachment::attachStatement(Statement* s) { m_statements.push_back(s); }
void Attachment::detachStatement(Statement* s) { std::erase(m_statements, s); }

} // namespace corvelane::fb
