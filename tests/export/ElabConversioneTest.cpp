/*
 * Exercises TElabConversione, which upgrades the two snapshot tables of an old archive in thirteen
 * logged steps. It runs on an embedded archive and, when one is configured, on a Firebird server.
 * The helpers read catalog rows and table contents into "|"-joined strings, so whole layouts and
 * data compare as string lists before and after a run. The cases cover a full upgrade, refusals
 * that must leave everything as it was, a run broken at step 8 and completed later, and a rerun
 * that does only the missing last step. They also cover the choice of Firebird version from the
 * server's version string.
 */
#include "export/ElabConversione.h"
#include "intake/SnapshotCorveLane.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/export/OldSnapshotArchive.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace corvelane;
using test::ArchiveForTest;
using test::Reach;

namespace {

// This fixed run time starts every memo line with 09:15:30, and the new snapshot at the end is
// stamped with it.
const QDateTime RunTime(QDate(2024, 3, 5), QTime(9, 15, 30));

// The thirteen step lines in run order, without the time. A skipped step logs its own line first
// and then a notice.
const QStringList StepLines = {
    QStringLiteral(" - Aggiunta nuovi campi a CORVELANE_ORIG (1 di 13)"),
    QStringLiteral(" - Riposizionamento nuovi campi CORVELANE_ORIG (2 di 13)"),
    QStringLiteral(" - Aggiunta nuovo campo a CORVELANE_COLLI_ORIG (3 di 13)"),
    QStringLiteral(" - Riposizionamento nuovo campo CORVELANE_COLLI_ORIG (4 di 13)"),
    QStringLiteral(" - Check generatore ID_SNAPSHOT_COUNTER (5 di 13)"),
    QStringLiteral(" - Valorizzazione ID_SNAPSHOT (6 di 13)"),
    QStringLiteral(" - Reset eventuali record CORVELANE_COLLI_ORIG senza master (7 di 13)"),
    QStringLiteral(" - Eliminazione constraints CORVELANE_ORIG (8 di 13)"),
    QStringLiteral(" - Eliminazione chiave primaria CORVELANE_COLLI_ORIG (9 di 13)"),
    QStringLiteral(" - Settaggio ID_SNAPSHOT NOT NULL in CORVELANE_ORIG (10 di 13)"),
    QStringLiteral(" - Settaggio ID_SNAPSHOT NOT NULL in CORVELANE_COLLI_ORIG (11 di 13)"),
    QStringLiteral(" - Aggiunta chiave primaria a CORVELANE_ORIG (12 di 13)"),
    QStringLiteral(" - Aggiunta chiave primaria a CORVELANE_COLLI_ORIG (13 di 13)"),
};

// No separator is added, because each text already begins with " - ".
QString at(const QString& text) {
    return QStringLiteral("09:15:30") + text;
}

// Every row of a query, its columns joined by "|" (NULL as "-").
QStringList rows(fb::Attachment& db, const QString& sql) {
    fb::Transaction t(db);
    fb::Statement q(t, sql.toStdString());
    q.execute();
    QStringList result;
    while (q.fetch()) {
        QStringList columns;
        for (int i = 0; i < q.columnCount(); ++i)
            columns << (q.isNull(i) ? QStringLiteral("-") : q.text(i).trimmed());
        result << columns.join(QLatin1Char('|'));
    }
    return result;
}

// Returns column names in position order. The table name is pasted into the SQL, so it must be a
// plain name without quotes.
QStringList columns(fb::Attachment& db, const char* table) {
    return rows(db, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME = '%1' ORDER BY RDB$FIELD_POSITION")
                        .arg(QLatin1String(table)));
}

// Returns one row per key segment, as "table|constraint|field", sorted by table name and then by
// segment position.
QStringList primaryKeys(fb::Attachment& db) {
    return rows(db, QStringLiteral("SELECT TRIM(C.RDB$RELATION_NAME), TRIM(C.RDB$CONSTRAINT_NAME), "
                                   "TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                                   "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                   "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                   "AND C.RDB$RELATION_NAME IN ('CORVELANE_ORIG', 'CORVELANE_COLLI_ORIG') "
                                   "ORDER BY 1, S.RDB$FIELD_POSITION"));
}

// Returns each master's ID, snapshot number and kind, in ID order.
QStringList masters(fb::Attachment& db) {
    return rows(db, QStringLiteral("SELECT ID, ID_SNAPSHOT, TIPO FROM CORVELANE_ORIG ORDER BY ID"));
}

// Returns each carton's ID_PRATICA, PROGRESSIVO, ID_SNAPSHOT and CODICE10_ORSETA, sorted on the
// first two.
QStringList cartons(fb::Attachment& db) {
    return rows(db, QStringLiteral("SELECT ID_PRATICA, PROGRESSIVO, ID_SNAPSHOT, CODICE10_ORSETA "
                                   "FROM CORVELANE_COLLI_ORIG ORDER BY ID_PRATICA, PROGRESSIVO"));
}

// Layout, rules and contents of the snapshot tables, and the counter: what a refused run
// must leave as it found it.
QStringList everything(fb::Attachment& db) {
    QStringList all;
    // COALESCE turns a missing NULL flag into 0, so a column made NOT NULL shows up as a change.
    all << rows(db,
                QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME), RDB$FIELD_POSITION, "
                               "COALESCE(RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS "
                               "WHERE RDB$RELATION_NAME IN ('CORVELANE_ORIG', 'CORVELANE_COLLI_ORIG') "
                               "ORDER BY 1, 3"));
    all << rows(db, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$CONSTRAINT_NAME), "
                                   "TRIM(RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS "
                                   "WHERE RDB$RELATION_NAME IN ('CORVELANE_ORIG', 'CORVELANE_COLLI_ORIG') "
                                   "ORDER BY 1, 2"));
    all << rows(db, QStringLiteral("SELECT * FROM CORVELANE_ORIG ORDER BY ID"));
    all << rows(db, QStringLiteral("SELECT * FROM CORVELANE_COLLI_ORIG ORDER BY ID_PRATICA, PROGRESSIVO"));
    // GEN_ID with step 0 reads the counter without advancing it.
    all << rows(db, QStringLiteral("SELECT GEN_ID(ID_SNAPSHOT_COUNTER, 0) FROM RDB$DATABASE"));
    return all;
}

