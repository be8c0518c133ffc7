/*
 * Tests PreLoadCorveLane against freshly created main archive and dispenser databases. The
 * pre-load reads a client's shipment file and picks the reference that groups lines into
 * shipments. It gives each shipment an IDShipmentNoZelko registered in the dispenser's
 * STOSHIPMENTNOZELKO, and stores the rows in CORVELANE_PRELOAD under a session. Afterwards it can
 * write the integrated file. For each run the fixture writes spedizioni.csv after a heading line
 * and builds a PreLoadCorveLane with operator 7, a fixed clock and a scripted interaction that
 * records memo lines, progress values and messages. Query helpers read back identifiers by row,
 * registry statuses and the integrated file's fields. PreLoadFile must succeed before
 * writeIntegratedFile is called.
 */
#include "intake/PreLoadCorveLane.h"
#include "frame/Formats.h"
#include "intake/ShipmentFields.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/Windows1252.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/Databases.h"
#include "tests/support/FixedClock.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/ShipmentLines.h"
#include "tests/support/WallTime.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <map>

using namespace corvelane;

namespace {

using test::Fields;

// The usual fields of a carton of shipment `shipment` with `fields` on top.
Fields carton(const QString& shipment, const Fields& fields = {}) {
    // Quantity [10] and Tot. Q.ty [31] are both 3, so the defaults agree. The barcode is built
    // from the shipment, and entries of `fields` replace defaults at the same position.
    Fields result{{1, "F2024-03"}, {2, "05/03/2024"}, {3, shipment},      {9, "BC" + shipment + "-1"},
                  {10, "3"},       {11, "Rossi"},     {13, "Via Roma 1"}, {14, "20100"},
                  {15, "Milano"},  {16, "IT"},        {31, "3"}};
    for (const auto& [position, value] : fields)
        result[position] = value;
    return result;
}

class PreLoadTest : public ::testing::Test {
protected:
    PreLoadTest()
        : clock(QDateTime(QDate(2024, 3, 6), QTime(9, 30, 0))),
          mainPath(folder.file(QStringLiteral("archivio.fdb"))),
          dispenserPath(folder.file(QStringLiteral("dispenser.fdb"))) {
        Formats::applyModuleFormats(); // as every entry point does: rows read "1.001"
        test::createDatabase(mainPath, SchemaKind::MainArchive);
        test::createDatabase(dispenserPath, SchemaKind::Dispenser);
        main = test::openDatabase(mainPath);
        dispenser = test::openDatabase(dispenserPath);
    }

