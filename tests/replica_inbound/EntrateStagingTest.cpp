/*
 * Runs the copy of replica receipts into the main archive's CORVELANEENTRATEREPLICA table against
 * each ODBC peer. It checks which receipts are counted, how their values are converted, that each
 * copied receipt gets c22_fltrasfhost set on the replica, and that a second run copies nothing
 * again. It also checks what a refused flag, a declined confirmation, a failed commit and a
 * missing connection parameter each leave behind. run() queues the answer to the confirmation
 * question first, because the staging asks it before copying.
 */
#include "replica/inbound/EntrateReplicaStaging.h"

#include "tests/replica_inbound/ReceiptFixture.h"
#include "tests/support/DatabaseQueries.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

// Reads back every staged column in ID_EXPORTED_RECORD order. The expected strings show the
// columns separated by '|', with '-' for empty values.
const char* kStagedRows =
    "SELECT ID_EXPORTED_RECORD, DEPOSITORLINE, RPTINNR, RPTINDATE, INBOUNDTYPE, SENDERNAMECODE, "
    "SENDERNAME, NUMORDRETURNNR, DOCTRANSPORTREF, DOCTRANSPORTREF2, CRTSDOCS, BCZELKO, ITEMCODE, "
    "BCCUSTOMER, EXTRAINFO1, RESERVATION, \"STATUS\", \"ROW_NUMBER\", ID_EXPORTED_DOCUMENT, "
    "OPERATORE, ID_DOC_ENTRATA_DEPOTRIX FROM CORVELANEENTRATEREPLICA ORDER BY ID_EXPORTED_RECORD";

class Staging : public ::testing::TestWithParam<OdbcPeer> {
protected:
    void SetUp() override {
        if (!OdbcDatabase::available(GetParam()))
            GTEST_SKIP() << "no " << peerName(GetParam()).toStdString() << " peer";
        // The fixture is built after the availability check, because its constructor creates the
        // replica table on the peer.
        f = std::make_unique<ReceiptFixture>(GetParam());
        // Two rows to copy, one with every conversion; the others are not the company's, not
        // the prefix's, already transferred or without a carton at all.
        Receipt full;
        full.idpch = 11;
        full.pallet = "KT0001";
        full.customerBarcode = "CUST-1";
        f->addReceipt(full);
        // Fills the source columns that receipt 11 needs to exercise every conversion. The 40 Ks
        // are longer than the staged column keeps.
        f->onReplica(
            QStringLiteral("UPDATE %1 SET c22_chiaveforn1 = '%2', c22_dtconsegna = '2026-12-09 15:30:00', "
                           "c22_numcontainer = 'CONTAINER-0123456789XYZ', c22_schemaconfezionamentoIT = "
                           "'ABCDEF', c22_rlr_flprodriservabile = 'SI', c22_cqdescr = 'OK', c22_numriga = 3 "
                           "WHERE VW_idpch = 11")
                .arg(f->view(), QString(40, QLatin1Char('K'))));
        Receipt odd;
        odd.idpch = 12;
        odd.pallet = "KT0002";
        odd.numDDA = "x";
        odd.idraggpch = "x";
        // A flag of 0 still counts as not yet transferred, so receipt 12 is copied just like one
        // with a null flag.
        odd.transferred = 0;
        f->addReceipt(odd);
        Receipt noPallet;
        noPallet.idpch = 13;
        f->addReceipt(noPallet);
        Receipt otherCompany;
        otherCompany.idpch = 14;
        otherCompany.company = "ALTRA";
        otherCompany.pallet = "KT0004";
        f->addReceipt(otherCompany);
        Receipt done;
        done.idpch = 15;
        done.pallet = "KT0005";
        done.transferred = 1;
        f->addReceipt(done);
        Receipt otherPrefix;
        otherPrefix.idpch = 16;
        otherPrefix.pallet = "XX0006";
        f->addReceipt(otherPrefix);
    }

