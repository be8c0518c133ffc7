#pragma once

#include "settings/GridLayoutStore.h"
#include "settings/GridRowSource.h"
#include "settings/GridSettings.h"

#include <QAbstractTableModel>
#include <QString>

#include <optional>
#include <vector>

namespace corvelane {

namespace fb {
class Attachment;
}

// The grid's work without widgets: it shows the rows of a row source in the columns of the
// layout the user gave it, remembered per user in STOASP1 of the main archive (whatever
// database the rows come from). For a query source it composes the statement itself: the
// form's statement (SQLIniziale), the grid's search condition and its sort clause.
//
//     QMXGridModel grid(context.IBDatabase1());
//     grid.setCodiceProgetto(TDataModuleCorvelane::CodiceProgetto);
//     grid.setCodiceSituazione(TDataModuleCorvelane::CodiceSituazione3);
//     grid.setUtente(context.GetNumUser());
//     grid.setTableName("LOG_GEN_BARCODE");
//     grid.setTabellaPiccola(true);
//     grid.setSorgenteDati(&source);          // e.g. a FirebirdGridSource
//     grid.setSQLIniziale("SELECT * FROM LOG_GEN_BARCODE");
//     grid.open();                            // sort step, rows, layout
//     ...
//     grid.close();                           // saves the layout when it changed
//
// Model columns are the layout's columns in their order, hidden ones included.
class QMXGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Roles beside Qt's: a column's sort mark and whether a search can use an index on it.
    enum Role { SortMarkRole = Qt::UserRole + 1, IndexedRole };
    enum class SearchOutcome { Done, Refused, InvalidValue };

    explicit QMXGridModel(fb::Attachment& archive, QObject* parent = nullptr);
    ~QMXGridModel() override;

    // Properties the forms set before opening.
    void setCodiceProgetto(int code) { m_key.project = code; }
    void setCodiceSituazione(int code) { m_key.situation = code; }
    void setUtente(int user) { m_key.user = user; }
    void setTableName(const QString& table);
    void setTabellaPiccola(bool small) { m_smallTable = small; }
    void setOrderBy(bool on) { m_orderBy = on; }
    // With no stored sort, order by the table's primary key (on by default).
    void setPrimaryKeyOrder(bool on) { m_keyOrder = on; }
    void setSorgenteDati(GridRowSource* source) { m_source = source; }
    void setSQLIniziale(const QString& sql) { m_statement = sql; }
    void setBinDir(const QString& folder) { m_binDir = folder; }
    void setDitta(const QString& company) { m_company = company; }

    int CodiceSituazione() const { return m_key.situation; }
    const QString& SQLIniziale() const { return m_statement; }
    const QString& binDir() const { return m_binDir; }
    const QString& ditta() const { return m_company; }
    // The statement the last opening ran, search condition and sort clause included.
    const QString& composedSql() const { return m_composed; }
    const GridSettings& settings() const { return m_settings; }
    bool isOpen() const { return m_open; }
    bool canSort() const;

    // Runs the query (sort step first) and applies the remembered layout. Database errors
    // propagate.
    void open();
    // Saves the layout (when it changed) and closes the rows.
    void close();
    // Saves the layout and opens again, as a change of sort or search does.
    void reopen();
    // Writes the layout when it differs from the stored one in any attribute; true when written.
    bool saveLayout();
    // "Reimposta aspetto base": closes the rows and forgets the stored layout; the next
    // opening shows the columns as the rows bring them.
    void resetLayout();

    const std::vector<GridColumnLayout>& layout() const { return m_columns; }
    void moveColumn(int from, int to);
    void setColumnWidth(int column, int width);
    void setColumnCaption(int column, const QString& caption);
    void setColumnVisible(int column, bool visible);
    void setColumnColour(int column, int storedColour);
    // F9: halves the column's width.
    void halveColumnWidth(int column);
    // A click on a title: without `add` the rows are sorted by that column alone (a second
    // click turns the order round); with `add` (Ctrl) the column joins the sort as the last
    // key, or turns its own order round when it is a key already. Reopens the rows. False
    // when the grid does not sort (sorting off, or rows fetched elsewhere).
    bool sortByColumn(int column, bool add);

    // F5: only the rows whose value in the column starts with (text) or equals (numbers,
    // dates) the value. `message` gets the text to show when refused or invalid.
    SearchOutcome search(int column, const QString& value, QString& message);
    // F6.
    void cancelSearch();
    bool searching() const { return m_search.has_value(); }
    bool isIndexed(int column) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    static const QString kRefusedSearch;

Q_SIGNALS:
    // Raised before and after a search the grid runs itself.
    void OnInizioRicerca();
    void OnFineRicerca();
    // The layout changed as a whole (opened, moved, sorted): views take widths, order and
    // visibility again.
    void layoutReset();

private:
    struct Search {
        int sourceColumn = 0;
        QString text;
        QVariant value;
    };

    void applyLayout(const std::vector<GridColumnLayout>& stored);
    QString composeSql();
    std::vector<GridQueryColumn> queryColumns() const;
    std::vector<QVariantList> loadRows(int max);
    bool rowMatchesSearch(const QVariantList& row) const;
    QString display(const QVariant& value) const;

    fb::Attachment& m_archive;
    GridLayoutStore m_store;
    GridLayoutKey m_key;
    QString m_table;
    bool m_smallTable = false;
    bool m_orderBy = true;
    bool m_keyOrder = true;
    GridRowSource* m_source = nullptr;
    QString m_statement;
    QString m_binDir;
    QString m_company;
    QString m_composed;
    GridSettings m_settings;

    bool m_open = false;
    bool m_more = false;
    std::vector<GridRowSource::Column> m_sourceColumns;
    std::vector<int> m_sourceIndex; // per layout column, its column in the rows
    std::vector<GridColumnLayout> m_columns;
    std::vector<QVariantList> m_rows;
    QStringList m_indexed;
    std::optional<Search> m_search;
};

} // namespace corvelane
