/*
 * Adapts the writing stage's new senders to the registry's coding: each one becomes a TMittInfo
 * whose name and file name are both the sender's name, coded in the given order, with failures
 * reported only through the memo.
 */
#include "services/ZelkoDeskSenderCoding.h"

#include "intake/AnalysisFindings.h"
#include "services/TMittInfo.h"
#include "services/ZelkoDeskSenders.h"

namespace corvelane {

void ZelkoDeskSenderCoding::codeNewSenders(const PreparedFile&, const std::vector<SenderToCode>& senders,
                                           Interaction& ui) {
    TMittInfoList list;
    for (const SenderToCode& sender : senders)
        list.add({sender.code, sender.name, sender.name});
    m_registry.codeSubjects(list, ui);
}

} // namespace corvelane
