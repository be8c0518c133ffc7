/*
 * Drives TQMXGrid over a grid model the way a user would, with header drags and resizes, the F5,
 * F6 and F9 keys and the customisation dialog. ScriptedInteraction supplies the search input and
 * records what is shown. After each gesture the test checks the model's layout, and a second view
 * on a fresh model must then show the same layout read back from the archive.
 */
#include "settings/ui/PersonalizzaGrigliaDialog.h"
#include "settings/ui/QMXGrid.h"
#include "tests/settings/GridFixture.h"
#include "tests/support/ScriptedInteraction.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

using namespace corvelane;
using test::GridFixture;

namespace {

// sendEvent delivers the key synchronously, so checks can follow straight after the call.
void press(QWidget& widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST_F(GridFixture, TheUserShapesTheGridOnScreenAndFindsItAgain) {
    test::ScriptedInteraction ui;
    {
        auto grid = makeGrid();
        grid->open();
        TQMXGrid view(*grid, ui);
        view.resize(600, 300);
        view.show();
        QHeaderView* titles = view.horizontalHeader();

        // Dragging section 3 to the front reorders the model's own columns rather than leaving a
        // mapping in the header.
        titles->moveSection(3, 0); // PAIA dragged to the front
        EXPECT_EQ(fieldNames(*grid), (QStringList{"PAIA", "CODICE", "DESCRIZIONE", "COLORE"}));
        EXPECT_EQ(titles->visualIndex(0), 0); // view and model columns stay the same
        titles->resizeSection(1, 140);
        EXPECT_EQ(grid->layout()[1].width, 140);

        // F5 on the colour (not indexed, large table): refused; on the description: found.
        view.setCurrentIndex(grid->index(0, 3));
        // The search value is queued in ui before F5 is pressed.
        ui.fields.push_back(QStringList{QStringLiteral("Nero")});
        press(view, Qt::Key_F5);
        EXPECT_TRUE(ui.shown(QMXGridModel::kRefusedSearch));
        view.setCurrentIndex(grid->index(0, 2));
        ui.fields.push_back(QStringList{QStringLiteral("Mo")});
        press(view, Qt::Key_F5);
        // Only Mocassino begins with "Mo"; F6 then cancels the search and all four rows return.
        EXPECT_EQ(grid->rowCount(), 1);
        press(view, Qt::Key_F6);
        EXPECT_EQ(grid->rowCount(), 4);

        view.setCurrentIndex(grid->index(0, 1));
        // F9 on column 1 (CODICE) sets its width to 70 in place of the 140 just dragged, and the
        // reopened view shows 70.
        press(view, Qt::Key_F9);
        EXPECT_EQ(view.columnWidth(1), 70);

        PersonalizzaGrigliaDialog dialog(grid->layout());
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("GridColonne"));
        ASSERT_TRUE(table);
        // Row i of the dialog's table is layout column i: row 2, column 1 is the caption of
        // DESCRIZIONE, and row 0, column 2 is the visible box of PAIA.
        table->item(2, 1)->setText(QStringLiteral("Modello"));
        table->item(0, 2)->setCheckState(Qt::Unchecked);
        // QColor(0x20, 0x40, 0x60) is stored as 0x604020, with red in the low byte.
        dialog.setColour(3, QColor(0x20, 0x40, 0x60));
        view.applyCustomisation(dialog.columns());
        EXPECT_TRUE(view.isColumnHidden(0));
        EXPECT_EQ(grid->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Modello"));
        grid->close();
    }
    auto grid = makeGrid();
    grid->open();
    TQMXGrid view(*grid, ui);
    EXPECT_EQ(fieldNames(*grid), (QStringList{"PAIA", "CODICE", "DESCRIZIONE", "COLORE"}));
    EXPECT_TRUE(view.isColumnHidden(0));
    EXPECT_EQ(view.columnWidth(1), 70);
    EXPECT_EQ(grid->layout()[2].caption, QStringLiteral("Modello"));
    EXPECT_EQ(grid->layout()[3].colour, 0x604020);
    // ui recorded nothing unexpected across both views.
    EXPECT_TRUE(ui.unexpected.isEmpty());
}
