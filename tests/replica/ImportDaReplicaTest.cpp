/*
 * Tests ImportDaReplica against a shipment view in a database created per test, on SQLite and,
 * when a server is configured, on PostgreSQL. ReplicaFixture opens a demo installation and points
 * its Replica settings at that database. It creates the view, as a real view over a table on
 * PostgreSQL and as a plain table on SQLite, and fills it with the twelve cartons of kRows. The
 * tests build the form and then check the preview filters, file-number assignment, marking of
 * transferred rows, the bytes of the written file and the settings checks. `where` reads the view
 * back to show which rows each step changed. ReplicaFieldSelection and ReplicaMarking are also
 * tested on their own.
 */
#include "replica/ImportDaReplica.h"

#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/odbc/Error.h"
#include "platform/odbc/Statement.h"
#include "platform/odbc/Transaction.h"
#include "platform/text/Windows1252.h"
#include "replica/ReplicaFieldSelection.h"
#include "replica/ReplicaFileWriter.h"
#include "replica/ReplicaMarking.h"
#include "tests/support/FixedClock.h"
#include "tests/support/OdbcDatabase.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <set>

using namespace corvelane;
using test::OdbcDatabase;
using test::OdbcPeer;

namespace {

using Ids = std::set<QString>;

// The field list the tests store, as the settings form stores it (apostrophes as "´").
const char* kFieldList = "cu2_IdDateTime AS ´01_FileNumber´,\n"
                         "cu2_datadoc AS ´02_Date´,\n"
                         "cu2_chiavecli1 AS ´03_ShipmentNO´,\n"
                         "cu2_numcartone AS ´09_Barcode´,\n"
                         "cu2_ragsocdest AS ´12_Deliveryaddressname´,\n"
                         "cu2_dataspedizione AS ´27_ShipDate´,\n"
                         "cu2_idspedizione AS ´71_Info3M´,\n"
                         "cu2_IdDateTime AS ´119_FileNumber01Replica´\n";

// Fields follow the bind order of insert: id to cu2_idspedizione, company to cu2_codsoc,
// fileNumber to cu2_IdDateTime, exported to cu2_DateExport, transferred to cu2_fltrasfhost, note
// to cu2_numbolla, consignee to cu2_ragsocdest, key to cu2_chiavecli1, order to cu2_numordine,
// carton to cu2_numcartone, list to cu2_numlista, grouping to cu2_raggruppamento.
struct FixtureRow {
    const char *id, *company, *fileNumber, *exported;
    int transferred;
    const char *note, *consignee, *key, *order, *carton, *list, *grouping;
};

// Twelve cartons of company SOC (prefix KT) and of others, in every state.
const FixtureRow kRows[] = {
    {"S01", "SOC", nullptr, "2024-03-04 10:00", 0, "B1", "Rossi", "K1", "O1", "KT01", "L1", "G1"},
    {"S02", "SOC", "", "2024-03-05 00:00", 0, "B2", "Bianchi", "K2", "O2", "KT02", "L1", "G1"},
    {"S03", "SOC", nullptr, "2024-03-06 23:59", 0, "B3", "Neri", "K3", "O3", "KT03", "L2", "G2"},
    {"S04", "SOC", nullptr, "2024-03-07 00:00", 0, "B4", "Verdi'); --", "K4", "O4", "KT04", "L2", "G2"},
    {"S05", "SOC", "F1", "2024-03-05 08:00", 0, "B5", "Rossi", "K5", "O5", "KT05", "L1", "G1"},
    {"S06", "SOC", "F0", "2024-03-05 08:00", 1, "B6", "Rossi", "K6", "O6", "KT06", "L1", "G1"},
    {"S07", "SOC", nullptr, "2024-03-05 08:00", 0, "B7", "Gialli", "K7", "O7", "XX07", "L1", "G1"},
    {"S08", "06", nullptr, "2024-03-05 08:00", 0, "B8", "Sei", "K8", "O8", "0608", "L1", "G1"},
    {"S09", "ALTRA", nullptr, "2024-03-05 08:00", 0, "B9", "Altri", "K9", "O9", "KT09", "L1", "G1"},
    {"S10", "ALTRA", "F9", "2024-03-05 08:00", 1, "B10", "Altri", "K10", "O10", "KT10", "L1", "G1"},
    {"S11", "SOC", nullptr, "2024-03-05 08:00", 1, "B11", "Blu", "K11", "O11", "KT11", "L1", "G1"},
    {"S12", "SOC", nullptr, "2024-03-05 08:00", 0, "B'12", "Rosa", "K12", "O12", "KT12", "L1", "G1"},
};

// A demo installation whose Replica settings point at a database of the test's own.
class ReplicaFixture {
public:
    // The initialiser list relies on declaration order: installation, ui and clock are declared
    // before context and dataModule, which are built from them.
    explicit ReplicaFixture(OdbcPeer peer)
        : database(peer), context(installation.openContext(ui)), dataModule(*context, clock) {
        setText("CodiceReplicaReplica", "SOC");
        setText("CodiceKTWReplica", "KT");
        setText("DirFileReplica", folder.path());
        setMemo("ParametroCampiReplica", QString::fromUtf8(kFieldList));
        // The form later reads this connection string; the fixture opens the same database itself
        // to create and fill the view.
        setMemo("ParametroConnReplica", database.connectionString());
        replica.open(database.connectionString());
        odbc::Connection& c = replica.connection();
        const QString columns = QStringLiteral(
            "(cu2_idspedizione VARCHAR(20), cu2_codsoc VARCHAR(10), cu2_IdDateTime VARCHAR(30), "
            "cu2_DateExport TIMESTAMP, cu2_fltrasfhost INTEGER, cu2_numbolla VARCHAR(20), "
            "cu2_ragsocdest VARCHAR(60), cu2_chiavecli1 VARCHAR(20), cu2_numordine VARCHAR(20), "
            "cu2_numcartone VARCHAR(20), cu2_numlista VARCHAR(20), cu2_raggruppamento VARCHAR(20), "
            "cu2_datadoc VARCHAR(8), cu2_dataspedizione VARCHAR(10))");
        // On PostgreSQL the view lives in the ZR_STOCKSYSTEM schema, and view() returns the name
        // as the connection qualifies it for that server.
        if (peer == OdbcPeer::PostgreSql) {
            c.execute(QStringLiteral("CREATE SCHEMA ZR_STOCKSYSTEM"));
            c.execute(QStringLiteral("CREATE TABLE ZR_STOCKSYSTEM.righe ") + columns);
            c.execute(QStringLiteral("CREATE VIEW ZR_STOCKSYSTEM.vw_tesrig_spedizione_Custom2 AS "
                                     "SELECT * FROM ZR_STOCKSYSTEM.righe"));
        } else {
            c.execute(QStringLiteral("CREATE TABLE vw_tesrig_spedizione_Custom2 ") + columns);
        }
        for (const FixtureRow& r : kRows)
            insert(r);
    }

