/*
 * Works on stored integers directly: mode() keeps 1 to 4 and turns anything else into 0, and
 * modeName gives the same texts senderModeName gives.
 */
#include "intake/SenderRegistry.h"

namespace corvelane {

int SenderRegistry::mode(int stored) {
    return stored >= 1 && stored <= 4 ? stored : 0;
}

QString SenderRegistry::modeName(int m) {
    // Normalising first sends 0 and out-of-range values such as 7 to the default text.
    switch (mode(m)) {
    case 1:
        return QStringLiteral("Fisso da depositante");
    case 2:
        return QStringLiteral("Senza codice con tutti dati da CorveLane girati su spedizione");
    case 3:
        return QStringLiteral("Riconoscimento codice");
    case 4:
        return QStringLiteral("Riconoscimento/creazione con Sender Code");
    default:
        return QStringLiteral("Gestione implicita secondo vecchio standard (default)");
    }
}

} // namespace corvelane