    // The file "spedizioni.csv" with a heading line and the given lines.
    PreLoadInput input(const std::vector<Fields>& lines, bool autoShipmentNo = false) {
        // The heading is the file's first physical line, so the first carton is reported as Riga
        // 2.
        QString text = QStringLiteral("File Number;Date;Shipment No\r\n");
        for (const Fields& fields : lines)
            text += test::shipmentLineText(fields) + QStringLiteral("\r\n");
        return inputWithText(text, autoShipmentNo);
    }
    PreLoadInput inputWithText(const QString& text, bool autoShipmentNo = false) {
        const QString path = folder.file(QStringLiteral("spedizioni.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Files are written in Windows-1252 here; HostileFiles overwrites them with other
        // encodings.
        file.write(text::toWindows1252(text));
        file.close();
        PreLoadInput result;
        result.fileToRead = path;
        result.chosenFile = path;
        result.depositor = QStringLiteral("DEP01");
        result.cartonSign = QStringLiteral("ZK");
        // The first line is skipped, which keeps the heading from being read as a shipment.
        result.skipFirstLine = true;
        result.autoShipmentNo = autoShipmentNo;
        return result;
    }

    // A new pre-load on each call shares the fixture's databases, so sessions and registry numbers
    // keep counting across runs within a test. The 7 is the operator recorded in the registry.
    PreLoadCorveLane preLoad() { return PreLoadCorveLane(*main, *dispenser, 7, clock, ui); }

    // IDSHIPMENTNOZELKO of each pre-load row, by line counter.
    std::vector<qint64> identifiers(qint64 session) {
        // Ordering by ID gives the numbers in file line order, since the rows are inserted in that
        // order.
        fb::Transaction t(*main);
        fb::Statement query(
            t, "SELECT IDSHIPMENTNOZELKO FROM CORVELANE_PRELOAD WHERE IDSESSIONE_PRELOAD = :S ORDER BY ID");
        query.set("S", session);
        query.execute();
        std::vector<qint64> result;
        while (query.fetch())
            result.push_back(query.integer(0));
        return result;
    }
    QStringList registryStatuses() {
        fb::Transaction t(*dispenser);
        // Statuses come in the order of the numbers handed out.
        fb::Statement query(t, "SELECT STATUS FROM STOSHIPMENTNOZELKO ORDER BY IDSHIPMENTNOZELKO");
        query.execute();
        QStringList result;
        while (query.fetch())
            result << query.text(0);
        return result;
    }
    // The integrated file's lines, each split into its fields (the empty text after the last
    // ";" taken off).
    std::vector<QStringList> integratedLines(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = text::fromWindows1252(file.readAll());
        std::vector<QStringList> result;
        // Lines are split on CRLF with empty parts dropped. Each line ends with ';', so splitting
        // yields Count + 1 parts, and the empty last part is removed before the count is checked.
        for (const QString& l : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            EXPECT_TRUE(l.endsWith(QLatin1Char(';')));
            QStringList fields = l.split(QLatin1Char(';'));
            fields.removeLast();
            EXPECT_EQ(fields.size(), ShipmentFields::Count);
            result.push_back(fields);
        }
        return result;
    }

    test::TestFolder folder;
    test::ScriptedInteraction ui;
    test::FixedClock clock;
    QString mainPath, dispenserPath;
    std::unique_ptr<fb::Attachment> main, dispenser;
};

// The closing question shown when Shipment No [03] is the reference.
const QString kShipmentNoQuestion = QStringLiteral("Verrà ora generata una versione del file integrata con "
                                                   "IDShipmentNoZelko [82] che è stato calcolato facendo "
                                                   "riferimento a Shipment No [03] per individuare le righe "
                                                   "di una stessa spedizione. Il file prodotto verrà poi "
                                                   "acquisito dalla procedura tradizionale. Proseguire?");

// The closing question for any other reference; `label` names the field used to group the lines.
QString otherReferenceQuestion(const QString& label) {
    return QStringLiteral(
               "Verrà ora generata una versione del file integrata con IDShipmentNoZelko [82] che è stato "
               "calcolato facendo riferimento a %1 per individuare le righe di una stessa spedizione. "
               "Shipment No [03] risulta mancante e verrà valorizzato con lo stesso valore di "
               "IDShipmentNoZelko [82]. Il file prodotto verrà poi acquisito dalla procedura "
               "tradizionale. Proseguire?")
        .arg(label);
}

} // namespace

// Two shipments by Shipment No: one IDShipmentNoZelko each, in ascending order of the
// numbers, registered; field 82 of the client's file is ignored; the integrated file carries
// the numbers in the value forms of each kind.
TEST_F(PreLoadTest, ShipmentNoFileGetsOneIdentifierPerShipmentAndAnIntegratedFile) {
    // Shipments 200, 100, 200 are numbered in ascending order of Shipment No, 100 → 1 and 200 → 2,
    // so the rows get 2, 1, 2. The 999 in field 82 plays no part.
    auto run = preLoad();
    const PreLoadInput in = input({
        carton("200", {{82, "999"},
                       {6, QStringLiteral("Blù €")},
                       {10, "3,00"},
                       {19, "12,5"},
                       {20, "0"},
                       {26, ""},
                       {32, ""},
                       {36, "1"},
                       {37, "0"},
                       {52, "05/03/2024 10:11:12"},
                       {77, "0,1234"},
                       {92, "1"},
                       {94, "1,50"},
                       {98, ""},
                       {125, "05/03/2024"}}),
        carton("100", {{125, "05/03/2024 10:00:00"}, {26, "1"}}),
        carton("200", {{82, "999"}}),
    });
    ASSERT_TRUE(run.PreLoadFile(in));
    EXPECT_EQ(run.session(), 1);
    EXPECT_EQ(run.reference(), PreLoadCorveLane::Reference::ShipmentNo);
    EXPECT_EQ(ui.memoLines, QStringList{kShipmentNoQuestion});
    EXPECT_EQ(ui.progressValues.back(), -1);
    EXPECT_EQ(identifiers(1), (std::vector<qint64>{2, 1, 2}));

    fb::Transaction t(*dispenser);
    fb::Statement registry(t,
                           "SELECT IDSHIPMENTNOZELKO, DATAORA, OPERATORE, SIGLADEPOSITANTE, CORVELANE_NAME, "
                           "SESSIONE, STATUS FROM STOSHIPMENTNOZELKO ORDER BY 1");
    registry.execute();
    // One registry row per shipment, never per line. Each carries the clock's time, operator 7,
    // the carton sign ZK, the File Number, session 1 and ASSEGNATO.
    for (qint64 expected : {1, 2}) {
        ASSERT_TRUE(registry.fetch());
        EXPECT_EQ(registry.integer(0), expected);
        EXPECT_EQ(test::wallTime(registry.timestamp(1)), test::wallTime(clock.now()));
        EXPECT_EQ(registry.integer(2), 7);
        EXPECT_EQ(registry.text(3), QStringLiteral("ZK"));
        EXPECT_EQ(registry.text(4), QStringLiteral("F2024-03"));
        EXPECT_EQ(registry.integer(5), 1);
        EXPECT_EQ(registry.text(6), QStringLiteral("ASSEGNATO"));
    }
    EXPECT_FALSE(registry.fetch());

    ASSERT_TRUE(run.writeIntegratedFile());
    EXPECT_EQ(run.integratedFile(), folder.file(QStringLiteral("0000001spedizioni.csv")));
    const auto lines = integratedLines(run.integratedFile());
    ASSERT_EQ(lines.size(), 3u);
    const QStringList& first = lines[0];
    // Expected fields as the integrated file writes them: 3,00 becomes 3, 12,5 becomes 12,50,
    // 0,1234 becomes 0,123 and 1,50 becomes 1,5. An empty 26 or 98 becomes 0, a zero in 20 or 37
    // becomes empty, and 82 holds the assigned 2.
    const std::map<int, QString> forms = {{1, "F2024-03"}, {2, "05/03/2024"},
                                          {3, "200"},      {6, QStringLiteral("Blù €")},
                                          {10, "3"},       {19, "12,50"},
                                          {20, ""},        {21, ""},
                                          {26, "0"},       {32, ""},
                                          {33, ""},        {36, "1"},
                                          {37, ""},        {52, "05/03/2024 10:11:12"},
                                          {58, ""},        {75, ""},
                                          {77, "0,123"},   {82, "2"},
                                          {92, "1"},       {94, "1,5"},
                                          {98, "0"},       {125, "05/03/2024"},
                                          {134, ""}};
    // Positions count from 1, while the split fields count from 0.
    for (const auto& [position, expected] : forms)
        EXPECT_EQ(first[position - 1], expected) << "field " << position;
    EXPECT_EQ(lines[1][2], QStringLiteral("100"));
    EXPECT_EQ(lines[1][81], QStringLiteral("1"));
    EXPECT_EQ(lines[1][25], QStringLiteral("1"));
    EXPECT_EQ(lines[1][124], QStringLiteral("05/03/2024 10:00:00"));
    EXPECT_EQ(lines[2][81], QStringLiteral("2"));
}

// Without Shipment No on any row, each distinct Cust. Deliv. Code gets its number, which the
// integrated file carries both as Shipment No [03] and as field 82.
TEST_F(PreLoadTest, CustDelivCodeFileCarriesTheNumberInFields03And82) {
    auto run = preLoad();
    // No line has Shipment No, so Cust. Deliv. Code groups them. A → 1, B → 2 and C → 3 in
    // ascending order, which gives the rows 2, 1, 2, 3 and three registry entries.
    ASSERT_TRUE(run.PreLoadFile(input({carton("", {{34, "B"}}), carton("", {{34, "A"}}),
                                       carton("", {{34, "B"}}), carton("", {{34, "C"}})})));
    EXPECT_EQ(run.reference(), PreLoadCorveLane::Reference::CustDelivCode);
    EXPECT_EQ(ui.memoLines, QStringList{otherReferenceQuestion(QStringLiteral("Cust. Deliv. Code [34]"))});
    EXPECT_EQ(identifiers(run.session()), (std::vector<qint64>{2, 1, 2, 3}));
    ASSERT_TRUE(run.writeIntegratedFile());
    const auto lines = integratedLines(run.integratedFile());
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Index 2 is Shipment No [03] and index 81 is field 82; both hold the assigned number.
        EXPECT_EQ(lines[i][2], lines[i][81]);
        EXPECT_EQ(lines[i][81], QString::number(identifiers(run.session())[i]));
    }
    EXPECT_EQ(test::count(*dispenser, "STOSHIPMENTNOZELKO", "STATUS = 'ASSEGNATO'"), 3);
}

// The reference every row must carry: Shipment No when any row has one, otherwise Cust.
// Deliv. Code, or ShipmentNumberCli for the depositors that compute Shipment No. A file where
// no row carries it fails like one where some rows lack it.
TEST_F(PreLoadTest, EveryRowMustCarryTheReference) {
    struct Case {
        const char* name;
        std::vector<Fields> lines;
        bool autoShipmentNo;
        QString message; // empty: the pre-load passes
        PreLoadCorveLane::Reference reference;
    };
    const QString missingShipmentNo =
        QStringLiteral("Il file non ha la colonna Shipment No [03] valorizzata per ogni riga");
    const QString missingCode =
        QStringLiteral("Il file non ha la colonna Cust. Deliv. Code [34] valorizzata per ogni riga");
    const QString missingCli =
        QStringLiteral("Il file non ha la colonna ShipmentNumberCli [103] valorizzata per ogni riga");
    using R = PreLoadCorveLane::Reference;
    // On failure the reference reads None. With autoShipmentNo, ShipmentNumberCli [103] is
    // required even when Shipment No or Cust. Deliv. Code is present on every row. The "0" in the
    // first case is given as a value, unlike the empty one.
    const std::vector<Case> cases = {
        {"Shipment No on some rows only",
         {carton("1"), carton(""), carton("0")},
         false,
         missingShipmentNo,
         R::None},
        {"no reference at all", {carton(""), carton("")}, false, missingCode, R::None},
        {"Cust. Deliv. Code on some rows",
         {carton("", {{34, "A"}}), carton("")},
         false,
         missingCode,
         R::None},
        {"no reference at all, computed Shipment No",
         {carton(""), carton("", {{34, "A"}})},
         true,
         missingCli,
         R::None},
        {"ShipmentNumberCli on some rows",
         {carton("", {{103, "X1"}}), carton("")},
         true,
         missingCli,
         R::None},
        {"ShipmentNumberCli everywhere",
         {carton("", {{103, "X1"}}), carton("", {{103, "X2"}})},
         true,
         {},
         R::ShipmentNumberCli},
        {"Shipment No wins over Cust. Deliv. Code",
         {carton("5", {{34, "A"}}), carton("6", {{34, "A"}})},
         false,
         {},
         R::ShipmentNo},
        {"ShipmentNumberCli must still be complete",
         {carton("5", {{103, "X1"}}), carton("6")},
         true,
         missingCli,
         R::None},
    };
    // Each case gets a fresh pre-load and a cleared memo, but the databases persist across cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.memoLines.clear();
        auto run = preLoad();
        const bool ok = run.PreLoadFile(input(c.lines, c.autoShipmentNo));
        EXPECT_EQ(ok, c.message.isEmpty());
        EXPECT_EQ(run.reference(), c.reference);
        if (!ok) {
            EXPECT_EQ(ui.memoLines, QStringList{c.message});
            // A failed pre-load hands out no session.
            EXPECT_EQ(run.session(), 0);
        } else if (c.reference == R::ShipmentNumberCli) {
            EXPECT_EQ(ui.memoLines.last(), otherReferenceQuestion(QStringLiteral("ShipmentNumberCli [103]")));
        }
    }
    // A failed session leaves no rows behind.
    EXPECT_EQ(test::scalar(*main, "SELECT COUNT(DISTINCT IDSESSIONE_PRELOAD) FROM CORVELANE_PRELOAD"), 2);
}