    // datadoc is text in yyyyMMdd form and the ship date is ISO text; the bytes test passes other
    // values to see how each is written.
    void insert(const FixtureRow& r, const QString& datadoc = QStringLiteral("20240305"),
                const QString& shipDate = QStringLiteral("2024-03-05")) {
        odbc::Statement insert(replica.connection(),
                               QStringLiteral("INSERT INTO ") + view() +
                                   QStringLiteral(" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
        // The export time is read as local time and then rebuilt as UTC with the same fields, so
        // the stored timestamp does not depend on the machine's time zone, and the 00:00 and 23:59
        // rows sit exactly on the date filter's edges.
        const QDateTime local = QDateTime::fromString(text(r.exported), QStringLiteral("yyyy-MM-dd HH:mm"));
        const QDateTime exported(local.date(), local.time(), Qt::UTC);
        insert
            .bindAll({text(r.id), text(r.company),
                      r.fileNumber ? odbc::Value(text(r.fileNumber)) : odbc::Value::null(), exported,
                      r.transferred, text(r.note), text(r.consignee), text(r.key), text(r.order),
                      text(r.carton), text(r.list), text(r.grouping), datadoc, shipDate})
            .execute();
    }

    QString view() const { return replica.view(QString::fromLatin1(ReplicaConnection::kShipmentView)); }

    // ASSERT_* here returns from this helper only; a failed setting does not stop the caller.
    void setText(const char* key, const QString& value) {
        ASSERT_TRUE(context->SettaValoreTabX(QString::fromLatin1(key), value, false));
    }
    void setMemo(const char* key, const QString& value) {
        ASSERT_TRUE(context->SettaValoreMTabX(QString::fromLatin1(key), value, false));
    }

    // The ids of the rows whose column has this value.
    Ids where(const QString& condition) {
        odbc::Statement select(replica.connection(), QStringLiteral("SELECT cu2_idspedizione FROM ") +
                                                         view() + QStringLiteral(" WHERE ") + condition);
        select.execute();
        Ids ids;
        while (select.fetch())
            ids.insert(select.text(0));
        return ids;
    }

    // Adds a master named after the file number to the main database, with the given deletion
    // status or none, and commits it so the form's check for an acquired number sees it.
    void addShipment(const QString& fileNumber, const char* status) {
        fb::Transaction t(context->IBDatabase1());
        fb::Statement insert(t, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, STATUS_ELIMINAZ) "
                                "VALUES (GEN_ID(IDCORVELANECOUNTER, 1), :NAME, :STATUS)");
        insert.set("NAME", fileNumber);
        if (status)
            insert.set("STATUS", status);
        else
            insert.setNull("STATUS");
        insert.execute();
        t.commit();
    }

    OdbcDatabase database;
    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    // The clock's 05/03/2024 10:07 is the source of the proposed file number 202403051007 in the
    // assignment test.
    test::FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 7))};
    std::unique_ptr<TTabXForm> context;
    TDataModuleCorvelane dataModule;
    test::TestFolder folder;
    ReplicaConnection replica;
};

