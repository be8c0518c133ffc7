/*
 * Builds the error thrown for a failed Firebird call and classifies it by the engine codes it
 * carries. The predicates test only whether a code is present.
 */
#include "platform/db/Error.h"

#include <ibase.h>

#include <algorithm>

namespace corvelane::fb {

Error::Error(std::string message, std::vector<std::intptr_t> codes, std::string sqlState)
    : std::runtime_error(std::move(message)), m_codes(std::move(codes)), m_sqlState(std::move(sqlState)) {}

// It has no codes and no SQL state, so category() gives Other and every predicate is false.
Error Error::local(const std::string& message) { return Error(message, {}, {}); }

bool Error::hasCode(std::intptr_t code) const {
    return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end();
}

bool Error::loginRefused() const { return hasCode(isc_login); }

bool Error::databaseInUse() const { return hasCode(isc_already_opened); }

bool Error::duplicateKey() const { return hasCode(isc_unique_key_violation) || hasCode(isc_no_dup); }

// The first code, in the vector's order, that belongs to a group decides: codes {isc_deadlock,
// isc_unique_key_violation} give LockConflict.
ErrorCategory Error::category() const {
    for (std::intptr_t code : m_codes) {
        switch (code) {
        case isc_unique_key_violation:
        case isc_no_dup:
        case isc_foreign_key:
        case isc_not_valid:
        case isc_check_constraint:
            return ErrorCategory::Constraint;
        case isc_lock_conflict:
        case isc_deadlock:
        case isc_update_conflict:
            return ErrorCategory::LockConflict;
        case isc_network_error:
        case isc_io_error:
        case isc_unavailable:
        case isc_login:
        case isc_bad_db_format:
        case isc_net_connect_err:
        case isc_conn_lost:
        case isc_shutdown:
        case isc_att_shutdown:
            return ErrorCategory::Connection;
        default:
            break;
        }
    }
    return ErrorCategory::Other;
}

} // namespace corvelane::fb
