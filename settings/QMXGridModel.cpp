/*
 * A Qt table model that shows the rows of a GridRowSource under a layout remembered in STOASP1:
 * column order, widths, captions, colours, visibility and sort marks. open describes the
 * statement, composes the SQL with the optional search condition and the stored sort clause, lays
 * the stored layout over default columns and loads the first batch; later batches come through
 * fetchMore. m_columns holds the view's order and m_sourceIndex maps each view column to its
 * source column, so the two always move together. close saves the layout before letting the rows
 * go, and searching, sorting and resetting all work by closing and reopening.
 */
#include "settings/QMXGridModel.h"

#include "frame/Formats.h"
#include "platform/db/Identifier.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace corvelane {

namespace {

// Rows read by open and by each fetchMore call.
constexpr int kBatch = 500;
constexpr int kDefaultWidth = 100;

using ValueKind = GridRowSource::ValueKind;

} // namespace

const QString QMXGridModel::kRefusedSearch = QStringLiteral(
    "Attenzione: Non è possibile eseguire la ricerca su un campo non indicizzato di una tabella di "
    "grandi dimensioni");

QMXGridModel::QMXGridModel(fb::Attachment& archive, QObject* parent)
    : QAbstractTableModel(parent), m_archive(archive), m_store(archive) {}

QMXGridModel::~QMXGridModel() {
    // The form saves the layout when it closes; here the rows are only let go.
    if (m_open && m_source)
        m_source->close();
}

// Plain identifiers are upper-cased so that "ordini" finds the relation name ORDINI in the key and
// index lookups. A name with any other character is kept exactly as given.
void QMXGridModel::setTableName(const QString& table) {
    // System tables keep unquoted names upper case.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    m_table = plain.match(table).hasMatch() ? table.toUpper() : table;
}

// Sorting needs m_orderBy and a source that composes its query; rows fetched elsewhere come as
// they are, so there is no statement to add a clause to.
bool QMXGridModel::canSort() const {
    return m_orderBy && m_source && m_source->composesQuery();
}

std::vector<GridQueryColumn> QMXGridModel::queryColumns() const {
    std::vector<GridQueryColumn> columns;
    for (const auto& c : m_sourceColumns)
        columns.push_back(c.query);
    return columns;
}

// The statement is wrapped as the derived table GRIGLIA, so the condition applies to the result
// columns whatever WHERE, joins or ORDER BY the statement has. Text is matched as a prefix with
// STARTING WITH, date-times by their day, and every other kind by equality. For a Text column NOME
// the SQL ends in GRIGLIA's quoted NOME STARTING WITH :RICERCA.
QString QMXGridModel::composeSql() {
    if (!m_source->composesQuery())
        return m_statement;
    QString sql = m_statement;
    if (m_search) {
        const GridRowSource::Column& column = m_sourceColumns[size_t(m_search->sourceColumn)];
        const QString reference = QStringLiteral("GRIGLIA.") + fb::storedIdentifier(column.query.name);
        QString condition;
        switch (column.kind) {
        case ValueKind::Text:
            condition = reference + QStringLiteral(" STARTING WITH :RICERCA");
            break;
        case ValueKind::DateTime:
            condition = QStringLiteral("CAST(") + reference + QStringLiteral(" AS DATE) = :RICERCA");
            break;
        default:
            condition = reference + QStringLiteral(" = :RICERCA");
        }
        sql = QStringLiteral("SELECT * FROM (\n") + m_statement + QStringLiteral("\n) GRIGLIA WHERE ") +
              condition;
    }
    if (m_orderBy) {
        // The clause comes from the stored layout, not from m_columns, so a changed sort takes
        // effect only after it has been saved, as the close inside reopen does. The primary-key
        // fallback is used only with m_keyOrder set and a table name given.
        const QString clause =
            gridSortClause(m_store.load(m_key), queryColumns(),
                           m_keyOrder && !m_table.isEmpty() ? m_source->primaryKey(m_table) : QStringList());
        if (!clause.isEmpty())
            sql += QLatin1Char('\n') + clause;
    }
    return sql;
}

