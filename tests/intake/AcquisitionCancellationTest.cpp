/*
 * Tests AcquisitionCancellation, which removes every shipment acquired under one file name from
 * the main archive. Their cartons, orders, snapshot rows, contacts and customers no other file
 * uses go with them, and so do the demo depositor's matching pallets in the dispenser archive. The
 * fixture seeds both archives, and state() turns every affected table into key lists so that a
 * whole run can be compared with one expectation. The scripted ui records messages, questions and
 * the confirmation review, and hands out queued answers. Refusals, a failure in either archive and
 * a process killed between the two commit phases must each leave both archives alike.
 */
#include "intake/AcquisitionCancellation.h"

#include "frame/HostContextFactory.h"
#include "platform/db/DistributedTransaction.h"
#include "replica/ReplicaFilePallets.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/support/DatabaseQueries.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

using namespace corvelane;

namespace {

using Outcome = AcquisitionCancellation::Outcome;

// The acute accent is stored where a typed apostrophe is expected; the last single-process test
// stores "D´ANGELO" with it and cancels by typing "D'ANGELO".
const QString kAcute = QString(QChar(0x00B4));

// Three acquired files on the demo installation. File A has customers C1 (only its own) and
// C2, which file B shares; B also has C3 and one shipment already in the warehouse; file C
// has customer C4 alone; C9 belongs to no file. Every shipment has cartons, snapshot rows
// and contacts, some have orders, and the dispenser holds pallets of the demo's depositor
// for them, plus one pallet of another depositor under one of A's shipment numbers.
class Cancellation : public ::testing::Test {
protected:
    // With this global at "1" the file's contacts are deleted too, as the first test expects; the
    // apostrophe test sets it to "0" and the contacts stay.
    void SetUp() override {
        f.setGlobal(QStringLiteral("GenContattImportCorveLane"), QStringLiteral("1"));
        main = test::openDatabase(f.installation.mainArchive());
        dispenser = test::openDatabase(f.dispenserArchive());
        // Customer C2 is used by shipment 2 of A and shipment 3 of B, so cancelling A must keep
        // C2. Shipment 4 has TRASFERITOINDEPOTRIX set, which makes B refuse cancellation. Contact
        // 39 has no PRATICA and so belongs to no file.
        run(*main,
            "EXECUTE BLOCK AS BEGIN\n"
            "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'Solo A');\n"
            "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'A e B');\n"
            "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C3', 'Solo B');\n"
            "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C4', 'Solo C');\n"
            "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C9', 'Nessun file');\n"
            "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, CODICECLIENTE) VALUES (1, 'A', 101, 'C1');\n"
            "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, CODICECLIENTE) VALUES (2, 'A', 102, 'C2');\n"
            "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, CODICECLIENTE) VALUES (3, 'B', 201, 'C2');\n"
            "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, CODICECLIENTE, TRASFERITOINDEPOTRIX) "
            "VALUES (4, 'B', 202, 'C3', 1);\n"
            "INSERT INTO CORVELANE (ID, CORVELANE_NAME, PROG_NR, CODICECLIENTE) VALUES (5, 'C', 301, 'C4');\n"
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO) VALUES (1, 1);\n"
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO) VALUES (1, 2);\n"
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO) VALUES (2, 1);\n"
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO) VALUES (3, 1);\n"
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO) VALUES (4, 1);\n"
            "INSERT INTO CORVELANE_COLLI (ID_PRATICA, PROGRESSIVO) VALUES (5, 1);\n"
            "INSERT INTO CORVELANE_ORDINI (ID, IDPRATICA, ORDINE) VALUES (11, 1, 'O1');\n"
            "INSERT INTO CORVELANE_ORDINI (ID, IDPRATICA, ORDINE) VALUES (13, 3, 'O3');\n"
            "INSERT INTO CORVELANE_ORIG (ID_SNAPSHOT, ID, CORVELANE_NAME) VALUES (21, 1, 'A');\n"
            "INSERT INTO CORVELANE_ORIG (ID_SNAPSHOT, ID, CORVELANE_NAME) VALUES (22, 2, 'A');\n"
            "INSERT INTO CORVELANE_ORIG (ID_SNAPSHOT, ID, CORVELANE_NAME) VALUES (23, 3, 'B');\n"
            "INSERT INTO CORVELANE_ORIG (ID_SNAPSHOT, ID, CORVELANE_NAME) VALUES (25, 5, 'C');\n"
            "INSERT INTO CORVELANE_COLLI_ORIG (ID_SNAPSHOT, ID_PRATICA, PROGRESSIVO) VALUES (21, 1, 1);\n"
            "INSERT INTO CORVELANE_COLLI_ORIG (ID_SNAPSHOT, ID_PRATICA, PROGRESSIVO) VALUES (22, 2, 1);\n"
            "INSERT INTO CORVELANE_COLLI_ORIG (ID_SNAPSHOT, ID_PRATICA, PROGRESSIVO) VALUES (23, 3, 1);\n"
            "INSERT INTO CORVELANE_COLLI_ORIG (ID_SNAPSHOT, ID_PRATICA, PROGRESSIVO) VALUES (25, 5, 1);\n"
            "INSERT INTO CONTATT (CODICE, PRATICA) VALUES (31, 1);\n"
            "INSERT INTO CONTATT (CODICE, PRATICA) VALUES (32, 2);\n"
            "INSERT INTO CONTATT (CODICE, PRATICA) VALUES (33, 3);\n"
            "INSERT INTO CONTATT (CODICE, PRATICA) VALUES (35, 5);\n"
            "INSERT INTO CONTATT (CODICE, PRATICA) VALUES (39, NULL);\n"
            "END");
        // Each pallet's SHIPMENTNUMBER is the text of a PROG_NR. Pallet 49 repeats A's number 101
        // under depositor ALTRO, so matching must use the depositor as well as the number.
        // PALLET_R rows hang off their pallet and must go with it.
        run(*dispenser,
            "EXECUTE BLOCK AS BEGIN\n"
            "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (41, 'DEMO', '101');\n"
            "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (42, 'DEMO', '102');\n"
            "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (43, 'DEMO', '201');\n"
            "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (45, 'DEMO', '301');\n"
            "INSERT INTO PALLET_T (ID, DEPOSITANTE, SHIPMENTNUMBER) VALUES (49, 'ALTRO', '101');\n"
            "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (41, 411);\n"
            "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (41, 412);\n"
            "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (42, 421);\n"
            "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (43, 431);\n"
            "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (45, 451);\n"
            "INSERT INTO PALLET_R (ID_PALLET, ID_SEQUENZA) VALUES (49, 491);\n"
            "END");
    }

    static void run(fb::Attachment& database, const char* sql) {
        test::execute(database, QString::fromUtf8(sql));
    }

    // Returns the column's values, one per row, joined by spaces, with NULL shown as "-". An empty
    // table therefore gives an empty string.
    static QString column(fb::Attachment& database, const char* select) {
        fb::Transaction t(database);
        fb::Statement query(t, select);
        query.execute();
        QStringList values;
        while (query.fetch())
            values << query.optText(0).value_or(QStringLiteral("-"));
        return values.join(QLatin1Char(' '));
    }

    // Every row of every table the cancellation touches, by key.
    QStringList state() {
        // The order of these nine entries is the order the expected lists in the tests follow:
        // shipments, cartons, orders, snapshots, snapshot cartons, contacts, customers, pallets,
        // pallet rows.
        return {
            column(*main, "SELECT ID FROM CORVELANE ORDER BY ID"),
            column(*main, "SELECT ID_PRATICA || '/' || PROGRESSIVO FROM CORVELANE_COLLI ORDER BY 1"),
            column(*main, "SELECT ID FROM CORVELANE_ORDINI ORDER BY ID"),
            column(*main, "SELECT ID_SNAPSHOT FROM CORVELANE_ORIG ORDER BY 1"),
            column(*main, "SELECT ID_SNAPSHOT || '/' || ID_PRATICA FROM CORVELANE_COLLI_ORIG ORDER BY 1"),
            column(*main, "SELECT CODICE FROM CONTATT ORDER BY CODICE"),
            column(*main, "SELECT CODICE FROM CLIENTI ORDER BY CODICE"),
            column(*dispenser, "SELECT ID FROM PALLET_T ORDER BY ID"),
            column(*dispenser, "SELECT ID_SEQUENZA FROM PALLET_R ORDER BY ID_SEQUENZA"),
        };
    }

    Outcome cancel(const QString& fileNumber) {
        // A new AcquisitionCancellation is built for each call, sharing the fixture's context,
        // dispenser connection, scripted ui and pallet helper.
        return AcquisitionCancellation(*f.context, *dispenser, f.ui, pallets).run(fileNumber);
    }

    test::ConsoleFixture f;
    ReplicaFilePallets pallets;
    std::unique_ptr<fb::Attachment> main;
    std::unique_ptr<fb::Attachment> dispenser;
};