// The 71_Info3M column is found by its alias, so reordering the field list does not break the
// lookup.
Ids previewIds(ImportDaReplica& form) {
    Ids ids;
    const int column = int(form.aliases().indexOf(QStringLiteral("71_Info3M")));
    for (const QStringList& row : form.rows())
        ids.insert(row[column]);
    return ids;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A missing file reads as "<missing>", which cannot equal any expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ImportDaReplicaOnPeers : public ::testing::TestWithParam<OdbcPeer> {
protected:
    void SetUp() override {
        // PostgreSQL cases need a configured server and are skipped when none is set; SQLite
        // always runs.
        if (!OdbcDatabase::available(GetParam()))
            GTEST_SKIP() << "CORVELANE_TEST_PG is not set: no PostgreSQL server";
        fixture = std::make_unique<ReplicaFixture>(GetParam());
    }
    std::unique_ptr<ReplicaFixture> fixture;
};

// With company SOC and prefix KT, the defaults show S01–S05 and S12. S06 and S11 are already
// transferred, S07's carton lacks the prefix, and S08–S10 belong to other companies. S05 is shown
// although it has a number.
TEST_P(ImportDaReplicaOnPeers, PreviewSelectsTheRowsOfTheFiltersInTheirOrder) {
    using F = ReplicaReadFlag;
    const struct {
        const char* name;
        ReplicaFilters filters;
        int workType;
        const char* prefix;
        Ids ids;
    } cases[] = {
        {"defaults", {}, 0, "KT", {"S01", "S02", "S03", "S04", "S05", "S12"}},
        {"all", {.readFlag = F::All}, 0, "KT", {"S01", "S02", "S03", "S04", "S05", "S06", "S11", "S12"}},
        {"acquired", {.readFlag = F::Acquired}, 0, "KT", {"S06", "S11"}},
        {"no prefix", {}, 0, "", {"S01", "S02", "S03", "S04", "S05", "S07", "S12"}},
        {"number", {.numeroFile = "F1"}, 0, "KT", {"S05"}},
        {"dates, whole last day",
         {.dataInizio = "05/03/2024", .dataFine = "06/03/2024"},
         0,
         "KT",
         {"S02", "S03", "S05", "S12"}},
        {"apostrophe", {.numeroBolla = "'"}, 0, "KT", {"S12"}},
        {"injection", {.deliveryAddress = "'); --"}, 0, "KT", {"S04"}},
        {"order number", {.shipmentNr = "O3"}, 0, "KT", {"S03"}},
        {"order number, not the key", {.shipmentNr = "K3"}, 0, "KT", {}},
        {"shipment key in Replica work", {.shipmentNr = "K3"}, 1, "KT", {"S03"}},
        {"list and grouping", {.numLista = "L2", .raggruppamento = "G2"}, 0, "KT", {"S03", "S04"}},
        {"exclusions", {.esclusioni = "S01\r\nS02\n\n"}, 0, "KT", {"S03", "S04", "S05", "S12"}},
        {"inclusions bypass everything",
         {.numeroFile = "F1", .inclusioni = "S10\nS09"},
         0,
         "KT",
         {"S05", "S09", "S10"}},
    };
    for (const auto& c : cases) {
        fixture->setText("TipoLavCorveLane", QString::number(c.workType));
        fixture->setText("CodiceKTWReplica", QString::fromLatin1(c.prefix));
        ImportDaReplica form(fixture->dataModule, fixture->ui);
        ASSERT_TRUE(form.Build()) << c.name;
        form.AttivaConnessione(false);
        const ReplicaPreviewResult result = form.AggiornaAnteprima(c.filters);
        ASSERT_EQ(result.outcome, ReplicaPreviewResult::Outcome::Shown)
            << c.name << " " << result.message.toStdString();
        EXPECT_EQ(previewIds(form), c.ids) << c.name;
        EXPECT_EQ(result.records, qint64(c.ids.size())) << c.name;
        EXPECT_EQ(result.shipments, qint64(c.ids.size())) << c.name; // one carton per shipment key
    }

    // Replica work orders by the shipment key and the carton.
    fixture->setText("TipoLavCorveLane", QStringLiteral("1"));
    ImportDaReplica form(fixture->dataModule, fixture->ui);
    ASSERT_TRUE(form.Build());
    form.AggiornaAnteprima({.readFlag = ReplicaReadFlag::All});
    QStringList keys;
    for (const QStringList& row : form.rows())
        keys << row[2];
    EXPECT_EQ(keys, (QStringList{"K1", "K11", "K12", "K2", "K3", "K4", "K5", "K6"}));

    // A date that cannot be read is refused before anything is asked of the server.
    EXPECT_EQ(form.AggiornaAnteprima({.dataInizio = "31/02/2024"}).outcome,
              ReplicaPreviewResult::Outcome::Refused);
    EXPECT_TRUE(fixture->ui.shown("Valore \"31/02/2024\" non valido per il filtro Data inizio"));
}

TEST_P(ImportDaReplicaOnPeers, AssignmentNumbersExactlyTheMatchingRows) {
    ImportDaReplica form(fixture->dataModule, fixture->ui);
    ASSERT_TRUE(form.Build());
    form.AttivaConnessione(true);

    // A number in the filter must go first.
    EXPECT_EQ(form.ButtonAssegnaFileNumberClick({.numeroFile = "F1"}, nullptr).outcome,
              ReplicaAssignResult::Outcome::Refused);
    EXPECT_TRUE(fixture->ui.shown("Rimuovere filtro Numero File"));
    EXPECT_EQ(form.ButtonAssegnaFileNumberClick({.numeroBolla = "nessuna"}, nullptr).outcome,
              ReplicaAssignResult::Outcome::Refused);
    EXPECT_TRUE(fixture->ui.shown("Nessun record da associare"));

    // The lambda keeps the proposed number and returns no choice, which cancels the assignment.
    QString proposed;
    const auto cancel = [&](const QString& proposal) -> std::optional<QString> {
        proposed = proposal;
        return std::nullopt;
    };
    EXPECT_EQ(form.ButtonAssegnaFileNumberClick({}, cancel).outcome, ReplicaAssignResult::Outcome::Cancelled);
    EXPECT_EQ(proposed, "202403051007");
    // After the cancel no row carries the number.
    EXPECT_TRUE(fixture->where(QStringLiteral("cu2_IdDateTime = 'N''1'")).empty());

    // Every read flag and an inclusion of another company: the unnumbered or untransferred
    // rows of the company with the prefix only.
    const auto typed = [](const QString&) -> std::optional<QString> { return QStringLiteral("N'1"); };
    const ReplicaAssignResult result =
        form.ButtonAssegnaFileNumberClick({.readFlag = ReplicaReadFlag::All, .inclusioni = "S10"}, typed);
    ASSERT_EQ(result.outcome, ReplicaAssignResult::Outcome::Assigned) << result.message.toStdString();
    EXPECT_TRUE(fixture->ui.shown("Operazione completata"));
    // The numbered rows include S05, which already had F1 but was untransferred, and S11,
    // transferred but unnumbered. S06 and the included S10 keep their numbers. S07 lacks the
    // prefix and S08 and S09 belong to other companies, so those stay null.
    const Ids numbered{"S01", "S02", "S03", "S04", "S05", "S11", "S12"};
    EXPECT_EQ(fixture->where(QStringLiteral("cu2_IdDateTime = 'N''1'")), numbered);
    EXPECT_EQ(result.rowsNumbered, qint64(numbered.size()));
    EXPECT_EQ(fixture->where(QStringLiteral("cu2_IdDateTime = 'F0'")), Ids{"S06"});
    EXPECT_EQ(fixture->where(QStringLiteral("cu2_IdDateTime = 'F9'")), Ids{"S10"});
    EXPECT_EQ(fixture->where(QStringLiteral("cu2_IdDateTime IS NULL")), (Ids{"S07", "S08", "S09"}));
}

TEST_P(ImportDaReplicaOnPeers, MarkingTouchesOnlyListedRowsOfTheCompanyInOneTransaction) {
    ImportDaReplica form(fixture->dataModule, fixture->ui);
    ASSERT_TRUE(form.Build());
    form.AttivaConnessione(false);
    // It returns 1 because only S01 changes: S06 was already marked, S09 belongs to another
    // company, and the empty value and the repeated S01 add nothing.
    EXPECT_EQ(form.SettaFlagAggiornato({"S01", "S06", "S09", "", "S01"}), 1);
    EXPECT_EQ(fixture->where(QStringLiteral("cu2_fltrasfhost = 1")), (Ids{"S01", "S06", "S10", "S11"}));
    // F1 is S05 of SOC and is marked; F9 is S10 of another company, already marked, so the count
    // is 1.
    EXPECT_EQ(form.SettaFlagAggiornatocu2_IdDateTime({"F1", "F9"}), 1);
    EXPECT_EQ(fixture->where(QStringLiteral("cu2_fltrasfhost = 1")),
              (Ids{"S01", "S05", "S06", "S10", "S11"}));

    // 1,200 values in groups of 500: all marked together.
    QStringList many;
    odbc::Transaction inserts(fixture->replica.connection());
    for (int i = 0; i < 1200; ++i) {
        // Ids are zero-padded, M0000 to M1199, so they sort and match LIKE 'M%' without colliding
        // with the S rows.
        const QByteArray id = QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')).toLatin1();
        fixture->insert(
            {id.constData(), "SOC", nullptr, "2024-03-05 08:00", 0, "B", "C", "K", "O", "KT", "L", "G"});
        many << QString::fromLatin1(id);
    }
    inserts.commit();
    EXPECT_EQ(form.SettaFlagAggiornato(many), 1200);
    EXPECT_EQ(fixture->where(QStringLiteral("cu2_fltrasfhost = 0 AND cu2_idspedizione LIKE 'M%'")), Ids{});

    // The company code is read when marking.
    fixture->setText("CodiceReplicaReplica", QString());
    try {
        form.SettaFlagAggiornato({"S02"});
        FAIL() << "marked without a company code";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Errore: Impostare campi Codice replica nelle impostazioni");
    }
    EXPECT_EQ(fixture->where(QStringLiteral("cu2_idspedizione = 'S02' AND cu2_fltrasfhost = 0")), Ids{"S02"});
}

TEST_P(ImportDaReplicaOnPeers, ImportWritesTheRowsOfTheNumberAsItStands) {
    // F1's master is marked "ELIMINATA"; F0's and "N´1"'s have no status, so those two numbers
    // count as acquired.
    fixture->addShipment(QStringLiteral("F1"), "ELIMINATA");
    fixture->addShipment(QStringLiteral("F0"), nullptr);
    fixture->addShipment(QStringLiteral("N´1"), nullptr);
    ImportDaReplica form(fixture->dataModule, fixture->ui);
    ASSERT_TRUE(form.Build());
    form.AttivaConnessione(false);

    const struct {
        const char* number;
        ReplicaImportResult::Outcome outcome;
        const char* message;
    } refusals[] = {
        {"", ReplicaImportResult::Outcome::Refused, "Selezionare un Numero File"},
        {"F0", ReplicaImportResult::Outcome::Refused, "Il Numero File \"F0\" risulta già acquisito"},
        {"N'1", ReplicaImportResult::Outcome::Refused, "Il Numero File \"N'1\" risulta già acquisito"},
        {"NESSUNO", ReplicaImportResult::Outcome::Refused, "Nessun record da importare"},
    };
    for (const auto& r : refusals) {
        const ReplicaImportResult result = form.ButtonImportClick({.numeroFile = r.number});
        EXPECT_EQ(result.outcome, r.outcome) << r.number;
        EXPECT_EQ(result.message, r.message) << r.number;
    }
    // None of the refusals wrote a file to the output folder.
    EXPECT_TRUE(QDir(fixture->folder.path()).entryList(QDir::Files).isEmpty());

    // The preview shows F1's row; the number typed since is the one written.
    ReplicaFilters filters{.numeroFile = "F1", .readFlag = ReplicaReadFlag::All};
    // The preview was made for F1, but the import uses the filters passed to it, here F9 with S10
    // included.
    form.AggiornaAnteprima(filters);
    EXPECT_EQ(previewIds(form), Ids{"S05"});
    filters.numeroFile = QStringLiteral("F9");
    filters.inclusioni = QStringLiteral("S10");
    // The first click consumes No and is declined with no file written; the second consumes Yes.
    fixture->ui.answers = {false, true};
    EXPECT_EQ(form.ButtonImportClick(filters).outcome, ReplicaImportResult::Outcome::Declined);
    const QString path = fixture->folder.file(QStringLiteral("F9.csv"));
    EXPECT_FALSE(QFile::exists(path));
    const ReplicaImportResult written = form.ButtonImportClick(filters);
    ASSERT_EQ(written.outcome, ReplicaImportResult::Outcome::Written) << written.message.toStdString();
    EXPECT_EQ(written.path, path);
    EXPECT_EQ(form.fileName(), path);
    // The question shows the native path and the number of rows to be written, here 1.
    EXPECT_EQ(
        fixture->ui.questions.back(),
        QStringLiteral("Generare il file\r\"%1\"\rcontenente i 1 record con Numero File \"F9\" e importarlo "
                       "nel CRM?")
            .arg(QDir::toNativeSeparators(path)));
    // Splitting on '\n' gives the header, the one row, and the empty tail after the final line
    // break, so 3 parts.
    const QList<QByteArray> lines = fileBytes(path).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains(";S10;")) << lines[1].constData();

    // "ELIMINATA" does not block the number.
    fixture->ui.answers = {true};
    // A master whose status is "ELIMINATA" does not count as acquiring its number.
    EXPECT_EQ(form.ButtonImportClick({.numeroFile = "F1"}).outcome, ReplicaImportResult::Outcome::Written);
}