TEST_F(PreLoadTest, TwoFileNumbersFailAndLeaveNoRows) {
    auto run = preLoad();
    // The second line carries a different File Number, so the whole file is refused and neither
    // database receives anything.
    EXPECT_FALSE(run.PreLoadFile(input({carton("1"), carton("2", {{1, "F2024-04"}})})));
    EXPECT_EQ(ui.memoLines,
              QStringList{QStringLiteral(
                  "Il file deve contenere un File Number [01] e deve essere lo stesso per tutte le righe")});
    EXPECT_EQ(run.session(), 0);
    EXPECT_EQ(test::count(*main, "CORVELANE_PRELOAD"), 0);
    EXPECT_EQ(test::count(*dispenser, "STOSHIPMENTNOZELKO"), 0);
}

// Over-length texts are cut with a warning, except eMail1 [18], which blocks; values that
// do not read are reported by the fields that report them. Rows are numbered by their
// physical line, heading included, as "###,##0".
TEST_F(PreLoadTest, WarningsAndBlockingErrors) {
    // A 65-character name, one over the 64 allowed for Customer Name [11].
    const QString name65 = QString(64, QLatin1Char('N')) + QLatin1Char('X');
    std::vector<Fields> lines(1000, carton("1"));
    // The findings of one line follow field order, 02, 11 then 27, whatever the order given here.
    // The "x" in fields 75 and 42 adds no memo line; the row checks below show what was stored for
    // this row.
    lines[0] = carton("1", {{11, name65}, {2, "31/02/2024"}, {27, "x"}, {75, "x"}, {42, "x"}});
    lines[999] = carton("1", {{19, "1,2,3"}});
    {
        auto run = preLoad();
        ASSERT_TRUE(run.PreLoadFile(input(lines)));
        // The findings are only warnings, so they are followed by an empty line and the closing
        // question.
        EXPECT_EQ(ui.memoLines,
                  QStringList({
                      QStringLiteral("Riga 2: valore \"31/02/2024\" non valido per il campo data Date [02]"),
                      QStringLiteral("Riga 2: valore \"%1\" troppo lungo per Customer Name [11] (max 64 "
                                     "car.). Verrà troncato")
                          .arg(name65),
                      QStringLiteral("Riga 2: valore \"x\" non valido per il campo Ship Date [27]"),
                      QStringLiteral("Riga 1.001: valore \"1,2,3\" non valido per il campo decimale Total "
                                     "COD Value [19]"),
                      QString(),
                      kShipmentNoQuestion,
                  }));
        fb::Transaction t(*main);
        fb::Statement row(t, "SELECT CUSTOMER_NAME, CRT_NET_WEIGHT, PRIORITASPOSA, DELIVERY_TO_ZELKOCARGO "
                             "FROM CORVELANE_PRELOAD WHERE ID = 1");
        row.execute();
        ASSERT_TRUE(row.fetch());
        EXPECT_EQ(row.text(0), name65.left(64));
        EXPECT_EQ(row.decimal(1), Decimal(0));
        EXPECT_TRUE(row.isNull(2));
        EXPECT_TRUE(row.isNull(3));
    }

    ui.memoLines.clear();
    // 120 + 8 = 128 characters, exactly the limit for EMail1; the extra "x" makes 129, which
    // blocks.
    const QString mail129 = QString(120, QLatin1Char('m')) + QStringLiteral("@mail.it");
    ASSERT_EQ(mail129.size(), 128);
    auto run = preLoad();
    EXPECT_FALSE(run.PreLoadFile(input({carton("1"), carton("1", {{18, mail129 + "x"}})})));
    EXPECT_EQ(ui.memoLines,
              QStringList{QStringLiteral("ERRORE BLOCCANTE >> Riga 3: valore \"%1\" troppo lungo per "
                                         "EMail1 [18] (max 128 car.)")
                              .arg(mail129 + "x")});
    EXPECT_EQ(test::count(*main, "CORVELANE_PRELOAD", "IDSESSIONE_PRELOAD = 2"), 0);
}

