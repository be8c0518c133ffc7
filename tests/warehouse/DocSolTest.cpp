/*
 * Checks the inbound document dialog. Its upper grid lists documents, and each change of selection
 * restarts a 400 ms timer whose timeout loads the parcels of that document into the lower grid. OK
 * without a selection only warns. OK with a selection asks for a save path, writes the file and
 * accepts the dialog. The test emits the timer's timeout directly instead of waiting. The helper
 * rowOfDocument locates a document's row by its CODICE column. A second dialog, built with the
 * document database pointed at a missing file, must report an error and keep its grid empty.
 */
#include "warehouse/ui/DocSol.h"

#include "frame/Formats.h"
#include "settings/QMXGridModel.h"
#include "settings/ui/QMXGrid.h"
#include "tests/support/InboundFixture.h"
#include "tests/warehouse/WarehouseFixture.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvelane::test {
namespace {

// Finds the layout column whose field is CODICE, then returns the first row whose text equals
// code; returns -1 when the column or the value is missing, which the caller's ASSERT_GE turns
// into a failure.
int rowOfDocument(QMXGridModel& grid, const QString& code) {
    const auto& columns = grid.layout();
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].fieldName == QLatin1String("CODICE"))
            for (int r = 0; r < grid.rowCount(); ++r)
                if (grid.index(r, int(c)).data().toString() == code)
                    return r;
    return -1;
}

// The documents above; the parcels of the selected one below once the delay has run out; OK
// writes the document's file; without the document database the upper grid stays empty.
TEST(DocSol, FollowsTheSelectionAndWritesTheSelectedDocument) {
    Formats::applyModuleFormats();
    WarehouseFixture f;
    InboundFixture host(f.installation);
    host.addSamples();
    // Document 502 has no inbound entry, so selecting it shows the one parcel left without a
    // document.
    host.document(502,
                  QStringLiteral("'78', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"));
    // Inbound entry 1 belongs to document 501; parcels 1 and 2 are added under it, so 501 shows
    // two parcels.
    host.entry(1, 501, QStringLiteral("'Fornitura F'"));
    host.parcel(1, QStringLiteral("ZK00000001"), 1, QStringLiteral("IN"));
    host.parcel(2, QStringLiteral("ZK00000002"), 1, QStringLiteral("IN"));
    // Parcels of no document, shown for a document without inbound entry.
    host.parcel(3, QStringLiteral("ZK00000003"), 0, QStringLiteral("IN"));
    // Clearing the document reference leaves parcel 3 attached to no document.
    InboundFixture::run(
        host.warehouse,
        QStringLiteral("UPDATE DETTCOLL SET CODICEDOCUMENTOINGRESSO = NULL WHERE CODICECOLLO = 3"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc501.csv"));
    {
        DocSol dialog(*f.context, f.ui);
        EXPECT_EQ(dialog.windowTitle(),
                  QStringLiteral("Ottieni file da un documento di entrata - Utente: %1 - Ditta: %2")
                      .arg(f.context->GetNomeUser(), f.context->GetNomeDitta()));
        EXPECT_TRUE(f.ui.messages.empty()) << f.ui.messageTexts().join(QLatin1Char('|')).toStdString();

        // OK before any choice.
        dialog.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Selezionare un documento")});
        EXPECT_TRUE(f.ui.fileRequests.empty());

        // document selected, parcels below
        const struct {
            const char* document;
            int parcels;
        } selections[] = {{"501", 2}, {"502", 1}, {"501", 2}};
        for (const auto& s : selections) {
            const int row = rowOfDocument(dialog.documentsGrid(), QLatin1String(s.document));
            ASSERT_GE(row, 0) << s.document;
            dialog.documentsView().setCurrentIndex(dialog.documentsGrid().index(row, 0));
            EXPECT_TRUE(dialog.delay()->isActive()) << s.document;
            EXPECT_EQ(dialog.delay()->interval(), 400);
            // Emitting timeout by hand runs the parcel load at once; the check before it shows
            // that the selection change started the timer.
            QMetaObject::invokeMethod(dialog.delay(), "timeout");
            EXPECT_EQ(dialog.parcelsGrid().rowCount(), s.parcels) << s.document;
        }

        f.ui.messages.clear();
        // The queued path is returned to the save request that OK raises.
        f.ui.files.push_back(path);
        dialog.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        ASSERT_EQ(f.ui.fileRequests.size(), 1u);
        EXPECT_EQ(f.ui.fileRequests[0].title, QStringLiteral("Salvataggio file export"));
        EXPECT_EQ(f.ui.fileRequests[0].mode, FileRequest::Mode::Save);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.writtenPath(), path);
        EXPECT_TRUE(f.ui.messages.empty()) << f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    }
    // Read only after the block closes, so the dialog has been destroyed before the file is
    // opened.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("\r\n"), 2);

    // The document database unreachable.
    f.setGlobal(QStringLiteral("ArchivioSol"), folder.filePath(QStringLiteral("assente.fdb")));
    f.ui.messages.clear();
    DocSol unreachable(*f.context, f.ui);
    // After whatever the archive connector itself reported.
    ASSERT_FALSE(f.ui.messages.empty());
    EXPECT_EQ(f.ui.messages.back().kind, MessageKind::Error);
    EXPECT_EQ(f.ui.messages.back().text, QStringLiteral("Impossibile connettersi all'archivio Quadrivo"));
    // Construction still finishes, with an empty document grid.
    EXPECT_EQ(unreachable.documentsGrid().rowCount(), 0);
}

} // namespace
} // namespace corvelane::test