void QMXGridModel::open() {
    if (!m_source)
        throw std::logic_error("grid without a row source");
    if (m_open)
        close();
    // Settings are read again on every open, so colour and search-always changes show up at the
    // next reopen.
    m_settings = GridSettings::read(m_archive, m_key.user, m_key.project);
    m_sourceColumns = m_source->describe(m_statement);
    // A search whose column no longer exists in the described columns is dropped, so composeSql
    // never indexes past the end.
    if (m_search && m_search->sourceColumn >= int(m_sourceColumns.size()))
        m_search.reset();
    m_indexed = m_table.isEmpty() ? QStringList() : m_source->indexedColumns(m_table);
    m_composed = composeSql();

    // The reset brackets the whole rebuild. On an exception it is still ended before rethrowing,
    // and m_open becomes true only after the source has opened.
    beginResetModel();
    m_rows.clear();
    m_columns.clear();
    m_sourceIndex.clear();
    try {
        GridRowSource::Query query{m_composed, {}};
        if (m_search && m_source->composesQuery())
            query.searchValue = m_search->value;
        m_source->open(query);
        m_open = true;
        m_more = true;
        // Default columns: the upper-cased name as field name, the name as caption, kDefaultWidth
        // and the query's own order. The stored layout then overrides them.
        for (size_t i = 0; i < m_sourceColumns.size(); ++i) {
            GridColumnLayout column;
            column.fieldName = m_sourceColumns[i].query.name.toUpper();
            column.caption = m_sourceColumns[i].query.name;
            column.position = int(i);
            column.width = kDefaultWidth;
            column.origin = m_sourceColumns[i].query.origin;
            m_columns.push_back(column);
            m_sourceIndex.push_back(int(i));
        }
        applyLayout(m_store.load(m_key));
        m_rows = loadRows(kBatch);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
    // With the layouts' memory disabled the user's changes from now on go to a layout of
    // their own, and the remembered one stays as it is.
    if (m_key.situation > 0 && m_store.layoutMemoryDisabled(m_key.user))
        m_key.situation = -m_key.situation;
    // Emitted after the key may have switched to its negative situation, so listeners see the
    // final columns.
    Q_EMIT layoutReset();
}

// Matches stored rows to source columns by field name, case-insensitively. Each source column is
// taken by at most one row, so two result columns with the same name pair with stored rows in
// order.
void QMXGridModel::applyLayout(const std::vector<GridColumnLayout>& stored) {
    // The stored row of each column, by field name; rows naming a field the query no
    // longer returns are passed over.
    std::vector<std::pair<const GridColumnLayout*, int>> matched; // stored row, source column
    std::vector<bool> used(m_sourceColumns.size(), false);
    for (const GridColumnLayout& row : stored) {
        for (size_t i = 0; i < m_sourceColumns.size(); ++i) {
            if (!used[i] && m_sourceColumns[i].query.name.compare(row.fieldName, Qt::CaseInsensitive) == 0) {
                used[i] = true;
                matched.emplace_back(&row, int(i));
                break;
            }
        }
    }
    // First every named field to its stored position (rows come by position)...
    for (const auto& [row, source] : matched) {
        const auto from =
            std::find(m_sourceIndex.begin(), m_sourceIndex.end(), source) - m_sourceIndex.begin();
        // Moves run in stored row order, which is position order. Stored C at 0 and A at 1 over A,
        // B, C give C, A, B, and A is then already at 1. An out-of-range position is clamped: with
        // 4 columns, 9 becomes 3.
        const int to = std::clamp(row->position, 0, int(m_columns.size()) - 1);
        if (from != to) {
            const GridColumnLayout column = m_columns[size_t(from)];
            m_columns.erase(m_columns.begin() + from);
            m_columns.insert(m_columns.begin() + to, column);
            m_sourceIndex.erase(m_sourceIndex.begin() + from);
            m_sourceIndex.insert(m_sourceIndex.begin() + to, source);
        }
    }
    // ...then width, caption, colour, visibility and sort mark.
    for (const auto& [row, source] : matched) {
        const auto at =
            size_t(std::find(m_sourceIndex.begin(), m_sourceIndex.end(), source) - m_sourceIndex.begin());
        GridColumnLayout& column = m_columns[at];
        // A stored width of 0 or less, or an empty caption, keeps the default; colour, visibility
        // and sort mark are always taken from the row.
        if (row->width > 0)
            column.width = row->width;
        if (!row->caption.isEmpty())
            column.caption = row->caption;
        column.colour = row->colour;
        column.visible = row->visible;
        column.sortMark = row->sortMark;
    }
    // Renumbers positions after the moves, so they match view order for the next save.
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i].position = int(i);
}

