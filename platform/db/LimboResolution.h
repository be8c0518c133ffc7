#pragma once

#include "platform/db/Attachment.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvelane::fb {

// Settles the transactions of a database left "in limbo": prepared by a two-phase commit over
// several databases whose process died before the second phase. Their rows stay locked until
// someone decides, so every connection settles them as soon as it is made, the way Firebird's
// own recovery (gfix -two_phase) reads the case: each prepared part carries the description
// of the whole (each database's path and its transaction there); the state of every part,
// taken in the order the parts commit, tells whether the commit had begun.
//   - a part committed (or, ahead of a prepared one, already gone from the records): the
//     commit had begun, the prepared parts commit too;
//   - a part rolled back, or missing after a prepared one (it never prepared): they roll back;
//   - every part prepared: nothing had committed yet, and they roll back, as the process
//     that died had not yet told anyone the work was done.
// A part whose database cannot be reached leaves the whole undecided and untouched.
class LimboResolution {
public:
    enum class PartState { Missing, Limbo, Committed, RolledBack, Unknown };
    enum class Decision { Commit, Rollback, Undecided };

    struct Part {
        std::string database;
        std::int64_t transaction = 0;
    };

    // `options` logs into the other databases of a transaction as into this one.
    LimboResolution(Attachment& database, const ConnectOptions& options);

    // Settles every transaction in limbo of the database; returns how many it settled.
    int run();

    // The transactions of the database in limbo.
    std::vector<std::int64_t> limboTransactions();
    // The parts recorded for a transaction in limbo, in the order they commit; empty when
    // the database holds no description.
    std::vector<Part> describe(std::int64_t transaction);
    static std::vector<Part> parseDescription(const std::vector<unsigned char>& description);
    static Decision decide(const std::vector<PartState>& states);
    // Ends one transaction in limbo of this database alone, as an administrator would.
    void settle(std::int64_t transaction, bool commit);

private:
    PartState stateOf(Attachment& database, std::int64_t transaction);
    // The name by which this process reaches a database recorded by its engine's path.
    std::string reach(const std::string& recordedPath) const;

    Attachment& m_database;
    ConnectOptions m_options;
};

} // namespace corvelane::fb
