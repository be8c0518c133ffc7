#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvelane {

namespace fb {
class Attachment;
}

// One destination column of the layout being composed (a row of TabTracciato).
struct TracciatoRow {
    int N = 0;            // destination position, from 1
    QString Destinazione; // the table column's name
    QChar Tipo = u'A';    // 'A' alphanumeric, 'D' date, 'N' numeric
    // The number of the origin column the value comes from; 0 is "No origine". The number,
    // not the name, identifies the column: two origin columns may bear the same name.
    int Origine = 0;
    bool NoBlankIni = false;
    int IntervalloInizio = 0; // first character of the range, from 1; 0 for none
    int IntervalloFine = 0;   // length of the range; 0 for none
    bool PrimaParolaIntera = false;
    bool UltimaParolaIntera = false;
    QString Costante;
    int Dimensione = -1; // the column's size in characters; -1 for numeric and date columns
};

// One column of the origin file (a row of TabOrigine). Row 0 is always "No origine".
struct OrigineRow {
    int N = 0;
    QString Origine;
    bool Usato = false; // some layout row takes its value from this column
};

// One column of the chosen table, shown for reference (a row of TabTabella).
struct TabellaRow {
    QString Campo;
    QString Tipo; // the SQL type as text: VARCHAR(20), DECIMAL(18,2)...
};

// How reading the origin file or a table ended: an empty message means done.
struct LayoutLoad {
    QString message; // what to show the user when it failed
    bool ok() const { return message.isEmpty(); }
};

// The guided composition of a ";"-separated conversion script: the tables of the main archive,
// the columns of the origin file, and one layout row per column of the chosen table, edited by
// the rules below. No widgets: the editor window shows and edits it, the tests drive it directly.
//
// Editing rules, kept by every setter (a setter that breaks one changes nothing and returns false):
// - the origin and the constant exclude each other: the origin is chosen only while the row has
//   no constant, the constant is typed only while the origin is "No origine";
// - NoBlankIni, the range and the two word rules belong to alphanumeric rows with an origin;
//   any other row holds none of them;
// - the range start goes from 1 to Dimensione (a numeric or date size has no range), its length
//   from 1 to the characters left after the start; a start of 0 or less empties both, a length
//   of 0 or less empties the length, and a start moved on shortens a length that no longer fits;
// - the first-word and last-word rules need a whole range: emptying the range clears them;
// - an origin column counts as used while some row takes its value from it.
class TScriptLayout {
public:
    // The grid's columns, in their order.
    enum class Field {
        N,
        Destinazione,
        Tipo,
        Origine,
        NoBlankIni,
        IntervalloInizio,
        IntervalloFine,
        PrimaParolaIntera,
        UltimaParolaIntera,
        Costante,
        Dimensione,
    };
    static constexpr int kFieldCount = int(Field::Dimensione) + 1;
    static QString fieldName(Field field);

    // The name of the origin row 0.
    static QString noOrigin() { return QStringLiteral("No origine"); }

    TScriptLayout();

    // The tables of the archive: names without "$", as stored without their trailing blanks,
    // in name order. Database errors are raised (fb::Error).
    static QStringList readTables(fb::Attachment& archive);
    // The origin columns named by the origin file's first line, split at every ";" (a non-empty
    // rest after the last ";" is one more column). With `namesInFirstLine` each column is named
    // by its text, trimmed, otherwise "Colonna 01", "Colonna 02", ...; row 0 is "No origine".
    // A file that cannot be read gives the message to show and no columns but row 0.
    static std::vector<OrigineRow> readOrigin(const QString& path, bool namesInFirstLine, QString* error);

    void setTables(QStringList tables) { m_tables = std::move(tables); }
    const QStringList& tables() const { return m_tables; }
    // Replaces the origin columns (row i has N = i, as readOrigin() gives them); the rows keep
    // only origins that still exist.
    void setOrigin(std::vector<OrigineRow> origin);
    const std::vector<OrigineRow>& TabOrigine() const { return m_origin; }

    // Loads one of tables(): a layout row per column, in order, with its type and size by the
    // column's kind, no origin, no constant; every origin column unused. Only the statement
    // is prepared, so an empty table loads too. A failure leaves the layout empty.
    LayoutLoad CaricaTabella(fb::Attachment& archive, const QString& table);
    const QString& table() const { return m_table; }
    const std::vector<TracciatoRow>& TabTracciato() const { return m_rows; }
    const std::vector<TabellaRow>& TabTabella() const { return m_columns; }
    // The layout rows as they are (for a layout composed without a table).
    void setRows(std::vector<TracciatoRow> rows);

    // Whether the field of the row can be edited now.
    bool editable(int row, Field field) const;
    // The largest range start and length the row takes now (0 when none).
    int maxIntervalloInizio(int row) const;
    int maxIntervalloFine(int row) const;
    // The origin name shown for the row.
    QString origineName(int row) const;

    bool setTipo(int row, QChar tipo);
    bool setOrigine(int row, int originNumber);
    bool setCostante(int row, const QString& value);
    bool setNoBlankIni(int row, bool value);
    bool setIntervalloInizio(int row, int value);
    bool setIntervalloFine(int row, int value);
    bool setPrimaParolaIntera(int row, bool value);
    bool setUltimaParolaIntera(int row, bool value);

private:
    bool validRow(int row) const { return row >= 0 && row < int(m_rows.size()); }
    // Drops what the row may no longer hold and brings the used marks up to date.
    void settle(int row);
    void markUsed();

    QStringList m_tables;
    QString m_table;
    std::vector<OrigineRow> m_origin;
    std::vector<TracciatoRow> m_rows;
    std::vector<TabellaRow> m_columns;
};

} // namespace corvelane
