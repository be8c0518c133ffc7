#pragma once

#include "settings/GridLayoutStore.h"

#include <QDialog>

#include <vector>

class QTableWidget;

namespace corvelane {

// "Personalizza Griglia": the caption, visibility and colour of each column of a grid.
class PersonalizzaGrigliaDialog : public QDialog {
    Q_OBJECT
public:
    explicit PersonalizzaGrigliaDialog(const std::vector<GridColumnLayout>& columns,
                                       QWidget* parent = nullptr);

    // The columns as edited (order, widths and sort marks as they came in).
    std::vector<GridColumnLayout> columns() const;
    // The colour of a row's column; invalid for the grid's own.
    void setColour(int row, const QColor& colour);

private:
    void chooseColour();

    std::vector<GridColumnLayout> m_columns;
    QTableWidget* m_table;
};

} // namespace corvelane
