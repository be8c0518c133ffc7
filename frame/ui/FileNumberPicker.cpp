/*
 * Builds a modal single-selection grid of File Numbers and their dates. The rows are read once, in
 * the constructor, through FileNumberQuery using the host context's transaction. The caller runs
 * exec and then reads selectedFileNumber. rowCount and selectRow act on the same grid, so the
 * selection can be driven in code.
 */
#include "frame/ui/FileNumberPicker.h"

#include "frame/Formats.h"
#include "frame/TabX.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvelane {

FileNumberPicker::FileNumberPicker(TTabXForm& context, FileNumberMode mode, const QString& nameColumn,
                                   QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FileNumberPicker"));
    setWindowTitle(QStringLiteral("Selezione file CorveLane"));
    setModal(true);
    resize(420, 480);

    // The transaction is restarted before the list query, because that query reads through this
    // same transaction.
    context.IBTransaction1().restart();
    const std::vector<FileNumberRow> rows = FileNumberQuery::list(context.IBTransaction1(), mode, nameColumn);

    auto* layout = new QVBoxLayout(this);
    // The row count is fixed from the query result, with two columns: name, then date.
    m_grid = new QTableWidget(int(rows.size()), 2, this);
    m_grid->setObjectName(QStringLiteral("GridFile"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Nome file"), QStringLiteral("Data")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 0; i < int(rows.size()); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(rows[std::size_t(i)].name));
        const QDate date = rows[std::size_t(i)].date;
        // An invalid or missing date shows as an empty cell rather than a formatted placeholder.
        m_grid->setItem(i, 1, new QTableWidgetItem(date.isValid() ? Formats::date(date) : QString()));
    }
    // Selecting the first row means OK right away returns a File Number. With no rows there is no
    // selection, so the result is nullopt.
    if (!rows.empty())
        m_grid->selectRow(0);
    layout->addWidget(m_grid);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on a cell accepts the dialog just as OK does.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

int FileNumberPicker::rowCount() const {
    return m_grid->rowCount();
}

void FileNumberPicker::selectRow(int row) {
    m_grid->selectRow(row);
}

std::optional<QString> FileNumberPicker::selectedFileNumber() const {
    const QList<QTableWidgetItem*> selected = m_grid->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    // With whole-row selection, the selected items are all cells of one row, for example (2, 0)
    // and (2, 1). The first item gives the row, and column 0 holds the name.
    return m_grid->item(selected.first()->row(), 0)->text();
}

} // namespace corvelane