// Keeps fetching until `max` rows pass the filter or the source runs out; a batch shorter than
// requested marks the end. If 30 rows of a 500-row batch pass the filter, the next fetch asks for
// the other 470, so one call may read many source rows.
std::vector<QVariantList> QMXGridModel::loadRows(int max) {
    // Rows fetched elsewhere are searched here; a query searches in the database.
    const bool filter = m_search && !m_source->composesQuery();
    std::vector<QVariantList> loaded;
    while (m_more && int(loaded.size()) < max) {
        const int wanted = max - int(loaded.size());
        std::vector<QVariantList> rows = m_source->fetch(wanted);
        if (int(rows.size()) < wanted)
            m_more = false;
        for (QVariantList& row : rows)
            if (!filter || rowMatchesSearch(row))
                loaded.push_back(std::move(row));
    }
    return loaded;
}

// The comparison uses the displayed text, so dates and numbers match as shown, with the local
// decimal separator, as a case-insensitive prefix.
bool QMXGridModel::rowMatchesSearch(const QVariantList& row) const {
    const QVariant& value = row.value(m_search->sourceColumn);
    return display(value).startsWith(m_search->text, Qt::CaseInsensitive);
}

// close saves the current layout first, and reset then deletes it; the model is left closed until
// it is opened again.
void QMXGridModel::resetLayout() {
    close();
    m_store.reset(m_key);
}

// A failed save is held until the source is closed and the model reset, then rethrown, so the rows
// are let go even when saving throws.
void QMXGridModel::close() {
    if (!m_open)
        return;
    std::exception_ptr failure;
    try {
        saveLayout();
    } catch (...) {
        failure = std::current_exception();
    }
    beginResetModel();
    m_source->close();
    m_rows.clear();
    m_open = false;
    m_more = false;
    endResetModel();
    if (failure)
        std::rethrow_exception(failure);
}

void QMXGridModel::reopen() {
    close();
    open();
}

// A model that never opened has no columns and writes nothing, so it cannot wipe the stored
// layout.
bool QMXGridModel::saveLayout() {
    if (m_columns.empty())
        return false;
    return m_store.save(m_key, m_columns);
}

// The view column and its source index move together; positions are then renumbered to the new
// order.
void QMXGridModel::moveColumn(int from, int to) {
    const int count = int(m_columns.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    beginResetModel();
    const GridColumnLayout column = m_columns[size_t(from)];
    const int source = m_sourceIndex[size_t(from)];
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, column);
    m_sourceIndex.erase(m_sourceIndex.begin() + from);
    m_sourceIndex.insert(m_sourceIndex.begin() + to, source);
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i].position = int(i);
    endResetModel();
    Q_EMIT layoutReset();
}

// A width of 0 or less is ignored. Width, visibility and halving only record the value for the
// next save and emit nothing.
void QMXGridModel::setColumnWidth(int column, int width) {
    if (column >= 0 && column < int(m_columns.size()) && width > 0)
        m_columns[size_t(column)].width = width;
}