// These are the expected primary keys after an upgrade. They are sorted by table name, so
// CORVELANE_COLLI_ORIG comes first, with ID_SNAPSHOT as its first segment.
const QStringList UpgradedKeys = {
    QStringLiteral("CORVELANE_COLLI_ORIG|CORVELANE_COLLI_ORIG_PK|ID_SNAPSHOT"),
    QStringLiteral("CORVELANE_COLLI_ORIG|CORVELANE_COLLI_ORIG_PK|ID_PRATICA"),
    QStringLiteral("CORVELANE_COLLI_ORIG|CORVELANE_COLLI_ORIG_PK|PROGRESSIVO"),
    QStringLiteral("CORVELANE_ORIG|CORVELANE_ORIG_PK|ID_SNAPSHOT"),
};

class UpgradeTest : public ::testing::TestWithParam<Reach> {
public:
    // Server runs are skipped unless test::FirebirdServer::required() reports that a server is to
    // be used.
    void SetUp() override {
        if (GetParam() == Reach::Server && !test::FirebirdServer::required())
            GTEST_SKIP() << "set CORVELANE_TEST_SERVER to run against the Firebird server on 127.0.0.1";
    }

    // Each call builds a new TElabConversione with the fixture's fixed clock and returns what
    // Converti reports; V3 is the default choice.
    bool convert(fb::Attachment& db, test::ScriptedInteraction& ui,
                 FirebirdVersion version = FirebirdVersion::V3) {
        return TElabConversione(db, ui, m_clock).Converti(version);
    }

    test::FixedClock m_clock{RunTime};
};

} // namespace

