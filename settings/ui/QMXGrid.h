#pragma once

#include "settings/QMXGridModel.h"

#include <QTableView>

namespace corvelane {

class Interaction;

// The persisted grid on screen: a table view over a QMXGridModel. The user drags titles to
// reorder columns and their edges to resize them, clicks a title to sort (Ctrl+click adds a
// column to the sort), and uses F5 "Ricerca su campo Corrente", F6 "Annulla ricerca", F9
// "Dimezza larghezza colonna" and "Personalizza Griglia" (caption, visibility, colour) from
// the keyboard or the context menu, followed there by the actions the form added to the
// grid (QWidget::addAction). Messages go through the Interaction.
class TQMXGrid : public QTableView {
    Q_OBJECT
public:
    TQMXGrid(QMXGridModel& grid, Interaction& ui, QWidget* parent = nullptr);

    QMXGridModel& grid() { return m_grid; }

    // F5: asks for the value and searches the current column.
    void searchCurrentColumn();
    // F6.
    void cancelSearch();
    // F9.
    void halveCurrentColumn();
    // "Personalizza Griglia".
    void customise();
    // What the dialog gave back: captions, visibility and colours.
    void applyCustomisation(const std::vector<GridColumnLayout>& columns);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void takeLayout();
    void titleMoved(int logical, int oldVisual, int newVisual);
    void titleResized(int logical, int oldSize, int newSize);
    void titleClicked(int logical);
    template <class Work> void guarded(Work work);

    QMXGridModel& m_grid;
    Interaction& m_ui;
    bool m_applying = false;
};

} // namespace corvelane
