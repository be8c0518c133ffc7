/*
 * Drives TUnionePDF, which takes each selected shipment of a file number, looks up a delivery note
 * and a packing list by the shipment's Extra Ref. Ord., and places their merge, or one of them
 * alone, in another folder. The fixture makes both folders under the installation home and builds
 * a configuration for the local QPDF program. Its path helpers derive every name from a reference,
 * so R1 gives doubles/01R1.pdf, doubles/PL_01R1.pdf and lists/01R1.pdf. Tests queue answers in
 * f.ui, run the operation through OperationRunner or the form's button, and check the questions,
 * memo lines, messages and the files left in lists.
 */
#include "services/PdfMergeFacade.h"
#include "tests/settings/PrintTools.h"
#include "tests/support/LoopbackHttpPeer.h"
#include "tests/support/PdfFixtures.h"
#include "tests/warehouse/WarehouseFixture.h"
#include "warehouse/OperationRunner.h"
#include "warehouse/ui/TrasfRapidoForm.h"
#include "warehouse/UnionePDF.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using Outcome = OperationResult::Outcome;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal only to
// empty contents.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct PdfPairing : ::testing::Test {
    // Declared before doubles and lists because members initialize in declaration order, and
    // folder() reads f.installation.
    WarehouseFixture f;
    // Folders whose names hold blanks, as client folders do.
    QString doubles = folder(QStringLiteral("pdf doppi/"));
    QString lists = folder(QStringLiteral("packing list/"));

    // Creates the folder and any missing parents under the installation home, and returns the path
    // with the trailing slash it was given.
    QString folder(const QString& name) {
        const QString path = f.installation.home() + name;
        QDir().mkpath(path);
        return path;
    }

    // Local QPDF with the prefixes "01" and "PL_01".
    PdfPairingConfiguration configuration() const {
        PdfPairingConfiguration c;
        c.complete = true;
        c.doubleFolder = doubles;
        c.packingListFolder = lists;
        // Mode 2 is the local QPDF program; in EachToolModeReachesItsTool it sends no REST request
        // and produces two pages.
        c.toolMode = 2;
        c.qpdfProgram = PdfFixtures::qpdfProgram();
        return c;
    }

    // Runs with the given file number (F1 by default) and configuration, leaving the request's
    // last two fields empty.
    OperationResult run(const PdfPairingConfiguration& c, const QString& fileNumber = QStringLiteral("F1")) {
        return OperationRunner(f.ui).run(
            std::make_unique<TUnionePDF>(f.dataModule, f.ui, TUnionePDF::Request{fileNumber, c, {}, {}}));
    }

    // A null reference writes SQL NULL; any other reference, blanks included, is quoted as given.
    void setReference(int id, const QString& reference) {
        f.run(f.installation.mainArchive(),
              QStringLiteral("UPDATE CORVELANE SET EXTRA_REF_ORD = %1 WHERE ID = %2")
                  .arg(reference.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(reference))
                  .arg(id));
    }

    // The delivery note and packing list of Extra Ref. Ord. `reference`.
    QString deliveryNote(const QString& reference) const {
        // The delivery note and packing list sit in the doubles folder (R1 gives 01R1.pdf and
        // PL_01R1.pdf), and the output takes the delivery note's name in lists.
        return doubles + QStringLiteral("01%1.pdf").arg(reference);
    }
    QString packingList(const QString& reference) const {
        return doubles + QStringLiteral("PL_01%1.pdf").arg(reference);
    }
    QString output(const QString& reference) const {
        return lists + QStringLiteral("01%1.pdf").arg(reference);
    }
    void writeDeliveryNote(const QString& reference) {
        PdfFixtures::write(deliveryNote(reference), QStringLiteral("Bolla %1").arg(reference));
    }
    void writePackingList(const QString& reference) {
        PdfFixtures::write(packingList(reference), QStringLiteral("Packing list %1").arg(reference));
    }
    // Page 1 must come from the delivery note and page 2 from the packing list, which fixes the
    // merge order.
    void expectMerged(const QString& reference) {
        const QString merged = output(reference);
        ASSERT_EQ(PdfTools::pages(merged), 2) << reference.toStdString();
        EXPECT_TRUE(PdfTools::pageText(merged, 1).contains(QStringLiteral("Bolla %1").arg(reference)));
        EXPECT_TRUE(PdfTools::pageText(merged, 2).contains(QStringLiteral("Packing list %1").arg(reference)));
    }
    QStringList outputs() const {
        // Hidden files count too, so any temporary file the operation left in lists would show up;
        // directories are not listed.
        return QDir(lists).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// Only shipment 123 is selected. The test expects its reference to be R123, the name under which
// the files below are written.
TEST_F(PdfPairing, PrefixesAndTheReferenceNameTheSourcesAndTheOutput) {
    f.addShipment(123, QStringLiteral("F1"), 1);
    // Left out by the selection: no Shipment No, cancelled, deleted, another file. Without an
    // Extra Ref. Ord. each would refuse the run if it were taken.
    f.addShipment(900, QStringLiteral("F1"), 0);
    f.addShipment(901, QStringLiteral("F1"), 2, {}, QStringLiteral("ANNULLATA"));
    f.addShipment(902, QStringLiteral("F1"), 3, {}, {}, QStringLiteral("ELIMINATA"));
    f.addShipment(903, QStringLiteral("F2"), 4);
    for (int id : {900, 901, 902, 903})
        setReference(id, {});
    writeDeliveryNote(QStringLiteral("R123"));
    writePackingList(QStringLiteral("R123"));
    // Checks the prefixed names the helpers build before relying on them.
    ASSERT_TRUE(QFileInfo::exists(doubles + QStringLiteral("01R123.pdf")));
    ASSERT_TRUE(QFileInfo::exists(doubles + QStringLiteral("PL_01R123.pdf")));

    // One yes, for the start question that counts the references.
    f.ui.answers = {true};
    EXPECT_EQ(run(configuration()).outcome, Outcome::Done);
    EXPECT_EQ(f.ui.questions, QStringList{QStringLiteral("Avviare l'unione PDF per 1 Extra Ref. Ord.?")});
    // A clean merge writes nothing to the memo.
    EXPECT_TRUE(f.ui.memoLines.isEmpty()) << f.ui.memoLines.join('\n').toStdString();
    EXPECT_TRUE(f.ui.shown(QStringLiteral("Elaborazione completata")));
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("01R123.pdf")});
    expectMerged(QStringLiteral("R123"));
}

