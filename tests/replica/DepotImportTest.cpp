/*
 * Tests the depot-file import. A check pass writes anomalies and summary figures to the memo and
 * asks whether to proceed. On yes, the memo is cleared and a writing pass records new cartons and
 * exits in STO_COLLI_VIRT. A table of one-line cases covers matches against recorded cartons,
 * malformed fields, exits refused by the last invoicing date, and a serial too wide for its
 * column. Further tests cover an empty file, the warehouse-database guards, a cancelled file
 * dialog and a rollback forced by a trigger.
 */
#include "replica/DepotImport.h"

#include "tests/replica/DepotFixture.h"
#include "tests/support/PrintTo.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

using Outcome = DepotImportResult::Outcome;
using test::depotLine;

// Anomaly prefixes. Each ends in a space because the offending line is appended to it, as in the
// cases' anomaly lambda.
const QString kIncomplete =
    QStringLiteral("Il record non è ancora stato acquisito e si presenta con dati incompleti nello stock1 ");
const QString kInvalidDate = QStringLiteral("Il record presenta una data non valida ");
const QString kStock1 = QStringLiteral(
    "Il record è già stato acquisito e si presenta con dati diversi da quelli già acquisiti in stock1 ");
const QString kStock2 = QStringLiteral(
    "Il record è già stato acquisito e si presenta con dati diversi da quelli già acquisiti in stock2 ");

// The refusal for an exit on or before the last invoicing date, which the cases fix at 15/03/2024
// through the invoiced run.
QString beforeInvoicing(const char* serial, const char* exit) {
    return QStringLiteral(
               "ATTENZIONE TROVATO RECORD %1 CON DATA USCITA %2 ANTECEDENTE A DATA ULTIMA FATTURAZIONE "
               "15/03/2024 \u2013 ACQUISIZIONE IMPOSSIBILE")
        .arg(QLatin1String(serial), QLatin1String(exit));
}

// The five summary lines. The update and new-record wording switches between "to do" and "done"
// depending on whether the pass wrote.
QStringList figures(qint64 records, qint64 already, qint64 updates, qint64 fresh, qint64 anomalies,
                    bool written) {
    return {
        QStringLiteral("- Record presenti nel file: %1").arg(records),
        QStringLiteral("- Informazioni presenti nel file che risultavano già acquisite in precedenza: %1")
            .arg(already),
        (written ? QStringLiteral("- Aggiornamenti effettuati: %1")
                 : QStringLiteral("- Aggiornamenti da effettuare: %1"))
            .arg(updates),
        (written ? QStringLiteral("- Nuovi record acquisiti: %1")
                 : QStringLiteral("- Nuovi record da acquisire: %1"))
            .arg(fresh),
        QStringLiteral("- Anomalie riscontrate: %1").arg(anomalies),
    };
}

// Six cartons recorded by an earlier report of 01/03/2024; three of them have left.
constexpr const char* kRecorded =
    "EXECUTE BLOCK AS BEGIN\n"
    "INSERT INTO STO_COLLI_VIRT (ID, SERIALE, PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA, DATAUSCITA, "
    "DATAACQDATAENTRATA, RIFACQDATAENTRATA) VALUES (GEN_ID(IDSTO_COLLI_VIRTCOUNTER, 1), 'AA001', 'P1', '30', "
    "'2024-03-01', NULL, '2024-03-01', '20240301vecchio.csv');\n"
    "INSERT INTO STO_COLLI_VIRT (ID, SERIALE, PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA, DATAUSCITA, "
    "DATAACQDATAENTRATA, RIFACQDATAENTRATA) VALUES (GEN_ID(IDSTO_COLLI_VIRTCOUNTER, 1), 'AA002', 'P1', '30', "
    "'2024-03-01', NULL, '2024-03-01', '20240301vecchio.csv');\n"
    "INSERT INTO STO_COLLI_VIRT (ID, SERIALE, PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA, DATAUSCITA, "
    "DATAACQDATAENTRATA, RIFACQDATAENTRATA) VALUES (GEN_ID(IDSTO_COLLI_VIRTCOUNTER, 1), 'AA003', 'P1', '30', "
    "'2024-03-01', '2024-03-05', '2024-03-01', '20240301vecchio.csv');\n"
    "INSERT INTO STO_COLLI_VIRT (ID, SERIALE, PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA, DATAUSCITA, "
    "DATAACQDATAENTRATA, RIFACQDATAENTRATA) VALUES (GEN_ID(IDSTO_COLLI_VIRTCOUNTER, 1), 'AA004', 'P1', '30', "
    "'2024-03-01', NULL, '2024-03-01', '20240301vecchio.csv');\n"
    "INSERT INTO STO_COLLI_VIRT (ID, SERIALE, PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA, DATAUSCITA, "
    "DATAACQDATAENTRATA, RIFACQDATAENTRATA) VALUES (GEN_ID(IDSTO_COLLI_VIRTCOUNTER, 1), 'AA005', 'P1', '30', "
    "'2024-03-01', '2024-03-05', '2024-03-01', '20240301vecchio.csv');\n"
    "INSERT INTO STO_COLLI_VIRT (ID, SERIALE, PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA, DATAUSCITA, "
    "DATAACQDATAENTRATA, RIFACQDATAENTRATA) VALUES (GEN_ID(IDSTO_COLLI_VIRTCOUNTER, 1), 'AA006', 'P1', '30', "
    "'2024-03-01', '2024-03-05', '2024-03-01', '20240301vecchio.csv');\n"
    "END";

