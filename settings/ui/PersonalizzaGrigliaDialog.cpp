/*
 * Shows a grid's columns as rows of a four-column table (field name read-only, caption editable,
 * visibility as a checkbox, colour as a painted cell) and gives back the edited list. The
 * constructor fills one table row per incoming layout, in the same order. setColour keeps the
 * chosen colour as the stored integer in the Colour cell's user-role data, with 0 meaning the
 * grid's own colour, and paints the cell to match. The colour picker and the "Colore griglia"
 * button act only on the current row. columns() copies the incoming layouts and overwrites only
 * caption, visibility and colour from each table row.
 */
#include "settings/ui/PersonalizzaGrigliaDialog.h"

#include "settings/GridSettings.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvelane {

namespace {

// Table column indexes; their order must match the four header labels set in the constructor.
enum ColumnOfTable { Field, Caption, Visible, Colour };

} // namespace

PersonalizzaGrigliaDialog::PersonalizzaGrigliaDialog(const std::vector<GridColumnLayout>& columns,
                                                     QWidget* parent)
    : QDialog(parent), m_columns(columns), m_table(new QTableWidget(int(columns.size()), 4, this)) {
    setWindowTitle(QStringLiteral("Personalizza Griglia"));
    setObjectName(QStringLiteral("PersonalizzaGrigliaDialog"));
    m_table->setObjectName(QStringLiteral("GridColonne"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Titolo"),
                                        QStringLiteral("Visibile"), QStringLiteral("Colore")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < int(columns.size()); ++row) {
        const GridColumnLayout& c = columns[size_t(row)];
        auto* field = new QTableWidgetItem(c.fieldName);
        // The field name is shown only; columns() never reads it back.
        field->setFlags(field->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(row, Field, field);
        m_table->setItem(row, Caption, new QTableWidgetItem(c.caption));
        auto* visible = new QTableWidgetItem;
        // Checkable but not text-editable, so the check state is the cell's only value.
        visible->setFlags((visible->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        visible->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(row, Visible, visible);
        auto* colour = new QTableWidgetItem;
        // The colour cell changes only through setColour, never by typing.
        colour->setFlags(colour->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(row, Colour, colour);
        // A stored 0 shows as the grid's colour; any other value is converted back to a QColor.
        setColour(row, c.colour != 0 ? storedColourToQColor(c.colour) : QColor());
    }

    auto* choose = new QPushButton(QStringLiteral("Colore..."), this);
    auto* reset = new QPushButton(QStringLiteral("Colore griglia"), this);
    connect(choose, &QPushButton::clicked, this, &PersonalizzaGrigliaDialog::chooseColour);
    connect(reset, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no row is current, and then nothing is reset.
        if (m_table->currentRow() >= 0)
            setColour(m_table->currentRow(), QColor());
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* colourButtons = new QHBoxLayout;
    colourButtons->addWidget(choose);
    colourButtons->addWidget(reset);
    colourButtons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(colourButtons);
    layout->addWidget(buttons);
    resize(520, 420);
}

void PersonalizzaGrigliaDialog::setColour(int row, const QColor& colour) {
    QTableWidgetItem* item = m_table->item(row, Colour);
    if (!item)
        return;
    // An invalid colour stores 0, clears the background and shows "(griglia)"; a valid one, for
    // example red, stores its integer and shows "#ff0000".
    item->setData(Qt::UserRole, colour.isValid() ? qColorToStoredColour(colour) : 0);
    item->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
    item->setText(colour.isValid() ? colour.name() : QStringLiteral("(griglia)"));
}

void PersonalizzaGrigliaDialog::chooseColour() {
    const int row = m_table->currentRow();
    if (row < 0)
        return;
    // The row's stored integer seeds the picker; 0, the grid's colour, starts it on white.
    const int stored = m_table->item(row, Colour)->data(Qt::UserRole).toInt();
    const QColor chosen =
        QColorDialog::getColor(stored != 0 ? storedColourToQColor(stored) : QColor(Qt::white), this,
                               QStringLiteral("Colore colonna"));
    // getColor returns an invalid colour when the user cancels, so the row keeps its colour.
    if (chosen.isValid())
        setColour(row, chosen);
}

std::vector<GridColumnLayout> PersonalizzaGrigliaDialog::columns() const {
    // Starting from the incoming copy keeps every field the table does not show.
    std::vector<GridColumnLayout> columns = m_columns;
    for (int row = 0; row < int(columns.size()); ++row) {
        // The constructor set an item in each cell of each row, so these lookups find one.
        columns[size_t(row)].caption = m_table->item(row, Caption)->text();
        columns[size_t(row)].visible = m_table->item(row, Visible)->checkState() == Qt::Checked;
        columns[size_t(row)].colour = m_table->item(row, Colour)->data(Qt::UserRole).toInt();
    }
    return columns;
}

} // namespace corvelane
