/*
 * Exercises QuerciaExport on the demo installation seeded by QuerciaFixture. refresh loads the
 * preview for a view option and rowOf finds a row by its identifier. esporta(row) asks the
 * scripted UI for confirmation, writes a semicolon-separated file named after the identifier into
 * the Quercia folder, and marks that identifier's DATI_SPEDIZ rows. The tests pin down the exact
 * bytes of the file, the preview for each option, and how filePath flattens an identifier into one
 * file name. They also cover the refusals and failures that leave the earlier file and the
 * statuses untouched. Each test calls refresh before rowOf, and sets f.ui.answers before any
 * esporta that reaches the question.
 */
#include "replica/QuerciaExport.h"

#include "tests/replica/QuerciaFixture.h"
#include "tests/support/PrintTo.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;
using Outcome = QuerciaExportResult::Outcome;

namespace {

// Returns the file's bytes, or the marker "<missing>" when the file cannot be opened, so a
// comparison against expected content fails readably instead of matching an empty file.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE inside a void helper returns only from this helper; the calling test carries on
// after the fatal failure is recorded.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The header every export starts with, terminated by CR LF; each expected file below is this line
// plus one data line per exported size.
const QByteArray kHeader =
    "FILE NR;FILE DATA;CLIENTDEP;SHIPMENT NR;CLI ORDER NR.;CLI ORDER DATE;ORDER SHIP DATE;MATCH PRIORITY;"
    "RESERVATION;FT NR DOC;STYLE;FABRIC;COLOR;SIZE;DESCRIPTION;BARCODE;PAIRS Q.TY;CUSTOMER NAME;"
    "DELIVERY ADDRESS NAME;DAN CODE;ADDRESS;POST CODE;CITY;PROVINCE;COUNTRY;PHONE;EMAIL;REF PERSON;TOT_COD;"
    "CURRENCY;Instal1;Date1;Instal2;Date2;Instal3;Date3;INSURANCE VALUE SHIP;ALL RISK;Tel;Priority ship;"
    "TD1030;DELIV appoint;SERVICES;Notes;TOT QTY SHIPMENT;EXTRA REF ORD\r\n";

} // namespace

// The file of "Q/1" byte for byte: one line per size of one item of one note, the line
// without article or size left out but counted in the note's total, the customer name from
// the consignee when the note has no invoice holder, values on one line and without ";",
// Windows-1252. Only "Q/1" is marked processed.
TEST(QuerciaExport, WritesTheNotesOfAnIdentifierAndMarksIt) {
    test::QuerciaFixture f;
    QuerciaExport quercia(f.dataModule, f.ui);
    // rowOf and esporta work on the rows of the last refresh, so refresh must come first;
    // NotProcessed includes Q/1.
    quercia.refresh(QuerciaView::NotProcessed);
    const int row = quercia.rowOf(QStringLiteral("Q/1"));
    ASSERT_GE(row, 0);
    // One scripted answer: yes to the single confirmation question, whose text is checked below.
    f.ui.answers = {true};
    const QuerciaExportResult result = quercia.esporta(row);
    ASSERT_EQ(result.outcome, Outcome::Written) << result.message.toStdString();
    // "Q/1" becomes "Q_1.csv": the slash is replaced so the identifier cannot name a subfolder.
    const QString path = f.folder() + QStringLiteral("Q_1.csv");
    EXPECT_EQ(result.path, path);
    // The question embeds the path with native separators and uses CR as its line break.
    EXPECT_EQ(f.ui.questions, QStringList{QStringLiteral("Generare il file\r\"%1\"\re importarlo nel CRM?")
                                              .arg(QDir::toNativeSeparators(path))});
    EXPECT_TRUE(f.ui.messages.empty()) << f.ui.messageTexts().join('|').toStdString();

    // Note 101's two size-38 lines (2 + 1) make one line of 3, and size 39 keeps 1,5 with a
    // decimal comma. The line without article is left out, yet the total column still reads 8,5 =
    // 2 + 1.5 + 1 + 4. Note 102 totals 3 (B2's 2 plus the sizeless line's 1). The ";" of "Rossi;
    // Figli" turns into ",", and the CR LF of the description turns into a space. "Via Roma  " and
    // "12" join into "Via Roma 12". Note 102 takes its customer name from its invoice holder H1,
    // and its NOTE1 line feed becomes a space.
    const QByteArray expected =
        kHeader +
        "Q/1;10/03/2024;DEP;101;R1;;;;;;STY1;;NERO;38;Scarpa uomo;BC381;3;Rossi, Figli;Rossi, Figli;C1;"
        "Via Roma 12;20121;Milano;MI;IT;02123;a@b.it;;25,5;EUR;;;;;;;150,5;1;;;;;;abc;8,5;7-2024\r\n"
        "Q/1;10/03/2024;DEP;101;R1;;;;;;STY1;;NERO;39;Scarpa uomo;BC391;1,5;Rossi, Figli;Rossi, Figli;C1;"
        "Via Roma 12;20121;Milano;MI;IT;02123;a@b.it;;25,5;EUR;;;;;;;150,5;1;;;;;;abc;8,5;7-2024\r\n"
        "Q/1;10/03/2024;DEP;102;R2;;;;;;STY2;;BLU;M;Borsa;BCM;2;Holding SpA;Verdi Srl;C2;"
        "Corso Italia 5;47121;Forl\xEC;FC;IT;;;;;;;;;;;;0;;;;;;;Piano 2 citofono;3;8-2024\r\n";
    // Compared as Latin-1 text so a mismatch prints readably; the accented city name must be a
    // single byte in the file.
    EXPECT_EQ(QString::fromLatin1(readAll(path)), QString::fromLatin1(expected));
    // lines counts data lines only, so the header is not included.
    EXPECT_EQ(result.lines, 3);
    // Each entry is ID|IDENTIFICATIVO_EXPORT|STATUS_ELAB: both rows of Q/1 go to 1, Q2 stays at 0
    // and Q3 was already 1.
    EXPECT_EQ(f.statuses(), (QStringList{"1|Q/1|1", "2|Q/1|1", "3|Q2|0", "4|Q3|1"}));
    // The folder holds just the one file, with nothing left beside it.
    EXPECT_EQ(QDir(f.folder()).entryList(QDir::Files), QStringList{QStringLiteral("Q_1.csv")});
}