// 31 characters (16 'L' then 15 'M'), split across the two serial parts to exceed the serial
// column.
const QString kLongSerial = QStringLiteral("L").repeated(16) + QStringLiteral("M").repeated(15);

// One line per case, with the anomaly each pass writes for it (empty: none).
struct Case {
    // Unique label, used by the anomaly lambda in cases() to find the case.
    const char* name;
    QString line;
    // Expected memo line for this case; empty means the case raises no anomaly.
    QString anomaly;
};

// Builds the seventeen cases in file order. Anomalies are filled in afterwards because most of
// them are the prefix followed by the case's own line.
std::vector<Case> cases() {
    const auto at = [](const char* day) { return QString::fromLatin1(day); };
    const QString s = QStringLiteral("S");
    const QString p1 = QStringLiteral("P1");
    const QString aa = QStringLiteral("AA");
    const QString bb = QStringLiteral("BB");
    std::vector<Case> list = {
        {"repeats a recorded carton", depotLine(p1, aa, "001", at("01/03/2024 08:15")), {}},
        {"exit of a recorded carton",
         depotLine(p1, aa, "002", at("01/03/2024"), at("10/03/2024 17:00"), s),
         {}},
        {"repeats a recorded exit", depotLine(p1, aa, "003", at("01/03/2024"), at("05/03/2024"), s), {}},
        {"another entry date", depotLine(p1, aa, "004", at("02/03/2024")), {}},
        {"another exit date", depotLine(p1, aa, "005", at("01/03/2024"), at("06/03/2024"), s), {}},
        {"no exit against a recorded one", depotLine(p1, aa, "006", at("01/03/2024")), {}},
        {"new carton in stock", depotLine(p1, bb, "001", at("05/03/2024")), {}},
        {"the same line again", depotLine(p1, bb, "001", at("05/03/2024")), {}},
        {"new carton gone after the invoicing",
         depotLine(p1, bb, "002", at("05/03/2024"), at("16/03/2024"), s),
         {}},
        {"new carton gone on the invoicing date",
         depotLine(p1, bb, "003", at("05/03/2024"), at("15/03/2024"), s),
         beforeInvoicing("BB003", "15/03/2024")},
        {"fewer than ten fields", QStringLiteral("DEP;P1;BB;004;05/03/2024;;x;;y"), {}},
        {"an empty serial part", depotLine(p1, bb, {}, at("05/03/2024")), {}},
        {"a day February lacks", depotLine(p1, bb, "006", at("31/02/2024")), {}},
        {"day and month without zeros, and a time", depotLine(p1, bb, "007", at("5/3/2024 10:30")), {}},
        {"gone without an exit date", depotLine(p1, bb, "008", at("05/03/2024"), {}, s), {}},
        {"an empty entry date", depotLine(p1, bb, "009", {}), {}},
        {"a serial wider than the column",
         depotLine(p1, kLongSerial.left(16), kLongSerial.mid(16), at("05/03/2024")),
         {}},
    };
    // Sets the expected anomaly of the case with this name to prefix + line.
    const auto anomaly = [&](const char* name, const QString& prefix) {
        for (Case& c : list)
            if (QLatin1String(c.name) == QLatin1String(name))
                c.anomaly = prefix + c.line;
    };
    anomaly("another entry date", kStock1);
    anomaly("another exit date", kStock2);
    anomaly("no exit against a recorded one", kStock2);
    anomaly("fewer than ten fields", kIncomplete);
    anomaly("an empty serial part", kIncomplete);
    anomaly("an empty entry date", kIncomplete);
    anomaly("a day February lacks", kInvalidDate);
    anomaly("gone without an exit date", kInvalidDate);
    return list;
}