// A row the database refuses is discarded with its error, and the whole session with it. The
// rows go to the database several at a time: the refusal still follows the findings of its own
// line and comes before those of the next, wherever the row stands among the others.
TEST_F(PreLoadTest, RowRejectedByTheDatabaseDiscardsTheSession) {
    // The database refuses this value in field 42; cut gives a Ship Date warning on its line.
    const Fields refused = carton("1", {{42, "99999999999"}});
    const Fields cut = carton("1", {{27, "x"}});
    const QString cutAt = QStringLiteral("Riga %1: valore \"x\" non valido per il campo Ship Date [27]");
    // The four memo lines of a refused row: its heading, the database's error (compared as
    // "<error>"), "Riga scartata" and an empty line.
    const auto rejectedAt = [](int row) {
        return QStringList{
            QStringLiteral("Riga %1: errore durante la creazione del record CorveLane:").arg(row),
            QStringLiteral("<error>"), QStringLiteral("Riga scartata"), QString()};
    };
    struct Case {
        const char* name;
        int lines;
        std::map<int, Fields> special; // by line, from 0
        QStringList memo;
    };
    const Case cases[] = {
        {"in a short file", 3, {{1, refused}}, rejectedAt(3)},
        {"among many, with findings around it",
         23,
         {{4, cut}, {5, refused}, {6, cut}, {21, refused}},
         QStringList{cutAt.arg(6)} + rejectedAt(7) + QStringList{cutAt.arg(8)} + rejectedAt(23)},
    };
    // Embedded each row goes on its own; a server takes them in blocks.
    const std::pair<const Case*, int> runs[] = {
        {&cases[0], 1}, {&cases[1], 1}, {&cases[1], 4}, {&cases[1], 8}};
    for (const auto& [which, rowsPerBlock] : runs) {
        const Case& c = *which;
        SCOPED_TRACE(std::string(c.name) + ", rows in blocks of " + std::to_string(rowsPerBlock));
        ui.memoLines.clear();
        std::vector<Fields> lines(std::size_t(c.lines), carton("1"));
        for (const auto& [line, fields] : c.special)
            lines[std::size_t(line)] = fields;
        auto run = preLoad();
        run.setRowsPerBlock(rowsPerBlock);
        EXPECT_FALSE(run.PreLoadFile(input(lines)));
        QStringList shown = ui.memoLines;
        // The database's error text varies, so each line after a record-creation error is checked
        // to be non-empty and then replaced before the comparison.
        for (qsizetype i = 1; i < shown.size(); ++i)
            if (shown[i - 1].contains(QStringLiteral("errore durante la creazione del record"))) {
                EXPECT_FALSE(shown[i].isEmpty());
                shown[i] = QStringLiteral("<error>");
            }
        EXPECT_EQ(shown, c.memo);
        // A refusal discards every row of the session, including those inserted in earlier blocks.
        EXPECT_EQ(test::count(*main, "CORVELANE_PRELOAD"), 0);
    }
}

