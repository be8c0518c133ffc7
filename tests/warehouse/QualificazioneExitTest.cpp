/*
 * Tests the exit qualification, which classifies each shipment of a file as PLT, SA, PLT-SA or BRT
 * and writes the class to SHIPM_TYPE in the archive. TQualificazioneExit::classify is checked
 * directly against a pallet threshold. The other tests use the QualificationFile fixture, which
 * seeds a depositor threshold of 10 and six shipments. Two entry points are exercised: the
 * operation run by OperationRunner, which qualifies only live shipments, and runSection, used by
 * the import console, which also qualifies cancelled shipments and asks its question before the
 * depositor is looked up. Each test checks the outcome, the questions, the memo lines and the
 * stored types.
 */
#include "warehouse/QualificazioneExit.h"
#include "tests/warehouse/ExitFixture.h"
#include "warehouse/OperationRunner.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = OperationResult::Outcome;

namespace {

// PLT means the quantity reaches a non-zero threshold (equal counts). SA means a service is
// present: a COD of at least 0.01, a phone call, a delivery date, notes or an appointment. Both
// together give PLT-SA and neither gives BRT. A threshold of 0 or a missing quantity never gives a
// pallet. The classes are compared through text, so what is checked is their written form.
TEST(ExitQualification, ClassifiesByPalletThresholdAndServices) {
    // Builds a Decimal from units and scale: cod(5, 3) is 0.005 and cod(1, 2) is 0.01.
    auto cod = [](std::int64_t units, int scale) { return std::optional<Decimal>(Decimal(units, scale)); };
    const struct {
        const char* name;
        ExitShipment shipment;
        qint64 threshold;
        ExitClass expected;
    } cases[] = {
        {"threshold 0 is never a pallet", {1, 500}, 0, ExitClass::Brt},
        {"threshold 0 with a service", {1, 500, cod(5, 0)}, 0, ExitClass::Sa},
        {"quantity equal to the threshold", {1, 10}, 10, ExitClass::Plt},
        {"quantity below the threshold", {1, 9}, 10, ExitClass::Brt},
        {"no quantity", {1, std::nullopt}, 10, ExitClass::Brt},
        {"COD 0.005 is no cash on delivery", {1, 1, cod(5, 3)}, 10, ExitClass::Brt},
        {"COD 0.01", {1, 1, cod(1, 2)}, 10, ExitClass::Sa},
        {"phone call", {1, 1, std::nullopt, 1}, 10, ExitClass::Sa},
        {"delivery date", {1, 1, std::nullopt, 0, true}, 10, ExitClass::Sa},
        {"notes", {1, 1, std::nullopt, 0, false, QStringLiteral("piano 2")}, 10, ExitClass::Sa},
        {"appointment", {1, 1, std::nullopt, 0, false, QString(), 1}, 10, ExitClass::Sa},
        {"pallet and service", {1, 12, std::nullopt, 1}, 10, ExitClass::PltSa},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TQualificazioneExit::text(TQualificazioneExit::classify(c.shipment, c.threshold)),
                  TQualificazioneExit::text(c.expected))
            << c.name;
}

// A file of four live shipments, one cancelled and one deleted; threshold 10.
struct QualificationFile : ExitFixture {
    // With threshold 10, id 1 (12) becomes PLT, id 2 (COD 0.01) SA, id 3 (15 plus a phone call)
    // PLT-SA and id 4 (COD 0.00) BRT. The cancelled id 5 and the deleted id 6 are skipped by the
    // operation.
    QualificationFile() {
        setDepositor(10);
        add({.id = 1, .progNr = 1, .quantity = 12});
        add({.id = 2, .progNr = 2, .quantity = 2, .cod = QStringLiteral("0.01")});
        add({.id = 3, .progNr = 3, .quantity = 15, .telCall = 1});
        add({.id = 4, .progNr = 4, .quantity = 1, .cod = QStringLiteral("0.00")});
        add({.id = 5, .progNr = 5, .quantity = 1, .pratica = QStringLiteral("ANNULLATA")});
        add({.id = 6, .progNr = 6, .quantity = 1, .eliminaz = QStringLiteral("ELIMINATA")});
    }
    // Reads SHIPM_TYPE for ids 1 to 6 in order. An unset value appears as "NULL", as in
    // kQualified.
    QStringList types() {
        QStringList all;
        for (int id = 1; id <= 6; ++id)
            all << shipmType(id);
        return all;
    }
    OperationResult qualify() {
        ui.answers.push_back(true);
        return OperationRunner(ui).run(std::make_unique<TQualificazioneExit>(
            dataModule, ui, TQualificazioneExit::Request{QStringLiteral("F1")}));
    }
    void archive(const char* sql) { run(installation.mainArchive(), QString::fromLatin1(sql)); }
};

const QStringList kQualified = {QStringLiteral("PLT"), QStringLiteral("SA"),   QStringLiteral("PLT-SA"),
                                QStringLiteral("BRT"), QStringLiteral("NULL"), QStringLiteral("NULL")};

// The first run asks the plain question. Once types are stored, the second run asks the warning
// question instead, and the value set by hand is overwritten with PLT.
TEST(ExitQualification, QualifiesTheLiveShipmentsAndAsksAgainOnceQualified) {
    QualificationFile f;
    EXPECT_EQ(f.qualify().outcome, Outcome::Done);
    EXPECT_EQ(f.ui.questions, QStringList{QStringLiteral("Eseguire la qualifica di 4 spedizioni?")});
    EXPECT_EQ(f.types(), kQualified);
    EXPECT_EQ(f.ui.memoLines,
              (QStringList{QStringLiteral("Inizio qualifica"), QStringLiteral("Qualificate 4 spedizioni"),
                           QStringLiteral("- Tot. PLT: 1"), QStringLiteral("- Tot. SA: 1"),
                           QStringLiteral("- Tot. PLT-SA: 1"), QStringLiteral("- Tot. BRT: 1")}));

    // A value set by hand is overwritten, after the warning question.
    f.archive("UPDATE CORVELANE SET SHIPM_TYPE = 'A MANO' WHERE ID = 1");
    // Cleared so only the second run's question is compared.
    f.ui.questions.clear();
    EXPECT_EQ(f.qualify().outcome, Outcome::Done);
    EXPECT_EQ(f.ui.questions,
              QStringList{QStringLiteral(
                  "Attenzione: sono stati rilevati dei valori nel campo SHIPM_TYPE delle spedizioni.\r"
                  "Eseguire comunque la qualifica di tutte le 4 spedizioni?")});
    EXPECT_EQ(f.types(), kQualified);
}

// A threshold of 0, a null threshold and a missing depositor row all disable pallets. Id 1 then
// becomes BRT and id 3 SA instead of PLT-SA. Each case builds a fresh fixture because each one
// changes the depositor data.
TEST(ExitQualification, NoThresholdMeansNoPallet) {
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"threshold 0", "UPDATE CLIENTIDEP SET SOGLIAPALLET = 0"},
        {"threshold missing", "UPDATE CLIENTIDEP SET SOGLIAPALLET = NULL"},
        {"no depositor row", "DELETE FROM CLIENTIDEP"},
    };
    for (const auto& c : cases) {
        QualificationFile f;
        f.run(f.warehouseDatabase(), QString::fromLatin1(c.sql));
        EXPECT_EQ(f.qualify().outcome, Outcome::Done) << c.name;
        EXPECT_EQ(f.types().mid(0, 4), (QStringList{QStringLiteral("BRT"), QStringLiteral("SA"),
                                                    QStringLiteral("SA"), QStringLiteral("BRT")}))
            << c.name;
    }
}