// Shipment 2 has a NULL reference and shipment 3 only blanks. Both are listed before a single
// warning, no question is asked and no file is written.
TEST_F(PdfPairing, AShipmentWithoutExtraRefOrdStopsTheWholeRun) {
    f.addShipment(1, QStringLiteral("F1"), 1);
    f.addShipment(2, QStringLiteral("F1"), 2);
    f.addShipment(3, QStringLiteral("F1"), 3);
    setReference(2, {});
    setReference(3, QStringLiteral("  "));
    writeDeliveryNote(QStringLiteral("R1"));
    writePackingList(QStringLiteral("R1"));

    EXPECT_EQ(run(configuration()).outcome, Outcome::Refused);
    EXPECT_EQ(f.ui.memoLines,
              QStringList(
                  {QStringLiteral(
                       "La spedizione Shipment No \"2\" non ha il campo Extra Ref. Ord. [30] valorizzato"),
                   QStringLiteral(
                       "La spedizione Shipment No \"3\" non ha il campo Extra Ref. Ord. [30] valorizzato")}));
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(f.ui.messages[0].text, QStringLiteral("Elaborazione non consentita"));
    EXPECT_TRUE(f.ui.questions.isEmpty());
    EXPECT_TRUE(outputs().isEmpty());

    // The File Number is the only precondition: no host database is needed.
    f.ui.messages.clear();
    // An empty file number is refused with its own message.
    EXPECT_EQ(run(configuration(), QString()).outcome, Outcome::Refused);
    EXPECT_EQ(f.ui.messages.back().text, QStringLiteral("Specificare l'Corvelane File Number"));
}

