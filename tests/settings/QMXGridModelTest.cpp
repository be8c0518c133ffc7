/*
 * Exercises the grid model against the archive that GridFixture prepares. Opening composes a
 * SELECT from the stored layout, and close or saveLayout persist column order, width, caption,
 * visibility, colour and sort marks as STOASP1 rows for the fixture's situation. The tests run
 * through opening, changing, closing and reopening a grid, and check which changes cause a write
 * and how stale stored rows are skipped. They also cover how a TABX setting diverts changes to the
 * negated situation, when searches are refused, and that rows from an in-memory source keep their
 * order.
 */
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/settings/GridFixture.h"

using namespace corvelane;
using test::GridFixture;

namespace {

// The column order of ARTICOLI as the query returns it, which a first opening shows unchanged.
const QStringList kTableOrder = {QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE"),
                                 QStringLiteral("COLORE"), QStringLiteral("PAIA")};

} // namespace

TEST_F(GridFixture, AFirstOpeningShowsTheQueryInKeyOrderAndTheFirstSaveStoresEveryColumn) {
    auto grid = makeGrid();
    grid->open();
    EXPECT_EQ(fieldNames(*grid), kTableOrder);
    // On a first opening the query is ordered by CODICE, and STOASP1 holds nothing for the
    // situation until close writes one row per column, four here.
    EXPECT_EQ(grid->composedSql(), QStringLiteral("SELECT * FROM ARTICOLI\nORDER BY \"CODICE\""));
    EXPECT_EQ(column(*grid, 0), (QStringList{"A1", "A2", "A3", "B1"}));
    EXPECT_EQ(layoutRows(kSituation), 0);
    grid->close();
    EXPECT_EQ(layoutRows(kSituation), 4);
}

TEST_F(GridFixture, EveryAttributeOfTheLayoutComesBackOnReopening) {
    {
        auto grid = makeGrid();
        grid->open();
        // Moving index 3 to 0 shifts the other columns right, so below index 1 is CODICE, 2 is
        // DESCRIZIONE and 3 is COLORE.
        grid->moveColumn(3, 0); // PAIA first
        grid->setColumnWidth(1, 57);
        grid->setColumnCaption(2, QStringLiteral("Descrizione articolo"));
        grid->setColumnVisible(3, false);
        grid->setColumnColour(0, 0x00FFCC);
        grid->close();
    }
    auto grid = makeGrid();
    grid->open();
    ASSERT_EQ(fieldNames(*grid), (QStringList{"PAIA", "CODICE", "DESCRIZIONE", "COLORE"}));
    const auto& layout = grid->layout();
    EXPECT_EQ(layout[1].width, 57);
    EXPECT_EQ(layout[2].caption, QStringLiteral("Descrizione articolo"));
    EXPECT_FALSE(layout[3].visible);
    EXPECT_EQ(layout[0].colour, 0x00FFCC);
    EXPECT_EQ(grid->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Descrizione articolo"));
    // The stored 0x00FFCC comes back as QColor(0xCC, 0xFF, 0x00): the integer holds red in its low
    // byte, the reverse of Qt's 0xRRGGBB.
    EXPECT_EQ(grid->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xCC, 0xFF, 0x00));
    // Column 1 is now CODICE, so the first row's code A1 appears there.
    EXPECT_EQ(grid->index(0, 1).data().toString(), QStringLiteral("A1")); // rows follow the columns
}

TEST_F(GridFixture, AnUnchangedLayoutWritesNothingAndACaptionAloneIsSaved) {
    auto grid = makeGrid();
    grid->open();
    // The first save writes the initial layout, so nothing is left to write after it.
    ASSERT_TRUE(grid->saveLayout());
    // A writer holding the rows makes any write fail at once ("nowait"): a quiet save wrote
    // nothing.
    fb::Transaction holder(*archive);
    // The UPDATE only takes the row locks; keeping its transaction open until the rollback holds
    // them while saveLayout is called.
    fb::Statement lock(holder, "UPDATE STOASP1 SET LARGHEZZA = LARGHEZZA");
    lock.execute();
    EXPECT_NO_THROW(EXPECT_FALSE(grid->saveLayout()));
    // The locks go before the next changes, each of which must then be written.
    holder.rollback();

    // Caption, visibility and colour each count as a change on their own, and after three saves
    // the count is still 4, one row per column.
    grid->setColumnCaption(1, QStringLiteral("Articolo"));
    EXPECT_TRUE(grid->saveLayout());
    grid->setColumnVisible(2, false);
    EXPECT_TRUE(grid->saveLayout());
    grid->setColumnColour(3, 0x0000FF);
    EXPECT_TRUE(grid->saveLayout());
    EXPECT_EQ(layoutRows(kSituation), 4);
}

