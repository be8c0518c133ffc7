/*
 * Tests the Quercia acquisition screen and the console button that opens it. The first test checks
 * the option captions, that the grid fills on opening and refreshes only on "Anteprima", and that
 * "Esporta" writes the current row's file and accepts the dialog. The second test swaps the
 * console's dialog runner for a lambda that exports at once. It checks that the folder setting is
 * validated before any dialog opens. It then checks that the written file is placed as
 * hand-picked, so a recording runner sees the hand-picked acquisition path.
 */
#include "replica/ui/AcqDaQuerciaEstForm.h"

#include "app/CorvelaneWiring.h"
#include "console/AcquisitionRunner.h"
#include "console/ConsoleQuerciaExport.h"
#include "console/ImportConsole.h"
#include "console/ui/ImportFileForm.h"
#include "tests/replica/QuerciaFixture.h"
#include "tests/support/PrintTo.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Like a lookup by name for any widget type: a miss records a non-fatal failure naming the widget
// and returns null.
template <class T> T* child(QWidget& form, const char* name) {
    auto* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

// Collects the text of column c for every row, top to bottom. Each cell is expected to hold an
// item.
QStringList column(const QTableWidget& grid, int c) {
    QStringList values;
    for (int r = 0; r < grid.rowCount(); ++r)
        values << grid.item(r, c)->text();
    return values;
}

// Stands in for the acquisition runner: each path appends its label and the request's file to the
// log and returns an empty result. Province regularisation does nothing.
struct RecordingRunner : AcquisitionRunner {
    explicit RecordingRunner(QStringList& log) : m_log(log) {}
    AcquisitionResult runHandPicked(const AcquisitionRequest& request) override {
        m_log << QStringLiteral("hand-picked ") + request.file;
        return {};
    }
    AcquisitionResult runReplicaGenerated(const AcquisitionRequest& request) override {
        m_log << QStringLiteral("replica ") + request.file;
        return {};
    }
    void regulariseProvinces(ImportConsole&) override {}
    // Held by reference, so the caller's list has to outlive every acquisition run through this
    // runner.
    QStringList& m_log;
};

} // namespace

// The screen: filled on opening, refreshed by "Anteprima" only, and closed with OK by
// "Esporta" once the file of the current row is written.
TEST(AcqDaQuerciaEstForm, PreviewsAndExportsTheCurrentRow) {
    test::QuerciaFixture f;
    TAcqDaQuerciaEstForm form(f.dataModule, f.ui);
    EXPECT_EQ(form.windowTitle(),
              QStringLiteral("Acquisizione da Quercia esterno - Utente: demo - Ditta: Demo S.r.l."));
    EXPECT_EQ(child<QGroupBox>(form, "RadioGroupOpzioni")->title(), QStringLiteral("Opzioni"));
    const char* captions[] = {"Mostra solo file non elaborati", "Mostra tutti i file",
                              "Mostra solo file elaborati"};
    // Object names Opzione0 to Opzione2 match the captions in order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(child<QRadioButton>(form, qPrintable(QStringLiteral("Opzione%1").arg(i)))->text(),
                  QLatin1String(captions[i]));
    EXPECT_EQ(form.view(), QuerciaView::NotProcessed);
    for (const char* name : {"ButtonAnteprima", "ButtonEsporta", "ButtonChiudi"})
        child<QPushButton>(form, name);

    EXPECT_EQ(column(form.grid(), 0), (QStringList{"Q/1", "Q2"}));
    // Choosing "all files" alone leaves the grid as it was.
    child<QRadioButton>(form, "Opzione1")->setChecked(true);
    EXPECT_EQ(column(form.grid(), 0), (QStringList{"Q/1", "Q2"})); // not until "Anteprima"
    child<QPushButton>(form, "ButtonAnteprima")->click();
    // The "all files" view adds the processed Q3. Column 1 holds each file's date.
    EXPECT_EQ(column(form.grid(), 0), (QStringList{"Q/1", "Q2", "Q3"}));
    EXPECT_EQ(column(form.grid(), 1), (QStringList{"10/03/2024", "11/03/2024", "12/03/2024"}));

    // Row 1 is "Q2". The yes answer goes to the export's confirmation.
    form.grid().selectRow(1);
    f.ui.answers = {true};
    child<QPushButton>(form, "ButtonEsporta")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The file is named after the row's first column plus ".csv", in the fixture's Quercia folder.
    EXPECT_EQ(form.writtenFile(), f.folder() + QStringLiteral("Q2.csv"));
    EXPECT_TRUE(QFile::exists(form.writtenFile()));
    EXPECT_TRUE(f.ui.unexpected.isEmpty()) << f.ui.unexpected.join(' ').toStdString();
}

// The console's button: the folder checks first; the written file lands in the file field as
// picked by hand, so that "Acquisisci" takes it as a shipment file even in Replica work.
TEST(AcqDaQuerciaEstForm, TheConsolePlacesTheFileForTheShipmentFileAcquisition) {
    test::QuerciaFixture f;
    TImportFileForm console(f.dataModule, CorvelaneWiring(), f.ui);
    int opened = 0;
    // Replaces running the dialog modally: the lambda counts each opening, exports the first row
    // and returns the dialog's result as the modal run would.
    console.setDialogRunner([&](QDialog& dialog) {
        ++opened;
        auto& form = dynamic_cast<TAcqDaQuerciaEstForm&>(dialog);
        f.ui.answers = {true};
        form.esporta(); // the first row, "Q/1"
        return form.result();
    });
    QPushButton* button = child<QPushButton>(console, "Import_ButtonAcqDaQuerciaEst");
    ASSERT_TRUE(button);

    const QString folder = f.folder();
    // Each stop pairs a DirFileQuercia value (nullopt leaves it unset) with the single warning the
    // button must show before opening the dialog.
    const struct {
        std::optional<QString> value;
        QString message;
    } stops[] = {
        {std::nullopt, "Manca l'impostazione della directory file Quercia"},
        {folder + "manca", "La directory file Quercia \"" + folder + "manca\" non è stata trovata"},
    };
    for (const auto& s : stops) {
        f.setGlobal(QStringLiteral("DirFileQuercia"), s.value);
        f.ui.messages.clear();
        button->click();
        EXPECT_EQ(f.ui.messageTexts(), QStringList{s.message});
        EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Warning);
    }
    // Neither misconfigured folder let the dialog open.
    EXPECT_EQ(opened, 0);

    f.setGlobal(QStringLiteral("DirFileQuercia"), folder);
    f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("1"));
    ImportConsole& state = console.console();
    // A generated file is placed first, so the export has to replace it and its generated status.
    state.placeGeneratedFile(QStringLiteral("/replica/generato.csv"));
    button->click();
    EXPECT_EQ(opened, 1);
    // The row "Q/1" gives "Q_1.csv": the slash is replaced by an underscore in the file name.
    const QString path = folder + QStringLiteral("Q_1.csv");
    EXPECT_EQ(state.fileName(), path);
    // Marked as hand-picked, so acquisition treats it as a shipment file regardless of the work
    // type set above.
    EXPECT_TRUE(state.fileChosenByHand());

    QStringList log;
    state.setAcquisitionRunner(std::make_unique<RecordingRunner>(log));
    // The recording runner shows which acquisition path acquire() took and with which file.
    state.acquire();
    EXPECT_EQ(log, QStringList{QStringLiteral("hand-picked ") + path});
}
