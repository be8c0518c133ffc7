/*
 * Builds the table chooser, the layout grid and a read-only list of the chosen table's columns,
 * and drives them from a TScriptLayout owned by the form. The grid's model and delegate read and
 * edit that layout in place. load() must run before the dialog is shown: it fills the layout with
 * the archive's tables and the origin columns, then starts listening to the table chooser.
 * Choosing a table, through the list or chooseTable(), loads that table's rows into the layout and
 * refreshes both grids. Ok composes the script from the layout and origin rows and closes only
 * once the file is written.
 */
#include "export/ui/ScriptEditorForm.h"

#include "export/ScriptComposer.h"
#include "export/ScriptFile.h"
#include "export/ui/ScriptLayoutGrid.h"
#include "frame/Interaction.h"
#include "platform/db/Error.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace corvelane {

using Field = TScriptLayout::Field;

TScriptEditorForm::TScriptEditorForm(Interaction& ui, fb::Attachment& archive, QString origin,
                                     bool namesInFirstLine, QString script, QWidget* parent)
    : QDialog(parent), m_ui(ui), m_archive(archive), m_originPath(std::move(origin)),
      m_namesInFirstLine(namesInFirstLine), m_scriptPath(std::move(script)) {
    setObjectName(QStringLiteral("ScriptEditorForm"));
    setWindowTitle(QStringLiteral("Wizard composizione file .conf per la conversione"));
    resize(1100, 600);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Tabella"), this));
    m_tables = new QComboBox(this);
    m_tables->setObjectName(QStringLiteral("ComboTabella"));
    m_tables->setMinimumContentsLength(31);
    top->addWidget(m_tables);
    top->addStretch();
    layout->addLayout(top);

    auto* splitter = new QSplitter(this);
    m_grid = new QTableView(splitter);
    m_grid->setObjectName(QStringLiteral("GridTracciato"));
    // The model keeps a reference to m_layout, not a copy. Changes made to the layout outside the
    // model reach the grid only through reload().
    m_model = new TracciatoTableModel(m_layout, m_grid);
    m_grid->setModel(m_model);
    // The delegate needs both the model, to read rows while building editors, and the view, to
    // move the current cell; it is parented to the view.
    m_grid->setItemDelegate(new TracciatoDelegate(*m_model, *m_grid));
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    // The column is hidden only; the model still serves its data.
    m_grid->setColumnHidden(int(Field::Dimensione), true);
    // Enter on a cell opens its editor (the type list, the origin list, the constant...).
    connect(m_grid, &QTableView::activated, this, [this](const QModelIndex& index) {
        // Check-box fields carry ItemIsUserCheckable instead of ItemIsEditable, and cells the
        // layout refuses carry neither, so Enter opens an editor only where one exists.
        if (index.flags() & Qt::ItemIsEditable)
            m_grid->edit(index);
    });

    // Two columns, field name and type; its rows are rebuilt on each table choice.
    m_columns = new QTableWidget(0, 2, splitter);
    m_columns->setObjectName(QStringLiteral("GridTabella"));
    m_columns->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Tipo")});
    m_columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_columns->verticalHeader()->hide();
    // Uses the layout grid's font so rows in both grids have the same height.
    m_columns->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    splitter->addWidget(m_grid);
    splitter->addWidget(m_columns);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // These are the starting widths; after that, the 3:1 stretch factors share any resize.
    splitter->setSizes({800, 300});
    layout->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    // Without autoDefault neither button becomes the dialog's default, so Enter pressed in a cell
    // editor does not confirm or cancel the whole dialog.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Ok goes through confirm() instead of accept(), so the dialog closes only after the script
    // has been composed and written.
    connect(ok, &QPushButton::clicked, this, &TScriptEditorForm::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TScriptEditorForm::~TScriptEditorForm() = default;

bool TScriptEditorForm::load() {
    try {
        // Archive read errors arrive as fb::Error; the reason is shown and load() fails before the
        // origin file is touched.
        m_layout.setTables(TScriptLayout::readTables(m_archive));
    } catch (const fb::Error& e) {
        m_ui.error(
            QStringLiteral("Errore durante la lettura delle tabelle dell'archivio:\r%1").arg(e.text()));
        return false;
    }
    QString error;
    std::vector<OrigineRow> origin = TScriptLayout::readOrigin(m_originPath, m_namesInFirstLine, &error);
    // Failure is judged by the error text alone, so an origin file that yields no columns is still
    // accepted.
    if (!error.isEmpty()) {
        m_ui.error(error);
        return false;
    }
    m_layout.setOrigin(std::move(origin));

    // The origin column is as wide as the longest origin name and a third of it again.
    int longest = 0;
    for (const OrigineRow& row : m_layout.TabOrigine())
        longest = std::max(longest, m_grid->fontMetrics().horizontalAdvance(row.Origine));
    // The factor uses ceil, so a longest name of 200 pixels gives a column of 260 pixels. With no
    // origin columns the width is 0.
    m_grid->setColumnWidth(int(Field::Origine), int(std::ceil(1.3 * longest)));

    // The blocker keeps clear(), addItems() and the -1 index from calling tableChosen while the
    // list is refilled. The connection is made with UniqueConnection, so a second load() does not
    // connect the slot twice.
    const QSignalBlocker blocker(m_tables);
    m_tables->clear();
    m_tables->addItems(m_layout.tables());
    // No table is chosen at first, so the grid shows whatever rows the layout already holds until
    // the user picks one.
    m_tables->setCurrentIndex(-1);
    connect(m_tables, &QComboBox::currentIndexChanged, this, &TScriptEditorForm::tableChosen,
            Qt::UniqueConnection);
    // The grid is reset because the origin list, and with it the origin names shown, has changed.
    m_model->reload();
    return true;
}

void TScriptEditorForm::chooseTable(const QString& table) {
    // A name not in the list gives index -1, which clears the choice and empties the layout rows.
    // Choosing the table that is already current emits no signal and reloads nothing.
    m_tables->setCurrentIndex(m_tables->findText(table, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TScriptEditorForm::tableChosen(int index) {
    // An index of -1 means no table: the rows are cleared instead of being loaded.
    const QString table = index >= 0 ? m_tables->itemText(index) : QString();
    LayoutLoad loaded;
    if (!table.isEmpty())
        loaded = m_layout.CaricaTabella(m_archive, table);
    else
        m_layout.setRows({});
    m_model->reload();
    // resizeColumnsToContents would undo the origin width computed in load(), so that width is
    // saved and put back.
    const int origineWidth = m_grid->columnWidth(int(Field::Origine));
    m_grid->resizeColumnsToContents();
    m_grid->setColumnWidth(int(Field::Origine), origineWidth);
    // The constant column is kept at least 160 pixels wide, so an empty column still leaves room
    // to type.
    m_grid->setColumnWidth(int(Field::Costante), std::max(m_grid->columnWidth(int(Field::Costante)), 160));
    m_columns->setRowCount(0);
    for (const TabellaRow& column : m_layout.TabTabella()) {
        const int row = m_columns->rowCount();
        m_columns->insertRow(row);
        m_columns->setItem(row, 0, new QTableWidgetItem(column.Campo));
        m_columns->setItem(row, 1, new QTableWidgetItem(column.Tipo));
    }
    m_columns->resizeColumnsToContents();
    // The error is shown after both grids are refreshed, so they show whatever the load left in
    // the layout.
    if (!loaded.ok())
        m_ui.error(loaded.message);
}

void TScriptEditorForm::confirm() {
    const ScriptComposition composition =
        ScriptComposer::compose(m_layout.TabTracciato(), m_layout.TabOrigine());
    // When the layout cannot be composed, the cursor moves to the constant cell of the reported
    // row, if any row is reported, and the dialog stays open.
    if (!composition.done()) {
        m_ui.warning(composition.message);
        if (composition.row >= 0)
            m_grid->setCurrentIndex(m_model->index(composition.row, int(Field::Costante)));
        return;
    }
    // The script file is written only after composition succeeds. On a write error the dialog
    // stays open so the user can retry or cancel.
    const QString error = ScriptFile::write(m_scriptPath, composition.bytes());
    if (!error.isEmpty()) {
        m_ui.error(
            QStringLiteral("Errore durante la scrittura dello script %1:\r%2").arg(m_scriptPath, error));
        return;
    }
    accept();
}

} // namespace corvelane