TEST(ExitQualification, AFailingUpdateKeepsTheOthersAndEndsWithTheErrorCount) {
    // The quick transfer console's step, then the import console's section (which also
    // qualifies the cancelled shipment 5).
    for (bool section : {false, true}) {
        QualificationFile f;
        // The trigger makes the update of shipment 2 fail with this exception, so its message
        // should appear in the memo.
        f.archive("CREATE EXCEPTION NO_QUALIFICA 'qualifica rifiutata'");
        f.archive("CREATE TRIGGER REFUSE_TWO FOR CORVELANE BEFORE UPDATE AS BEGIN "
                  "IF (NEW.ID = 2) THEN EXCEPTION NO_QUALIFICA; END");
        OperationResult result;
        if (section) {
            f.ui.answers.push_back(true);
            const auto run = TQualificazioneExit::runSection(f.dataModule, f.ui, QStringLiteral("F1"));
            // The section's outcome and message are copied into an OperationResult, so both paths
            // share the checks below.
            result = {run.outcome, run.message};
        } else {
            result = f.qualify();
        }
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.message, QStringLiteral("Qualifica terminata con 1 errori"));
        // Only id 2 stays NULL. The section also writes BRT for the cancelled id 5, which is why
        // it reports 4 qualified and 2 BRT, against 3 and 1 for the operation.
        EXPECT_EQ(f.types(), (QStringList{QStringLiteral("PLT"), QStringLiteral("NULL"),
                                          QStringLiteral("PLT-SA"), QStringLiteral("BRT"),
                                          section ? QStringLiteral("BRT") : QStringLiteral("NULL"),
                                          QStringLiteral("NULL")}));
        QStringList memo = f.ui.memoLines;
        // Only the operation writes the opening memo line, so it is removed before the shared
        // checks.
        if (!section) {
            EXPECT_EQ(memo.takeFirst(), QStringLiteral("Inizio qualifica"));
        }
        ASSERT_GE(memo.size(), 2);
        // The operation prefixes its error line with "- " and the section does not. The next line
        // carries the database error text.
        EXPECT_EQ(memo[0], (section ? QString() : QStringLiteral("- ")) +
                               QStringLiteral("Errore interno durante la qualifica della spedizione ID 2"));
        EXPECT_TRUE(memo[1].contains(QStringLiteral("qualifica rifiutata"))) << memo[1].toStdString();
        EXPECT_EQ(memo.mid(2), (QStringList{QStringLiteral("Qualificate %1 spedizioni").arg(section ? 4 : 3),
                                            QStringLiteral("- Tot. PLT: 1"), QStringLiteral("- Tot. SA: 0"),
                                            QStringLiteral("- Tot. PLT-SA: 1"),
                                            QStringLiteral("- Tot. BRT: %1").arg(section ? 2 : 1),
                                            QStringLiteral("- Spedizioni non qualificate: 1")}));
    }
}

