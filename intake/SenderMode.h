#pragma once

#include <QString>

namespace corvelane {

// How a depositor's senders are treated (CLIENTIDEP.MODOGESTIONEMITTENTE; a depositor
// without that column is Implicit). The values are the stored ones.
enum class SenderMode {
    Implicit = 0,           // nothing is checked
    FixedFromDepositor = 1, // one fixed sender of the depositor, which the registry must know
    NamedOnShipment = 2,    // every line must name its SENDER [50]; the registry is not consulted
    RecognisedByName = 3,   // senders are recognised by name in the registry
    CodedBySenderCode = 4,  // senders are recognised, or noted for coding, by SENDER_CODE [106]
};

// A stored mode: 1 to 4 stand for themselves, anything else is Implicit.
SenderMode senderMode(int stored);
// The mode's name as messages show it.
QString senderModeName(SenderMode mode);
// Whether the acquisition needs the sender registry for this mode (1, 3 and 4).
bool needsSenderRegistry(SenderMode mode);

} // namespace corvelane
