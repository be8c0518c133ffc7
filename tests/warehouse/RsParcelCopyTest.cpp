/*
 * Tests RsParcelCopy, which asks one question, finds the RS parcels of the host fixture's entries
 * and adds one CORVELANE_MAGAZZINO stock row per parcel. It reports counts in its result and
 * progress lines in the UI memo. The fixture applies the module formats and the host samples
 * before each test. run() queues the answer before it builds and runs the copier. rowsOf and
 * stockRows read the stock table back in their own transaction. The tests cover arrival types and
 * copied columns, a repeat run that finds everything present, the nothing-found and declined
 * paths, and the order in which host database settings are checked.
 */
#include "warehouse/RsParcelCopy.h"

#include "frame/Formats.h"
#include "frame/ValueText.h"
#include "tests/support/InboundFixture.h"
#include "tests/warehouse/WarehouseFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace corvelane::test {
namespace {

using Outcome = RsParcelCopyResult::Outcome;

struct RsParcelCopyTest : ::testing::Test {
    WarehouseFixture f;
    // Built on f's installation, so the entries and parcels it adds are the ones the copier finds.
    InboundFixture host{f.installation};

    RsParcelCopyTest() {
        // Applied before any value is read back as text, so expected values take the module's
        // forms: dates such as "05/03/2024" and decimals with a comma, such as "0,04".
        Formats::applyModuleFormats();
        host.addSamples();
    }

    RsParcelCopyResult run(bool answer = true) {
        // The copier asks "Acquisire i colli RS?" and takes this queued answer; the default true
        // lets the copy go ahead.
        f.ui.answers.push_back(answer);
        return RsParcelCopy(*f.context, f.ui).run();
    }