TEST_F(Cancellation, RemovesTheFileWithWhatOnlyItUsedAndLeavesTheOtherFiles) {
    // File A shares customer C2 with B, so the cancellation shows a review list instead of the
    // Yes/No question, and this queued answer confirms it.
    f.ui.reviewAnswers.push_back(true);
    EXPECT_EQ(cancel(QStringLiteral("A")), Outcome::Cancelled);

    ASSERT_EQ(f.ui.reviews.size(), 1u);
    EXPECT_EQ(f.ui.reviews[0].first, QStringLiteral("Conferma"));
    // The review names each other file that shares customers and how many it shares. Only B shares
    // one customer, C2, so the list has a single entry after the blank line.
    EXPECT_EQ(f.ui.reviews[0].second,
              (QStringList{
                  QStringLiteral("Attenzione: le spedizioni con l'Corvelane Name indicato fanno riferimento "
                                 "a codici clienti già usati in altre spedizioni acquisite con altri file"),
                  QStringLiteral("Eseguire comunque l'annullamento?"),
                  QStringLiteral("(I clienti coinvolti in altre spedizioni non potranno essere annullati)"),
                  QString(), QStringLiteral("Corvelane Name: \"B\", tot. cli. coinvolti: 1")}));
    EXPECT_TRUE(f.ui.questions.isEmpty());
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Annullamento effettuato")});

    // A's customer C1 goes, the shared C2 stays; B and C are untouched, as is the pallet of
    // the other depositor under A's shipment number 101.
    EXPECT_EQ(state(),
              (QStringList{QStringLiteral("3 4 5"), QStringLiteral("3/1 4/1 5/1"), QStringLiteral("13"),
                           QStringLiteral("23 25"), QStringLiteral("23/3 25/5"), QStringLiteral("33 35 39"),
                           QStringLiteral("C2 C3 C4 C9"), QStringLiteral("43 45 49"),
                           QStringLiteral("431 451 491")}));
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

TEST_F(Cancellation, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        QString fileNumber;
        // Queued only for cases that reach the Yes/No question, which is asked when no customer is
        // shared.
        std::optional<bool> answer;       // to the Yes/No question
        // Queued only for cases that reach the review list, which is shown when customers are
        // shared with another file.
        std::optional<bool> reviewAnswer; // to the confirmation list
        Outcome outcome;
        const char* message;
    };
    // Empty and over-long names and an unknown name stop before any question. B stops because
    // shipment 4 was already transferred. A reaches the review and C reaches the Yes/No question,
    // and both are answered No.
    const Case cases[] = {
        {"empty", QString(), {}, {}, Outcome::Empty, "Inserire un Corvelane Name"},
        {"unknown",
         QStringLiteral("Z"),
         {},
         {},
         Outcome::NotFound,
         "Non sono state trovate spedizioni con l'Corvelane Name indicato"},
        {"already transferred",
         QStringLiteral("B"),
         {},
         {},
         Outcome::AlreadyTransferred,
         "Ci sono 1 spedizioni già acquisite in Depotrix con l'Corvelane Name indicato"},
        {"No to the confirmation list", QStringLiteral("A"), {}, false, Outcome::Declined, nullptr},
        {"No to the question", QStringLiteral("C"), false, {}, Outcome::Declined, nullptr},
        {"longer than a File Number",
         QStringLiteral("C").repeated(21),
         {},
         {},
         Outcome::TooLong,
         "Il Corvelane Name indicato supera i 20 caratteri"},
    };
    // One snapshot taken before all cases: each case must leave every table exactly as seeded.
    const QStringList before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages and questions are cleared for each case, so the expectations below see only
        // this case's output; reviews are not cleared.
        f.ui.messages.clear();
        f.ui.questions.clear();
        // An answer is queued only where the case expects a prompt, so no leftover answer is there
        // for a later case to consume.
        if (c.answer)
            f.ui.answers.push_back(*c.answer);
        if (c.reviewAnswer)
            f.ui.reviewAnswers.push_back(*c.reviewAnswer);
        EXPECT_EQ(cancel(c.fileNumber), c.outcome);
        EXPECT_EQ(f.ui.messageTexts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        // Every refusal is reported as a warning, never as an error.
        for (const auto& shown : f.ui.messages)
            EXPECT_EQ(shown.kind, MessageKind::Warning);
        if (c.answer) {
            EXPECT_EQ(f.ui.questions,
                      QStringList{QStringLiteral(
                          "Annullare le spedizioni acquisite con l'Corvelane Name indicato?")});
        }
        EXPECT_EQ(state(), before);
    }
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

TEST_F(Cancellation, ATypedApostropheMatchesTheStoredAccent) {
    // Without generated contacts the contacts of the file stay.
    f.setGlobal(QStringLiteral("GenContattImportCorveLane"), QStringLiteral("0"));
    {
        // Renaming shipment 5, the only shipment of file C, in its own committed transaction makes
        // the stored name carry the accent before the cancellation reads it.
        fb::Transaction t(*main);
        fb::Statement rename(t, "UPDATE CORVELANE SET CORVELANE_NAME = :NAME WHERE ID = 5");
        rename.set("NAME", QStringLiteral("D") + kAcute + QStringLiteral("ANGELO")).execute();
        t.commit();
    }
    // C shares no customer with another file, so it gets the Yes/No question, answered Yes here.
    f.ui.answers.push_back(true);
    EXPECT_EQ(cancel(QStringLiteral("D'ANGELO")), Outcome::Cancelled);
    EXPECT_EQ(column(*main, "SELECT ID FROM CORVELANE ORDER BY ID"), QStringLiteral("1 2 3 4"));
    // Contact 35 of shipment 5 stays because the global was just set to "0"; C4, pallet 45 and
    // shipment 5 are gone.
    EXPECT_EQ(column(*main, "SELECT CODICE FROM CONTATT ORDER BY CODICE"), QStringLiteral("31 32 33 35 39"));
    EXPECT_EQ(column(*main, "SELECT CODICE FROM CLIENTI ORDER BY CODICE"), QStringLiteral("C1 C2 C3 C9"));
    EXPECT_EQ(column(*dispenser, "SELECT ID FROM PALLET_T ORDER BY ID"), QStringLiteral("41 42 43 49"));
}

TEST_F(Cancellation, AFailureInEitherArchiveLeavesBothAsTheyWere) {
    struct Case {
        const char* name;
        fb::Attachment* database;
        const char* trigger;
        QString message;
    };
    // Each case makes deletion fail in one archive only. The message prefix tells which archive
    // failed, and the unchanged state shows the other archive's deletions were not kept either.
    const Case cases[] = {
        {"main archive", main.get(),
         "CREATE TRIGGER NO_DELETE FOR CORVELANE_ORDINI BEFORE DELETE AS BEGIN EXCEPTION NO_DELETE; END",
         QStringLiteral("Errore interno durante l'annullamento\n")},
        {"dispenser archive", dispenser.get(),
         "CREATE TRIGGER NO_DELETE FOR PALLET_T BEFORE DELETE AS BEGIN EXCEPTION NO_DELETE; END",
         QStringLiteral(
             "Errore interno durante l'annullamento dei pallet collegati alle spedizioni con l'Corvelane "
             "Name indicato:\n")},
    };
    const QStringList before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The exception must exist before the trigger that raises it can be created. Both are
        // dropped at the end of the case so the next case runs on clean archives.
        run(*c.database, "CREATE EXCEPTION NO_DELETE 'cancellazione vietata'");
        run(*c.database, c.trigger);
        f.ui.messages.clear();
        // File A needs the review list before any deletion happens, so a Yes is queued each time
        // to reach the failing delete.
        f.ui.reviewAnswers.push_back(true);
        EXPECT_EQ(cancel(QStringLiteral("A")), Outcome::Failed);
        ASSERT_EQ(f.ui.messages.size(), 1u);
        EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Error);
        EXPECT_TRUE(f.ui.messages[0].text.startsWith(c.message)) << f.ui.messages[0].text.toStdString();
        // The database exception's own text is carried into the error message after the prefix.
        EXPECT_TRUE(f.ui.messages[0].text.contains(QStringLiteral("cancellazione vietata")));
        EXPECT_EQ(state(), before);
        run(*c.database, "DROP TRIGGER NO_DELETE");
        run(*c.database, "DROP EXCEPTION NO_DELETE");
    }

    // Without the dispenser archive the pallets could not follow: nothing is asked or deleted.
    fb::Attachment unconnected;
    f.ui.messages.clear();
    const std::size_t reviews = f.ui.reviews.size();
    EXPECT_EQ(AcquisitionCancellation(*f.context, unconnected, f.ui, pallets).run(QStringLiteral("A")),
              Outcome::Failed);
    EXPECT_EQ(f.ui.messageTexts(),
              QStringList{
                  QStringLiteral("Errore interno durante l'annullamento dei pallet collegati alle spedizioni "
                                 "con l'Corvelane Name indicato:\nArchivio dispenser non collegato")});
    EXPECT_EQ(f.ui.reviews.size(), reviews);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
}