// Each instance is named after its peer, so failures show which database ran.
INSTANTIATE_TEST_SUITE_P(Peers, ImportDaReplicaOnPeers,
                         ::testing::Values(OdbcPeer::Sqlite, OdbcPeer::PostgreSql),
                         [](const auto& peer) { return test::peerName(peer.param).toStdString(); });

// The view is emptied so that the file holds only these two rows. The prefix is cleared so that
// cartons "0612345" and "7" both qualify.
TEST(ImportDaReplica, ReplicaFileBytesAndAFailedWriteKeepsTheEarlierFile) {
    ReplicaFixture fixture(OdbcPeer::Sqlite);
    odbc::Connection& c = fixture.replica.connection();
    c.execute(QStringLiteral("DELETE FROM vw_tesrig_spedizione_Custom2"));
    fixture.insert({"é€;x", "SOC", "2024/03/05 10:00", "2024-03-05 08:00", 0, "B", "Caffè\r\nBar\nSud\rEst",
                    "K1", "O", "0612345", "L", "G"});
    fixture.insert(
        {"Ω", "SOC", "2024/03/05 10:00", "2024-03-05 08:00", 0, "B", "A;B", "K2", "O", "7", "L", "G"},
        QString(), QStringLiteral("2024-12-31"));
    fixture.setText("CodiceKTWReplica", QString());
    ImportDaReplica form(fixture.dataModule, fixture.ui);
    ASSERT_TRUE(form.Build());
    fixture.ui.answers = {true};
    const ReplicaImportResult result = form.ButtonImportClick({.numeroFile = "2024/03/05 10:00"});
    ASSERT_EQ(result.outcome, ReplicaImportResult::Outcome::Written) << result.message.toStdString();
    // '/' and ':' in the number become '_' in the file name.
    EXPECT_EQ(QFileInfo(result.path).fileName(), "2024_03_05 10_00.csv");
    // Lines end in CRLF. In values ';' becomes ',' and CR and LF are dropped. A yyyyMMdd datadoc
    // becomes dd/MM/yyyy and an empty one stays empty. The ISO ship date becomes 31/12/2024. Ω
    // becomes "?", and carton "0612345" is written as "AHD12345".
    const QByteArray expected =
        "01_FileNumber;02_Date;03_ShipmentNO;09_Barcode;12_Deliveryaddressname;27_ShipDate;71_Info3M;"
        "119_FileNumber01Replica\r\n"
        "2024/03/05 10:00;05/03/2024;K1;AHD12345;Caff\xe8"
        "BarSudEst;05/03/2024;\xe9\x80,x;2024/03/05 10:00\r\n"
        "2024/03/05 10:00;;K2;7;A,B;31/12/2024;?;2024/03/05 10:00\r\n";
    EXPECT_EQ(fileBytes(result.path), expected);

    // A query the server refuses leaves the earlier file whole.
    fixture.setMemo("ParametroCampiReplica", QStringLiteral("cu2_idspedizione AS ´71_Info3M´,\n"
                                                            "1 / (cu2_numcartone - 7) + nessuna AS ´99_X´"));
    ImportDaReplica broken(fixture.dataModule, fixture.ui);
    ASSERT_TRUE(broken.Build());
    fixture.ui.answers = {true};
    EXPECT_EQ(broken.ButtonImportClick({.numeroFile = "2024/03/05 10:00"}).outcome,
              ReplicaImportResult::Outcome::Failed);
    // The earlier file is unchanged, and the folder holds no other file.
    EXPECT_EQ(fileBytes(result.path), expected);
    EXPECT_EQ(QDir(fixture.folder.path()).entryList(QDir::Files), QStringList{"2024_03_05 10_00.csv"});
}