// When the check of the assignment fails after the session and its identifiers have been
// committed, the identifiers are marked 'ERRORE' instead of staying handed out.
TEST_F(PreLoadTest, InconsistentAssignmentMarksTheRegistryRowsAsErrors) {
    {
        // Something else writing the pre-load rows: one carton of shipment 1 gets its own number.
        fb::Transaction t(*main);
        // The trigger adds 1000 to the number of the row with ID 2, so the two rows of shipment 1
        // end up with different numbers once they are stored.
        main->executeImmediate(
            t, "CREATE TRIGGER PRELOAD_DISTURBO FOR CORVELANE_PRELOAD BEFORE INSERT AS "
               "BEGIN IF (NEW.ID = 2) THEN NEW.IDSHIPMENTNOZELKO = NEW.IDSHIPMENTNOZELKO + 1000; END");
        t.commit();
    }
    auto run = preLoad();
    EXPECT_FALSE(run.PreLoadFile(input({carton("1"), carton("1"), carton("2")})));
    EXPECT_EQ(ui.memoLines,
              QStringList{QStringLiteral("A parità di Shipment No [03] sono stati assegnati un numero "
                                         "di IDShipmentNoZelko [82] differente")});
    EXPECT_EQ(run.session(), 0);
    // Both numbers registered for shipments 1 and 2 turn to ERRORE. The failure shows only in the
    // memo, with no message box.
    EXPECT_EQ(registryStatuses(), QStringList({QStringLiteral("ERRORE"), QStringLiteral("ERRORE")}));
    EXPECT_TRUE(ui.messages.empty());
}

