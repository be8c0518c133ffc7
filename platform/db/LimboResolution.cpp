/*
 * Settles transactions that a two-phase commit left prepared. run asks the attached database for
 * its limbo transaction ids and reads each one's description record from RDB$TRANSACTIONS. It then
 * connects to every database the record lists and reads each part's state there. Through decide it
 * commits or rolls back the parts still in limbo by reconnecting to them. The options are copied
 * with resolvesLimbo off, and a transaction with no usable description, an undecided outcome or an
 * error is left for the next connection.
 */
#include "platform/db/LimboResolution.h"

#include "platform/db/FbApi.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <ibase.h>

#include <memory>

namespace corvelane::fb {

using namespace Firebird;
using detail::Status;

namespace {

// Items of a transaction description record.
constexpr unsigned char kDescriptionVersion = 1;
// Within a record, a path item starts a new part and a transaction id item fills the latest one.
constexpr unsigned char kDatabasePath = 2;
constexpr unsigned char kTransactionId = 3;

// RDB$TRANSACTIONS.RDB$TRANSACTION_STATE
constexpr int kStateLimbo = 1;
// Any other stored value, or none, maps to PartState::Unknown.
constexpr int kStateCommitted = 2;
constexpr int kStateRolledBack = 3;

// Bytes {0x01, 0x02} give 513. Bytes {0xFF, 0xFF} give 0xFFFF, which the sign fill turns into -1.
// Only the first 8 bytes count.
std::int64_t littleEndian(const unsigned char* bytes, unsigned length) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < length && i < 8; ++i)
        value |= std::uint64_t(bytes[i]) << (8 * i);
    // A short number is signed in its own width.
    if (length > 0 && length < 8 && (bytes[length - 1] & 0x80))
        value |= ~std::uint64_t(0) << (8 * length);
    return std::int64_t(value);
}

std::vector<unsigned char> idBytes(std::int64_t id) {
    // Four bytes are used only while the top bit stays clear: 5 gives {05, 00, 00, 00}, while
    // 2147483648 or any negative id takes 8.
    const unsigned length = id >= 0 && id <= 0x7fffffff ? 4 : 8;
    std::vector<unsigned char> bytes;
    for (unsigned i = 0; i < length; ++i)
        bytes.push_back(static_cast<unsigned char>(std::uint64_t(id) >> (8 * i)));
    return bytes;
}

// Reconnects to a prepared transaction and ends it.
void settlePart(Attachment& database, std::int64_t id, bool commit) {
    const auto bytes = idBytes(id);
    Status st;
    ITransaction* transaction = database.handle()->reconnectTransaction(&st, unsigned(bytes.size()), bytes.data());
    st.check();
    if (commit)
        detail::closeOrReleaseChecked(transaction, [](ITransaction* t, CheckStatusWrapper* s) { t->commit(s); });
    else
        detail::closeOrReleaseChecked(transaction, [](ITransaction* t, CheckStatusWrapper* s) { t->rollback(s); });
}

} // namespace

LimboResolution::LimboResolution(Attachment& database, const ConnectOptions& options)
    : m_database(database), m_options(options) {
    // Without this, each connect made in run would start a resolution on that database.
    m_options.resolvesLimbo = false;
}

std::vector<std::int64_t> LimboResolution::limboTransactions() {
    const unsigned char items[] = {isc_info_limbo, isc_info_end};
    std::vector<unsigned char> buffer(32768);
    Status st;
    m_database.handle()->getInfo(&st, sizeof items, items, unsigned(buffer.size()), buffer.data());
    st.check();
    std::vector<std::int64_t> ids;
    // Each entry is the isc_info_limbo tag, a two-byte length and the id: {isc_info_limbo, 4, 0,
    // 10, 0, 0, 0} yields id 10 and moves i to 7. Any other tag, such as isc_info_end, stops the
    // loop, and so does an entry that runs past the buffer.
    for (std::size_t i = 0; i + 3 <= buffer.size() && buffer[i] == isc_info_limbo;) {
        const unsigned length = unsigned(littleEndian(&buffer[i + 1], 2));
        if (i + 3 + length > buffer.size())
            break;
        ids.push_back(littleEndian(&buffer[i + 3], length));
        i += 3 + length;
    }
    return ids;
}

std::vector<LimboResolution::Part> LimboResolution::parseDescription(const std::vector<unsigned char>& description) {
    std::vector<Part> parts;
    // An empty record, which comes from a missing row, or a different version gives no parts, and
    // run skips the transaction.
    if (description.empty() || description[0] != kDescriptionVersion)
        return parts;
    // Each item is a tag byte, a one-byte length and the value. One item running past the end
    // discards every part, an id before any path is ignored, and a part without an id keeps
    // transaction 0.
    for (std::size_t i = 1; i + 2 <= description.size();) {
        const unsigned char item = description[i];
        const std::size_t length = description[i + 1];
        if (i + 2 + length > description.size())
            return {};
        const unsigned char* value = &description[i + 2];
        if (item == kDatabasePath)
            parts.push_back({std::string(reinterpret_cast<const char*>(value), length), 0});
        else if (item == kTransactionId && !parts.empty())
            parts.back().transaction = littleEndian(value, unsigned(length));
        i += 2 + length;
    }
    return parts;
}

