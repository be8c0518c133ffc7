/*
 * Holds the fixed table of global setting keys that the settings form edits, and answers two
 * lookups on it: the whole table in declaration order, and one key by exact name. Each entry names
 * its tab page and its group box through shared text constants, so keys that share a constant are
 * shown in the same place. The table's order is the order that every reader walks. Entries fill
 * the SettingKey fields by position, and any field left out takes the struct's default.
 */
#include "settings/SettingsCatalogue.h"

#include "frame/SettingKeys.h"

namespace corvelane {

namespace {

using K = SettingKind;
using E = SettingEditor;

// The tab page names. They carry the same text, in the same order, as SettingsCatalogue::Pages.
constexpr const char* kPage1 = "Pagina 1";
constexpr const char* kReplica = "Replica";
constexpr const char* kTrasf = "Trasf. rapido in Depotrix";
constexpr const char* kQuercia = "Quercia";
constexpr const char* kZelko = "ZelkoDesk";

// Group box captions. A key names one of these as its group, or gives "" to sit directly on its
// page.
constexpr const char* kContattiImport = "Contatti generati contestualmente all'importazione file CorveLane";
constexpr const char* kContattiOrbi = "Contatti generati contestualmente a export per orbitransit";
constexpr const char* kDepotrix = "Depotrix";
constexpr const char* kFunzEst = "Funzioni esterne richiamate da Depotrix";
constexpr const char* kConfImport = "Conf di conversione import csv corvelane (standard query)";
constexpr const char* kConfExport = "Conf di conversione export csv corvelane (standard query)";
constexpr const char* kConfReplica = "Conf di conversione import csv corvelane da Replica";
constexpr const char* kManuale = "Configuratore trasferimento manuale";
constexpr const char* kIndicatori = "Mappa indicatori rapidi CRM - Dati di consegna ZelkoDesk";
constexpr const char* kIncassi = "Riconoscimento tipi incasso";
constexpr const char* kCodSogg = "Codifica soggetti - indirizzo dell'operatore";

// Fields go by position: name, page, group, caption, kind, editor, items, default. An entry that
// stops after the kind gets the Plain editor, no items and "" as its default. Flags and indexes
// spell out "0" as the default, so an absent flag reads as unchecked and an absent index selects
// the first item; for example, TipoLavCorveLane with nothing stored reads as "0", which is "NON
// REPLICA". Index entries fill both item slots, because itemList offers only the slots that are
// set.
const SettingKey kKeys[] = {
    {"LineaContCorveLane", kPage1, kContattiImport, "Linea", K::Code, E::LineList},
    {"ClassContCorveLane", kPage1, kContattiImport, "Classificazione", K::Text, E::ClassList},
    {"GenContattImportCorveLane",
     kPage1,
     kContattiImport,
     "Abilita generazione dati CRM in acquisiz. CorveLane (vecchio standard Orseta)",
     K::Flag,
     E::Plain,
     {},
     "0"},
    {"LineaContExpOrbiTransit", kPage1, kContattiOrbi, "Linea", K::Code, E::LineList},
    {"ClassContExpOrbiTransit", kPage1, kContattiOrbi, "Classificazione", K::Text, E::ClassList},
    {"AzioneContExpOrbiTransit", kPage1, kContattiOrbi, "Azione", K::Text, E::ActionList},
    {"TitoloContExpOrbiTransit", kPage1, kContattiOrbi, "Titolo", K::Text},
    {"ArchivioLog", kPage1, kDepotrix, "Archivio Depotrix", K::Text, E::ArchiveFile},
    {"ArchivioSol", kPage1, kDepotrix, "Archivio Quadrivo", K::Text, E::ArchiveFile},
    {"DepositanteDepotrix", kPage1, kDepotrix, "Depositante", K::Text, E::Depositor},
    {"DirInstallFunzEst", kPage1, kFunzEst, "Dir. installazione", K::Text, E::Folder},
    {"OpRifFunzEst", kPage1, kFunzEst, "Op. riferimento", K::Text},
    {"CorvelaneConfConvCSV", kPage1, kConfImport, "Selezione file", K::Text, E::ConversionScript},
    {"CorvelaneConfConvExpCSV", kPage1, kConfExport, "Selezione file", K::Text, E::ConversionScript},
    {"CorvelaneConfConvCSVReplica", kPage1, kConfReplica, "Selezione file", K::Text, E::ConversionScript},
    {"DisabilitaControlliImport",
     kPage1,
     "",
     "Disabilita controlli in fase di import CorveLane",
     K::Flag,
     E::Plain,
     {},
     "0"},
    {"ControlliDestSuExtraRefOrd",
     kPage1,
     "",
     "Abilita controllo dati di destinazione a parità di Extra Ref. Ord.",
     K::Flag,
     E::Plain,
     {},
     "0"},
    {"ForzaCreazioneCliOgniSpediz",
     kPage1,
     "",
     "Forza creazione cli. dest. e intestatario per ogni spediz.",
     K::Flag,
     E::Plain,
     {},
     "0"},
    {"DirFileReplica", kReplica, "", "Dir. File Replica", K::Text, E::Folder},
    {"ParametroConnReplica", kReplica, "", "Parametro connessione Replica output", K::Memo,
     E::ConnectionString},
    {"ParametroConnReplicaInput", kReplica, "", "Parametro connessione Replica input", K::Memo,
     E::ConnectionString},
    {SettingKeys::AggiornaReplicaImportCorvelane,
     kReplica,
     "",
     "Aggiorna Replica in fase di import Corvelane",
     K::Flag,
     E::Plain,
     {},
     "0"},
    {"ParametroCampiReplica", kReplica, "", "Mappa campi arrivo da Replica", K::Memo, E::FieldList},
    {"CodiceKTWReplica", kReplica, "", "Codice KTW depositante", K::Text},
    {"CodiceReplicaReplica", kReplica, "", "Codice Replica depositante", K::Text},
    {"TipoLavCorveLane",
     kReplica,
     "",
     "Tipo lavorazione a cui sottoporre un corvelane originale",
     K::Index,
     E::Plain,
     {"NON REPLICA", "REPLICA"},
     "0"},
    {"ControlloFratelliLista",
     kReplica,
     "",
     "Abilita controllo \"Fratelli di lista\" in Ritorno da Replica",
     K::Flag,
     E::GuardedFlag,
     {},
     "0"},
    {"SorgenteBarcode",
     kTrasf,
     "",
     "Sorgente di DETTCOLL.CODICEABARRE",
     K::Index,
     E::Plain,
     {"CODICE10_ORSETA", "BARCODE_CLIENT"},
     "0"},
    {"PopolaTabAccessorie",
     kTrasf,
     "",
     "Popolamento tabelle accessorie",
     K::Index,
     E::Plain,
     {"Popola ORSETACOD", "Nessun popolamento"},
     "0"},
    {"ConfigQualificaExit", kTrasf, kManuale, "Qualificazione Exit", K::Flag, E::Plain, {}, "0"},
    {"ConfigArrMerceMan", kTrasf, kManuale, "Arrivo merce man.", K::Flag, E::Plain, {}, "0"},
    {"ConfigArrMerceManObbl", kTrasf, kManuale, "Arrivo merce man. obbligatorio", K::Flag, E::Plain, {}, "0"},
    {"ConfigImpColliSpeciali",
     kTrasf,
     kManuale,
     "Import da corvelane colli speciali",
     K::Flag,
     E::Plain,
     {},
     "0"},
    {"ConfigPackListMass", kTrasf, kManuale, "Packing list massivo", K::Flag, E::Plain, {}, "0"},
    {"DirFileQuercia", kQuercia, "", "Dir. File Quercia", K::Text, E::Folder},
    {"ArchivioZelkoDesk", kZelko, "", "Archivio ZelkoDesk", K::Text, E::ArchiveFile},
    {"IndicatoreRapidoPriority", kZelko, kIndicatori, "Priority", K::Text, E::DeliveryData},
    {"IndicatoreRapidoTd1030", kZelko, kIndicatori, "TD 10:30", K::Text, E::DeliveryData},
    {"IndicatoreRapidoTd1200", kZelko, kIndicatori, "TD 12:00", K::Text, E::DeliveryData},
    {"IndicatoreRapidoTelCall", kZelko, kIndicatori, "Preavviso tel. T.P.", K::Text, E::DeliveryData},
    {"IndicatoreRapidoPreavvisoTelTA", kZelko, kIndicatori, "Preavviso tel. T.A.", K::Text, E::DeliveryData},
    {"IndicatoreRapidoAppuntamento", kZelko, kIndicatori, "App.to GG/HH", K::Text, E::DeliveryData},
    {"IndicatoreRapidoAllRisk", kZelko, kIndicatori, "All-Risk", K::Text, E::DeliveryData},
    {"IndicatoreRapidoSpondaIdraulica", kZelko, kIndicatori, "Sponda idraulica", K::Text, E::DeliveryData},
    {"TipoIncassoCash", kZelko, kIncassi, "Tipo incasso per cash", K::Text, E::CollectionType},
    {"TipoIncassoCod", kZelko, kIncassi, "Tipo incasso per COD", K::Text, E::CollectionType},
    // The address sent with each new sender coded through the REST server ("C/o" the operator);
    // an empty operator name stands for the user's company.
    {"CodSoggNomeOperatore", kZelko, kCodSogg, "Nome operatore (vuoto: la ditta)", K::Text, E::Plain},
    {"CodSoggIndirizzo", kZelko, kCodSogg, "Indirizzo", K::Text, E::Plain},
    {"CodSoggCap", kZelko, kCodSogg, "CAP", K::Text, E::Plain},
    {"CodSoggLocalita", kZelko, kCodSogg, "Località", K::Text, E::Plain},
    {"CodSoggProvincia", kZelko, kCodSogg, "Provincia", K::Text, E::Plain},
};

} // namespace

// Walks the two fixed item slots and keeps only the ones that are set. Keys other than the Index
// ones therefore yield an empty list, and the Index keys here yield two items. normalised and
// refusal use the list's size as the upper bound of a valid index.
QStringList SettingKey::itemList() const {
    QStringList list;
    for (const char* item : items)
        if (item)
            list << QString::fromUtf8(item);
    return list;
}

// The span covers the whole static array, so it stays valid for the life of the program and keeps
// the table's order.
std::span<const SettingKey> SettingsCatalogue::all() {
    return kKeys;
}

// A linear scan that compares the given name with each key's Latin-1 name. The match is exact and
// case-sensitive, so "lineacontcorvelane" gives nullptr. If two entries ever shared a name, the
// earlier one would be returned.
const SettingKey* SettingsCatalogue::find(const QString& name) {
    for (const SettingKey& key : kKeys)
        if (name == QLatin1String(key.name))
            return &key;
    return nullptr;
}

} // namespace corvelane