// Rows whose reference the database sees otherwise than the file reads (here a trigger fills
// Cust. Deliv. Code) still get one number per shipment, given after they went in.
TEST_F(PreLoadTest, RowsGetTheirNumbersAfterwardsWhenTheDatabaseDecidesTheReference) {
    {
        fb::Transaction t(*main);
        // The file leaves Cust. Deliv. Code empty on every row, and the trigger sets A on the row
        // with ID 2 and B on the others. The pre-load passes on the stored values: A → 1 and B → 2
        // gives 2, 1, 2.
        main->executeImmediate(t, "CREATE TRIGGER PRELOAD_CODICE FOR CORVELANE_PRELOAD BEFORE INSERT AS "
                                  "BEGIN NEW.CUST_DELIV_CODE = IIF(NEW.ID = 2, 'A', 'B'); END");
        t.commit();
    }
    auto run = preLoad();
    ASSERT_TRUE(run.PreLoadFile(input({carton(""), carton(""), carton("")})));
    EXPECT_EQ(run.reference(), PreLoadCorveLane::Reference::CustDelivCode);
    EXPECT_EQ(identifiers(run.session()), (std::vector<qint64>{2, 1, 2}));
    EXPECT_EQ(registryStatuses(), QStringList({QStringLiteral("ASSEGNATO"), QStringLiteral("ASSEGNATO")}));
}