TEST(ImportDaReplica, SettingsAreCheckedInOrderWhenBuilt) {
    ReplicaFixture fixture(OdbcPeer::Sqlite);
    const struct {
        const char* fields;
        const char* company;
        const char* message;
    } cases[] = {
        {"", "SOC", "Errore: Impostare campi replica nelle impostazioni"},
        {"a AS ´x´", "", "Errore: Impostare campi Codice replica nelle impostazioni"},
        {"a AS ´x´,\n\nb AS ´y´", "SOC",
         "Errore: Impostare campi replica nelle impostazioni (riga 2 non valida)"},
        {"a AS ´x´,\nb ´y´", "SOC", "Errore: Impostare campi replica nelle impostazioni (riga 2 non valida)"},
    };
    for (const auto& c : cases) {
        fixture.setMemo("ParametroCampiReplica", QString::fromUtf8(c.fields));
        fixture.setText("CodiceReplicaReplica", QString::fromUtf8(c.company));
        fixture.ui.messages.clear();
        ImportDaReplica form(fixture.dataModule, fixture.ui);
        EXPECT_FALSE(form.Build()) << c.fields;
        EXPECT_EQ(fixture.ui.messageTexts(), QStringList{QString::fromUtf8(c.message)}) << c.fields;
        // After a failed Build the preview fails without querying.
        EXPECT_EQ(form.AggiornaAnteprima({}).outcome, ReplicaPreviewResult::Outcome::Failed);
    }
    fixture.setMemo("ParametroCampiReplica", QString::fromUtf8(kFieldList));
    fixture.setText("CodiceReplicaReplica", QStringLiteral("SOC"));
    ImportDaReplica form(fixture.dataModule, fixture.ui);
    ASSERT_TRUE(form.Build());
    EXPECT_EQ(form.caption(), QStringLiteral("Import da Replica - Utente: demo - Ditta: Demo S.r.l."));
    // The connection string is cleared after Build, so connecting reads it then and throws with
    // its name.
    fixture.setMemo("ParametroConnReplica", QString());
    try {
        form.AttivaConnessione(true);
        FAIL() << "connected without a connection string";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Manca il parametro ParametroConnReplica");
    }
}