void QMXGridModel::setColumnCaption(int column, const QString& caption) {
    if (column < 0 || column >= int(m_columns.size()))
        return;
    m_columns[size_t(column)].caption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void QMXGridModel::setColumnVisible(int column, bool visible) {
    if (column >= 0 && column < int(m_columns.size()))
        m_columns[size_t(column)].visible = visible;
}

void QMXGridModel::setColumnColour(int column, int storedColour) {
    if (column < 0 || column >= int(m_columns.size()))
        return;
    m_columns[size_t(column)].colour = storedColour;
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, column), index(int(m_rows.size()) - 1, column));
}

// Halving never goes below 1: 3 becomes 1, and 1 stays 1.
void QMXGridModel::halveColumnWidth(int column) {
    if (column >= 0 && column < int(m_columns.size()))
        m_columns[size_t(column)].width = std::max(1, m_columns[size_t(column)].width / 2);
}

// Without `add`, a click on the column already at 1 gives 2 (descending); any other click, or any
// click in multi mode, gives 1 and clears every other mark. With `add`, a single mark becomes rank
// 10 or -10, and the target flips its sign if already sorted, or else takes the next rank. A=10,
// B=-20, add C gives C=30; add B again gives B=20. The reopen saves the marks through close and
// rebuilds the clause from them.
bool QMXGridModel::sortByColumn(int column, bool add) {
    if (!canSort() || column < 0 || column >= int(m_columns.size()))
        return false;
    const bool multi = gridSortMode(m_columns) == GridSortMode::Multi;
    GridColumnLayout& target = m_columns[size_t(column)];
    if (!add) {
        const int mark = !multi && target.sortMark == 1 ? 2 : 1;
        for (GridColumnLayout& c : m_columns)
            c.sortMark = 0;
        target.sortMark = mark;
    } else {
        int highest = 0;
        for (GridColumnLayout& c : m_columns) {
            if (c.sortMark == 1 || c.sortMark == 2) // a single-column sort becomes the first key
                c.sortMark = c.sortMark == 2 ? -10 : 10;
            highest = std::max(highest, std::abs(c.sortMark));
        }
        target.sortMark = target.sortMark != 0 ? -target.sortMark : highest + 10;
    }
    reopen();
    return true;
}

// Only a column whose origin lies in m_table and whose name leads an active index counts. With
// table ORDINI, origin ORDINI.DATA counts when DATA is in m_indexed, while CLIENTI.NOME or an
// expression never does.
bool QMXGridModel::isIndexed(int column) const {
    if (column < 0 || column >= int(m_columns.size()) || m_indexed.isEmpty())
        return false;
    const GridQueryColumn& c = m_sourceColumns[size_t(m_sourceIndex[size_t(column)])].query;
    if (c.origin.isEmpty())
        return false;
    const QString prefix = m_table + QLatin1Char('.');
    return c.origin.startsWith(prefix, Qt::CaseInsensitive) &&
           m_indexed.contains(c.origin.mid(prefix.size()), Qt::CaseInsensitive);
}