class DepotImportTest : public ::testing::Test {
protected:
    // Passes the path directly, so the import asks for no file.
    DepotImportResult import(const QString& file) { return DepotImport(f.dataModule, f.ui).run({file}); }
    test::DepotFixture f;
};

TEST_F(DepotImportTest, ChecksEveryLineThenRecordsNewCartonsAndExits) {
    f.executeMain(kRecorded);
    // Only this run has status 1, so 15/03/2024 is the last invoicing date. The later run with
    // status 0 does not count, as the lastInvoicing check shows.
    f.addInvoicing(1, QDate(2024, 3, 15), 1);
    f.addInvoicing(2, QDate(2024, 3, 31), 0); // not invoiced yet
    const std::vector<Case> table = cases();
    QStringList lines;
    QStringList anomalies;
    for (const Case& c : table) {
        lines << c.line;
        if (!c.anomaly.isEmpty())
            anomalies << c.anomaly;
        // Two blank lines follow this case. They are not counted among the 17 records.
        if (QLatin1String(c.name) == QLatin1String("the same line again"))
            lines << QString() << QStringLiteral(" \t "); // empty lines are passed over
    }
    const QString file = f.writeFile(QStringLiteral("stock marzo.csv"), lines);
    const QStringList before = f.depotRows();

    // Declined: nothing written.
    f.ui.answers = {false};
    // The check pass still runs and reads the last invoicing date, but declining leaves the table
    // unchanged.
    DepotImportResult result = import(file);
    EXPECT_EQ(result.outcome, Outcome::Declined);
    EXPECT_EQ(result.lastInvoicing, QDate(2024, 3, 15));
    EXPECT_EQ(f.depotRows(), before);
    // Nine anomalies: the eight set through the lambda plus BB003's refused exit. The memo lists
    // them in table order, then the figures.
    const QStringList firstPass = anomalies + figures(17, 3, 1, 4, 9, false);
    EXPECT_EQ(f.ui.memoLines, firstPass);
    ASSERT_EQ(f.ui.questions.size(), 1);
    // The question repeats the figures joined by CR, followed by "Procedere?".
    EXPECT_EQ(f.ui.questions[0], figures(17, 3, 1, 4, 9, false).join(QLatin1Char('\r')) + "\rProcedere?");

    f.ui.questions.clear();
    f.ui.memoLines.clear();
    f.ui.answers = {true};
    result = import(file);
    EXPECT_EQ(result.outcome, Outcome::Imported);
    // The yes run's check pass left the same memo as before when the memo was cleared for the
    // writing pass.
    EXPECT_EQ(f.ui.clearedMemo, firstPass);
    EXPECT_EQ(f.ui.messageTexts().last(), QStringLiteral("Import completato"));
    // The second pass: the same anomalies, and the serial the column cannot hold.
    QStringList memo = f.ui.memoLines;
    qsizetype error = 0;
    // Finds the first line starting with "Errore: ". The error takes three lines: the insert
    // statement, the offending depot line, and the database's message, which mentions truncation.
    while (error < memo.size() && !memo[error].startsWith(QStringLiteral("Errore: ")))
        ++error;
    ASSERT_LT(error, memo.size()) << memo.join('\n').toStdString();
    EXPECT_EQ(memo[error],
              QStringLiteral(
                  "Errore: INSERT INTO STO_COLLI_VIRT (ID, SERIALE, PRODOTTOCOLLO, GIORNILOTTO, "
                  "DATAENTRATA, DATAACQDATAENTRATA, RIFACQDATAENTRATA, DATAUSCITA, DATAACQDATAUSCITA, "
                  "RIFACQDATAUSCITA) VALUES (GEN_ID(IDSTO_COLLI_VIRTCOUNTER,1), :SERIALE, :PRODOTTOCOLLO, "
                  ":GIORNILOTTO, :DATAENTRATA, :DATAACQDATAENTRATA, :RIFACQDATAENTRATA, :DATAUSCITA, "
                  ":DATAACQDATAUSCITA, :RIFACQDATAUSCITA)"));
    EXPECT_EQ(memo.value(error + 1), table.back().line);
    EXPECT_TRUE(memo.value(error + 2).contains(QStringLiteral("truncation")))
        << memo.value(error + 2).toStdString();
    // Without the error block, the memo shows 3 new records written out of 4 checked, and the
    // failed insert counted as a tenth anomaly.
    memo.remove(error, 3);
    EXPECT_EQ(memo, anomalies + figures(17, 3, 1, 3, 10, true));
    EXPECT_EQ(result.checked.newRecords, 4);
    EXPECT_EQ(result.written.newRecords, 3);
    EXPECT_EQ(result.written.anomalies, 10);

    const QString old = QStringLiteral("01/03/2024|20240301vecchio.csv");
    // Recorded on the fixed clock's date. The reference is yyyyMMdd followed by the file name:
    // "20240320stock marzo.csv".
    const QString now = QStringLiteral("20/03/2024|20240320stock marzo.csv");
    // AA002 gains its exit with the time dropped. AA004 to AA006 keep their recorded dates despite
    // differing lines. BB002's exit after the invoicing is accepted, BB003's is not, and the
    // malformed lines add nothing.
    const QStringList expected = {
        "AA001|P1|30|01/03/2024|-|" + old + "|-|-|-|-",
        "AA002|P1|30|01/03/2024|10/03/2024|" + old + "|" + now + "|-|-",
        "AA003|P1|30|01/03/2024|05/03/2024|" + old + "|-|-|-|-",
        "AA004|P1|30|01/03/2024|-|" + old + "|-|-|-|-",
        "AA005|P1|30|01/03/2024|05/03/2024|" + old + "|-|-|-|-",
        "AA006|P1|30|01/03/2024|05/03/2024|" + old + "|-|-|-|-",
        "BB001|P1|30|05/03/2024|-|" + now + "|-|-|-|-",
        "BB002|P1|30|05/03/2024|16/03/2024|" + now + "|" + now + "|-|-",
        "BB007|P1|30|05/03/2024|-|" + now + "|-|-|-|-",
    };
    EXPECT_EQ(f.depotRows(), expected);

    // The same report again repeats what is recorded, but for its anomalies.
    f.ui.answers = {true};
    // A second run finds 7 lines already acquired and no updates. The long serial stays new
    // because its insert keeps failing.
    result = import(file);
    EXPECT_EQ(result.outcome, Outcome::Imported);
    EXPECT_EQ(result.checked.alreadyAcquired, 7);
    EXPECT_EQ(result.checked.updates, 0);
    EXPECT_EQ(result.checked.newRecords, 1); // the serial no column can hold
    EXPECT_EQ(f.depotRows(), expected);
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

// A header alone still asks for confirmation and imports, with all figures zero in both passes.
TEST_F(DepotImportTest, AHeaderAloneChangesNothing) {
    const QString file = f.writeFile(QStringLiteral("vuoto.csv"), {});
    f.ui.answers = {true};
    const DepotImportResult result = import(file);
    EXPECT_EQ(result.outcome, Outcome::Imported);
    EXPECT_EQ(f.ui.clearedMemo, figures(0, 0, 0, 0, 0, false));
    EXPECT_EQ(f.ui.memoLines, figures(0, 0, 0, 0, 0, true));
    EXPECT_TRUE(f.depotRows().isEmpty());
}

// The invoicing date guards the exits: it has to be read before anything else happens.
TEST_F(DepotImportTest, StopsBeforeTheFileDialogWithoutAnInvoicingDateToTrust) {
    // A path inside the installation's home. The loop checks that no connection attempt creates
    // it.
    const QString missing = f.installation().home() + QStringLiteral("dati/mancante.fdb");
    struct GuardCase {
        const char* name;
        std::optional<QString> archivioLog;
        MessageKind kind;
        const char* message;
    };
    // Unset, empty and missing-file settings give a warning. An existing database without
    // invoicing runs gives an error.
    const GuardCase guards[] = {
        {"not set", std::nullopt, MessageKind::Warning, "Manca l'impostazione dell'archivio Depotrix"},
        {"set to nothing", QString(), MessageKind::Warning, "Manca l'impostazione dell'archivio Depotrix"},
        {"set to a missing file", missing, MessageKind::Warning,
         "Attenzione: l'archivio Depotrix impostato non esiste"},
        // A database that holds no invoicing runs is not the host warehouse database.
        {"set to another database", f.console.dispenserArchive(), MessageKind::Error,
         "Impossibile connettersi all'archivio Depotrix"},
    };
    for (const GuardCase& g : guards) {
        SCOPED_TRACE(g.name);
        // ArchivioLog names the warehouse database that holds the invoicing runs.
        f.console.setGlobal(QStringLiteral("ArchivioLog"), g.archivioLog);
        f.ui.messages.clear();
        // An empty file list would ask for a file, yet the outcome is NoWarehouse and no file
        // request is made.
        const DepotImportResult result = DepotImport(f.dataModule, f.ui).run({});
        EXPECT_EQ(result.outcome, Outcome::NoWarehouse);
        ASSERT_EQ(f.ui.messages.size(), 1u);
        EXPECT_EQ(f.ui.messages[0].kind, g.kind);
        EXPECT_EQ(f.ui.messages[0].text, QString::fromUtf8(g.message));
        EXPECT_TRUE(f.ui.fileRequests.empty());
        EXPECT_FALSE(QFile::exists(missing));
        // Neither the missing path nor an archive file in the working directory appears after the
        // failed connection attempt.
        EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("archivio.fdb"))));
    }
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