TEST_P(UpgradeTest, UpgradesAnOldArchive) {
    ArchiveForTest archive(GetParam());
    test::makeOldSnapshotLayout(archive.db());
    test::ScriptedInteraction ui;
    ui.answers = {true};

    ASSERT_TRUE(convert(archive.db(), ui));

    // Numbers from the counter in ascending ID; cartons share their master's; the orphan is gone.
    EXPECT_EQ(masters(archive.db()),
              QStringList({QStringLiteral("2|101|ORIGINALE"), QStringLiteral("5|102|ORIGINALE"),
                           QStringLiteral("9|103|ORIGINALE")}));
    EXPECT_EQ(cartons(archive.db()),
              QStringList({QStringLiteral("2|1|101|2-1"), QStringLiteral("5|1|102|5-1"),
                           QStringLiteral("5|2|102|5-2")}));
    EXPECT_EQ(primaryKeys(archive.db()), UpgradedKeys);
    // The upgraded tables have the layout a new archive gets.
    ArchiveForTest fresh(Reach::Embedded);
    for (const char* table : {"CORVELANE_ORIG", "CORVELANE_COLLI_ORIG"})
        EXPECT_EQ(columns(archive.db(), table), columns(fresh.db(), table)) << table;

    // Index 0 is Inizio and indices 1 to 5 are steps 1 to 5, so inserting at 6 puts the skip
    // notice right after step 5's line.
    QStringList log = {at(QStringLiteral(" - Inizio"))};
    for (const QString& line : StepLines)
        log << at(line);
    // The counter is there already.
    log.insert(6, at(QStringLiteral(" - Già eseguito, passo saltato (5 di 13)")));
    log << at(QStringLiteral(" - Fine"));
    EXPECT_EQ(ui.memoLines, log);
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Avviare la conversione?")});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Conversione completata"));

    // Snapshots now go on from the counter, keyed on their number.
    archive.execute(QStringLiteral("INSERT INTO CORVELANE (ID, CORVELANE_NAME) VALUES (5, 'F-NEW')"));
    // A second row for ID 5 is accepted now that the key is ID_SNAPSHOT alone. The new snapshot
    // takes 104, the counter's next number after 103.
    fb::Transaction work(archive.db());
    TSnapshotCorveLaneComponent snapshot(archive.db(), work);
    snapshot.setTimestamp(RunTime);
    snapshot.Snapshot(5, SnapshotKind::Orig);
    work.commit();
    EXPECT_EQ(snapshot.lastSnapshot(), 104);
    EXPECT_EQ(archive.scalar(QStringLiteral("SELECT COUNT(*) FROM CORVELANE_ORIG WHERE ID = 5")), 2);
}

