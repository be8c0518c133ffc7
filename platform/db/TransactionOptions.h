#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvelane::fb {

// The parameters a transaction starts with. Every unit of work names them explicitly; the
// default is the "concurrency, no wait" transaction that the whole module uses.
struct TransactionOptions {
    enum class Isolation { Concurrency, Consistency, ReadCommitted };

    Isolation isolation = Isolation::Concurrency;
    bool wait = false;
    bool readOnly = false;

    static TransactionOptions concurrencyNoWait() { return {}; }
    static TransactionOptions readCommitted() { return {Isolation::ReadCommitted, false, false}; }

    // The transaction parameter block these options stand for.
    std::vector<std::uint8_t> tpb() const;
};

} // namespace corvelane::fb