// Without an invoiced run no exit is too old; the dialog picks the file, and cancelling it
// stops.
TEST_F(DepotImportTest, WithoutAnInvoicedRunNothingIsRefused) {
    // The only run is not invoiced (status 0), so no date limits exits, and the 2019 exit is
    // accepted.
    f.addInvoicing(1, QDate(2024, 3, 15), 0);
    const QString file = f.writeFile(QStringLiteral("stock.csv"),
                                     {depotLine("P1", "CC", "001", "02/01/2019", "03/01/2019", "S")});
    // The first file request returns nothing, which counts as cancelling. The second returns the
    // file.
    f.ui.files = {std::nullopt, file};
    EXPECT_EQ(DepotImport(f.dataModule, f.ui).run({}).outcome, Outcome::Cancelled);
    f.ui.answers = {true};
    const DepotImportResult result = DepotImport(f.dataModule, f.ui).run({});
    EXPECT_EQ(result.outcome, Outcome::Imported);
    EXPECT_FALSE(result.lastInvoicing);
    EXPECT_EQ(result.written.newRecords, 1);
    EXPECT_EQ(f.ui.fileRequests.size(), 2u);
    // Entry and exit are both recorded on 20/03/2024 with the same reference.
    EXPECT_EQ(f.depotRows(),
              QStringList{"CC001|P1|30|02/01/2019|03/01/2019|20/03/2024|20240320stock.csv|20/03/2024|"
                          "20240320stock.csv|-|-"});
}