// Each case prepares a fresh archive, takes everything() as it stands and runs the conversion.
// Afterwards it requires the same tables, constraints, rows and counter, an empty memo and nothing
// in unexpected.
TEST_P(UpgradeTest, RefusesWithoutChangingAnything) {
    const struct Case {
        const char* name;
        std::function<void(fb::Attachment&, UpgradeTest&)> prepare;
        FirebirdVersion version;
        std::deque<bool> answers;
        // The one warning shown, or none.
        std::function<bool(const QString&)> warning;
    } cases[] = {
        {"an upgraded archive",
         [](fb::Attachment& db, UpgradeTest& self) {
             // The archive is prepared by a first conversion that must succeed, which leaves
             // ID_SNAPSHOT in both tables.
             test::makeOldSnapshotLayout(db);
             test::ScriptedInteraction first;
             first.answers = {true};
             ASSERT_TRUE(self.convert(db, first));
         },
         FirebirdVersion::V3,
         {},
         [](const QString& text) {
             return text == QStringLiteral("Rilevata presenza campo ID_SNAPSHOT in CORVELANE_ORIG e/o "
                                           "CORVELANE_COLLI_ORIG: Conversione non consentita");
         }},
        {"a new archive",
         [](fb::Attachment&, UpgradeTest&) {},
         FirebirdVersion::V3,
         {},
         [](const QString& text) {
             // A new archive already has ID_SNAPSHOT, so nothing is prepared and the same warning
             // as for an upgraded archive is expected.
             return text.startsWith(QStringLiteral("Rilevata presenza campo ID_SNAPSHOT"));
         }},
        {"the 2.5 way on a 3 server",
         [](fb::Attachment& db, UpgradeTest&) { test::makeOldSnapshotLayout(db); },
         FirebirdVersion::V2_5,
         {},
         [](const QString& text) {
             // The server reports a 3.x version for both reaches, so choosing 2.5 is refused
             // before anything is asked.
             return text.startsWith(
                        QStringLiteral("La versione Firebird scelta (2.5) non corrisponde a quella del "
                                       "server (3.")) &&
                    text.endsWith(QStringLiteral("): Conversione non consentita"));
         }},
        {"the user answers No",
         [](fb::Attachment& db, UpgradeTest&) { test::makeOldSnapshotLayout(db); },
         FirebirdVersion::V3,
         {false},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveForTest archive(GetParam());
        c.prepare(archive.db(), *this);
        const QStringList before = everything(archive.db());
        test::ScriptedInteraction ui;
        ui.answers = c.answers;

        EXPECT_FALSE(convert(archive.db(), ui, c.version));

        EXPECT_EQ(everything(archive.db()), before);
        EXPECT_TRUE(ui.memoLines.isEmpty());
        EXPECT_TRUE(ui.unexpected.isEmpty());
        // A warning means the checks came before the question, which is then never asked. With no
        // warning, the question is asked and answered No.
        if (c.warning) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].kind, MessageKind::Warning);
            EXPECT_TRUE(c.warning(ui.messages[0].text)) << ui.messages[0].text.toStdString();
            EXPECT_TRUE(ui.questions.isEmpty());
        } else {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Avviare la conversione?")});
        }
    }
}