TEST_F(GridFixture, ClicksOnTitlesSortTheRowsAndAreRemembered) {
    auto grid = makeGrid();
    grid->open();
    // A plain click (false) makes this column the only sort key, and a second plain click on it
    // turns it descending.
    ASSERT_TRUE(grid->sortByColumn(1, false));
    EXPECT_TRUE(grid->composedSql().endsWith(QStringLiteral("ORDER BY \"DESCRIZIONE\"")));
    EXPECT_EQ(column(*grid, 1), (QStringList{"Mocassino", "Sandalo", "Sneaker", "Stivale"}));
    grid->sortByColumn(1, false); // again: descending
    EXPECT_EQ(column(*grid, 1), (QStringList{"Stivale", "Sneaker", "Sandalo", "Mocassino"}));

    // A click on PAIA, then Ctrl+click on the description: pairs first, descriptions among equals.
    grid->sortByColumn(3, false);
    // With true the column is added as a further key after PAIA, and another Ctrl+click on the
    // same column only flips its direction.
    grid->sortByColumn(1, true);
    EXPECT_TRUE(grid->composedSql().endsWith(QStringLiteral("ORDER BY \"PAIA\",\"DESCRIZIONE\"")));
    grid->sortByColumn(1, true); // turns the second key round
    EXPECT_TRUE(grid->composedSql().endsWith(QStringLiteral("ORDER BY \"PAIA\",\"DESCRIZIONE\" DESC")));
    // PAIA ties are broken by descending DESCRIZIONE, which gives Sneaker, Sandalo, Stivale,
    // Mocassino.
    EXPECT_EQ(column(*grid, 1), (QStringList{"Sneaker", "Sandalo", "Stivale", "Mocassino"}));
    grid->close();

    auto again = makeGrid();
    again->open();
    // PAIA, the first key and ascending, is stored as 10; DESCRIZIONE, the second key and
    // descending, is stored as -20.
    EXPECT_EQ(again->layout()[3].sortMark, 10);
    EXPECT_EQ(again->layout()[1].sortMark, -20);
    // Reopening runs the stored sort again, so the codes come in the order they had before close.
    EXPECT_EQ(column(*again, 0), (QStringList{"B1", "A1", "A3", "A2"}));
}

TEST_F(GridFixture, AStaleStoredSortOrAFieldTheQueryLostIsPassedOver) {
    // Stored for an older query: a sort on a column that no longer exists, and a field
    // placed first.
    executeOnArchive(
        "INSERT INTO STOASP1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, POSIZIONE, NOMECAMPO, "
        "LARGHEZZA, NOMECOLONNA, ORDINAMENTO, VISIBILE, COLORECOLONNA, ORIGINE) "
        "VALUES (517, 3, 1, 0, 'TAGLIA', 40, 'Taglia', 2, 1, 0, 'ARTICOLI.TAGLIA')");
    // COLORE is stored at position 1 with width 80, and TAGLIA, which ARTICOLI lacks, at position
    // 0 with sort mark 2.
    executeOnArchive(
        "INSERT INTO STOASP1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, POSIZIONE, NOMECAMPO, "
        "LARGHEZZA, NOMECOLONNA, ORDINAMENTO, VISIBILE, COLORECOLONNA, ORIGINE) "
        "VALUES (517, 3, 1, 1, 'COLORE', 80, 'Colore', NULL, 1, 0, 'ARTICOLI.COLORE')");
    auto grid = makeGrid();
    ASSERT_NO_THROW(grid->open());
    // TAGLIA's sort is dropped and the order falls back to CODICE; COLORE keeps its stored place
    // and width, and the other fields follow in table order.
    EXPECT_EQ(grid->composedSql(), QStringLiteral("SELECT * FROM ARTICOLI\nORDER BY \"CODICE\""));
    EXPECT_EQ(fieldNames(*grid), (QStringList{"CODICE", "COLORE", "DESCRIZIONE", "PAIA"}));
    EXPECT_EQ(grid->layout()[1].width, 80);
}

