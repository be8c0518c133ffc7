/*
 * Tests StockFileWriter, which writes the parcels of one host document to a file. Each parcel
 * becomes one Windows-1252 line of 29 semicolon-terminated fields, and the file ends in CRLF. The
 * fixture loads the host samples and module formats. linesOf decodes a written file, checks that
 * it ends in CRLF and splits it into lines. The tests check the written lines and the cases where
 * no file is written.
 */
#include "warehouse/StockFileWriter.h"

#include "frame/Formats.h"
#include "platform/text/Windows1252.h"
#include "tests/support/InboundFixture.h"
#include "tests/warehouse/WarehouseFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvelane::test {
namespace {

using Outcome = StockFileWriteResult::Outcome;

struct StockFileWriterTest : ::testing::Test {
    WarehouseFixture f;
    InboundFixture host{f.installation};
    QTemporaryDir folder;

    StockFileWriterTest() {
        Formats::applyModuleFormats();
        host.addSamples();
    }

    QStringList linesOf(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = text::fromWindows1252(file.readAll());
        // Each line, the last included, ends with CRLF; the final one is dropped before splitting
        // so no empty element is left over.
        EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
        text.chop(2);
        return text.split(QLatin1String("\r\n"));
    }
};

// One line per parcel in label order: the document's fields, the parcel count, the parcel's,
// its product's and the entry's; NULLs as empty fields, ";" inside a value as ",".
TEST_F(StockFileWriterTest, OneLinePerParcelOfTheDocument) {
    host.entry(1, 501, QStringLiteral("'Riconsegna merce da fornitore F'"));
    // Added before parcel 1, yet written after it, because lines follow label order. Its NULL
    // fifth value leaves fields 13 and 14 empty.
    host.parcel(2, QStringLiteral("ZK00000002"), 1, QStringLiteral("IN"), QStringLiteral("NULL"));
    host.parcel(1, QStringLiteral("ZK00000001"), 1, QStringLiteral("IN"));
    // An unmapped causal and a document without CMR, truck or pallet data.
    host.document(502,
                  QStringLiteral("'78', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"));
    // The unknown causal leaves the arrival field (26) empty, where the F causal wrote F. Field 12
    // is the entry's parcel count: 2 for document 501 and 1 for document 502.
    host.entry(2, 502, QStringLiteral("'Causale sconosciuta'"));
    host.parcel(3, QStringLiteral("ZK00000003"), 2, QStringLiteral("IN"), QStringLiteral("NULL"));

    // document, lines written
    const struct {
        int document;
        QStringList lines;
    } cases[] = {
        {501,
         {QStringLiteral("77;05/03/2024;CMR1;CMR2;;TR1;;;SV;2;40;2;12;PAL001;DEP-1;ORD1;P1;ZK00000001;"
                         "Mocassino, pelle;Assort. 36-41;1234,5;AB123CD;0,04;12;3,25;F;CLI1;FOR1;SCARPE;"),
          QStringLiteral("77;05/03/2024;CMR1;CMR2;;TR1;;;SV;2;40;2;;;DEP-2;ORD2;P1;ZK00000002;"
                         "Mocassino, pelle;Assort. 36-41;1234,5;AB123CD;0,04;12;3,25;F;CLI1;FOR1;SCARPE;")}},
        {502,
         {QStringLiteral("78;;;;;;;;;;;1;;;DEP-3;ORD3;P1;ZK00000003;"
                         "Mocassino, pelle;Assort. 36-41;1234,5;;0,04;12;3,25;;CLI1;FOR1;SCARPE;")}},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(QStringLiteral("doc%1.csv").arg(c.document));
        const StockFileWriteResult result = StockFileWriter(f.ui).write(*f.context, {c.document, path});
        ASSERT_EQ(result.outcome, Outcome::Written) << result.message.toStdString();
        EXPECT_EQ(result.lines, c.lines.size());
        EXPECT_EQ(linesOf(path), c.lines);
    }
    EXPECT_TRUE(f.ui.messages.empty());
}

TEST_F(StockFileWriterTest, AnUnknownDocumentOrAnUnreachableDatabaseWritesNoFile) {
    const QString path = folder.filePath(QStringLiteral("nessuno.csv"));
    // An unknown document is refused with a message naming its number.
    const StockFileWriteResult unknown = StockFileWriter(f.ui).write(*f.context, {404, path});
    EXPECT_EQ(unknown.outcome, Outcome::Refused);
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Il documento 404 non è stato trovato")});

    // Points ArchivioSol at a missing file, so the connection fails, the outcome is Failed and no
    // output file is created.
    f.setGlobal(QStringLiteral("ArchivioSol"), folder.filePath(QStringLiteral("assente.fdb")));
    f.ui.messages.clear();
    const StockFileWriteResult unreachable = StockFileWriter(f.ui).write(*f.context, {501, path});
    EXPECT_EQ(unreachable.outcome, Outcome::Failed);
    // After whatever the archive connector itself reported.
    ASSERT_FALSE(f.ui.messages.empty());
    EXPECT_EQ(f.ui.messages.back().text, QStringLiteral("Impossibile connettersi all'archivio Quadrivo"));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace corvelane::test
