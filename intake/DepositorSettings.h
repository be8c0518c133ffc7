#pragma once

#include "intake/SenderMode.h"
#include "platform/Decimal.h"

#include <QString>

namespace corvelane {

namespace fb {
class Attachment;
}

// The depositor's settings: the CLIENTIDEP row of the host warehouse database whose CODICE is
// the global DepositanteDepotrix. They switch the acquisition's checks and rules on and off.
// A depositor that cannot be read keeps the defaults: everything off, empty texts, zero tares.
struct DepositorSettings {
    QString code;
    int abilitaControlliExit = 0;      // ABILITA_CONTROLLI_EXIT: > 0 enables the exit checks
    int abilitaConsQta = 0;            // ABILITA_CONS_QTA: 1 enables the quantity check
    QString standardCorvelane;         // STANDARDCORVELANE: "post2020" for the post-2020 standard
    int abilitaRequestedPairs = 0;     // ABILITAREQUESTEDPAIRS: 1 = Requested Pairs mode
    Decimal crtxxNet, crtxxGross, crtxxVol;        // tare figures of a carton
    Decimal pairxxNet, pairxxGross, pairxxVol;     // tare figures of a pair
    QString cartonSign;                // SIGLASEGNACARTONE
    int codiceDestinatarioFull = 0;    // CODICEDESTINATARIOFULL: 1 enables the consignee code check
    QString regoleResaOrbitransit;     // REGOLERESAORBITRANSIT
    int esplosioneAlpi = 0;            // ESPLOSIONE_ALPI: >= 1 ALBARAN checks and carton codes
    int abilitaAutoCalcShipmentNo = 0; // ABILITAAUTOCALCSHIPMENTNO
    QString codiceMittOrbitra;         // CODICEMITTORBITRA
    QString codiceCommittenteOrbitra;  // CODICECOMMITTENTEORBITRA
    int modoGestioneMittente = 0;      // MODOGESTIONEMITTENTE, read only where the column exists

    bool exitChecks() const { return abilitaControlliExit > 0; }
    bool quantityConsolidation() const { return abilitaConsQta == 1; }
    bool post2020() const { return standardCorvelane == QLatin1String("post2020"); }
    bool requestedPairs() const { return abilitaRequestedPairs == 1; }
    bool fullConsigneeCode() const { return codiceDestinatarioFull == 1; }
    bool albaranExplosion() const { return esplosioneAlpi >= 1; }
    bool autoShipmentNo() const { return abilitaAutoCalcShipmentNo == 1; }
    SenderMode senderMode() const { return corvelane::senderMode(modoGestioneMittente); }

    // Reads the depositor `code` from the warehouse database; false (and the defaults, with
    // `code` set) when there is no such row. Database errors propagate.
    bool read(fb::Attachment& warehouse, const QString& depositorCode);
};

} // namespace corvelane