// A run that stops midway keeps the steps it finished; running again skips them and does
// the rest, without numbering the copies a second time.
TEST_P(UpgradeTest, CompletesARunBrokenMidway) {
    ArchiveForTest archive(GetParam());
    test::makeOldSnapshotLayout(archive.db());
    // Without the counter, step 5 creates it anew, so the masters are numbered 1, 2 and 3 rather
    // than from the old layout's counter.
    archive.execute(QStringLiteral("DROP SEQUENCE ID_SNAPSHOT_COUNTER"));
    // Another table refers to the old key, so its removal at step 8 fails.
    archive.execute(QStringLiteral("CREATE TABLE BLOCCO (ID INTEGER, "
                                   "CONSTRAINT FK_BLOCCO FOREIGN KEY (ID) REFERENCES CORVELANE_ORIG (ID))"));

    test::ScriptedInteraction first;
    first.answers = {true};
    EXPECT_FALSE(convert(archive.db(), first));
    ASSERT_EQ(first.messages.size(), 1u);
    EXPECT_EQ(first.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(first.messages[0].text.startsWith(QStringLiteral("Conversione fallita\n")))
        << first.messages[0].text.toStdString();
    QStringList firstLog = {at(QStringLiteral(" - Inizio"))};
    for (int step = 0; step < 8; ++step)
        firstLog << at(StepLines[step]);
    EXPECT_EQ(first.memoLines, firstLog);
    const QStringList numbered = {QStringLiteral("2|1|ORIGINALE"), QStringLiteral("5|2|ORIGINALE"),
                                  QStringLiteral("9|3|ORIGINALE")};
    EXPECT_EQ(masters(archive.db()), numbered) << "steps 1 to 7 stay done, the counter made anew";
    // Three cartons remain, so the orphan reset of step 7 stayed done.
    EXPECT_EQ(cartons(archive.db()).size(), 3);

    archive.execute(QStringLiteral("DROP TABLE BLOCCO"));
    test::ScriptedInteraction second;
    second.answers = {true};
    EXPECT_TRUE(convert(archive.db(), second));

    QStringList secondLog = {at(QStringLiteral(" - Inizio"))};
    // For steps 1 to 7, the step line is followed by its skip notice, numbered step + 1 because
    // the loop counts from 0. Steps 8 to 13 run.
    for (int step = 0; step < 13; ++step) {
        secondLog << at(StepLines[step]);
        if (step < 7)
            secondLog << at(QStringLiteral(" - Già eseguito, passo saltato (%1 di 13)").arg(step + 1));
    }
    secondLog << at(QStringLiteral(" - Fine"));
    EXPECT_EQ(second.memoLines, secondLog);
    EXPECT_EQ(second.messageTexts(), QStringList{QStringLiteral("Conversione completata")});
    // The numbers stay 1, 2 and 3 and the counter stays at 3, so step 6 was not repeated.
    EXPECT_EQ(masters(archive.db()), numbered);
    EXPECT_EQ(primaryKeys(archive.db()), UpgradedKeys);
    EXPECT_EQ(archive.scalar(QStringLiteral("SELECT GEN_ID(ID_SNAPSHOT_COUNTER, 0) FROM RDB$DATABASE")), 3);
}

// An archive whose last step is missing (as after a run that failed there) gets that step
// alone: the snapshot key and the NOT NULL rule already in place are not taken for old ones.
TEST_P(UpgradeTest, RunsOnlyTheMissingSteps) {
    ArchiveForTest archive(GetParam());
    test::makeOldSnapshotLayout(archive.db());
    test::ScriptedInteraction first;
    first.answers = {true};
    ASSERT_TRUE(convert(archive.db(), first));
    // Dropping only the carton key undoes step 13 alone.
    archive.execute(
        QStringLiteral("ALTER TABLE CORVELANE_COLLI_ORIG DROP CONSTRAINT CORVELANE_COLLI_ORIG_PK"));
    const QStringList before = everything(archive.db());

    test::ScriptedInteraction second;
    second.answers = {true};
    EXPECT_TRUE(convert(archive.db(), second));

    QStringList log = {at(QStringLiteral(" - Inizio"))};
    for (int step = 0; step < 13; ++step) {
        log << at(StepLines[step]);
        if (step < 12)
            log << at(QStringLiteral(" - Già eseguito, passo saltato (%1 di 13)").arg(step + 1));
    }
    log << at(QStringLiteral(" - Fine"));
    EXPECT_EQ(second.memoLines, log);
    EXPECT_EQ(primaryKeys(archive.db()), UpgradedKeys);
    QStringList after = everything(archive.db());
    // The only difference allowed is the carton key's constraint row, which step 13 puts back.
    after.removeAll(QStringLiteral("CORVELANE_COLLI_ORIG|CORVELANE_COLLI_ORIG_PK|PRIMARY KEY"));
    EXPECT_EQ(after, before) << "nothing else changed";
}

// Names the instances Embedded and Server instead of by their index.
INSTANTIATE_TEST_SUITE_P(Archive, UpgradeTest, ::testing::Values(Reach::Embedded, Reach::Server),
                         [](const ::testing::TestParamInfo<Reach>& reach) {
                             return reach.param == Reach::Embedded ? std::string("Embedded")
                                                                   : std::string("Server");
                         });

// A 2.5 server preselects and allows only 2.5. Versions 3 and 4 preselect and allow only 3. An
// empty version string preselects 3 and allows both.
TEST(UpgradeChoice, FollowsTheServerVersion) {
    const struct {
        const char* engine;
        FirebirdVersion preselected;
        bool allows25;
        bool allows3;
    } cases[] = {
        {"2.5.9", FirebirdVersion::V2_5, true, false},
        {"3.0.11", FirebirdVersion::V3, false, true},
        {"4.0.2", FirebirdVersion::V3, false, true},
        {"", FirebirdVersion::V3, true, true},
    };
    for (const auto& c : cases) {
        const QString engine = QString::fromLatin1(c.engine);
        EXPECT_EQ(TElabConversione::versionFor(engine), c.preselected) << c.engine;
        EXPECT_EQ(TElabConversione::suits(FirebirdVersion::V2_5, engine), c.allows25) << c.engine;
        EXPECT_EQ(TElabConversione::suits(FirebirdVersion::V3, engine), c.allows3) << c.engine;
    }
}
