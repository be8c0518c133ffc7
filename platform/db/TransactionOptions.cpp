/*
 * Encodes the options as a Firebird transaction parameter block: the version byte, then the
 * isolation, then wait or nowait, then read or write. The defaults give version3, concurrency,
 * nowait, write.
 */
#include "platform/db/TransactionOptions.h"

#include <ibase.h>

namespace corvelane::fb {

std::vector<std::uint8_t> TransactionOptions::tpb() const {
    std::vector<std::uint8_t> block{isc_tpb_version3};
    switch (isolation) {
    case Isolation::Concurrency:
        block.push_back(isc_tpb_concurrency);
        break;
    case Isolation::Consistency:
        block.push_back(isc_tpb_consistency);
        break;
    case Isolation::ReadCommitted:
        block.push_back(isc_tpb_read_committed);
        block.push_back(isc_tpb_rec_version);
        break;
    }
    block.push_back(wait ? isc_tpb_wait : isc_tpb_nowait);
    block.push_back(readOnly ? isc_tpb_read : isc_tpb_write);
    return block;
}

} // namespace corvelane::fb
