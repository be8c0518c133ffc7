/*
 * Puts a QMXGridModel on a table view and sends header gestures and commands to the model, which
 * keeps column order, widths, visibility, sort and search. takeLayout copies the model's widths,
 * visibility and selected-row colour onto the view. It runs at construction and on every
 * layoutReset, and raises m_applying meanwhile so the resizes it causes are not written back.
 * Model calls that may throw run through guarded, which turns the exception into an error on the
 * Interaction. The keys F5, F6 and F9 and the context menu call the same public methods.
 */
#include "settings/ui/QMXGrid.h"

#include "frame/Interaction.h"
#include "platform/db/Error.h"
#include "settings/ui/PersonalizzaGrigliaDialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace corvelane {

TQMXGrid::TQMXGrid(QMXGridModel& grid, Interaction& ui, QWidget* parent)
    : QTableView(parent), m_grid(grid), m_ui(ui) {
    setModel(&grid);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* titles = horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    connect(titles, &QHeaderView::sectionMoved, this, &TQMXGrid::titleMoved);
    connect(titles, &QHeaderView::sectionResized, this, &TQMXGrid::titleResized);
    connect(titles, &QHeaderView::sectionClicked, this, &TQMXGrid::titleClicked);
    // Connected before the first takeLayout, so any later reset of the model's layout reaches the
    // view.
    connect(&grid, &QMXGridModel::layoutReset, this, &TQMXGrid::takeLayout);
    takeLayout();
}

// fb::Error shows its own text and other std::exception types show what() read as UTF-8; any other
// exception passes on to the caller.
template <class Work> void TQMXGrid::guarded(Work work) {
    try {
        work();
    } catch (const fb::Error& e) {
        m_ui.error(e.text());
    } catch (const std::exception& e) {
        m_ui.error(QString::fromUtf8(e.what()));
    }
}

void TQMXGrid::takeLayout() {
    // setColumnWidth below emits sectionResized; with the flag raised, titleResized ignores it
    // instead of storing the same width back.
    m_applying = true;
    const auto& columns = m_grid.layout();
    for (int i = 0; i < int(columns.size()); ++i) {
        setColumnWidth(i, columns[size_t(i)].width);
        setColumnHidden(i, !columns[size_t(i)].visible);
    }
    const QColor selected = m_grid.settings().selectedRow;
    QPalette colours = palette();
    // With no selected-row colour the current palette's highlight stays as it is; with one,
    // highlighted text is drawn black on it.
    if (selected.isValid()) {
        colours.setColor(QPalette::Highlight, selected);
        colours.setColor(QPalette::HighlightedText, Qt::black);
    }
    setPalette(colours);
    m_applying = false;
}

void TQMXGrid::titleMoved(int, int oldVisual, int newVisual) {
    // The model keeps the order: the title goes back to its place and the model moves the
    // column, so model columns and visual columns stay the same.
    QHeaderView* titles = horizontalHeader();
    // The blocker stops the move back from calling titleMoved again. Dragging visual 2 to 0, for
    // example, puts the title back from 0 to 2 and then the model moves column 2 to 0.
    const QSignalBlocker block(titles);
    titles->moveSection(newVisual, oldVisual);
    m_grid.moveColumn(oldVisual, newVisual);
}

void TQMXGrid::titleResized(int logical, int, int newSize) {
    // A width of 0 is not stored, so the model keeps the last positive width.
    if (!m_applying && newSize > 0)
        m_grid.setColumnWidth(logical, newSize);
}

void TQMXGrid::titleClicked(int logical) {
    // Ctrl held at the click adds the column to the current sort instead of starting a new one.
    const bool add = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    guarded([&] { m_grid.sortByColumn(logical, add); });
}

void TQMXGrid::searchCurrentColumn() {
    // With no current cell the column at x = 0, the leftmost one shown, is used; logicalIndexAt
    // gives -1 when there is none.
    const int column =
        currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndexAt(0);
    if (column < 0)
        return;
    // The caption serves as the prompt and as the one field asked for.
    const QString caption = m_grid.layout()[size_t(column)].caption;
    const auto answer = m_ui.askFields(QStringLiteral("Ricerca su campo Corrente"),
                                       QStringLiteral("Ricerca su \"%1\"").arg(caption), {caption});
    // No answer, or an empty list, means the user gave nothing to search.
    if (!answer || answer->isEmpty())
        return;
    guarded([&] {
        QString message;
        // Any outcome but Done shows the model's message as a warning.
        if (m_grid.search(column, answer->first(), message) != QMXGridModel::SearchOutcome::Done)
            m_ui.warning(message);
    });
}

void TQMXGrid::cancelSearch() {
    guarded([&] { m_grid.cancelSearch(); });
}

void TQMXGrid::halveCurrentColumn() {
    // column() is -1 when there is no current index.
    const int column = currentIndex().column();
    if (column < 0)
        return;
    m_grid.halveColumnWidth(column);
    // Puts the halved width from the model onto the view.
    takeLayout();
}

void TQMXGrid::customise() {
    PersonalizzaGrigliaDialog dialog(m_grid.layout(), this);
    if (dialog.exec() == QDialog::Accepted)
        applyCustomisation(dialog.columns());
}

void TQMXGrid::applyCustomisation(const std::vector<GridColumnLayout>& columns) {
    // Bounded by both sizes, so a list of another length changes only the columns they share.
    for (int i = 0; i < int(columns.size()) && i < int(m_grid.layout().size()); ++i) {
        m_grid.setColumnCaption(i, columns[size_t(i)].caption);
        m_grid.setColumnVisible(i, columns[size_t(i)].visible);
        m_grid.setColumnColour(i, columns[size_t(i)].colour);
    }
    // Hidden columns and widths on the view follow the new layout.
    takeLayout();
}

void TQMXGrid::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F5:
        searchCurrentColumn();
        return;
    case Qt::Key_F6:
        cancelSearch();
        return;
    case Qt::Key_F9:
        halveCurrentColumn();
        return;
    default:
        // All other keys keep the table view's own behaviour.
        QTableView::keyPressEvent(event);
    }
}

void TQMXGrid::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Ricerca su campo Corrente\tF5"), this, &TQMXGrid::searchCurrentColumn);
    menu.addAction(QStringLiteral("Annulla ricerca\tF6"), this, &TQMXGrid::cancelSearch);
    menu.addAction(QStringLiteral("Dimezza larghezza colonna\tF9"), this, &TQMXGrid::halveCurrentColumn);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Personalizza Griglia"), this, &TQMXGrid::customise);
    // Items the form that shows the grid adds for its own rows.
    if (!actions().isEmpty()) {
        menu.addSeparator();
        menu.addActions(actions());
    }
    // exec blocks until the menu closes; the chosen action has run by then.
    menu.exec(event->globalPos());
}

} // namespace corvelane
