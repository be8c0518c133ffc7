/*
 * Tests the special parcels import step. It copies the cartons of shipments that qualify into
 * COLLISPECIALI of the dispenser archive. The fixture fixes the clock, gives DEMO a threshold and
 * an active flag, and gives the sign DM its line. Each import queues one yes and runs the step
 * through OperationRunner. copied reads one column of a copy and tells an absent copy from a NULL
 * column. The tests cover which shipment types and pallet counts are copied and that a repeat adds
 * nothing. They also cover that a refused insert leaves the others in place, and that each missing
 * depositor setting refuses the step before any copy.
 */
#include "warehouse/ImportColliSpeciali.h"
#include "tests/support/FixedClock.h"
#include "tests/warehouse/ExitFixture.h"
#include "warehouse/OperationRunner.h"

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = OperationResult::Outcome;

namespace {

struct SpecialParcels : ExitFixture {
    // The clock member is built before this body runs, so the data module gets the fixed time used
    // for ANNO, MESE and GIORNO.
    SpecialParcels() {
        dataModule.setClock(clock);
        setDepositor(10);
        setLine(QStringLiteral("DM"), QStringLiteral("LINEA 1"));
    }
    // One yes per call answers the step's single confirmation.
    OperationResult import(const QString& fileNumber = QStringLiteral("F1")) {
        ui.answers.push_back(true);
        return OperationRunner(ui).run(std::make_unique<TImportColliSpeciali>(
            dataModule, ui, TImportColliSpeciali::Request{fileNumber}));
    }
    // Column `column` of the copy of carton `code`; "absent" when it was not copied.
    QString copied(const QString& code, const char* column) {
        auto db = openDatabase(dispenserArchive());
        fb::Transaction t(*db);
        // The column name cannot be a parameter, so it is formatted into the SQL text.
        fb::Statement q(t, QStringLiteral("SELECT %1 FROM COLLISPECIALI WHERE CODICECARTONE = :C")
                               .arg(QLatin1String(column))
                               .toStdString());
        q.set("C", code);
        q.execute();
        // "absent" for no copy, "NULL" for a copy whose column is empty.
        if (!q.fetch())
            return QStringLiteral("absent");
        return q.optText(0).value_or(QStringLiteral("NULL"));
    }
    qint64 copies() {
        return count(dispenserArchive(), QStringLiteral("SELECT COUNT(*) FROM COLLISPECIALI"));
    }

    FixedClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0))};
};

