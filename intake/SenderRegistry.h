#pragma once

#include <QString>

#include <optional>

namespace corvelane {

struct DepositorSettings;

// The registry of senders (the ZelkoDesk archive) as the acquisition of a shipment file sees
// it. How a depositor's senders are treated depends on its sender handling mode
// (MODOGESTIONEMITTENTE):
//   0 nothing is checked;
//   1 one fixed sender of the depositor, which the registry must know;
//   2 every line must name its SENDER [50]; the registry is not consulted;
//   3 senders are recognised by name in the registry;
//   4 senders are recognised, or noted for coding, by SENDER_CODE [106].
// The acquisition needs a registry only in modes 1, 3 and 4.
class SenderRegistry {
public:
    virtual ~SenderRegistry() = default;

    // Gets the registry ready for a depositor in mode 1, 3 or 4 (connects it; in mode 1
    // checks the depositor's fixed sender, in mode 4 loads what coding new senders needs).
    // Throws std::runtime_error whose text says what is wrong with the configuration.
    virtual void prepare(int mode, const DepositorSettings& depositor) = 0;
    // Mode 3: whether a sender of this company name is known.
    virtual bool knowsSender(const QString& name) = 0;
    // Mode 4: the company name under which the sender code is coded; nothing when the code
    // is not coded.
    virtual std::optional<QString> codedName(const QString& senderCode) = 0;

    // A stored mode: 1 to 4 stand for themselves, anything else is 0.
    static int mode(int stored);
    // The mode's name as messages show it.
    static QString modeName(int mode);
    // Whether the acquisition needs the registry for this mode.
    static bool needsRegistry(int mode) { return mode == 1 || mode == 3 || mode == 4; }
};

} // namespace corvelane