TEST(ReplicaFieldSelection, AliasesAndSelectList) {
    const struct {
        const char* line;
        const char* expression;
        const char* alias;
    } cases[] = {
        {"cu2_x AS ´01_FileNumber´,", "cu2_x", "01_FileNumber"},
        {"  cu2_x as \"02_Date\"  ", "cu2_x", "02_Date"},
        {"cu2_x AS [03_ShipmentNO],", "cu2_x", "03_ShipmentNO"},
        {"CAST(cu2_qta AS VARCHAR(10)) AS ´10_Quantity´", "CAST(cu2_qta AS VARCHAR(10))", "10_Quantity"},
        {"CASE WHEN a = ´X´ THEN 1 END As 36_Cash", "CASE WHEN a = 'X' THEN 1 END", "36_Cash"},
        {"cu2_x", "", ""},
        {"cu2_x AS ´´", "", ""},
        {" AS ´x´", "", ""},
    };
    for (const auto& c : cases) {
        const ReplicaFieldSelection selection = ReplicaFieldSelection::fromSetting(QString::fromUtf8(c.line));
        if (*c.alias == 0) {
            EXPECT_EQ(selection.invalidLine(), 1) << c.line;
            continue;
        }
        ASSERT_TRUE(selection.isValid()) << c.line;
        EXPECT_EQ(selection.items()[0].expression, QString::fromUtf8(c.expression)) << c.line;
        EXPECT_EQ(selection.items()[0].alias, QString::fromUtf8(c.alias)) << c.line;
    }
    // CRLF and blank lines are skipped and the trailing commas dropped; aliases are quoted in
    // brackets for SQL Server and in double quotes for PostgreSQL.
    const ReplicaFieldSelection list =
        ReplicaFieldSelection::fromSetting(QStringLiteral("\r\na AS ´x´,\r\nb AS ´y´\r\n\r\n"));
    EXPECT_EQ(list.aliases(), (QStringList{"x", "y"}));
    EXPECT_EQ(list.selectList(ReplicaDialect(ReplicaDialect::Server::SqlServer)), "a AS [x], b AS [y]");
    EXPECT_EQ(list.selectList(ReplicaDialect(ReplicaDialect::Server::PostgreSql)), "a AS \"x\", b AS \"y\"");
}