// An error the second pass cannot absorb leaves nothing of it behind.
TEST_F(DepotImportTest, AnUpdateTheDatabaseRefusesRollsEverythingBack) {
    f.executeMain(kRecorded);
    // The trigger raises on any update of AA002. The exit update therefore fails after BB001's
    // insert, and the table must still equal the snapshot taken before the run.
    f.executeMain("CREATE EXCEPTION USCITA_BLOCCATA 'uscita bloccata'");
    f.executeMain("CREATE TRIGGER BLOCCA_USCITA FOR STO_COLLI_VIRT BEFORE UPDATE AS BEGIN "
                  "IF (NEW.SERIALE = 'AA002') THEN EXCEPTION USCITA_BLOCCATA; END");
    const QString file = f.writeFile(QStringLiteral("stock.csv"),
                                     {depotLine("P1", "BB", "001", "05/03/2024"),
                                      depotLine("P1", "AA", "002", "01/03/2024", "10/03/2024", "S")});
    const QStringList before = f.depotRows();
    f.ui.answers = {true};
    const DepotImportResult result = DepotImport(f.dataModule, f.ui).run({file});
    EXPECT_EQ(result.outcome, Outcome::Failed);
    // The message starts with a fixed prefix and CR, then carries the database's text, including
    // the exception's message.
    EXPECT_TRUE(result.message.startsWith(
        QStringLiteral("Errore interno durante l'acquisizione del file deposito:\r")));
    EXPECT_TRUE(result.message.contains(QStringLiteral("uscita bloccata")));
    EXPECT_EQ(f.depotRows(), before);
}

} // namespace
