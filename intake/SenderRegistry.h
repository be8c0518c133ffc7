#pragma once

#include "intake/SenderMode.h"

#include <QString>

#include <optional>

namespace corvelane {

struct DepositorSettings;

// The registry of senders (the ZelkoDesk archive) as the acquisition of a shipment file sees
// it. How a depositor's senders are treated depends on its SenderMode; the acquisition needs
// a registry only in the modes needsSenderRegistry names.
class SenderRegistry {
public:
    virtual ~SenderRegistry() = default;

    // Gets the registry ready for a depositor in mode 1, 3 or 4 (connects it; in mode 1
    // checks the depositor's fixed sender, in mode 4 loads what coding new senders needs).
    // Throws std::runtime_error whose text says what is wrong with the configuration.
    virtual void prepare(SenderMode mode, const DepositorSettings& depositor) = 0;
    // Mode 3: whether a sender of this company name is known.
    virtual bool knowsSender(const QString& name) = 0;
    // Mode 4: the company name under which the sender code is coded; nothing when the code
    // is not coded.
    virtual std::optional<QString> codedName(const QString& senderCode) = 0;
};

} // namespace corvelane
