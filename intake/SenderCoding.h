#pragma once

#include <vector>

namespace corvelane {

class Interaction;
struct PreparedFile;
struct SenderToCode;

// Codes in the sender registry the new senders the analysis noted (sender mode 4), after the
// acquisition's commit, writing its own lines and totals to the summary memo.
class SenderCoding {
public:
    virtual ~SenderCoding() = default;
    // `senders` in the order the analysis found them; `file` gives the depositor and the
    // sender registry prepared for it.
    virtual void codeNewSenders(const PreparedFile& file, const std::vector<SenderToCode>& senders,
                                Interaction& ui) = 0;
};

} // namespace corvelane