// NotProcessed lists Q/1, whose STATUS_ELAB is NULL, and Q2, whose status is 0, so both count as
// not processed. Q/1 appears once although two rows carry it.
TEST(QuerciaExport, ThePreviewListsTheIdentifiersOfTheOption) {
    test::QuerciaFixture f;
    QuerciaExport quercia(f.dataModule, f.ui);
    const struct {
        QuerciaView view;
        QStringList identifiers;
    } cases[] = {
        {QuerciaView::NotProcessed, {"Q/1", "Q2"}},
        {QuerciaView::All, {"Q/1", "Q2", "Q3"}},
        {QuerciaView::Processed, {"Q3"}},
    };
    for (const auto& c : cases) {
        quercia.refresh(c.view);
        QStringList identifiers;
        // identifier is optional; "-" stands for a row without one, so such a row still shows up
        // in the comparison.
        for (const QuerciaPreviewRow& row : quercia.rows())
            identifiers << row.identifier.value_or(QStringLiteral("-"));
        EXPECT_EQ(identifiers, c.identifiers) << int(c.view);
    }
    // Row 0 of All is Q/1; its date is shown in the dd/MM/yyyy form set by the fixture's Formats.
    quercia.refresh(QuerciaView::All);
    ASSERT_FALSE(quercia.rows().empty());
    EXPECT_EQ(quercia.rows()[0].date, QStringLiteral("10/03/2024"));
    EXPECT_EQ(quercia.rows()[0].subject, QStringLiteral("DEP"));
}

