/*
 * Reads, checks and stores the quick-transfer parameters as global keys carrying the
 * TrasfDepotrixParams_ prefix. load reads each key through the context: flags read true only on
 * "1", and choices become item numbers. save finds the work type, returns the first rule that
 * validate reports as broken, and otherwise passes the key texts from keys to writeGlobalKeys.
 * writeGlobalKeys stores them with a single SettaValoriTabX call. keys and load use the same
 * names, so a stored value is read back under the name it was written with.
 */
#include "warehouse/TrasfDepotrixParams.h"

#include "frame/DbHelpers.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "warehouse/WarehouseSettings.h"

namespace corvelane {

namespace {

// The prefix keeps these keys apart from the console's unprefixed keys of similar names, such as
// PalletIngresso.
const QString kPrefix = QStringLiteral("TrasfDepotrixParams_");

QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TransferParameters TrasfDepotrixParams::load(TTabXForm& context) {
    auto text = [&](const char* key) { return context.ValoreTabX(kPrefix + QLatin1String(key), false); };
    // Only the exact text "1" is true; an absent key, "0" or anything else reads false.
    auto isSet = [&](const char* key) { return text(key) == QLatin1String("1"); };
    // An out-of-range number falls back to formDefault: "7" for TipoRifDocConf, with 4 items,
    // gives 1. An absent key reads as 0, which is in range, so it gives 0, not 1.
    auto choice = [&](const char* key, int count, int formDefault) {
        const int value = WarehouseSettings::toInteger(text(key));
        return value >= 0 && value < count ? value : formDefault;
    };
    TransferParameters p;
    p.ingresso = isSet("Ingresso");
    // ImportProd and UscitaColli are two-item choices where item 1 means yes; keys writes them
    // back as the flags "1" and "0".
    p.importProdotti = choice("ImportProd", 2, 0) == 1;
    p.codDocCampione = text("CodDocCampione");
    p.palletIngresso = text("PalletIngresso");
    p.ubicazionePallet = text("UbicazionePallet");
    p.tipoDataIngresso = choice("TipoDataIngresso", kTipoDataIngresso, 0);
    p.qualificazione = isSet("Qualificazione");
    p.tipoDataOrdine = choice("TipoDataOrdine", kTipoDataOrdine, 0);
    p.tipoCodCartone = choice("TipoCodCartone", kTipoCodCartone, 0);
    p.tipoRifDocConf = choice("TipoRifDocConf", kTipoRifDocConf, 1);
    p.packing = isSet("Packing");
    p.lisPrel = isSet("LisPrel");
    p.uscitaColli = choice("UscitaColli", 2, 0) == 1;
    p.tipoDataSpediz = choice("TipoDataSpediz", kTipoDataSpediz, 1);
    return p;
}

// The rules are checked in order and only the first broken one is returned. Outside replica work
// they tie product import to the inbound step and parcel exit to picking lists; in replica work
// they fix four of the flags.
std::optional<QString> TrasfDepotrixParams::validate(const TransferParameters& p, bool replicaWork) {
    if (!replicaWork) {
        if (!p.ingresso && p.importProdotti)
            return QStringLiteral("Senza l'ingresso, non è ammesso l'import dei prodotti collo");
        if (p.lisPrel && !p.uscitaColli && p.tipoDataSpediz != 0)
            return QStringLiteral("Senza l'uscita dei colli, non è possibile assegnare una data spedizione");
        if (!p.lisPrel && p.uscitaColli)
            return QStringLiteral(
                "Senza la creazione delle liste di prelievo, non è ammessa l'uscita dei colli");
        return std::nullopt;
    }
    if (p.ingresso)
        return QStringLiteral("In Tipo lavorazione REPLICA, l'ingresso colli non è ammesso");
    if (p.qualificazione)
        return QStringLiteral("In Tipo lavorazione REPLICA, la qualificazione non è ammessa");
    if (!p.lisPrel)
        return QStringLiteral(
            "In Tipo lavorazione REPLICA, la creazione delle liste di prelievo è obbligatoria");
    if (!p.uscitaColli)
        return QStringLiteral("In Tipo lavorazione REPLICA, l'uscita dei colli è obbligatoria");
    return std::nullopt;
}

std::vector<std::pair<QString, QString>> TrasfDepotrixParams::keys(const TransferParameters& p) {
    auto key = [](const char* name) { return kPrefix + QLatin1String(name); };
    return {
        {key("Ingresso"), flag(p.ingresso)},
        {key("ImportProd"), flag(p.importProdotti)},
        {key("CodDocCampione"), p.codDocCampione},
        {key("PalletIngresso"), p.palletIngresso},
        {key("UbicazionePallet"), p.ubicazionePallet},
        {key("TipoDataIngresso"), QString::number(p.tipoDataIngresso)},
        {key("Qualificazione"), flag(p.qualificazione)},
        {key("TipoDataOrdine"), QString::number(p.tipoDataOrdine)},
        {key("TipoCodCartone"), QString::number(p.tipoCodCartone)},
        {key("TipoRifDocConf"), QString::number(p.tipoRifDocConf)},
        {key("Packing"), flag(p.packing)},
        {key("LisPrel"), flag(p.lisPrel)},
        {key("UscitaColli"), flag(p.uscitaColli)},
        {key("TipoDataSpediz"), QString::number(p.tipoDataSpediz)},
    };
}

TrasfDepotrixParams::Result TrasfDepotrixParams::save(TTabXForm& context,
                                                      const TransferParameters& parameters) {
    // The work type is read from the stored key at save time, not taken from the parameters.
    const bool replica = context.ValoreTabX(QStringLiteral("TipoLavCorveLane"), false) == QLatin1String("1");
    if (const auto refusal = validate(parameters, replica))
        return {Result::Outcome::Refused, *refusal};
    try {
        // Only fb::Error is turned into a Failed result; other exceptions reach the caller.
        writeGlobalKeys(context, keys(parameters));
    } catch (const fb::Error& e) {
        return {Result::Outcome::Failed,
                QStringLiteral("Errore durante il salvataggio dei parametri:\r%1").arg(e.text())};
    }
    return {Result::Outcome::Saved, {}};
}

// The pairs are copied into ParameterWrite entries in their given order and sent in a single call.
void writeGlobalKeys(TTabXForm& context, const std::vector<std::pair<QString, QString>>& keys) {
    std::vector<ParameterWrite> writes;
    writes.reserve(keys.size());
    for (const auto& [name, value] : keys)
        writes.push_back({name, value});
    context.SettaValoriTabX(writes, false);
}

} // namespace corvelane
