#pragma once

#include "intake/SenderCoding.h"

namespace corvelane {

class ZelkoDeskSenders;

// The writing stage's coding of new senders, through the registry the same acquisition
// prepared (which outlives it).
class ZelkoDeskSenderCoding : public SenderCoding {
public:
    explicit ZelkoDeskSenderCoding(ZelkoDeskSenders& registry) : m_registry(registry) {}
    void codeNewSenders(const PreparedFile& file, const std::vector<SenderToCode>& senders,
                        Interaction& ui) override;

private:
    ZelkoDeskSenders& m_registry;
};

} // namespace corvelane
