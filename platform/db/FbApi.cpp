#include "platform/db/FbApi.h"

#include "platform/db/SharedEngine.h"

#include <vector>

namespace corvelane::fb::detail {

using namespace Firebird;

IMaster* master() {
    // The engine reads its configuration when the library starts: the shared mode is set first.
    static IMaster* instance = (prepareSharedEngine(), fb_get_master_interface());
    return instance;
}

IUtil* util() { return master()->getUtilInterface(); }

IProvider* provider() {
    // The dispatcher routes "host:path" to the remote provider and a plain path to the
    // embedded engine; it lives as long as the process.
    static IProvider* instance = master()->getDispatcher();
    return instance;
}

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status() { m_status->dispose(); }

bool Status::failed() const { return (m_status->getState() & IStatus::STATE_ERRORS) != 0; }

void Status::check() {
    if (failed()) {
        Error e = error();
        clear();
        throw e;
    }
}

Error Status::error() const {
    char buffer[2048];
    util()->formatStatus(buffer, sizeof buffer, m_status);
    std::string message(buffer);

    std::vector<std::intptr_t> codes;
    std::string sqlState;
    // The error vector is a list of (argument kind, value) pairs ending with isc_arg_end.
    for (const intptr_t* p = m_status->getErrors(); *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds)
            codes.push_back(*p++);
        else if (kind == isc_arg_sql_state) {
            sqlState = reinterpret_cast<const char*>(*p++);
        } else if (kind == isc_arg_cstring) {
            p += 2;
        } else {
            ++p;
        }
    }
    return Error(message, std::move(codes), std::move(sqlState));
}

} // namespace corvelane::fb::detail
