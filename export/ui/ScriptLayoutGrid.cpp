/*
 * Shows the layout rows of a TScriptLayout in a grid and edits them, with one grid column for each
 * layout field. TracciatoTableModel asks the layout whether each cell is editable. It routes each
 * edit through a layout setter that reports whether anything changed, then repaints the whole row.
 * TracciatoDelegate builds an editor for each field: a TipoCellEditor for the type, a combo of
 * origin columns, a text line for the constant, and spin boxes for the range. Its finish() commits
 * the edit and closes the editor, and can move the cursor up or down a row. TipoCellEditor pairs a
 * read-only letter with a popup list of types.
 */
#include "export/ui/ScriptLayoutGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace corvelane {

using Field = TScriptLayout::Field;

namespace {

// These three fields are drawn as check boxes and toggled through the check-state role instead of
// an editor.
bool isFlag(Field f) {
    return f == Field::NoBlankIni || f == Field::PrimaParolaIntera || f == Field::UltimaParolaIntera;
}

// The fields that exist for alphanumeric rows with an origin only: shown empty otherwise.
bool isOriginDetail(Field f) {
    return isFlag(f) || f == Field::IntervalloInizio || f == Field::IntervalloFine;
}

// Reads the row's value for one of the three check-box fields; any other field gives false.
bool flagValue(const TracciatoRow& row, Field f) {
    switch (f) {
    case Field::NoBlankIni:
        return row.NoBlankIni;
    case Field::PrimaParolaIntera:
        return row.PrimaParolaIntera;
    case Field::UltimaParolaIntera:
        return row.UltimaParolaIntera;
    default:
        return false;
    }
}

} // namespace

TracciatoTableModel::TracciatoTableModel(TScriptLayout& layout, QObject* parent)
    : QAbstractTableModel(parent), m_layout(layout) {}

// Nothing changes between the begin and end calls, because the model holds no copy. The reset only
// makes views query the layout again for row counts and data.
void TracciatoTableModel::reload() {
    beginResetModel();
    endResetModel();
    Q_EMIT originUsageChanged();
}

QColor TracciatoTableModel::disabledColour() {
    return QColor(0xD4, 0xD0, 0xC8);
}

QColor TracciatoTableModel::highlightColour() {
    return QColor(Qt::yellow);
}

int TracciatoTableModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_layout.TabTracciato().size());
}

int TracciatoTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TScriptLayout::kFieldCount;
}

