/*
 * Tests provisional valuation of TOT_WEIGHT_SHIPM and TOT_VOL_SHIPM on the CORVELANE shipments of
 * file "F1". When any carton lacks a figure, the run writes the incomplete shipments to the memo
 * and asks nothing. Otherwise it asks for confirmation and fills only the missing totals from the
 * sums of the cartons, leaving shipments marked ELIMINATA untouched. A failure on either column
 * leaves both unwritten. The Valuation fixture reads the stored totals from the main archive over
 * its own connection.
 */
#include "warehouse/ValorizzazioneProvvisoria.h"
#include "tests/warehouse/ExitFixture.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = ValorizzazioneProvvisoria::Result::Outcome;

namespace {

struct Valuation : ExitFixture {
    // Each call builds a new ValorizzazioneProvvisoria over the same dataModule and ui, so queued
    // answers and recorded messages carry over between calls.
    ValorizzazioneProvvisoria::Result value() {
        return ValorizzazioneProvvisoria(dataModule, ui).run({QStringLiteral("F1")});
    }
    // "weight/volume" of a shipment, "NULL" for a missing figure.
    QString totals(int id) {
        // A separate connection and transaction are opened here, so only committed values are
        // read.
        auto db = openDatabase(installation.mainArchive());
        fb::Transaction t(*db);
        fb::Statement q(t, "SELECT TOT_WEIGHT_SHIPM, TOT_VOL_SHIPM FROM CORVELANE WHERE ID = :ID");
        q.set("ID", id);
        q.execute();
        q.fetch();
        auto figure = [&](int column) {
            return q.isNull(column) ? QStringLiteral("NULL") : q.decimal(column).toString();
        };
        return figure(0) + QLatin1Char('/') + figure(1);
    }
};

TEST(ProvisionalValuation, CartonsWithoutTheirFiguresBlockBothTotals) {
    Valuation f;
    f.add({.id = 1, .progNr = 11});
    // Shipment 11 is complete; shipment 12 has a zero carton weight and shipment 13 an empty
    // carton volume, and the memo lists 12 under weight and 13 under volume.
    f.addCarton(1, 1, QStringLiteral("C1"), QStringLiteral("2"), QStringLiteral("0.5"));
    f.add({.id = 2, .progNr = 12});
    f.addCarton(2, 1, QStringLiteral("C2"), QStringLiteral("0"), QStringLiteral("0.5"));
    f.add({.id = 3, .progNr = 13});
    f.addCarton(3, 1, QStringLiteral("C3"), QStringLiteral("1"), QString());
    const auto result = f.value();
    EXPECT_EQ(result.outcome, Outcome::Incomplete);
    // When figures are incomplete, no confirmation is asked at all.
    EXPECT_TRUE(f.ui.questions.isEmpty());
    EXPECT_EQ(f.ui.memoLines,
              (QStringList{
                  QStringLiteral("Impossibile procedere alla valorizzazione di TOT_WEIGHT_SHIPM [45]"),
                  QStringLiteral("Le spedizioni con i seguenti Shipment No [03] hanno dettagli incompleti su "
                                 "CRT GROSS WEIGHT [76]"),
                  QStringLiteral("- 12"), QString(),
                  QStringLiteral("Impossibile procedere alla valorizzazione di TOT_VOL_SHIPM [46]"),
                  QStringLiteral("Le spedizioni con i seguenti Shipment No [03] hanno dettagli incompleti su "
                                 "CRT VOL [77]"),
                  QStringLiteral("- 13")}));
    // Even the complete shipment is left unwritten once any shipment blocks the run.
    EXPECT_EQ(f.totals(1), QStringLiteral("NULL/NULL"));
}

TEST(ProvisionalValuation, FillsOnlyTheMissingTotalsOfTheLiveShipments) {
    Valuation f;
    f.add({.id = 1, .progNr = 1});
    // Shipment 1 sums its two cartons: 1.5+2.5 gives weight 4 and 0.1+0.2 gives volume 0.3.
    f.addCarton(1, 1, QStringLiteral("C1"), QStringLiteral("1.5"), QStringLiteral("0.1"));
    f.addCarton(1, 2, QStringLiteral("C2"), QStringLiteral("2.5"), QStringLiteral("0.2"));
    // Shipment 2 keeps its weight of 7, but its stored volume of 0 counts as missing and becomes
    // the carton's 0.3; so weight is filled for one shipment and volume for two.
    f.add({.id = 2, .progNr = 2, .weight = QStringLiteral("7"), .volume = QStringLiteral("0")});
    f.addCarton(2, 1, QStringLiteral("C3"), QStringLiteral("1"), QStringLiteral("0.3"));
    f.add({.id = 3, .progNr = 3, .weight = QStringLiteral("9"), .volume = QStringLiteral("9")});
    f.addCarton(3, 1, QStringLiteral("C4"), QStringLiteral("1"), QStringLiteral("0.3"));
    // The ELIMINATA shipment keeps both totals NULL despite its carton.
    f.add({.id = 4, .progNr = 4, .eliminaz = QStringLiteral("ELIMINATA")});
    f.addCarton(4, 1, QStringLiteral("C5"), QStringLiteral("1"), QStringLiteral("0.3"));
    // The queued true answers the confirmation question with yes.
    f.ui.answers.push_back(true);
    const auto result = f.value();
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(f.ui.questions,
              QStringList{QStringLiteral("Eseguire la valorizzazione provvisoria delle spedizioni "
                                         "collegate a questo File Number?")});
    EXPECT_EQ(f.ui.memoLines,
              (QStringList{QStringLiteral("Valorizzata TOT_WEIGHT_SHIPM [45] per 1 spedizioni"),
                           QStringLiteral("Valorizzata TOT_VOL_SHIPM [46] per 2 spedizioni")}));
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Elaborazione completata")});
    EXPECT_EQ((QStringList{f.totals(1), f.totals(2), f.totals(3), f.totals(4)}),
              (QStringList{QStringLiteral("4/0.3"), QStringLiteral("7/0.3"), QStringLiteral("9/9"),
                           QStringLiteral("NULL/NULL")}));

    // Nothing is left to fill now.
    f.ui.messages.clear();
    // Every live shipment now has both totals, so the second run reports NothingNeeded.
    EXPECT_EQ(f.value().outcome, Outcome::NothingNeeded);
    EXPECT_EQ(f.ui.messageTexts(),
              QStringList{QStringLiteral("Tutte le spedizioni collegate a questo File Number "
                                         "hanno TOT_WEIGHT_SHIPM [45] e TOT_VOL_SHIPM [46] "
                                         "valorizzati")});
}

TEST(ProvisionalValuation, AFailingVolumeUpdateLeavesTheWeightsUnwrittenToo) {
    Valuation f;
    f.add({.id = 1, .progNr = 1});
    f.addCarton(1, 1, QStringLiteral("C1"), QStringLiteral("1.5"), QStringLiteral("0.1"));
    // The trigger raises NO_VOLUME on any change to TOT_VOL_SHIPM, so the volume update fails
    // after the weights have been set.
    f.run(f.installation.mainArchive(), QStringLiteral("CREATE EXCEPTION NO_VOLUME 'volume rifiutato'"));
    f.run(f.installation.mainArchive(),
          QStringLiteral(
              "CREATE TRIGGER REFUSE_VOLUME FOR CORVELANE BEFORE UPDATE AS BEGIN "
              "IF (NEW.TOT_VOL_SHIPM IS DISTINCT FROM OLD.TOT_VOL_SHIPM) THEN EXCEPTION NO_VOLUME; END"));
    f.ui.answers.push_back(true);
    const auto result = f.value();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Elaborazione interrotta")});
    ASSERT_EQ(f.ui.memoLines.size(), 3);
    EXPECT_EQ(f.ui.memoLines[1],
              QStringLiteral("Errore interno durante la valorizzazione di TOT_VOL_SHIPM [46]:"));
    // The third memo line carries the database exception's text.
    EXPECT_TRUE(f.ui.memoLines[2].contains(QStringLiteral("volume rifiutato")));
    // A later commit of the shared transaction keeps nothing of the run either.
    fb::Transaction& shared = f.context->IBTransaction1();
    if (!shared.isActive())
        shared.start();
    shared.commit();
    EXPECT_EQ(f.totals(1), QStringLiteral("NULL/NULL"));
}

} // namespace
