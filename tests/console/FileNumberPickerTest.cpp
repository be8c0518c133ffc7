/*
 * Checks the query and the dialog that list shipment file numbers with their delivery dates. The
 * fixture writes eight shipments that cover each case the query tells apart: two shipments on one
 * day, transferred products, a qualified type, a cancellation, a missing number and an empty type.
 * The first test runs the query through listed() for each mode and for a second name column. The
 * second builds the dialog in one mode and checks its headings, rows, default button and
 * selection.
 */
#include "frame/ui/FileNumberPicker.h"
#include "frame/FileNumberQuery.h"
#include "frame/Formats.h"
#include "platform/db/Error.h"
#include "tests/console/ConsoleFixture.h"

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Shipments of a few files in every state the picker tells apart.
struct PickerFixture : ::testing::Test {
    // Runs before each test, so every test starts from the same eight committed rows.
    void SetUp() override {
        // Dates as every opening of the module writes them.
        Formats::applyModuleFormats();
        fb::Transaction t(f.context->IBDatabase1());
        fb::Statement add(t, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, CORVELANE_NAME01REPLICA, "
                             "DELIVERY_TO_ZELKOCARGO, TRASFERITOPRODCOL, SHIPM_TYPE, STATUS_ELIMINAZ) "
                             "VALUES (:ID, :NOME, :REPLICA, :DATA, :PRODCOL, :SHIPM, :ELIMINAZ)");
        // Optional members bind as NULL when empty, so a row can leave any of these columns unset.
        struct Row {
            int id;
            std::optional<QString> name, replica;
            QDate date;
            std::optional<int> products;
            std::optional<QString> shipmType, deleted;
        };
        const QDate jan(2024, 1, 10), feb(2024, 2, 1), mar(2024, 3, 1);
        const Row rows[] = {
            {1, "F1", "R1", jan, {}, {}, {}}, // two shipments of one file and day: one line
            {2, "F1", "R1", jan, 0, {}, {}},
            {3, "F2", {}, feb, 1, {}, {}},           // products transferred
            {4, "F3", {}, mar, 0, "EXIT", {}},       // qualified
            {5, "F4", {}, mar, {}, {}, "ELIMINATA"}, // cancelled: never listed
            {6, {}, {}, mar, {}, {}, {}},            // no file number: never listed
            {7, "F5", {}, feb, {}, "", "ATTIVA"},    // empty type still to qualify
            {8, "F5", {}, mar, {}, {}, {}},          // same file on another day: its own line
        };
        // The one prepared statement is rebound and run for each row, and all rows commit together
        // after the loop.
        for (const Row& r : rows) {
            add.set("ID", r.id).set("NOME", r.name).set("REPLICA", r.replica).set("DATA", r.date);
            add.set("PRODCOL", r.products).set("SHIPM", r.shipmType).set("ELIMINAZ", r.deleted);
            add.execute();
        }
        t.commit();
    }

    // Flattens each listed row to "name date", with the date in ISO form, so whole results compare
    // as string lists; column picks which name column the query reads.
    QStringList listed(FileNumberMode mode, const QString& column = QStringLiteral("CORVELANE_NAME")) {
        fb::Transaction t(f.context->IBDatabase1());
        QStringList out;
        for (const FileNumberRow& row : FileNumberQuery::list(t, mode, column))
            out << row.name + QLatin1Char(' ') + row.date.toString(Qt::ISODate);
        return out;
    }

    test::ConsoleFixture f;
};

} // namespace

// The expected lists come out in name then date order. F1's rows 1 and 2 share a name and a day
// and give one line. Rows 5 (ELIMINATA) and 6 (NULL name) never appear. ProductsNotTransferred
// drops only F2, whose flag is 1, so both NULL and 0 count as not transferred. NotQualified drops
// only F3, typed EXIT, so NULL and empty types still count.
TEST_F(PickerFixture, EachModeListsItsFiles) {
    EXPECT_EQ(listed(FileNumberMode::All), (QStringList{"F1 2024-01-10", "F2 2024-02-01", "F3 2024-03-01",
                                                        "F5 2024-02-01", "F5 2024-03-01"}));
    EXPECT_EQ(listed(FileNumberMode::ProductsNotTransferred),
              (QStringList{"F1 2024-01-10", "F3 2024-03-01", "F5 2024-02-01", "F5 2024-03-01"}));
    EXPECT_EQ(listed(FileNumberMode::NotQualified),
              (QStringList{"F1 2024-01-10", "F2 2024-02-01", "F5 2024-02-01", "F5 2024-03-01"}));
    // The quick transfer console lists the Replica file numbers under the same name.
    EXPECT_EQ(listed(FileNumberMode::All, QStringLiteral("CORVELANE_NAME01REPLICA")),
              QStringList{"R1 2024-01-10"});
    // A column name is only ever a column name.
    EXPECT_THROW(listed(FileNumberMode::All, QStringLiteral("CORVELANE_NAME FROM RDB$DATABASE --")),
                 fb::Error);
}

TEST_F(PickerFixture, TheDialogListsNamesAndDatesAndReturnsTheSelectedName) {
    // In NotQualified mode the grid holds the same four lines the query gives: F1, F2, F5 in
    // February and F5 in March.
    FileNumberPicker picker(*f.context, FileNumberMode::NotQualified);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Selezione file CorveLane"));
    auto* grid = picker.findChild<QTableWidget*>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Nome file"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Data"));
    ASSERT_EQ(picker.rowCount(), 4);
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("F2"));
    // Row 1 is F2, and its date 2024-02-01 shows in the format set in SetUp.
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("01/02/2024"));
    EXPECT_TRUE(picker.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->isDefault());
    // With no selection made, the first row counts as selected and gives F1; selectRow(3) moves to
    // the fourth line, the March F5.
    EXPECT_EQ(picker.selectedFileNumber(), QStringLiteral("F1"));
    picker.selectRow(3);
    EXPECT_EQ(picker.selectedFileNumber(), QStringLiteral("F5"));
}
