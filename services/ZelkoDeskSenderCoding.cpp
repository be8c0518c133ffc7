#include "services/ZelkoDeskSenderCoding.h"

#include "intake/AcquisitionState.h"
#include "services/TMittInfo.h"
#include "services/ZelkoDeskSenders.h"

namespace corvelane {

void ZelkoDeskSenderCoding::codeNewSenders(AcquisitionState& state, Interaction& ui) {
    TMittInfoList senders;
    for (const AcquisitionState::SenderToCode& sender : state.sendersToCode)
        senders.add({sender.code, sender.name, sender.name});
    m_registry.codeSubjects(senders, ui);
}

} // namespace corvelane