TEST(ExitQualification, RefusesAFileWithoutLiveShipments) {
    QualificationFile f;
    // With no answer queued and an empty questions list expected, the check shows the refusal
    // comes before any confirmation is asked.
    f.ui.answers.clear();
    const OperationResult result = OperationRunner(f.ui).run(std::make_unique<TQualificazioneExit>(
        f.dataModule, f.ui, TQualificazioneExit::Request{QStringLiteral("F9")}));
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.message, QStringLiteral("Nessuna spedizione trovata con il File Number \"F9\""));
    EXPECT_TRUE(f.ui.questions.isEmpty());
}

// The import console's section: cancelled shipments are qualified too, and the question comes
// before the depositor is looked at.
TEST(ExitQualificationSection, QualifiesCancelledShipmentsToo) {
    QualificationFile f;
    f.ui.answers.push_back(true);
    // Five shipments are updated: the four live ones plus the cancelled id 5 as BRT. The deleted
    // id 6 stays NULL.
    const auto result = TQualificazioneExit::runSection(f.dataModule, f.ui, QStringLiteral("F1"));
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.counters.updated, 5);
    EXPECT_EQ(f.ui.questions, QStringList{QStringLiteral(
                                  "Eseguire la qualifica delle spedizioni collegate a questo File Number?")});
    EXPECT_EQ(f.types(), (QStringList{QStringLiteral("PLT"), QStringLiteral("SA"), QStringLiteral("PLT-SA"),
                                      QStringLiteral("BRT"), QStringLiteral("BRT"), QStringLiteral("NULL")}));
    EXPECT_EQ(f.ui.memoLines.first(), QStringLiteral("Qualificate 5 spedizioni"));
    EXPECT_EQ(f.ui.messageTexts().last(), QStringLiteral("Elaborazione completata"));
}

TEST(ExitQualificationSection, AsksBeforeAMissingDepositorIsReported) {
    QualificationFile f;
    // One stored type makes the section ask its warning question. The depositor setting is then
    // removed, so the question must come before the refusal for the missing depositor. Id 1
    // staying NULL shows nothing was written.
    f.archive("UPDATE CORVELANE SET SHIPM_TYPE = 'BRT' WHERE ID = 4");
    f.setGlobal(QStringLiteral("DepositanteDepotrix"), std::nullopt);
    f.ui.answers.push_back(true);
    const auto result = TQualificazioneExit::runSection(f.dataModule, f.ui, QStringLiteral("F1"));
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(f.ui.questions,
              QStringList{QStringLiteral(
                  "Attenzione: sono stati rilevati dei valori nel campo SHIPM_TYPE delle "
                  "spedizioni collegate a questo File Number\rEseguire comunque la qualifica?")});
    EXPECT_EQ(f.ui.messageTexts(),
              QStringList{QStringLiteral("Manca l'impostazione del depositante Depotrix")});
    EXPECT_EQ(f.shipmType(1), QStringLiteral("NULL"));
}

} // namespace