// Each row becomes shipment i+1, with Shipment No 10(i+1) and reference R(i+1). Its files,
// answers, expected questions and memo lines are added in row order, so the run must handle the
// shipments in that order and ask only the questions each row expects.
TEST_F(PdfPairing, EachShipmentsFateIsInTheMemo) {
    const QString discarded = QStringLiteral("unione scartata");
    // The helpers below build the expected texts; those ending in ": " get the outcome appended,
    // as in existing(r, n) + "unione scartata".
    auto existing = [&](const QString& r, int n) {
        return QStringLiteral("File PDF \"%1\" già esistente nella directory file esterni per la spedizione "
                              "Shipment No \"%2\": ")
            .arg(output(r))
            .arg(n);
    };
    auto overwrite = [&](const QString& r, int n) {
        return QStringLiteral("File PDF unione (\"%1\") già presente nella directory file esterni per la "
                              "spedizione Shipment No \"%2\":\rSovrascriverlo?")
            .arg(output(r))
            .arg(n);
    };
    auto noDeliveryNote = [&](const QString& r, int n) {
        return QStringLiteral("File PDF bolla \"%1\" mancante nella directory file doppi per la spedizione "
                              "Shipment No \"%2\": ")
            .arg(deliveryNote(r))
            .arg(n);
    };
    auto onlyPackingList = [&](const QString& r, int n) {
        return QStringLiteral("File PDF bolla (\"%1\") mancante nella directory file doppi per la spedizione "
                              "Shipment No \"%2\":\rRiportare solo il file packing list (\"%3\")?")
            .arg(deliveryNote(r))
            .arg(n)
            .arg(packingList(r));
    };
    auto noPackingList = [&](const QString& r, int n) {
        return QStringLiteral("File PDF packing list \"%1\" mancante nella directory file doppi per la "
                              "spedizione Shipment No \"%2\": ")
            .arg(packingList(r))
            .arg(n);
    };
    auto onlyDeliveryNote = [&](const QString& r, int n) {
        return QStringLiteral("File PDF packing list (\"%1\") mancante nella directory file doppi per la "
                              "spedizione Shipment No \"%2\":\rRiportare solo il file bolla (\"%3\")?")
            .arg(packingList(r))
            .arg(n)
            .arg(deliveryNote(r));
    };
    auto failed = [](int n) {
        return QStringLiteral(
                   "Errore durante l'unione dei file bolla e packing list per la spedizione Shipment "
                   "No \"%1\":")
            .arg(n);
    };
    // Untouched means the old output stays; None means no output; Merged means a two-page merge;
    // DeliveryNote and PackingList mean the output is a copy of that source alone.
    enum class Result { Untouched, None, Merged, DeliveryNote, PackingList };
    struct Row {
        const char* name;
        bool deliveryNote, packingList, outputThere;
        std::vector<bool> answers;
        std::function<QStringList(const QString&r, int n)> questions, memo;
        Result result;
    };
    const QString oldOutput = QStringLiteral("vecchia unione");
    const std::vector<Row> rows = {
        {"refused overwrite",
         true,
         true,
         true,
         {false},
         [&](auto r, int n) { return QStringList{overwrite(r, n)}; },
         [&](auto r, int n) { return QStringList{existing(r, n) + discarded}; },
         Result::Untouched},
        {"confirmed overwrite",
         true,
         true,
         true,
         {true},
         [&](auto r, int n) { return QStringList{overwrite(r, n)}; },
         [&](auto r, int n) {
             return QStringList{existing(r, n) + QStringLiteral("sovrascrittura confermata")};
         },
         Result::Merged},
        {"both missing",
         false,
         false,
         false,
         {},
         [](auto, int) { return QStringList(); },
         [&](auto, int n) {
             return QStringList{
                 QStringLiteral("Non sono stati trovati i file bolla e packing list per la spedizione "
                                "Shipment No \"%1\": unione scartata")
                     .arg(n)};
         },
         Result::None},
        {"packing list taken alone",
         false,
         true,
         false,
         {true},
         [&](auto r, int n) { return QStringList{onlyPackingList(r, n)}; },
         [&](auto r, int n) {
             return QStringList{noDeliveryNote(r, n) +
                                QStringLiteral("file packing list \"%1\" accettato al posto "
                                               "dell'unione")
                                    .arg(packingList(r))};
         },
         Result::PackingList},
        {"packing list refused alone",
         false,
         true,
         false,
         {false},
         [&](auto r, int n) { return QStringList{onlyPackingList(r, n)}; },
         [&](auto r, int n) { return QStringList{noDeliveryNote(r, n) + discarded}; },
         Result::None},
        {"delivery note taken alone",
         true,
         false,
         false,
         {true},
         [&](auto r, int n) { return QStringList{onlyDeliveryNote(r, n)}; },
         [&](auto r, int n) {
             return QStringList{
                 noPackingList(r, n) +
                 QStringLiteral("file bolla \"%1\" accettato al posto dell'unione").arg(deliveryNote(r))};
         },
         Result::DeliveryNote},
        {"delivery note refused alone",
         true,
         false,
         false,
         {false},
         [&](auto r, int n) { return QStringList{onlyDeliveryNote(r, n)}; },
         [&](auto r, int n) { return QStringList{noPackingList(r, n) + discarded}; },
         Result::None},
        // The tool fails on a damaged delivery note; the next shipment is merged all the same.
        {"damaged delivery note",
         true,
         true,
         false,
         {},
         [](auto, int) { return QStringList(); },
         [&](auto, int n) {
             // The failure heading is followed by the tool's own error line.
             return QStringList{failed(n), QStringLiteral("Errore generico durante l'unione")};
         },
         Result::None},
        {"merged",
         true,
         true,
         false,
         {},
         [](auto, int) { return QStringList(); },
         [](auto, int) { return QStringList(); },
         Result::Merged},
    };

    // The start question counts every row, nine references in all.
    QStringList questions{QStringLiteral("Avviare l'unione PDF per %1 Extra Ref. Ord.?").arg(rows.size())};
    QStringList memo;
    // The first answer accepts the start question, and each row's answers follow in order.
    f.ui.answers = {true};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const int id = int(i) + 1;
        const QString r = QStringLiteral("R%1").arg(id);
        // Row 8 (index 7) is the damaged one: shipment 8, Shipment No 80, reference R8.
        f.addShipment(id, QStringLiteral("F1"), id * 10);
        if (row.deliveryNote)
            writeDeliveryNote(r);
        if (row.packingList)
            writePackingList(r);
        // A leftover output triggers the overwrite question before any merge.
        if (row.outputThere) {
            QFile old(output(r));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(oldOutput.toUtf8());
        }
        f.ui.answers.insert(f.ui.answers.end(), row.answers.begin(), row.answers.end());
        questions += row.questions(r, id * 10);
        memo += row.memo(r, id * 10);
    }
    // After the loop, R8's delivery note is overwritten with a bare PDF header, so the tool fails
    // on it while R9 is still merged.
    QFile damaged(deliveryNote(QStringLiteral("R8")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("%PDF-1.4 rovinato");
    damaged.close();

    EXPECT_EQ(run(configuration()).outcome, Outcome::Done);
    EXPECT_EQ(f.ui.questions, questions);
    EXPECT_EQ(f.ui.memoLines, memo);
    EXPECT_TRUE(f.ui.unexpected.isEmpty());
    EXPECT_EQ(f.ui.messages.back().text, QStringLiteral("Elaborazione completata"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString r = QStringLiteral("R%1").arg(i + 1);
        SCOPED_TRACE(rows[i].name);
        switch (rows[i].result) {
        case Result::Untouched:
            // A refused overwrite keeps the old output byte for byte.
            EXPECT_EQ(contents(output(r)), oldOutput.toUtf8());
            break;
        case Result::None:
            // A failing tool's output is left as the tool left it.
            if (i + 1 != 8) {
                EXPECT_FALSE(QFileInfo::exists(output(r)));
            }
            break;
        case Result::Merged:
            expectMerged(r);
            break;
        case Result::DeliveryNote:
            // A source taken alone is copied unchanged into lists.
            EXPECT_EQ(contents(output(r)), contents(deliveryNote(r)));
            break;
        case Result::PackingList:
            EXPECT_EQ(contents(output(r)), contents(packingList(r)));
            break;
        }
    }
}

// A directory with a child stands at R1's output path, so the operation finds an output already
// there and the copy cannot replace it.
TEST_F(PdfPairing, AFailedCopyIsAnErrorAndLeavesNoFileBehind) {
    f.addShipment(1, QStringLiteral("F1"), 1);
    writeDeliveryNote(QStringLiteral("R1"));
    // Something that is no file stands where the copy goes: the rename over it fails.
    QDir().mkpath(output(QStringLiteral("R1")) + QStringLiteral("/dentro"));
    // Yes to the start, yes to the overwrite, and yes to taking the delivery note alone, since
    // there is no packing list.
    f.ui.answers = {true, true, true};
    EXPECT_EQ(run(configuration()).outcome, Outcome::Done);
    ASSERT_EQ(f.ui.memoLines.size(), 3) << f.ui.memoLines.join('\n').toStdString();
    EXPECT_TRUE(f.ui.memoLines[0].endsWith(QStringLiteral("sovrascrittura confermata")));
    EXPECT_EQ(
        f.ui.memoLines[1],
        QStringLiteral("Errore durante l'unione dei file bolla e packing list per la spedizione Shipment No "
                       "\"1\":"));
    // The third line carries the copy's error and no acceptance text.
    EXPECT_FALSE(f.ui.memoLines[2].isEmpty());
    EXPECT_FALSE(f.ui.memoLines[2].contains(QStringLiteral("accettato")));
    // QDir::Files skips the blocking directory, so an empty list means no copied or temporary file
    // was left behind.
    EXPECT_TRUE(outputs().isEmpty()) << outputs().join(',').toStdString();
}

// Mode 7 matches no tool, so the shipment gets the failure heading and the mode message, yet the
// run still ends Done.
TEST_F(PdfPairing, AnUnknownToolModeMergesNothingAndSaysSo) {
    f.addShipment(1, QStringLiteral("F1"), 1);
    writeDeliveryNote(QStringLiteral("R1"));
    writePackingList(QStringLiteral("R1"));
    PdfPairingConfiguration c = configuration();
    c.toolMode = 7;
    f.ui.answers = {true};
    EXPECT_EQ(run(c).outcome, Outcome::Done);
    EXPECT_EQ(
        f.ui.memoLines,
        QStringList({QStringLiteral("Errore durante l'unione dei file bolla e packing list per la spedizione "
                                    "Shipment No \"1\":"),
                     QStringLiteral("Modalità unione PDF 7 non prevista")}));
    EXPECT_TRUE(outputs().isEmpty());
}

TEST_F(PdfPairing, EachToolModeReachesItsTool) {
    LoopbackHttpPeer service;
    service.respond(PdfFixtures::qpdfService());
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(service.port());
    const QString pdfill = PdfFixtures::standInPdfill(folder(QStringLiteral("pdfill")));
    struct Case {
        int mode;
        std::string path; // of the REST request; empty for a local program
        int pages;        // the stand-in PDFill copies the delivery note alone
    };
    const Case cases[] = {{0, "", 1}, {1, "/Pdfill/UnionePdf", 2}, {2, "", 2}, {3, "/Qpdf/UnionePdf", 2}};
    f.addShipment(1, QStringLiteral("F1"), 1);
    writeDeliveryNote(QStringLiteral("R1"));
    writePackingList(QStringLiteral("R1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Removing the output first keeps the overwrite question from being asked, since only one
        // answer is queued per case.
        QFile::remove(output(QStringLiteral("R1")));
        PdfPairingConfiguration configured = configuration();
        configured.toolMode = c.mode;
        configured.pdfillProgram = pdfill;
        configured.pdfillServer = server;
        configured.pdfillServerProgram = QStringLiteral("C:\\PDFill\\pdfill.exe");
        configured.qpdfServer = server;
        configured.operatorNumber = 5;
        configured.company = QStringLiteral("Demo S.r.l.");
        // Requests are counted before the run: local modes must add none and REST modes exactly
        // one.
        const std::size_t requests = service.requests().size();
        f.ui.answers = {true};
        EXPECT_EQ(run(configured).outcome, Outcome::Done);
        EXPECT_TRUE(f.ui.memoLines.isEmpty()) << f.ui.memoLines.join('\n').toStdString();
        EXPECT_EQ(PdfTools::pages(output(QStringLiteral("R1"))), c.pages);
        if (c.path.empty()) {
            EXPECT_EQ(service.requests().size(), requests);
            continue;
        }
        ASSERT_EQ(service.requests().size(), requests + 1);
        const auto request = service.requests().back();
        EXPECT_EQ(request.path, c.path);
        // The JSON body opens with the operator number and company taken from the configuration.
        EXPECT_TRUE(request.body.startsWith(R"({"UtenteId":5,"Ditta":"Demo S.r.l.",)"))
            << request.body.toStdString();
    }
    EXPECT_EQ(PdfFixtures::recordedArguments(folder(QStringLiteral("pdfill"))),
              QStringList({QStringLiteral("merge"), deliveryNote(QStringLiteral("R1")),
                           packingList(QStringLiteral("R1")), output(QStringLiteral("R1"))}));
}

// The settings are stored in the host's TABX table rather than passed in. With ConfigPackListMass
// set, the form shows ButtonUnionePDF, and a click runs the merge those settings describe.
TEST_F(PdfPairing, TheConsoleButtonMergesWithTheHostConfiguration) {
    auto warehouse = openDatabase(f.warehouseDatabase());
    {
        // The rows are committed and the connection released before the form opens.
        fb::Transaction t(*warehouse);
        fb::Statement add(
            t, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), :NOME, :TESTO)");
        for (const auto& [key, value] :
             {std::pair{"AbilitaPDFPkListEsterniDoppi", QStringLiteral("1")},
              std::pair{"FilePDFPkListEsterniDoppi", doubles}, std::pair{"FilePDFPkListEsterni", lists},
              std::pair{"ModoPDFILL", QStringLiteral("2")},
              std::pair{"ProgrammaQPDF", PdfFixtures::qpdfProgram()}})
            add.set("NOME", QString::fromLatin1(key)).set("TESTO", value).execute();
        t.commit();
    }
    warehouse.reset();
    f.setGlobal(QStringLiteral("ConfigPackListMass"), QStringLiteral("1"));
    f.addShipment(1, QStringLiteral("F1"), 1);
    writeDeliveryNote(QStringLiteral("R1"));
    writePackingList(QStringLiteral("R1"));

    TTrasfRapidoForm form(f.dataModule, QStringLiteral("F1"), f.ui);
    auto* button = form.findChild<QPushButton*>(QStringLiteral("ButtonUnionePDF"));
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(button->isHidden());
    f.ui.answers = {true};
    button->click();
    // The form is left enabled after the click.
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(f.ui.messages.back().text, QStringLiteral("Elaborazione completata"));
    expectMerged(QStringLiteral("R1"));
}

} // namespace