QVariant TracciatoTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return TScriptLayout::fieldName(Field(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant TracciatoTableModel::data(const QModelIndex& index, int role) const {
    // Guards against an index that refers to a row the layout no longer holds.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int r = index.row();
    const TracciatoRow& row = m_layout.TabTracciato()[size_t(r)];
    const Field f = field(index);
    const bool editable = m_layout.editable(r, f);
    // The background is decided before the early return for origin details, so a refused detail
    // cell still turns grey. A constant with text shows yellow even where the cell is not
    // editable.
    if (role == Qt::BackgroundRole) {
        if (f == Field::Costante && !row.Costante.isEmpty())
            return highlightColour();
        if (!editable && (isOriginDetail(f) || f == Field::Origine || f == Field::Costante))
            return disabledColour();
        return {};
    }
    // A detail field the row may not hold returns nothing in every role, so neither a value nor a
    // check box is drawn.
    if (isOriginDetail(f) && !editable)
        return {};
    // For check-box fields the display role falls through to the switch's default and shows no
    // text, only the box.
    if (role == Qt::CheckStateRole && isFlag(f))
        return flagValue(row, f) ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (f) {
    case Field::N:
        return row.N;
    case Field::Destinazione:
        return row.Destinazione;
    case Field::Tipo:
        return QString(row.Tipo);
    case Field::Origine:
        // The edit role gives the stored origin position used by the combo editor; the display
        // role gives that origin's name.
        return role == Qt::EditRole ? QVariant(row.Origine) : QVariant(m_layout.origineName(r));
    case Field::IntervalloInizio:
        // A bound of 0 shows as a blank cell but still edits as 0. A stored 5 shows "5"; a stored
        // 0 shows nothing.
        return role == Qt::EditRole || row.IntervalloInizio > 0 ? QVariant(row.IntervalloInizio) : QVariant();
    case Field::IntervalloFine:
        return role == Qt::EditRole || row.IntervalloFine > 0 ? QVariant(row.IntervalloFine) : QVariant();
    case Field::Costante:
        return row.Costante;
    case Field::Dimensione:
        return row.Dimensione;
    default:
        return {};
    }
}

Qt::ItemFlags TracciatoTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Field f = field(index);
    if (!m_layout.editable(index.row(), f))
        return flags;
    // Check-box fields get ItemIsUserCheckable instead of ItemIsEditable, so the view toggles them
    // on click without opening an editor.
    return flags | (isFlag(f) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool TracciatoTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid())
        return false;
    const int r = index.row();
    const Field f = field(index);
    bool changed = false;
    if (role == Qt::CheckStateRole) {
        // Only Qt::Checked counts as on; a partially checked state is treated as off.
        const bool on = value.toInt() == Qt::Checked;
        if (f == Field::NoBlankIni)
            changed = m_layout.setNoBlankIni(r, on);
        else if (f == Field::PrimaParolaIntera)
            changed = m_layout.setPrimaParolaIntera(r, on);
        else if (f == Field::UltimaParolaIntera)
            changed = m_layout.setUltimaParolaIntera(r, on);
    } else if (role == Qt::EditRole) {
        switch (f) {
        case Field::Tipo: {
            // The text " a " becomes "A" and its first letter is handed to the layout. Empty text
            // is refused before front() is called, because front() needs a non-empty string.
            const QString text = value.toString().trimmed().toUpper();
            changed = !text.isEmpty() && m_layout.setTipo(r, text.front());
            break;
        }
        case Field::Origine:
            // The value is the combo's current index, which is a position in the origin list.
            changed = m_layout.setOrigine(r, value.toInt());
            break;
        case Field::Costante:
            changed = m_layout.setCostante(r, value.toString());
            break;
        case Field::IntervalloInizio:
            changed = m_layout.setIntervalloInizio(r, value.toInt());
            break;
        case Field::IntervalloFine:
            changed = m_layout.setIntervalloFine(r, value.toInt());
            break;
        default:
            break;
        }
    }
    // A setter that refused or changed nothing emits no signal and reports the edit as not made.
    if (!changed)
        return false;
    // One field can settle others of the row (a type without an origin loses its range...).
    Q_EMIT dataChanged(this->index(r, 0), this->index(r, columnCount() - 1));
    // Only type and origin edits can change which origin columns are marked used, so only they
    // trigger that signal.
    if (f == Field::Origine || f == Field::Tipo)
        Q_EMIT originUsageChanged();
    return true;
}

TipoCellEditor::TipoCellEditor(QWidget* parent) : QWidget(parent) {
    // The filled background keeps the cell's painted text from showing through the editor.
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_text = new QLineEdit(this);
    // The letter cannot be typed freely; it changes only through the list or the letter keys
    // caught in eventFilter.
    m_text->setReadOnly(true);
    m_text->setFrame(false);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("ButtonTipo"));
    m_button->setText(QStringLiteral("..."));
    layout->addWidget(m_text, 1);
    layout->addWidget(m_button);
    // Focus given to the editor by the view goes to the line edit, where this widget's event
    // filter sees the keys.
    setFocusProxy(m_text);
    m_text->installEventFilter(this);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListaTipo"));
    // The Popup flag makes the list a top-level window that closes on a click elsewhere, even
    // though it has a parent.
    m_list->setWindowFlags(Qt::Popup);
    m_list->addItems(choices());
    m_list->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &TipoCellEditor::showList);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { pick(); });
}

QStringList TipoCellEditor::choices() {
    // The first character of each entry is the type letter; setValue and pick both rely on that.
    return {QStringLiteral("A - Alfanumerico"), QStringLiteral("D - Data"), QStringLiteral("N - Numerico")};
}

// The list row whose first letter matches becomes current. A letter matching no entry is still
// shown, and the list keeps its previous current row.
void TipoCellEditor::setValue(QChar value) {
    m_value = value;
    m_text->setText(QString(value));
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->text().front() == value)
            m_list->setCurrentRow(i);
}

void TipoCellEditor::showList() {
    // The list is a top-level popup, so it is placed in global coordinates just under the editor.
    const QPoint below = mapToGlobal(QPoint(0, height()));
    m_list->setFixedWidth(std::max(width(), m_list->sizeHintForColumn(0) + 8));
    // The height fits every row with no scrolling: three rows of 20 pixels give 64.
    m_list->setFixedHeight(m_list->sizeHintForRow(0) * m_list->count() + 4);
    m_list->move(below);
    m_list->show();
    m_list->setFocus();
}

// With no current item the value stays as it was, but the list still closes and picked still
// fires, so the delegate commits the unchanged type.
void TipoCellEditor::pick() {
    if (const QListWidgetItem* item = m_list->currentItem())
        setValue(item->text().front());
    m_list->hide();
    Q_EMIT picked();
}

