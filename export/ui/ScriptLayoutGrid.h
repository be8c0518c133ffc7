#pragma once

#include "export/ScriptLayout.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTableView;
class QToolButton;

namespace corvelane {

// The layout rows as the editor's grid shows them: a cell is editable exactly when the layout
// lets its field be edited; a field the row may not hold is grey and empty; a constant is
// yellow. Edits go through the layout's setters.
class TracciatoTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TracciatoTableModel(TScriptLayout& layout, QObject* parent = nullptr);

    // The layout changed as a whole (another table, other origin columns).
    void reload();
    TScriptLayout& layout() const { return m_layout; }

    static TScriptLayout::Field field(const QModelIndex& index) {
        return TScriptLayout::Field(index.column());
    }
    static QColor disabledColour();
    static QColor highlightColour();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

Q_SIGNALS:
    // Some origin column was marked used or unused.
    void originUsageChanged();

private:
    TScriptLayout& m_layout;
};

// The editor of a Tipo cell: the type and a "..." button that opens the list
// "A - Alfanumerico", "D - Data", "N - Numerico". In the list Enter, a double click or space
// picks the type; Tab or Escape closes the list and goes back to the grid.
class TipoCellEditor : public QWidget {
    Q_OBJECT
public:
    explicit TipoCellEditor(QWidget* parent = nullptr);

    QChar value() const { return m_value; }
    void setValue(QChar value);
    void showList();
    QListWidget* list() const { return m_list; }

    static QStringList choices();

Q_SIGNALS:
    void picked();
    void leave();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick();

    QChar m_value = u'A';
    QLineEdit* m_text;
    QToolButton* m_button;
    QListWidget* m_list;
};

// The cell editors of the grid: the type list, the origin drop-down (used origins yellow), the
// constant's text (Enter, Up and Down go back to the grid, Up and Down to the row above or
// below), spin boxes for the range bounded by the layout. Check boxes toggle in the grid itself.
class TracciatoDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TracciatoDelegate(TracciatoTableModel& model, QTableView& view);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(QWidget* editor, int moveRows = 0);

    TracciatoTableModel& m_model;
    QTableView& m_view;
};

} // namespace corvelane
