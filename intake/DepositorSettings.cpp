/*
 * Loads one depositor's CLIENTIDEP row into the settings struct inside a read-committed
 * transaction of its own. It first asks the metadata table RDB$RELATION_FIELDS whether
 * MODOGESTIONEMITTENTE exists, and adds that column to the SELECT only when it does. Each text is
 * trimmed as it is read, and each flag is cast to int.
 */
#include "intake/DepositorSettings.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

bool DepositorSettings::read(fb::Attachment& warehouse, const QString& depositorCode) {
    *this = DepositorSettings();
    code = depositorCode;
    fb::Transaction transaction(warehouse, fb::TransactionOptions::readCommitted());

    // The sender handling mode is a later addition to the host product: older warehouse
    // databases do not have its column, and then the mode is 0.
    fb::Statement column(transaction, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CLIENTIDEP' "
                                      "AND RDB$FIELD_NAME = 'MODOGESTIONEMITTENTE'");
    // The count is 1 when the column exists and 0 when it does not. Selecting the missing column
    // would make the statement fail.
    const bool hasSenderMode = column.scalarInt() > 0;

    fb::Statement query(transaction,
                        std::string("SELECT ABILITA_CONTROLLI_EXIT, ABILITA_CONS_QTA, STANDARDCORVELANE, "
                                    "ABILITAREQUESTEDPAIRS, CRTXXNET, CRTXXGROSS, CRTXXVOL, PAIRXXNET, PAIRXXGROSS, "
                                    "PAIRXXVOL, SIGLASEGNACARTONE, CODICEDESTINATARIOFULL, REGOLERESAORBITRANSIT, "
                                    "ESPLOSIONE_ALPI, ABILITAAUTOCALCSHIPMENTNO, CODICEMITTORBITRA, "
                                    "CODICECOMMITTENTEORBITRA") +
                            (hasSenderMode ? ", MODOGESTIONEMITTENTE" : "") + " FROM CLIENTIDEP WHERE CODICE = :CODICE");
    query.set("CODICE", depositorCode);
    query.execute();
    // With no row the struct keeps its defaults, with only `code` set.
    if (!query.fetch())
        return false;
    abilitaControlliExit = int(query.integer("ABILITA_CONTROLLI_EXIT"));
    abilitaConsQta = int(query.integer("ABILITA_CONS_QTA"));
    // Trimming lets comparisons such as post2020() match however the column pads its text.
    standardCorvelane = query.text("STANDARDCORVELANE").trimmed();
    abilitaRequestedPairs = int(query.integer("ABILITAREQUESTEDPAIRS"));
    crtxxNet = query.decimal("CRTXXNET");
    crtxxGross = query.decimal("CRTXXGROSS");
    crtxxVol = query.decimal("CRTXXVOL");
    pairxxNet = query.decimal("PAIRXXNET");
    pairxxGross = query.decimal("PAIRXXGROSS");
    pairxxVol = query.decimal("PAIRXXVOL");
    cartonSign = query.text("SIGLASEGNACARTONE").trimmed();
    codiceDestinatarioFull = int(query.integer("CODICEDESTINATARIOFULL"));
    regoleResaOrbitransit = query.text("REGOLERESAORBITRANSIT").trimmed();
    esplosioneAlpi = int(query.integer("ESPLOSIONE_ALPI"));
    abilitaAutoCalcShipmentNo = int(query.integer("ABILITAAUTOCALCSHIPMENTNO"));
    codiceMittOrbitra = query.text("CODICEMITTORBITRA").trimmed();
    codiceCommittenteOrbitra = query.text("CODICECOMMITTENTEORBITRA").trimmed();
    // Where the column is absent the field stays 0, which selects the mode for value 0.
    if (hasSenderMode)
        modoGestioneMittente = int(query.integer("MODOGESTIONEMITTENTE"));
    return true;
}

} // namespace corvelane