    EntrateStagingResult run(bool yes = true) {
        // The answer is queued before the run, because the staging asks its question during the
        // run.
        f->ui.answers.push_back(yes);
        return EntrateReplicaStaging(*f->dataModule, f->ui).run();
    }

    std::unique_ptr<ReceiptFixture> f;
};

TEST_P(Staging, CopiesWhatItCountsOnceAndFlagsIt) {
    const EntrateStagingResult first = run();
    EXPECT_EQ(first.outcome, EntrateStagingResult::Outcome::Staged);
    EXPECT_EQ(f->ui.questions, QStringList{"Trovati 2 nuovi record da importare, procedo all'acquisizione?"});
    EXPECT_EQ(f->ui.messageTexts(), QStringList{"Operazione completata"});
    EXPECT_EQ(
        rows(f->mainArchive(), QString::fromLatin1(kStagedRows)),
        (QStringList{
            "11|SOC|R1|2026-12-10 00:00:00|F|S1|Fornitore Uno|" + QString(35, QLatin1Char('K')) +
                "|09/12/2026|CONTAINER-0123456789|2|KT0001|DEMOPROD01|CUST-1|ABCD|S|OK|3|500|1|-",
            "12|SOC|R1|2026-12-10 00:00:00|F|S1|Fornitore Uno|-|-|-|-|KT0002|DEMOPROD01|-|-|-|-|-|0|1|-"}));
    // Only the copied receipts get the flag: 13, 14 and 16 stay null, and 15 was already 1.
    EXPECT_EQ(f->replicaColumn(QStringLiteral("c22_fltrasfhost")),
              (QStringList{"11=1", "12=1", "13=-", "14=-", "15=1", "16=-"}));

    f->ui.questions.clear();
    const EntrateStagingResult second = run();
    // Flagged receipts are no longer counted, so nothing is copied and the table keeps its two
    // rows.
    EXPECT_EQ(f->ui.questions, QStringList{"Trovati 0 nuovi record da importare, procedo all'acquisizione?"});
    EXPECT_EQ(second.staged, 0);
    EXPECT_EQ(count(f->mainArchive(), QStringLiteral("CORVELANEENTRATEREPLICA")), 2);
}