// The cancellation of file C in a process of its own, on the installation CORVELANE_HOME
// names, killed once both archives have prepared their part and before either commits.
TEST(CancellationCrash, DISABLED_DiesBetweenTheTwoPhases) {
    const QString home = qEnvironmentVariable("CORVELANE_HOME");
    ASSERT_FALSE(home.isEmpty());
    test::ScriptedInteraction ui;
    // File C gets the Yes/No question, so one Yes is enough to reach the commit.
    ui.answers.push_back(true);
    const auto context = createHostContext(ui, 1, true);
    const auto dispenser = test::openDatabase(DemoInstallation(home).dispenserArchive());
    ReplicaFilePallets pallets;
    // The hook runs after both archives have prepared. SIGKILL ends the process at once, so
    // neither archive commits and no cleanup code runs.
    fb::DistributedTransaction::setAfterPrepare([] { ::raise(SIGKILL); });
    AcquisitionCancellation(*context, *dispenser, ui, pallets).run(QStringLiteral("C"));
    // Reached only if the kill did not happen, and then the messages shown are reported.
    FAIL() << "still alive after the commit: " << ui.messageTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(Cancellation, AProcessDyingBetweenTheTwoPhasesLeavesBothArchivesAlike) {
    const QStringList before = state();
    // The parent's connections are released before the child works on the same archives, and new
    // ones are opened after it dies.
    main.reset();
    dispenser.reset();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child reads CORVELANE_HOME, so it works on this fixture's installation and seeded data.
    environment.insert(QStringLiteral("CORVELANE_HOME"), f.installation.home());
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(CORVELANE_BINARY_DIR "/bin/corvelane_intake_tests"),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=CancellationCrash.DISABLED_DiesBetweenTheTwoPhases")});
    // Waits up to 60 seconds. CrashExit shows the child died from the signal rather than
    // returning; on failure its output is printed.
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

    // The next connection settles both parts alike: nothing had committed, so both archives
    // still hold the file, and cancelling it again removes it from both.
    main = test::openDatabase(f.installation.mainArchive());
    dispenser = test::openDatabase(f.dispenserArchive());
    // Nothing had committed in either archive, so both still match the snapshot taken before the
    // child ran.
    EXPECT_EQ(state(), before);
    f.ui.answers.push_back(true);
    // A second cancellation of C on the recovered archives must now succeed and remove shipment 5
    // and pallet 45 from both.
    EXPECT_EQ(cancel(QStringLiteral("C")), Outcome::Cancelled);
    EXPECT_EQ(column(*main, "SELECT ID FROM CORVELANE ORDER BY ID"), QStringLiteral("1 2 3 4"));
    EXPECT_EQ(column(*dispenser, "SELECT ID FROM PALLET_T ORDER BY ID"), QStringLiteral("41 42 43 49"));
}

} // namespace
