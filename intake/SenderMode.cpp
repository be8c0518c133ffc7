/*
 * Turns a stored sender-mode number into a SenderMode, gives each mode the name that messages
 * show, and says which modes need the sender registry.
 */
#include "intake/SenderMode.h"

namespace corvelane {

SenderMode senderMode(int stored) {
    // A stored 5 or -1 becomes Implicit rather than an enum value with no name.
    return stored >= 1 && stored <= 4 ? SenderMode(stored) : SenderMode::Implicit;
}

QString senderModeName(SenderMode mode) {
    switch (mode) {
    case SenderMode::FixedFromDepositor:
        return QStringLiteral("Fisso da depositante");
    case SenderMode::NamedOnShipment:
        return QStringLiteral("Senza codice con tutti dati da CorveLane girati su spedizione");
    case SenderMode::RecognisedByName:
        return QStringLiteral("Riconoscimento codice");
    case SenderMode::CodedBySenderCode:
        return QStringLiteral("Riconoscimento/creazione con Sender Code");
    case SenderMode::Implicit:
        break;
    }
    // Implicit breaks out to here, and so would any value the switch does not list.
    return QStringLiteral("Gestione implicita secondo vecchio standard (default)");
}

bool needsSenderRegistry(SenderMode mode) {
    return mode == SenderMode::FixedFromDepositor || mode == SenderMode::RecognisedByName ||
           mode == SenderMode::CodedBySenderCode;
}

} // namespace corvelane