TEST_P(Staging, ARefusedFlagIsStagedOnceAndSetByTheNextRun) {
    // The replica trigger refuses the flag update for receipt 12 only.
    f->refuseFlag(12);
    const EntrateStagingResult first = run();
    // Both rows are still copied: the refused flag is reported in a message but does not stop the
    // run.
    EXPECT_EQ(first.staged, 2);
    ASSERT_EQ(f->ui.messages.size(), 2u);
    EXPECT_TRUE(f->ui.messages[0].text.startsWith(
        QStringLiteral("Impossibile inserire riga vedere file error_insert_log.txt ")));
    EXPECT_TRUE(f->ui.messages[0].text.contains(QStringLiteral("flag refused")));
    // Receipt 12 keeps its 0, so the next run finds it again.
    EXPECT_EQ(f->replicaColumn(QStringLiteral("c22_fltrasfhost")).mid(0, 2), (QStringList{"11=1", "12=0"}));

    // The log holds the statement and its value, never the connection string.
    QFile log(EntrateReplicaStaging(*f->dataModule, f->ui).logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    const QStringList lines = logged.split(QLatin1Char('\n'));
    // The driver's message may take more than one line.
    const qsizetype sql = lines.indexOf(
        QStringLiteral("SQL: UPDATE %1 SET c22_fltrasfhost = 1 WHERE VW_idpch = ?").arg(f->view()));
    // The index must be greater than zero because the error text comes first and may take several
    // lines before the statement.
    ASSERT_GT(sql, 0) << logged.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Error: ")));
    // The parameter block follows the statement, and a line of 36 dashes closes the entry.
    EXPECT_EQ(lines.mid(sql + 1, 3),
              (QStringList{"Parameters:", "  VW_idpch = 12", QString(36, QLatin1Char('-'))}));
    // Checked only when there is a password, since every text contains the empty string.
    if (!f->replica->password().isEmpty()) {
        EXPECT_FALSE(logged.contains(f->replica->password()));
    }

    f->allowFlags();
    f->ui.questions.clear();
    f->ui.messages.clear();
    const EntrateStagingResult second = run();
    // The count announces only what is still to copy; the row already staged is only flagged.
    EXPECT_EQ(f->ui.questions, QStringList{"Trovati 1 nuovi record da importare, procedo all'acquisizione?"});
    // Receipt 12 is already staged, so it is only flagged and not copied again; the table still
    // holds two rows.
    EXPECT_EQ(second.staged, 0);
    EXPECT_EQ(second.flagged, 1);
    EXPECT_EQ(count(f->mainArchive(), QStringLiteral("CORVELANEENTRATEREPLICA")), 2);
    EXPECT_EQ(f->replicaColumn(QStringLiteral("c22_fltrasfhost")).mid(0, 2), (QStringList{"11=1", "12=1"}));
}

INSTANTIATE_TEST_SUITE_P(Peers, Staging, ::testing::Values(OdbcPeer::Sqlite, OdbcPeer::PostgreSql),
                         [](const auto& param) { return peerName(param.param).toStdString(); });

TEST(StagingFailures, AFailedCommitFlagsNothingAndADeclinedRunCopiesNothing) {
    ReceiptFixture f;
    Receipt r;
    r.idpch = 21;
    r.pallet = "KT0021";
    r.number = "BOOM";
    f.addReceipt(r);
    // The main archive refuses to commit a staged "BOOM" receipt.
    execute(f.mainArchive(), QStringLiteral("CREATE EXCEPTION STAGING_REFUSED 'staging refused'"));
    execute(f.mainArchive(),
            QStringLiteral("CREATE TRIGGER REFUSE_STAGING ON TRANSACTION COMMIT AS BEGIN "
                           "IF (EXISTS (SELECT 1 FROM CORVELANEENTRATEREPLICA WHERE RPTINNR = 'BOOM')) "
                           "THEN EXCEPTION STAGING_REFUSED; END"));
    // Database triggers are read when a connection is made: the user's context connects again.
    f.dataModule.reset();
    f.context = f.installation.openContext(f.ui);
    f.dataModule = std::make_unique<TDataModuleCorvelane>(*f.context, f.clock);

    // A declined question stops the run before anything is copied.
    f.ui.answers.push_back(false);
    EXPECT_EQ(EntrateReplicaStaging(*f.dataModule, f.ui).run().outcome,
              EntrateStagingResult::Outcome::Declined);

    f.ui.answers.push_back(true);
    const EntrateStagingResult failed = EntrateReplicaStaging(*f.dataModule, f.ui).run();
    EXPECT_EQ(failed.outcome, EntrateStagingResult::Outcome::Failed);
    EXPECT_TRUE(f.ui.messageTexts().constLast().contains(QStringLiteral("staging refused")));
    // After the failed commit no staged row remains and receipt 21's flag stays null, so nothing
    // is marked transferred without being stored.
    EXPECT_EQ(count(f.mainArchive(), QStringLiteral("CORVELANEENTRATEREPLICA")), 0);
    EXPECT_EQ(f.replicaColumn(QStringLiteral("c22_fltrasfhost")), QStringList{"21=-"});

    // With the connection parameter empty, the run throws instead of reporting through the UI.
    f.context->SettaValoreMTabX(QStringLiteral("ParametroConnReplicaInput"), QString(), false);
    try {
        EntrateReplicaStaging(*f.dataModule, f.ui).run();
        ADD_FAILURE() << "ran without a connection";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Manca il parametro ParametroConnReplicaInput");
    }
}

} // namespace
