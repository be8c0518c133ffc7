#pragma once

namespace corvelane {

class Interaction;
struct AcquisitionState;

// Codes in the sender registry the new senders the analysis noted (sender mode 4), after the
// acquisition's commit, writing its own lines and totals to the summary memo.
class SenderCoding {
public:
    virtual ~SenderCoding() = default;
    virtual void codeNewSenders(AcquisitionState& state, Interaction& ui) = 0;
};

} // namespace corvelane