// An empty value cancels the search. A composed query refuses a non-indexed column unless the
// table is small or searchAlways is set. For rows fetched elsewhere the value stays text and is
// matched on its display. A Number tries an integer first, then a number; the Other kind never
// parses, so it always ends as InvalidValue.
QMXGridModel::SearchOutcome QMXGridModel::search(int column, const QString& value, QString& message) {
    if (column < 0 || column >= int(m_columns.size()))
        return SearchOutcome::InvalidValue;
    if (value.isEmpty()) {
        cancelSearch();
        return SearchOutcome::Done;
    }
    const bool database = m_source && m_source->composesQuery();
    if (database && !m_smallTable && !m_settings.searchAlways && !isIndexed(column)) {
        message = kRefusedSearch;
        return SearchOutcome::Refused;
    }
    const int source = m_sourceIndex[size_t(column)];
    QVariant parsed;
    switch (database ? m_sourceColumns[size_t(source)].kind : ValueKind::Text) {
    case ValueKind::Text:
        parsed = value;
        break;
    case ValueKind::Number:
        if (const auto integer = Formats::toInteger(value))
            parsed = QVariant::fromValue<qint64>(*integer);
        else if (const auto number = Formats::toNumber(value))
            parsed = *number;
        break;
    case ValueKind::Date:
    case ValueKind::DateTime:
        if (const auto date = Formats::toDate(value))
            parsed = *date;
        break;
    case ValueKind::Time: {
        QTime time = QTime::fromString(value.trimmed(), QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(value.trimmed(), QStringLiteral("HH:mm"));
        if (time.isValid())
            parsed = time;
        break;
    }
    case ValueKind::Other:
        break;
    }
    if (!parsed.isValid()) {
        message = QStringLiteral("Valore non valido per la ricerca su \"%1\": \"%2\"")
                      .arg(m_columns[size_t(column)].caption, value);
        return SearchOutcome::InvalidValue;
    }
    // The start and end signals bracket the reopen, and the end signal is still emitted when the
    // reopen throws.
    Q_EMIT OnInizioRicerca();
    // Keeps both the typed text, for filtering fetched rows, and the parsed value, bound to
    // :RICERCA.
    m_search = Search{source, value, parsed};
    try {
        reopen();
    } catch (...) {
        Q_EMIT OnFineRicerca();
        throw;
    }
    Q_EMIT OnFineRicerca();
    return SearchOutcome::Done;
}

// Reopens only when the grid is open; a closed grid simply forgets the search before its next
// open.
void QMXGridModel::cancelSearch() {
    if (!m_search)
        return;
    m_search.reset();
    if (m_open)
        reopen();
}

int QMXGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QMXGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Doubles keep 15 significant digits with the local separator, so 2.5 shows as "2,5" when the
// separator is a comma. Booleans show as "1" or "0", and a null value shows as empty text.
QString QMXGridModel::display(const QVariant& value) const {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QDate:
        return Formats::date(value.toDate());
    case QMetaType::QDateTime:
        return Formats::dateTime(value.toDateTime());
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double: {
        QString text = QString::number(value.toDouble(), 'g', 15);
        text.replace(QLatin1Char('.'), Formats::decimalSeparator());
        return text;
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

// Numbers align right; a column colour of 0 gives no background, leaving the grid's own colour.
QVariant QMXGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= int(m_columns.size()))
        return {};
    const size_t column = size_t(index.column());
    const int source = m_sourceIndex[column];
    switch (role) {
    case Qt::DisplayRole:
        return display(m_rows[size_t(index.row())].value(source));
    case Qt::TextAlignmentRole:
        if (m_sourceColumns[size_t(source)].kind == ValueKind::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        if (m_columns[column].colour != 0)
            return storedColourToQColor(m_columns[column].colour);
        return {};
    default:
        return {};
    }
}

// A sorted column's title takes the sort colour even when it is also indexed; the indexed colour
// applies only to unsorted columns.
QVariant QMXGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumnLayout& column = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return column.caption;
    case Qt::BackgroundRole:
        if (column.sortMark != 0)
            return m_settings.sortColumn;
        if (isIndexed(section))
            return m_settings.indexedTitle;
        return {};
    case SortMarkRole:
        return column.sortMark;
    case IndexedRole:
        return isIndexed(section);
    default:
        return {};
    }
}

bool QMXGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_open && m_more;
}

void QMXGridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !m_open || !m_more)
        return;
    std::vector<QVariantList> rows = loadRows(kBatch);
    // A batch that the search filter emptied inserts nothing; m_more has already ended further
    // fetching.
    if (rows.empty())
        return;
    // New rows are appended after the current last one, in a single insert notification.
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (QVariantList& row : rows)
        m_rows.push_back(std::move(row));
    endInsertRows();
}

} // namespace corvelane