// The first session registers numbers 1 and 2 for shipments 1 and 2, and the second registers 3
// for shipment 3.
TEST_F(PreLoadTest, MarkingASessionAsErrorTouchesOnlyThatSession) {
    auto first = preLoad();
    ASSERT_TRUE(first.PreLoadFile(input({carton("1"), carton("2")})));
    auto second = preLoad();
    ASSERT_TRUE(second.PreLoadFile(input({carton("3")})));
    EXPECT_TRUE(PreLoadCorveLane::markSessionError(*dispenser, first.session(), ui));
    EXPECT_EQ(registryStatuses(),
              QStringList({QStringLiteral("ERRORE"), QStringLiteral("ERRORE"), QStringLiteral("ASSEGNATO")}));
    // Session 0 is accepted and reported as success.
    EXPECT_TRUE(PreLoadCorveLane::markSessionError(*dispenser, 0, ui));

    dispenser->disconnect();
    fb::Attachment missing;
    // On an attachment that is not connected, the marking fails and reports one error message
    // instead of throwing.
    EXPECT_FALSE(PreLoadCorveLane::markSessionError(missing, second.session(), ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Impossibile settare lo status \"ERRORE\" nel "
                                                              "STOSHIPMENTZELKO:\r")));
}

TEST_F(PreLoadTest, MissingFileFails) {
    // The input is first built over a valid file, then pointed at a file that does not exist.
    PreLoadInput in = input({carton("1")});
    in.fileToRead = folder.file(QStringLiteral("manca.csv"));
    auto run = preLoad();
    EXPECT_FALSE(run.PreLoadFile(in));
    ASSERT_EQ(ui.memoLines.size(), 1);
    EXPECT_TRUE(ui.memoLines[0].startsWith(QStringLiteral("Impossibile leggere il file")));
}

