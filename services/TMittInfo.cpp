/*
 * Finds a sender's position by exact, case-sensitive code; with duplicate codes the first one
 * recorded wins.
 */
#include "services/TMittInfo.h"

namespace corvelane {

int TMittInfoList::indexOf(const QString& code) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].code == code)
            return int(i);
    return -1;
}

} // namespace corvelane
