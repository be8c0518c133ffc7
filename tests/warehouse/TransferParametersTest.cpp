/*
 * Tests how transfer parameters are loaded from and saved to the fixture's global key store. Load
 * turns absent or out-of-list stored values into fixed choices. Save reads the work type from
 * "TipoLavCorveLane", checks the rules in order, and then either writes every key or refuses with
 * the message of the first rule broken. ValidationByWorkType reuses one fixture for all its cases,
 * so a sentinel is rewritten before each save to show whether anything was stored.
 */
#include "tests/warehouse/WarehouseFixture.h"
#include "warehouse/TrasfDepotrixParams.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = TrasfDepotrixParams::Result::Outcome;

namespace {

// On a fresh fixture no key is set, so load gives both flags false and both list indices 0; the
// streamed texts name the entry each 0 stands for.
TEST(TransferParameters, AbsentKeysReadAsTheirDefaultsAndOutOfListChoicesAsTheFormsOwn) {
    WarehouseFixture f;
    TransferParameters absent = TrasfDepotrixParams::load(*f.context);
    EXPECT_FALSE(absent.ingresso);
    EXPECT_FALSE(absent.importProdotti);
    EXPECT_EQ(absent.tipoRifDocConf, 0) << "\"Nessuno\"";
    EXPECT_EQ(absent.tipoDataSpediz, 0) << "\"Non ass.\"";

    // 9 and -1 are outside their lists, and both read back as 1, not as the 0 an absent key gives;
    // "si" is not "1", so Ingresso stays unchecked.
    f.setGlobal(QStringLiteral("TrasfDepotrixParams_TipoRifDocConf"), QStringLiteral("9"));
    f.setGlobal(QStringLiteral("TrasfDepotrixParams_TipoDataSpediz"), QStringLiteral("-1"));
    f.setGlobal(QStringLiteral("TrasfDepotrixParams_Ingresso"), QStringLiteral("si"));
    f.setGlobal(QStringLiteral("TrasfDepotrixParams_TipoCodCartone"), QStringLiteral("1"));
    const TransferParameters stored = TrasfDepotrixParams::load(*f.context);
    EXPECT_EQ(stored.tipoRifDocConf, 1) << "\"Extra Ref. Ord. [30]\"";
    EXPECT_EQ(stored.tipoDataSpediz, 1) << "\"Odierna\"";
    EXPECT_FALSE(stored.ingresso) << "only \"1\" checks";
    EXPECT_EQ(stored.tipoCodCartone, 1);
}

TEST(TransferParameters, ValidationByWorkType) {
    // Each case starts from a default TransferParameters with tipoDataSpediz forced to 0, so a
    // date rule only fires in the cases that set a date themselves.
    auto with = [](auto change) {
        TransferParameters p;
        p.tipoDataSpediz = 0;
        change(p);
        return p;
    };
    const struct {
        const char* workType;
        TransferParameters parameters;
        QString message; // empty: saved
    } cases[] = {
        {"0", with([](TransferParameters&) {}), {}},
        {"0", with([](TransferParameters& p) { p.importProdotti = true; }),
         QStringLiteral("Senza l'ingresso, non è ammesso l'import dei prodotti collo")},
        {"0", with([](TransferParameters& p) { p.ingresso = p.importProdotti = true; }), {}},
        {"0", with([](TransferParameters& p) {
             // A shipping date (index 2) needs the parcel exit: pick lists alone are refused, and
             // adding uscitaColli in the next case makes the save pass.
             p.lisPrel = true;
             p.tipoDataSpediz = 2;
         }),
         QStringLiteral("Senza l'uscita dei colli, non è possibile assegnare una data spedizione")},
        {"0",
         with([](TransferParameters& p) {
             p.lisPrel = p.uscitaColli = true;
             p.tipoDataSpediz = 2;
         }),
         {}},
        {"", with([](TransferParameters& p) { p.uscitaColli = true; }),
         QStringLiteral("Senza la creazione delle liste di prelievo, non è ammessa l'uscita dei colli")},
        // The first failing rule only.
        {"0", with([](TransferParameters& p) { p.importProdotti = p.uscitaColli = true; }),
         QStringLiteral("Senza l'ingresso, non è ammesso l'import dei prodotti collo")},
        {"1", with([](TransferParameters& p) { p.ingresso = p.qualificazione = true; }),
         QStringLiteral("In Tipo lavorazione REPLICA, l'ingresso colli non è ammesso")},
        {"1", with([](TransferParameters& p) { p.qualificazione = true; }),
         QStringLiteral("In Tipo lavorazione REPLICA, la qualificazione non è ammessa")},
        {"1", with([](TransferParameters&) {}),
         QStringLiteral("In Tipo lavorazione REPLICA, la creazione delle liste di prelievo è obbligatoria")},
        {"1", with([](TransferParameters& p) { p.lisPrel = true; }),
         QStringLiteral("In Tipo lavorazione REPLICA, l'uscita dei colli è obbligatoria")},
        {"1",
         with([](TransferParameters& p) {
             // Under REPLICA, pick lists and exit are mandatory, and importProdotti without
             // ingresso is accepted here, while under "0" it is refused.
             p.lisPrel = p.uscitaColli = true;
             p.importProdotti = true;
         }),
         {}},
    };
    WarehouseFixture f;
    for (const auto& c : cases) {
        // The work type is re-read on every save; the "" case is held to the same exit rule as
        // "0".
        f.setGlobal(QStringLiteral("TipoLavCorveLane"), QString::fromLatin1(c.workType));
        // The sentinel "x" must survive a refused save, which proves nothing was written; a
        // successful save overwrites it with lisPrel's value.
        f.setGlobal(QStringLiteral("TrasfDepotrixParams_LisPrel"), QStringLiteral("x"));
        const TrasfDepotrixParams::Result result = TrasfDepotrixParams::save(*f.context, c.parameters);
        EXPECT_EQ(result.message, c.message) << c.workType;
        if (c.message.isEmpty()) {
            EXPECT_EQ(result.outcome, Outcome::Saved);
            // A successful save must round-trip: loading gives back exactly the parameters that
            // were saved.
            EXPECT_EQ(TrasfDepotrixParams::load(*f.context), c.parameters);
        } else {
            EXPECT_EQ(result.outcome, Outcome::Refused);
            EXPECT_EQ(f.global(QStringLiteral("TrasfDepotrixParams_LisPrel")), QStringLiteral("x"))
                << "nothing written";
        }
    }
}

TEST(TransferParameters, EveryKeyIsWrittenWithTheApostropheStoredAsAcuteAccent) {
    WarehouseFixture f;
    TransferParameters p;
    // The apostrophe is stored as the acute accent "´", so "D'1" is written as "D´1".
    p.codDocCampione = QStringLiteral("D'1");
    p.tipoRifDocConf = 3;
    ASSERT_EQ(TrasfDepotrixParams::save(*f.context, p).outcome, Outcome::Saved);
    // keys() yields 14 entries for these parameters, one per stored key.
    EXPECT_EQ(TrasfDepotrixParams::keys(p).size(), 14u);
    EXPECT_EQ(f.global(QStringLiteral("TrasfDepotrixParams_CodDocCampione")), QStringLiteral("D´1"));
    EXPECT_EQ(f.global(QStringLiteral("TrasfDepotrixParams_TipoRifDocConf")), QStringLiteral("3"));
    // Flags left false are still written, as "0", not left absent.
    EXPECT_EQ(f.global(QStringLiteral("TrasfDepotrixParams_Ingresso")), QStringLiteral("0"));
}

} // namespace