    // Each stock row of a label, by column, in the module's text form ("<null>" for NULL).
    std::vector<std::map<QString, QString>> rowsOf(const QString& label) {
        fb::Transaction t(f.context->IBDatabase1());
        fb::Statement q(t, "SELECT * FROM CORVELANE_MAGAZZINO WHERE ZELKOCARGO = :Z");
        q.set("Z", label).execute();
        // Renders each column of the current fetched row in the module's text form; the map is
        // keyed by column name, so a later at() on a missing column throws std::out_of_range.
        ValueText text(q);
        std::vector<std::map<QString, QString>> rows;
        while (q.fetch()) {
            std::map<QString, QString> row;
            for (int i = 0; i < text.columnCount(); ++i)
                row[q.columnName(i)] = q.isNull(i) ? QStringLiteral("<null>") : text(i);
            rows.push_back(row);
        }
        return rows;
    }
    qint64 stockRows() {
        fb::Transaction t(f.context->IBDatabase1());
        // Counts every stock row, not only the ones these tests add, so tests compare it with a
        // count taken beforehand.
        return fb::Statement(t, "SELECT COUNT(*) FROM CORVELANE_MAGAZZINO").scalarInt();
    }
};

// The arrival type of each causal, the document's data, positions, long labels and a row the
// archive refuses; a second run creates nothing.
TEST_F(RsParcelCopyTest, CopiesEachRsParcelOnceWithItsArrivalType) {
    // causal of the inbound entry, arrival type stored
    const struct {
        // SQL text for the entry's causal, quoted literal or the bare word NULL, as host.entry
        // receives it.
        const char* causal;
        const char* arrival;
    } arrivals[] = {
        {"'Ordine annullato D'", "D"},
        {"'Rientro merce da Cliente C'", "C"},
        {"'Arrivo da giacenza G'", "G"},
        {"'Ricondizionamento merce R'", "R"},
        {"'Trasferimento fra magazzini TM'", "T"},
        {"'Fornitura F'", "F"},
        {"'Causale sconosciuta'", "F"},
        {"NULL", "F"},
    };
    // Entries 1 to 8 each get one RS parcel whose label is "RS" plus the id padded to eight
    // digits, so id 3 gives "RS00000003".
    int id = 0;
    for (const auto& a : arrivals) {
        ++id;
        host.entry(id, 501, QLatin1String(a.causal));
        host.parcel(id, QStringLiteral("RS%1").arg(id, 8, 10, QLatin1Char('0')), id, QStringLiteral("RS"));
    }
    // Entry 20 carries four parcels: three RS ones and one IN one.
    host.entry(20, 501, QStringLiteral("'Fornitura F'"));
    host.parcel(20, QStringLiteral("RSPOS00020"), 20, QStringLiteral("RS"), QStringLiteral("2"));
    // A 12-character label, stored under its first 10 characters, "RS12345678", with a memo line
    // saying so.
    host.parcel(21, QStringLiteral("RS1234567890"), 20, QStringLiteral("RS"), QStringLiteral("NULL"));
    // Service IN, so the copier neither counts nor copies it.
    host.parcel(22, QStringLiteral("INMAG00022"), 20, QStringLiteral("IN"));
    // Its depositor label does not fit BARCODE_ORSETA: the archive refuses the row.
    host.parcel(23, QStringLiteral("RSLONG0023"), 20, QStringLiteral("RS"), QStringLiteral("1"),
                QStringLiteral("ETICHETTA-DEPOSITANTE-LUNGA-%1"));
    // A document gone from DOCSOL.
    host.entry(30, 999, QStringLiteral("'Fornitura F'"));
    // Entry 30 points at document 999, which does not exist, so the document's columns stay NULL
    // in the copied row.
    host.parcel(30, QStringLiteral("RSGONE0030"), 30, QStringLiteral("RS"));
    const qint64 before = stockRows();

    const RsParcelCopyResult first = run();
    ASSERT_EQ(first.outcome, Outcome::Copied) << first.message.toStdString();
    EXPECT_EQ(f.ui.questions, QStringList{QStringLiteral("Acquisire i colli RS?")});
    // 12 RS parcels: the eight from the loop, three more on entry 20 and the one on entry 30. One
    // of them is refused, which leaves 11 created.
    EXPECT_EQ(first.found, 12);
    EXPECT_EQ(first.created, 11);
    EXPECT_EQ(first.present, 0);
    EXPECT_EQ(first.failed, 1);
    EXPECT_EQ(stockRows(), before + 11);
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Elaborazione completata")});
    const QStringList memo = f.ui.memoLines;
    EXPECT_EQ(memo.first(), QStringLiteral("Inizio acquisizione colli RS"));
    EXPECT_TRUE(memo.contains(QStringLiteral("Collo \"RS1234567890\": codice oltre 10 caratteri, "
                                             "ZELKOCARGO \"RS12345678\"")));
    // The error block for the refused row; only the two lines after its first line are checked.
    const qsizetype refused =
        memo.indexOf(QStringLiteral("Errore durante il riversamento del collo \"RSLONG0023\":"));
    ASSERT_GE(refused, 0) << memo.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(memo.mid(refused + 2, 2), (QStringList{QStringLiteral("**Record scartato**"), QString()}));
    // The last six memo lines are the closing block, and its totals match the result's counters.
    EXPECT_EQ(memo.mid(memo.size() - 6), (QStringList{QStringLiteral("Terminata acquisizione colli RS"),
                                                      QString(), QStringLiteral("Totale colli rilevati: 12"),
                                                      QStringLiteral("Totale colli creati: 11"),
                                                      QStringLiteral("Totale colli già presenti: 0"),
                                                      QStringLiteral("Totale record falliti: 1")}));

    // Walks the same eight labels again, in the same order as when they were created.
    id = 0;
    for (const auto& a : arrivals) {
        ++id;
        const auto rows = rowsOf(QStringLiteral("RS%1").arg(id, 8, 10, QLatin1Char('0')));
        ASSERT_EQ(rows.size(), 1u) << a.causal;
        // "Causale sconosciuta", a NULL causal and "Fornitura F" all store F; the transfer causal
        // ending in TM stores only "T".
        EXPECT_EQ(rows[0].at(QStringLiteral("ARRIVAL")), QLatin1String(a.arrival)) << a.causal;
    }

    // label, column, stored value
    const struct {
        // Values are in the module's text form, with "<null>" for NULL. For RSPOS00020,
        // VERIFIED_CRT is 4 because entry 20 holds parcels 20, 21, 22 and 23, the IN parcel and
        // the refused one included.
        const char* label;
        const char* column;
        const char* stored;
    } cases[] = {
        {"RS00000001", "DOC_ENTRATA", "77"},
        {"RS00000001", "DATA", "05/03/2024"},
        {"RS00000001", "CMR_REF_FILE_1", "CMR1"},
        {"RS00000001", "CMR_REF_FILE_3", "<null>"},
        {"RS00000001", "TRUCK_REF_1", "TR1"},
        {"RS00000001", "SERVICE", "RS"},
        {"RS00000001", "CMR_NR_PLT", "2"},
        {"RS00000001", "CMR_NR_CRT", "40"},
        {"RS00000001", "VERIFIED_CRT", "1"},
        {"RS00000001", "REF_POSITION", "12"},
        {"RS00000001", "PALLET", "PAL001"},
        {"RS00000001", "BARCODE_ORSETA", "DEP-1"},
        {"RS00000001", "REF_ORDER", "SPED1"},
        {"RS00000001", "BARCODE_10", "P1"},
        {"RS00000001", "MODEL_COLOR", "Mocassino; pelle"},
        {"RS00000001", "ASSORTMENT", "Assort. 36-41"},
        {"RS00000001", "GOODS_VALUE", "1234,5"},
        {"RS00000001", "CARRIER", "AB123CD"},
        {"RS00000001", "VOLUME", "0,04"},
        {"RS00000001", "QTY", "12"},
        {"RS00000001", "WEIGHT", "3,25"},
        {"RS00000001", "SENDERCLI", "CLI1"},
        {"RS00000001", "SENDERFOR", "FOR1"},
        {"RS00000001", "PROD_TYPE", "SCARPE"},
        {"RSPOS00020", "REF_POSITION", "<null>"}, // position "A01"
        {"RSPOS00020", "VERIFIED_CRT", "4"},      // the entry's parcels, whatever their status
        {"RS12345678", "PALLET", "<null>"},
        {"RSGONE0030", "DOC_ENTRATA", "<null>"},
        {"RSGONE0030", "CARRIER", "<null>"},
        {"RSGONE0030", "ARRIVAL", "F"},
    };
    for (const auto& c : cases) {
        const auto rows = rowsOf(QLatin1String(c.label));
        ASSERT_EQ(rows.size(), 1u) << c.label;
        EXPECT_EQ(rows[0].at(QLatin1String(c.column)), QLatin1String(c.stored)) << c.label << " " << c.column;
    }
    // The IN parcel left no stock row.
    EXPECT_TRUE(rowsOf(QStringLiteral("INMAG00022")).empty());

    // Again: everything is there already, the long label included; the refused row fails again.
    f.ui.memoLines.clear();
    // Cleared so the second run's memo lines and messages are not mixed with the first run's.
    f.ui.messages.clear();
    // The shortened label is found as present under "RS12345678". The refused parcel was never
    // stored, so it is tried and fails again.
    const RsParcelCopyResult second = run();
    EXPECT_EQ(second.outcome, Outcome::Copied);
    EXPECT_EQ(second.created, 0);
    EXPECT_EQ(second.present, 11);
    EXPECT_EQ(second.failed, 1);
    // The repeat run added no rows.
    EXPECT_EQ(stockRows(), before + 11);
}

TEST_F(RsParcelCopyTest, NothingOrDeclinedWritesNothing) {
    host.entry(1, 501, QStringLiteral("'Fornitura F'"));
    host.parcel(1, QStringLiteral("INMAG00001"), 1, QStringLiteral("IN"));
    const qint64 before = stockRows();
    // With no answer queued, the test shows that no question is asked when only IN parcels exist.
    f.ui.answers.clear();
    const RsParcelCopyResult none = RsParcelCopy(*f.context, f.ui).run();
    EXPECT_EQ(none.outcome, Outcome::NothingFound);
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Non sono stati individuati colli RS")});
    EXPECT_TRUE(f.ui.questions.isEmpty());

    // One RS parcel is enough to bring the question back; answering no ends the run with nothing
    // written.
    host.parcel(2, QStringLiteral("RSMAG00002"), 1, QStringLiteral("RS"));
    EXPECT_EQ(run(false).outcome, Outcome::Declined);
    EXPECT_EQ(stockRows(), before);
}

// The host databases are checked in order: configured, present, reachable.
TEST_F(RsParcelCopyTest, HostDatabasesConfiguredFoundAndReachable) {
    const QString warehouse = f.warehouseDatabase();
    const QString documents = f.documentsDatabase();
    // A file that exists but holds text tells "not found" (Refused, warning) apart from "cannot
    // connect" (Failed, error).
    const QString notADatabase = f.installation.home() + QStringLiteral("/non-archivio.fdb");
    {
        QFile file(notADatabase);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("testo");
    }
    // ArchivioLog, ArchivioSol, outcome, message
    const struct {
        QString log;
        QString sol;
        Outcome outcome;
        MessageKind kind;
        QString message;
    } cases[] = {
        {QString(), documents, Outcome::Refused, MessageKind::Warning,
         QStringLiteral("Manca la configurazione dell'archivio Depotrix al quale effettuare la connessione")},
        {QStringLiteral("/non/esiste.fdb"), documents, Outcome::Refused, MessageKind::Warning,
         QStringLiteral("L'archivio Depotrix configurato nelle impostazioni non è stato trovato")},
        {notADatabase, documents, Outcome::Failed, MessageKind::Error,
         QStringLiteral("Impossibile connettersi all'archivio Depotrix")},
        {warehouse, QString(), Outcome::Refused, MessageKind::Warning,
         QStringLiteral("Manca la configurazione dell'archivio Quadrivo al quale effettuare la connessione")},
        {warehouse, QStringLiteral("/non/esiste.fdb"), Outcome::Refused, MessageKind::Warning,
         QStringLiteral("L'archivio Quadrivo configurato nelle impostazioni non è stato trovato")},
        {warehouse, notADatabase, Outcome::Failed, MessageKind::Error,
         QStringLiteral("Impossibile connettersi all'archivio Quadrivo")},
    };
    // The first three cases keep ArchivioSol valid and break ArchivioLog, so its checks come
    // first; the last three keep ArchivioLog valid and break ArchivioSol.
    for (const auto& c : cases) {
        f.setGlobal(QStringLiteral("ArchivioLog"), c.log);
        f.setGlobal(QStringLiteral("ArchivioSol"), c.sol);
        // Cleared on each case so back() is this run's last message.
        f.ui.messages.clear();
        const RsParcelCopyResult result = RsParcelCopy(*f.context, f.ui).run();
        EXPECT_EQ(result.outcome, c.outcome) << c.message.toStdString();
        // The last message, after whatever the archive connector itself reported.
        ASSERT_FALSE(f.ui.messages.empty()) << c.message.toStdString();
        EXPECT_EQ(f.ui.messages.back().kind, c.kind) << c.message.toStdString();
        EXPECT_EQ(f.ui.messages.back().text, c.message);
    }
}

} // namespace
} // namespace corvelane::test