// A file as other programs save it, or as a hostile sender makes it. A byte order mark says
// how the file is encoded and valid UTF-8 is read as UTF-8 (both with a memo line saying so),
// never as Windows-1252 garbage; a character the archive cannot hold is replaced with a
// warning; control characters inside a value and a quantity beyond any real carton count
// block the file, and nothing of it is written.
TEST_F(PreLoadTest, HostileFiles) {
    const QString heading = QStringLiteral("File Number;Date;Shipment No\r\n");
    const auto lineWith = [&](const Fields& fields) {
        return heading + test::shipmentLineText(carton("1", fields)) + QStringLiteral("\r\n");
    };
    const QString citta = lineWith({{15, QStringLiteral("Città")}});
    // Encodes `text` in UTF-16 of the chosen byte order, with or without a byte order mark.
    const auto utf16 = [](const QString& text, bool bigEndian, bool mark) {
        QStringEncoder encoder(bigEndian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE,
                               mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        return QByteArray(encoder(text));
    };
    const QString utf8Memo =
        QStringLiteral("Il file contiene caratteri codificati in UTF-8: verrà letto come file UTF-8");
    const auto markedMemo = [](const char* encoding) {
        return QStringLiteral("Il file è marcato come %1: verrà letto come tale")
            .arg(QLatin1String(encoding));
    };
    const auto blocking = [](const QString& text) {
        return QStringLiteral("ERRORE BLOCCANTE >> Riga 2: ") + text;
    };

    struct Case {
        const char* name;
        QByteArray bytes;
        bool accepted;
        QStringList memo; // the memo up to the closing question (accepted) or whole (refused)
        QString city;     // CITY of the row kept
    };
    // Each case writes raw bytes that include the heading line. Accepted cases keep exactly one
    // row, whose CITY is compared. The three leading bytes in the third case are the UTF-8 byte
    // order mark. Ł and ź are missing from Windows-1252 and become "?", while ó is kept. 100000 is
    // the largest Quantity accepted.
    const Case cases[] = {
        {"Windows-1252", text::toWindows1252(citta), true, {}, QStringLiteral("Città")},
        {"UTF-8 without a mark", citta.toUtf8(), true, {utf8Memo}, QStringLiteral("Città")},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF" + citta.toUtf8(),
         true,
         {markedMemo("UTF-8")},
         QStringLiteral("Città")},
        {"UTF-16 little-endian",
         utf16(citta, false, true),
         true,
         {markedMemo("UTF-16")},
         QStringLiteral("Città")},
        {"UTF-16 big-endian",
         utf16(citta, true, true),
         true,
         {markedMemo("UTF-16")},
         QStringLiteral("Città")},
        {"a character the code page lacks",
         lineWith({{15, QStringLiteral("Łódź")}}).toUtf8(),
         true,
         {utf8Memo,
          QStringLiteral("Riga 2: valore \"Łódź\" con caratteri non ammessi per City [15]. I caratteri "
                         "verranno sostituiti con \"?\"")},
         QStringLiteral("?ód?")},
        {"a tab inside a value",
         text::toWindows1252(lineWith({{15, QStringLiteral("Mi\tlano")}})),
         true,
         {},
         QStringLiteral("Mi\tlano")},
        {"the most cartons a line may hold",
         text::toWindows1252(lineWith({{10, "100000"}, {15, "Milano"}})),
         true,
         {},
         QStringLiteral("Milano")},
        {"a NUL inside a value",
         text::toWindows1252(lineWith({{11, QStringLiteral("Ros") + QChar(0) + QStringLiteral("si")}})),
         false,
         {blocking(
             QStringLiteral("valore \"Ros<00>si\" con caratteri di controllo non ammessi per Customer Name "
                            "[11]"))}},
        {"an escape sequence inside a barcode",
         text::toWindows1252(lineWith({{9, QStringLiteral("B\x1b[31mC")}})),
         false,
         {blocking(QStringLiteral(
             "valore \"B<1B>[31mC\" con caratteri di controllo non ammessi per Barcode [09]"))}},
        {"a quantity in the millions",
         text::toWindows1252(lineWith({{10, "3000000"}})),
         false,
         {blocking(QStringLiteral("valore \"3000000\" troppo grande per Quantity [10] (max 100.000)"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.memoLines.clear();
        // Counts taken before the run let a refused case prove that neither database grew.
        const qint64 rowsBefore = test::count(*main, "CORVELANE_PRELOAD");
        const qint64 registeredBefore = test::count(*dispenser, "STOSHIPMENTNOZELKO");
        // Only the returned input is used; the file it names is overwritten below with the case's
        // bytes.
        PreLoadInput in = inputWithText(QString());
        QFile file(in.fileToRead);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();

        auto run = preLoad();
        EXPECT_EQ(run.PreLoadFile(in), c.accepted);
        if (c.accepted) {
            // An empty line parts the findings from the question.
            EXPECT_EQ(ui.memoLines, c.memo.isEmpty()
                                        ? QStringList{kShipmentNoQuestion}
                                        : QStringList(c.memo) << QString() << kShipmentNoQuestion);
            EXPECT_EQ(test::rows(*main, QStringLiteral("SELECT CITY FROM CORVELANE_PRELOAD WHERE "
                                                       "IDSESSIONE_PRELOAD = %1")
                                            .arg(run.session())),
                      QStringList{c.city});
        } else {
            EXPECT_EQ(ui.memoLines, c.memo);
            EXPECT_EQ(test::count(*main, "CORVELANE_PRELOAD"), rowsBefore);
            EXPECT_EQ(test::count(*dispenser, "STOSHIPMENTNOZELKO"), registeredBefore);
        }
    }
}

// A UTF-16 file without its mark is NUL-riddled: it is refused for its control characters,
// not taken as shipments of garbage.
TEST_F(PreLoadTest, UnmarkedUtf16IsRefused) {
    // Without a byte order mark, each ASCII character is followed by a NUL byte. The first data
    // line, Riga 2, is refused for the control characters in File Number [01].
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    const QByteArray bytes = utf16(QStringLiteral("File Number;Date;Shipment No\r\n") +
                                   test::shipmentLineText(carton("1")) + QStringLiteral("\r\n"));
    PreLoadInput in = inputWithText(QString());
    QFile file(in.fileToRead);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    auto run = preLoad();
    EXPECT_FALSE(run.PreLoadFile(in));
    ASSERT_FALSE(ui.memoLines.isEmpty());
    EXPECT_TRUE(ui.memoLines[0].startsWith(QStringLiteral(
        "ERRORE BLOCCANTE >> Riga 2: valore \"F<00>2<00>0<00>2<00>4<00>-<00>0<00>3\" con caratteri di "
        "controllo non ammessi per File Number [01]")))
        << ui.memoLines[0].toStdString();
    EXPECT_EQ(test::count(*main, "CORVELANE_PRELOAD"), 0);
}

// The registry keeps the File Number in the form the shipments carry it: an apostrophe as "´".
TEST_F(PreLoadTest, RegistryKeepsTheFileNumberAsTheShipmentsDo) {
    auto run = preLoad();
    // The apostrophe in the File Number is stored in the registry as "´".
    ASSERT_TRUE(run.PreLoadFile(input({carton("1", {{1, "F'24"}})})));
    EXPECT_EQ(test::rows(*dispenser, "SELECT CORVELANE_NAME FROM STOSHIPMENTNOZELKO"),
              QStringList{QStringLiteral("F´24")});
}