TEST(QuerciaExport, TheFileNameStaysInTheFolder) {
    const struct {
        const char* folder;
        const char* identifier;
        const char* path;
    } cases[] = {
        {"/q/", "A/B", "/q/A_B.csv"},
        {"/q", "A/B:C*", "/q/A_B_C_.csv"},
        {"/q/", "..\\x?\"<>|", "/q/.._x_____.csv"},
        {"/q/", "../../etc", "/q/.._.._etc.csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuerciaExport::filePath(QLatin1String(c.folder), QLatin1String(c.identifier)),
                  QLatin1String(c.path))
            << c.identifier;
}

// What stops "Esporta" before anything is written, and what it leaves when it fails.
TEST(QuerciaExport, RefusesAndFailsWithoutChangingWhatWasThere) {
    test::QuerciaFixture f;
    // Adds a DATI_SPEDIZ row with no identifier that is not processed, so the preview gains a
    // third row.
    f.sql(QStringLiteral("INSERT INTO DATI_SPEDIZ (ID, ID_DOC, DATA_EXPORT) VALUES (9, 103, '2024-01-01')"));
    QuerciaExport quercia(f.dataModule, f.ui);
    quercia.refresh(QuerciaView::NotProcessed);
    ASSERT_EQ(quercia.rows().size(), 3u);
    ASSERT_FALSE(quercia.rows()[0].identifier.has_value()); // NULLs sort first

    const struct {
        int row;
        const char* message;
    } refusals[] = {
        {-1, "Nessun record selezionato"},
        {0, "Il record selezionato non ha un identificativo export"},
    };
    // Row -1 means nothing is selected and row 0 is the row without an identifier. Both are
    // refused with one message each, before any question is asked.
    for (const auto& r : refusals) {
        f.ui.messages.clear();
        EXPECT_EQ(quercia.esporta(r.row).outcome, Outcome::Refused);
        EXPECT_EQ(f.ui.messageTexts(), QStringList{QString::fromUtf8(r.message)});
    }
    EXPECT_TRUE(f.ui.questions.isEmpty());

    const QString path = f.folder() + QStringLiteral("Q_1.csv");
    // A previous file at the target path; every failure below must leave these bytes as they were.
    const QByteArray earlier = "an earlier export\r\n";
    writeAll(path, earlier);
    const QStringList statuses = f.statuses();
    const int row = quercia.rowOf(QStringLiteral("Q/1"));

    // Declined.
    f.ui.answers = {false};
    // Declining the question writes nothing.
    EXPECT_EQ(quercia.esporta(row).outcome, Outcome::Declined);
    EXPECT_EQ(readAll(path), earlier);

    // The detail query fails once it reads an item of size 39.
    f.sql(QStringLiteral("ALTER TABLE ANAMAG ADD FAILING COMPUTED BY "
                         "(IIF(ESTENSIONE = '39', CAST(1 / 0 AS VARCHAR(5)), 'ok'))"));
    // CODICE2 is renamed and re-added as a computed column that includes FAILING. The barcode the
    // export reads therefore divides by zero on the size-39 row only.
    f.sql(QStringLiteral("ALTER TABLE ANAMAG ALTER COLUMN CODICE2 TO CODICE2_STORED"));
    f.sql(QStringLiteral("ALTER TABLE ANAMAG ADD CODICE2 COMPUTED BY (CODICE2_STORED || FAILING)"));
    f.ui.messages.clear();
    f.ui.answers = {true};
    QuerciaExportResult failed = quercia.esporta(row);
    EXPECT_EQ(failed.outcome, Outcome::Failed);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Error);
    // Neither the earlier file nor the statuses change, and no second file is left in the folder.
    EXPECT_EQ(readAll(path), earlier);
    EXPECT_EQ(f.statuses(), statuses);
    EXPECT_EQ(QDir(f.folder()).entryList(QDir::Files), QStringList{QStringLiteral("Q_1.csv")});

    // The folder went away while the form was open.
    QDir(f.folder()).removeRecursively();
    f.ui.messages.clear();
    f.ui.answers = {true};
    failed = quercia.esporta(quercia.rowOf(QStringLiteral("Q2")));
    EXPECT_EQ(failed.outcome, Outcome::Failed);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_TRUE(f.ui.messages[0].text.startsWith(
        QStringLiteral("Impossibile scrivere il file \"%1\":\r")
            .arg(QDir::toNativeSeparators(f.folder() + QStringLiteral("Q2.csv")))))
        << f.ui.messages[0].text.toStdString();
    EXPECT_EQ(f.statuses(), statuses);
}

// A status update the database refuses: the file is there all the same, and says so.
TEST(QuerciaExport, AFailedStatusUpdateLeavesTheFile) {
    test::QuerciaFixture f;
    // The trigger raises on every update of DATI_SPEDIZ, so the status step fails only after the
    // file has been written.
    f.sql(QStringLiteral("CREATE EXCEPTION E_STATO_BLOCCATO 'stato bloccato'"));
    f.sql(QStringLiteral("CREATE TRIGGER DATI_SPEDIZ_BLOCCO FOR DATI_SPEDIZ BEFORE UPDATE AS "
                         "BEGIN EXCEPTION E_STATO_BLOCCATO; END"));
    QuerciaExport quercia(f.dataModule, f.ui);
    quercia.refresh(QuerciaView::NotProcessed);
    const QStringList statuses = f.statuses();
    f.ui.answers = {true};
    const QuerciaExportResult result = quercia.esporta(quercia.rowOf(QStringLiteral("Q2")));
    EXPECT_EQ(result.outcome, Outcome::StatusFailed);
    // StatusFailed still counts as a written file.
    EXPECT_TRUE(result.fileWritten());
    ASSERT_EQ(f.ui.messages.size(), 1u);
    const QString& text = f.ui.messages[0].text;
    // The message has three parts: a title line, the database's own text, and a closing note that
    // the file was exported all the same.
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Errore interno durante l'aggiornamento dello status dettagli spedizione\r")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("stato bloccato"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\rIl file risulta essere comunque esportato")));
    // Q2's note 103 has no order reference, no amounts, no notes and no invoice holder. Those
    // columns stay empty, and the customer name comes from the consignee, Verdi Srl.
    EXPECT_EQ(readAll(f.folder() + QStringLiteral("Q2.csv")),
              kHeader + "Q2;11/03/2024;DEP;103;;;;;;;STY2;;BLU;M;Borsa;BCM;5;Verdi Srl;Verdi Srl;C2;"
                        "Corso Italia 5;47121;Forl\xEC;FC;IT;;;;;;;;;;;;;;;;;;;;5;9-2024\r\n");
    EXPECT_EQ(f.statuses(), statuses);
}