TEST(SpecialParcels, CopiesTheCartonsOfQualifiedOrPalletShipmentsOnce) {
    // For example BRT with 3 on pallet is copied as PLT CLI, and BRT with 0 is not copied. PLT-SA
    // is copied with a NULL PLT_CLI, and a cancelled pratica is never copied. Cases 1, 2, 3 and 5
    // are copied, which gives the 4 in the question.
    const struct {
        const char* type; // SHIPM_TYPE, "" for none
        int onPallet;
        const char* pratica;
        const char* pltCli; // "absent" when not copied
    } cases[] = {
        {"BRT", 3, nullptr, "PLT CLI"},    {"SA", 2, nullptr, "PLT CLI-SA"}, {"PLT-SA", 0, nullptr, "NULL"},
        {"BRT", 0, nullptr, "absent"},     {"", 1, nullptr, "PLT CLI"},      {"", 0, nullptr, "absent"},
        {"PLT", 1, "ANNULLATA", "absent"},
    };
    SpecialParcels f;
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        // progNr is 100 + id, so shipment 1 has number 101, as in SHIPMENT_NUMBER and the
        // no-barcode message.
        f.add({.id = id,
               .progNr = 100 + id,
               .quantity = 5,
               .shipmType = QString::fromLatin1(c.type),
               .pratica = c.pratica ? std::optional<QString>(QString::fromLatin1(c.pratica)) : std::nullopt,
               .onPallet = c.onPallet});
        f.addCarton(id, 1, QStringLiteral("C%1").arg(id), QStringLiteral("1"), QStringLiteral("0.1"),
                    QStringLiteral("ALB%1").arg(id));
    }
    // Shipment 1's carton without a barcode must be reported and never copied.
    f.addCarton(1, 2, QString());            // no barcode
    f.addCarton(1, 3, QStringLiteral("C1")); // a second carton of the same line: one copy

    const OperationResult first = f.import();
    EXPECT_EQ(first.outcome, Outcome::Done) << first.message.toStdString();
    EXPECT_EQ(f.ui.questions.first(), QStringLiteral("Avviare l'importazione di 4 colli speciali?"));
    EXPECT_EQ(f.ui.memoLines,
              (QStringList{QStringLiteral("Inizio import"), QStringLiteral("Riversati 4 colli speciali")}));
    id = 0;
    for (const auto& c : cases) {
        ++id;
        EXPECT_EQ(f.copied(QStringLiteral("C%1").arg(id), "PLT_CLI"), QString::fromLatin1(c.pltCli))
            << c.type << " " << c.onPallet;
    }
    // One copy in full: today from the clock, the delivery code as province, empty texts NULL.
    const QString code = QStringLiteral("C1");
    const QStringList row = {f.copied(code, "ANNO"),           f.copied(code, "MESE"),
                             f.copied(code, "GIORNO"),         f.copied(code, "QUALIFICACARTONE"),
                             f.copied(code, "RAGSOC_DEST"),    f.copied(code, "INDIRIZZO"),
                             f.copied(code, "PROVINCIA"),      f.copied(code, "TOTALE_CARTONI"),
                             f.copied(code, "LINEADEPOTRIX"),  f.copied(code, "DEPOSITANTE"),
                             f.copied(code, "CORVELANE_NAME"), f.copied(code, "ALBARAN"),
                             f.copied(code, "SHIPMENT_NUMBER")};
    // TOTALE_CARTONI is 5 from the shipment quantity, not the three cartons added to shipment 1.
    EXPECT_EQ(row, (QStringList{"2026", "03", "04", "BRT", "Dest 1", "NULL", "DC1", "5", "LINEA 1", "DEMO",
                                "F1", "ALB1", "101"}));

    // The carton without barcode is reported each time and never copied; the rest is there.
    const QString noBarcode = QStringLiteral("Collo senza barcode (Shipment No \"101\"): non importato");
    f.ui.memoLines.clear();
    // The repeat finds only copies already made, so it refuses. Its only memo line is the
    // no-barcode report, and the copy count stays at 4.
    const OperationResult second = f.import();
    EXPECT_EQ(second.outcome, Outcome::Refused);
    EXPECT_EQ(second.message, QStringLiteral("Nessun collo speciale da importare"));
    EXPECT_EQ(f.ui.memoLines, QStringList{noBarcode});
    EXPECT_EQ(f.copies(), 4);
}

TEST(SpecialParcels, AFailingInsertKeepsTheOthersAndCountsWhatWasWritten) {
    SpecialParcels f;
    for (int id = 1; id <= 3; ++id) {
        // SA shipments with no cartons on pallet are copied with a NULL PLT_CLI, as C1 and C3 show
        // below.
        f.add({.id = id, .progNr = id, .quantity = 1, .shipmType = QStringLiteral("SA")});
        f.addCarton(id, 1, QStringLiteral("C%1").arg(id));
    }
    f.run(f.dispenserArchive(), QStringLiteral("CREATE EXCEPTION NO_COPIA 'copia rifiutata'"));
    // The trigger raises NO_COPIA only for C2, so just that one insert fails.
    f.run(f.dispenserArchive(),
          QStringLiteral("CREATE TRIGGER REFUSE_C2 FOR COLLISPECIALI BEFORE INSERT AS BEGIN "
                         "IF (NEW.CODICECARTONE = 'C2') THEN EXCEPTION NO_COPIA; END"));
    const OperationResult result = f.import();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.message, QStringLiteral("Import colli speciali terminato con 1 errori"));
    const QStringList& memo = f.ui.memoLines;
    // Five lines: the two error lines for C2 sit at indices 1 and 2, and the summary sits at 3 and
    // 4.
    ASSERT_EQ(memo.size(), 5) << memo.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(memo[1], QStringLiteral("- Errore interno durante il riversamento del collo speciale \"C2\""));
    EXPECT_TRUE(memo[2].contains(QStringLiteral("copia rifiutata")));
    EXPECT_EQ(memo.mid(3), (QStringList{QStringLiteral("Riversati 2 colli speciali"),
                                        QStringLiteral("- Colli non riversati: 1")}));
    EXPECT_EQ(f.copied(QStringLiteral("C1"), "PLT_CLI"), QStringLiteral("NULL"));
    EXPECT_EQ(f.copied(QStringLiteral("C2"), "PLT_CLI"), QStringLiteral("absent"));
    EXPECT_EQ(f.copied(QStringLiteral("C3"), "PLT_CLI"), QStringLiteral("NULL"));
}