// Handles keys sent to the editor widget itself; keys sent to its line edit and list go through
// eventFilter.
void TipoCellEditor::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        showList();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Only key presses are handled here; every other event passes through unchanged.
bool TipoCellEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == m_list) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            pick();
            return true;
        }
        // Tab, Backtab and Escape close the list and emit leave, which makes the delegate close
        // the editor without committing.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape) {
            m_list->hide();
            Q_EMIT leave();
            return true;
        }
    } else if (watched == m_text) {
        // Alt+Down opens the list, as it does in combo boxes.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
            (key == Qt::Key_Down && (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier))) {
            showList();
            return true;
        }
        // The type's letter typed on the cell picks it at once.
        if (key == Qt::Key_A || key == Qt::Key_D || key == Qt::Key_N) {
            // Qt::Key_A, Key_D and Key_N equal the character codes of the capital letters, so the
            // key code is the type letter itself.
            setValue(QChar(key));
            Q_EMIT picked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The view becomes the delegate's parent and so owns it.
TracciatoDelegate::TracciatoDelegate(TracciatoTableModel& model, QTableView& view)
    : QStyledItemDelegate(&view), m_model(model), m_view(view) {}

QWidget* TracciatoDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    const int r = index.row();
    const TScriptLayout& layout = m_model.layout();
    switch (TracciatoTableModel::field(index)) {
    case Field::Tipo: {
        auto* editor = new TipoCellEditor(parent);
        editor->setObjectName(QStringLiteral("EditorTipo"));
        connect(editor, &TipoCellEditor::picked, this,
                [this, editor] { const_cast<TracciatoDelegate*>(this)->finish(editor); });
        connect(editor, &TipoCellEditor::leave, this,
                [this, editor] { Q_EMIT const_cast<TracciatoDelegate*>(this)->closeEditor(editor, NoHint); });
        return editor;
    }
    case Field::Origine: {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("EditorOrigine"));
        // Items follow the order of TabOrigine, so a combo index is a position in that list.
        // setEditorData and setModelData pass that position to and from row.Origine; origin.N is
        // kept only as item data. Origins already used show yellow.
        for (const OrigineRow& origin : layout.TabOrigine()) {
            combo->addItem(origin.Origine, origin.N);
            if (origin.Usato)
                combo->setItemData(combo->count() - 1, TracciatoTableModel::highlightColour(),
                                   Qt::BackgroundRole);
        }
        // activated fires on every user choice, including choosing the same item again, and
        // commits that choice at once.
        connect(combo, &QComboBox::activated, this,
                [this, combo] { const_cast<TracciatoDelegate*>(this)->finish(combo); });
        return combo;
    }
    case Field::Costante: {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("EditorCostante"));
        // Limits the constant to at most 128 characters.
        edit->setMaxLength(128);
        return edit;
    }
    case Field::IntervalloInizio:
    case Field::IntervalloFine: {
        auto* spin = new QSpinBox(parent);
        spin->setObjectName(TracciatoTableModel::field(index) == Field::IntervalloInizio
                                ? QStringLiteral("EditorIntervalloInizio")
                                : QStringLiteral("EditorIntervalloFine"));
        spin->setFrame(false);
        spin->setMinimum(0);
        // Each row gets its own upper bound from the layout, and 0 is the lowest value, which the
        // grid shows as blank.
        spin->setMaximum(TracciatoTableModel::field(index) == Field::IntervalloInizio
                             ? layout.maxIntervalloInizio(r)
                             : layout.maxIntervalloFine(r));
        return spin;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void TracciatoDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const TracciatoRow& row = m_model.layout().TabTracciato()[size_t(index.row())];
    // Each editor is matched by its class. The constant's QLineEdit falls to the base class, which
    // fills it from the edit role.
    if (auto* tipo = qobject_cast<TipoCellEditor*>(editor))
        tipo->setValue(row.Tipo);
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentIndex(row.Origine);
    else if (auto* spin = qobject_cast<QSpinBox*>(editor))
        spin->setValue(TracciatoTableModel::field(index) == Field::IntervalloInizio ? row.IntervalloInizio
                                                                                    : row.IntervalloFine);
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void TracciatoDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    if (auto* tipo = qobject_cast<TipoCellEditor*>(editor))
        model->setData(index, QString(tipo->value()), Qt::EditRole);
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        model->setData(index, combo->currentIndex(), Qt::EditRole);
    else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // interpretText makes digits typed but not yet confirmed count before the value is read.
        spin->interpretText();
        model->setData(index, spin->value(), Qt::EditRole);
    } else
        QStyledItemDelegate::setModelData(editor, model, index);
}

void TracciatoDelegate::finish(QWidget* editor, int moveRows) {
    // The edit is committed before the editor closes, because after the close the editor is no
    // longer available.
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, NoHint);
    if (moveRows == 0)
        return;
    const QModelIndex current = m_view.currentIndex();
    const int row = current.row() + moveRows;
    // The cursor moves only if the target row exists. From row 0, a move of -1 leaves the cursor
    // where it is.
    if (current.isValid() && row >= 0 && row < m_model.rowCount())
        m_view.setCurrentIndex(m_model.index(row, current.column()));
}

bool TracciatoDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // The view installs the delegate as an event filter on every editor it opens. The object name
    // singles out the constant's line edit among the line edits that can pass through here.
    if (edit && event->type() == QEvent::KeyPress && edit->objectName() == QStringLiteral("EditorCostante")) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            finish(edit);
            return true;
        case Qt::Key_Up:
            finish(edit, -1);
            return true;
        case Qt::Key_Down:
            finish(edit, 1);
            return true;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace corvelane