TEST_F(GridFixture, WithTheLayoutMemoryDisabledTheUsersChangesGoUnderTheNegativeSituation) {
    {
        auto grid = makeGrid();
        grid->open();
        grid->close();
    }
    // DisabilitaMemPosGriglie set to "1" for user 1 makes the next grid open under -kSituation.
    executeOnArchive(
        "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (1, 'DisabilitaMemPosGriglie', '1', 1)");
    auto grid = makeGrid();
    grid->open();
    EXPECT_EQ(grid->CodiceSituazione(), -kSituation);
    grid->setColumnWidth(0, 33);
    grid->close();
    // The four rows written now belong to -kSituation, and the rows of kSituation stay as they
    // were.
    EXPECT_EQ(layoutRows(-kSituation), 4);

    auto remembered = makeGrid();
    remembered->open();
    EXPECT_EQ(remembered->layout()[0].width, 100); // the remembered layout did not change
}

TEST_F(GridFixture, SearchesOnALargeTableNeedAnIndexedField) {
    auto grid = makeGrid();
    grid->open();
    QString message;
    // COLORE is not indexed and the table is not marked small, so the search is refused with
    // kRefusedSearch.
    EXPECT_EQ(grid->search(2, QStringLiteral("Nero"), message), QMXGridModel::SearchOutcome::Refused);
    EXPECT_EQ(message, QMXGridModel::kRefusedSearch);
    // An indexed column reports IndexedRole true and a yellow header.
    EXPECT_TRUE(grid->headerData(1, Qt::Horizontal, QMXGridModel::IndexedRole).toBool());
    EXPECT_EQ(grid->headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));

    // Mocassino, whose only s is inside the word, is left out: a value matches when it begins with
    // the text searched for.
    EXPECT_EQ(grid->search(1, QStringLiteral("S"), message), QMXGridModel::SearchOutcome::Done);
    EXPECT_EQ(column(*grid, 1), (QStringList{"Sandalo", "Stivale", "Sneaker"}));
    grid->cancelSearch();
    EXPECT_EQ(grid->rowCount(), 4);

    // setTabellaPiccola(true) lifts the need for an index, so PAIA can be searched; "sei" is not a
    // value PAIA can take and gives InvalidValue.
    grid->setTabellaPiccola(true);
    EXPECT_EQ(grid->search(3, QStringLiteral("6"), message), QMXGridModel::SearchOutcome::Done);
    EXPECT_EQ(column(*grid, 0), (QStringList{"A1", "B1"}));
    EXPECT_EQ(grid->search(3, QStringLiteral("sei"), message), QMXGridModel::SearchOutcome::InvalidValue);
}

TEST_F(GridFixture, RowsFetchedElsewhereKeepTheirOrderAndTheirLayoutInTheArchive) {
    using Column = GridRowSource::Column;
    MemoryGridSource fetched({Column{{QStringLiteral("NUMERO"), {}}, GridRowSource::ValueKind::Text},
                              Column{{QStringLiteral("CLIENTE"), {}}, GridRowSource::ValueKind::Text}},
                             {{QStringLiteral("2"), QStringLiteral("Rossi")},
                              {QStringLiteral("1"), QStringLiteral("Bianchi")},
                              {QStringLiteral("3"), QStringLiteral("Rossetti")}});
    // An empty query, so the rows come from `fetched`, which is set before open.
    auto grid = makeGrid(QString());
    grid->setSorgenteDati(&fetched);
    grid->open();
    // These rows cannot be sorted again: sortByColumn returns false and the order 2, 1, 3 stays.
    EXPECT_FALSE(grid->sortByColumn(0, false));
    EXPECT_EQ(column(*grid, 0), (QStringList{"2", "1", "3"}));
    QString message;
    // "ross" matches Rossi and Rossetti whatever the case, and Bianchi is dropped.
    EXPECT_EQ(grid->search(1, QStringLiteral("ross"), message), QMXGridModel::SearchOutcome::Done);
    EXPECT_EQ(column(*grid, 1), (QStringList{"Rossi", "Rossetti"}));
    grid->setColumnCaption(1, QStringLiteral("Cliente"));
    grid->close();
    // Only the layout goes to the archive, one row for each of the two columns.
    EXPECT_EQ(layoutRows(kSituation), 2);
}
