#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace corvelane {

class TTabXForm;

// The parameters of the one-pass automatic quick transfer, run from outside the module: global
// keys TrasfDepotrixParams_*, which the module itself only edits. Choices hold their item
// number; flags are stored "1" or "0".
struct TransferParameters {
    // "Ingresso"
    bool ingresso = false;
    bool importProdotti = false; // "Import prodotti collo:" Si/No
    QString codDocCampione;
    QString palletIngresso;
    QString ubicazionePallet;
    int tipoDataIngresso = 0; // "Odierna", "Info2D [70]"
    // "Qualificazione Exit"
    bool qualificazione = false;
    // "Import ordini" (always on)
    int tipoDataOrdine = 0; // "Odierna", "Info4M [72]"
    int tipoCodCartone = 0; // "Uguale a segnacollo", "KTW + Progr."
    int tipoRifDocConf =
        1; // "Nessuno", "Extra Ref. Ord. [30]", "Data e num. ord. dep.", "Date [02] e Shipment No [03]"
    // "Packing list"
    bool packing = false;
    // "Liste Prelievo"
    bool lisPrel = false;
    bool uscitaColli = false; // "Uscita colli:" Si/No
    int tipoDataSpediz = 1;   // "Non ass.", "Odierna", "Data ordine"

    bool operator==(const TransferParameters&) const = default;
};

class TrasfDepotrixParams {
public:
    // The item counts of the choices.
    static constexpr int kTipoDataIngresso = 2, kTipoDataOrdine = 2, kTipoCodCartone = 2, kTipoRifDocConf = 4,
                         kTipoDataSpediz = 3;

    // The stored values; a choice whose stored number is outside its list keeps the form's own
    // default (an absent key reads as 0).
    static TransferParameters load(TTabXForm& context);
    // The first rule the parameters break under the work type (TipoLavCorveLane "1" is Replica
    // work), or none.
    static std::optional<QString> validate(const TransferParameters& parameters, bool replicaWork);
    // Every key with its text, in the form's order.
    static std::vector<std::pair<QString, QString>> keys(const TransferParameters& parameters);

    struct Result {
        enum class Outcome { Saved, Refused, Failed };
        Outcome outcome = Outcome::Failed;
        QString message;
    };
    // "Ok": validation, then every key written in one unit of work.
    static Result save(TTabXForm& context, const TransferParameters& parameters);
};

// Writes global keys (UTENTE null) of the parameter store as the host context does, "´" in
// place of every apostrophe, all of them in one transaction: every key or none. A global write
// also updates per-user rows of the same name. Database errors propagate.
void writeGlobalKeys(TTabXForm& context, const std::vector<std::pair<QString, QString>>& keys);

} // namespace corvelane