std::vector<LimboResolution::Part> LimboResolution::describe(std::int64_t transaction) {
    // The description is binary: read byte by byte, as numbers.
    Transaction read(m_database);
    // A missing record leaves D null, and COALESCE turns its length into 0, so no row comes back
    // and the description is empty.
    Statement bytes(read, "EXECUTE BLOCK (ID BIGINT = :ID) RETURNS (B INTEGER) AS\n"
                          "DECLARE D VARCHAR(32000) CHARACTER SET OCTETS;\n"
                          "DECLARE I INTEGER = 1;\n"
                          "BEGIN\n"
                          "  SELECT CAST(RDB$TRANSACTION_DESCRIPTION AS VARCHAR(32000) CHARACTER SET OCTETS)\n"
                          "    FROM RDB$TRANSACTIONS WHERE RDB$TRANSACTION_ID = :ID INTO :D;\n"
                          "  WHILE (I <= COALESCE(OCTET_LENGTH(D), 0)) DO BEGIN\n"
                          "    B = ASCII_VAL(SUBSTRING(D FROM I FOR 1));\n"
                          "    I = I + 1;\n"
                          "    SUSPEND;\n"
                          "  END\n"
                          "END");
    bytes.set("ID", transaction);
    bytes.execute();
    std::vector<unsigned char> description;
    while (bytes.fetch())
        description.push_back(static_cast<unsigned char>(bytes.integer(0)));
    return parseDescription(description);
}

void LimboResolution::settle(std::int64_t transaction, bool commit) { settlePart(m_database, transaction, commit); }

LimboResolution::PartState LimboResolution::stateOf(Attachment& database, std::int64_t transaction) {
    Transaction read(database);
    Statement state(read, "SELECT RDB$TRANSACTION_STATE FROM RDB$TRANSACTIONS WHERE RDB$TRANSACTION_ID = :ID");
    state.set("ID", transaction);
    state.execute();
    PartState result = PartState::Missing;
    if (state.fetch()) {
        // No row means Missing. A null state reads as 0 and, like any other unlisted value,
        // becomes Unknown.
        switch (state.optInteger(0).value_or(0)) {
        case kStateLimbo: result = PartState::Limbo; break;
        case kStateCommitted: result = PartState::Committed; break;
        case kStateRolledBack: result = PartState::RolledBack; break;
        default: result = PartState::Unknown; break;
        }
    }
    state.closeCursor();
    return result;
}

// Traced: {Committed, Limbo} commits and {Missing, Limbo} commits. {Limbo, Missing} rolls back,
// and so does {Limbo, Limbo}, since nothing has begun a commit. Any Unknown, or an empty list, is
// Undecided.
LimboResolution::Decision LimboResolution::decide(const std::vector<PartState>& states) {
    if (states.empty())
        return Decision::Undecided;
    bool commitBegun = false, rollbackBegun = false, limboSeen = false;
    for (PartState state : states) {
        switch (state) {
        case PartState::Unknown: return Decision::Undecided;
        case PartState::Committed: commitBegun = true; break;
        case PartState::RolledBack: rollbackBegun = true; break;
        case PartState::Limbo: limboSeen = true; break;
        case PartState::Missing:
            // Ahead of every prepared part, a part without record has committed (its record
            // goes with the commit); after one, it never prepared.
            if (limboSeen)
                rollbackBegun = true;
            else
                commitBegun = true;
            break;
        }
    }
    if (commitBegun && rollbackBegun)
        return Decision::Undecided; // a state no two-phase commit leaves: left to the administrator
    return commitBegun ? Decision::Commit : Decision::Rollback;
}

std::string LimboResolution::reach(const std::string& recordedPath) const {
    // Through a server, the recorded path is the server's own: the same server reaches it.
    const std::string& own = m_database.database();
    // An own path "srv:C:\dati\a.fdb" and a recorded "C:\dati\b.fdb" give "srv:C:\dati\b.fdb". A
    // URL-style or local own path returns the recorded one unchanged.
    if (Attachment::isServerPath(own) && own.find("://") == std::string::npos) {
        const auto colon = own.find(':');
        // "host:C:\dati" keeps the computer, not the drive.
        return own.substr(0, colon + 1) + recordedPath;
    }
    return recordedPath;
}

int LimboResolution::run() {
    const std::vector<std::int64_t> ids = limboTransactions();
    int settled = 0;
    for (std::int64_t id : ids) {
        try {
            const std::vector<Part> parts = describe(id);
            if (parts.empty())
                continue;
            // These stay connected until the parts are settled. A part that fails to connect still
            // takes its place, so the indices match parts and states, and its Unknown state makes
            // the decision Undecided.
            std::vector<std::unique_ptr<Attachment>> databases;
            std::vector<PartState> states;
            for (const Part& part : parts) {
                auto database = std::make_unique<Attachment>();
                try {
                    database->connect(reach(part.database), m_options);
                    states.push_back(stateOf(*database, part.transaction));
                } catch (const Error&) {
                    states.push_back(PartState::Unknown);
                }
                databases.push_back(std::move(database));
            }
            const Decision decision = decide(states);
            if (decision == Decision::Undecided)
                continue;
            // A commit goes in the parts' order and a rollback in the reverse one, so that a
            // process dying in the middle leaves the states read as the same decision.
            const bool commit = decision == Decision::Commit;
            for (std::size_t n = 0; n < parts.size(); ++n) {
                // With three parts, a rollback visits 2, then 1, then 0.
                const std::size_t i = commit ? n : parts.size() - 1 - n;
                // Parts already committed, rolled back or without a record are left as they are.
                if (states[i] == PartState::Limbo)
                    settlePart(*databases[i], parts[i].transaction, commit);
            }
            ++settled;
        } catch (const Error&) {
            // Left in limbo: the next connection tries again.
        }
    }
    return settled;
}

} // namespace corvelane::fb