TEST(ReplicaMarking, NoValuesNoStatement) {
    ReplicaConnection closed; // any statement would fail on it
    // Only empty values means no statement is issued, so the closed connection is never used and 0
    // is returned.
    EXPECT_EQ(ReplicaMarking::mark(closed, QStringLiteral("SOC"), ReplicaMarking::Key::ShipmentId, {"", ""}),
              0);
    // An empty company code throws before the connection is used.
    EXPECT_THROW(ReplicaMarking::mark(closed, QString(), ReplicaMarking::Key::ShipmentId, {"A"}),
                 std::runtime_error);
}

TEST(ReplicaMarking, AFailingGroupLeavesEveryRowUnmarked) {
    ReplicaFixture fixture(OdbcPeer::Sqlite);
    odbc::Connection& c = fixture.replica.connection();
    QStringList many;
    odbc::Transaction inserts(c);
    for (int i = 0; i < 1200; ++i) {
        const QByteArray id = QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')).toLatin1();
        fixture.insert(
            {id.constData(), "SOC", nullptr, "2024-03-05 08:00", 0, "B", "C", "K", "O", "KT", "L", "G"});
        many << QString::fromLatin1(id);
    }
    inserts.commit();
    // The third group meets a row the server refuses to mark.
    c.execute(
        QStringLiteral("CREATE TRIGGER no_mark BEFORE UPDATE ON vw_tesrig_spedizione_Custom2 "
                       "WHEN NEW.cu2_idspedizione = 'M1100' BEGIN SELECT RAISE(ABORT, 'rifiutato'); END"));
    // The third group, M1000 to M1199, holds M1100, whose update the trigger aborts; the error
    // reaches the caller.
    EXPECT_THROW(
        ReplicaMarking::mark(fixture.replica, QStringLiteral("SOC"), ReplicaMarking::Key::ShipmentId, many),
        odbc::Error);
    // None of the 1,200 rows is marked, not even those of the two groups before, so all groups
    // share one transaction.
    EXPECT_EQ(fixture.where(QStringLiteral("cu2_fltrasfhost = 1 AND cu2_idspedizione LIKE 'M%'")), Ids{});
}

TEST(ImportDaReplica, AWrongPostgreSqlPasswordIsNotShown) {
    if (!OdbcDatabase::available(OdbcPeer::PostgreSql))
        GTEST_SKIP() << "CORVELANE_TEST_PG is not set: no PostgreSQL server";
    ReplicaFixture fixture(OdbcPeer::PostgreSql);
    // A wrong password is set in the connection string, and the error text must mention the
    // password without containing its value.
    const QString wrong = QStringLiteral("Sbagliata-91x");
    fixture.setMemo("ParametroConnReplica", fixture.database.connectionString(wrong));
    ImportDaReplica form(fixture.dataModule, fixture.ui);
    ASSERT_TRUE(form.Build());
    try {
        form.AttivaConnessione(true);
        FAIL() << "connected with a wrong password";
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains(QLatin1String("password"), Qt::CaseInsensitive)) << e.what();
        EXPECT_FALSE(text.contains(wrong)) << e.what();
    }
}

} // namespace