TEST(SpecialParcels, RefusesWithoutTheDepositorsSettings) {
    // Shared start of the refusal messages that name the depositor.
    const QString depositor = QStringLiteral("Attenzione: il depositante \"DEMO\" ");
    const struct {
        const char* name;
        std::function<void(SpecialParcels&)> arrange;
        QString message;
    } cases[] = {
        {"no depositor row",
         [](SpecialParcels& f) { f.run(f.warehouseDatabase(), QStringLiteral("DELETE FROM CLIENTIDEP")); },
         depositor + QStringLiteral("non è codificato nell'archivio Depotrix \"%1\"")},
        {"flag not 1", [](SpecialParcels& f) { f.setDepositor(10, 0); },
         depositor +
             QStringLiteral("non ha attiva l'opzione \"Import fiocco tenendo conto delle qualifiche Exit\"")},
        {"flag missing", [](SpecialParcels& f) { f.setDepositor(10, std::nullopt); },
         depositor +
             QStringLiteral("non ha attiva l'opzione \"Import fiocco tenendo conto delle qualifiche Exit\"")},
        {"no sign",
         [](SpecialParcels& f) {
             f.run(f.warehouseDatabase(), QStringLiteral("UPDATE CLIENTIDEP SET SIGLASEGNACARTONE = NULL"));
         },
         depositor + QStringLiteral("non ha la sigla segna cartone assegnata")},
        {"unknown sign",
         [](SpecialParcels& f) {
             f.run(f.dispenserArchive(), QStringLiteral("DELETE FROM SIGLESEGNACARTONI"));
         },
         QStringLiteral("Attenzione: la sigla segna cartone \"DM\" assegnata al depositante \"DEMO\" non è "
                        "codificata nel Dispenser")},
        {"empty line", [](SpecialParcels& f) { f.setLine(QStringLiteral("DM"), QStringLiteral("")); },
         QStringLiteral(
             "Attenzione: la sigla segna cartone \"DM\" assegnata al depositante \"DEMO\" non ha la "
             "linea Depotrix di riferimento")},
        {"unreachable archive",
         [](SpecialParcels& f) {
             // ArchivioDispenser in TABX now names a file that does not exist, so connecting to
             // the dispenser archive fails.
             f.run(f.warehouseDatabase(),
                   QStringLiteral("UPDATE TABX SET TESTO = '%1' WHERE NOME = 'ArchivioDispenser'")
                       .arg(f.installation.home() + QStringLiteral("/dati/nessuno.fdb")));
         },
         QStringLiteral("Impossibile connettersi all'archivio Nembo")},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each case, so one arrangement does not carry into the next.
        SpecialParcels f;
        f.add({.id = 1, .progNr = 1, .quantity = 1, .shipmType = QStringLiteral("SA")});
        f.addCarton(1, 1, QStringLiteral("C1"));
        c.arrange(f);
        const OperationResult result = f.import();
        EXPECT_EQ(result.outcome, Outcome::Refused) << c.name;
        EXPECT_EQ(result.message,
                  c.message.contains(QStringLiteral("%1")) ? c.message.arg(f.warehouseDatabase()) : c.message)
            << c.name;
        EXPECT_EQ(f.copies(), 0) << c.name;
        // The failed connection attempt must not create the missing archive file.
        EXPECT_FALSE(QFileInfo::exists(f.installation.home() + QStringLiteral("/dati/nessuno.fdb")))
            << c.name;
    }
}

} // namespace
