/*
 * Holds the state of the guided script editor: the archive's table names, the origin file's
 * columns, one layout row per table column, and the table's columns shown for reference.
 * readTables() and readOrigin() are static readers; their results go into setTables() and
 * setOrigin(). CaricaTabella() accepts only a name already in tables(), so setTables() must come
 * first. Each setter first asks editable(), then settle() drops whatever the row can no longer
 * hold, and markUsed() recomputes the Usato flags from scratch whenever origins or rows change.
 */
#include "export/ScriptLayout.h"

#include "platform/db/Attachment.h"
#include "platform/db/ColumnType.h"
#include "platform/db/Identifier.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/Windows1252.h"

#include <QFile>

#include <algorithm>

namespace corvelane {

namespace {

// A blob declares no size: its ranges are bounded by the field's 16-bit range only.
constexpr int kBlobSize = 32767;
// Columns of other kinds (times, timestamps, booleans) are shown and sized as VARCHAR(255).
constexpr int kOtherSize = 255;

// Every read here uses a read-only transaction, because the editor only inspects the archive.
fb::TransactionOptions readOnly() {
    fb::TransactionOptions options;
    options.readOnly = true;
    return options;
}

// The origin file's first line, without its end; empty for an empty file.
bool readFirstLine(const QString& path, QByteArray& line, QString& error) {
    // Reads in 64 KiB pieces and stops at the first CR or LF, so a large file is not loaded whole.
    // A first line longer than one piece is built up across several reads, and CR LF, CR and LF
    // endings all end it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    line.clear();
    while (true) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        qsizetype end = 0;
        while (end < chunk.size() && chunk[end] != '\n' && chunk[end] != '\r')
            ++end;
        line += chunk.first(end);
        if (end < chunk.size())
            break;
    }
    // read() returns empty both at end of file and on error, so only this check after the loop
    // tells the two apart.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// These texts match the TracciatoRow member names in the same order as Field.
QString TScriptLayout::fieldName(Field field) {
    switch (field) {
    case Field::N:
        return QStringLiteral("N");
    case Field::Destinazione:
        return QStringLiteral("Destinazione");
    case Field::Tipo:
        return QStringLiteral("Tipo");
    case Field::Origine:
        return QStringLiteral("Origine");
    case Field::NoBlankIni:
        return QStringLiteral("NoBlankIni");
    case Field::IntervalloInizio:
        return QStringLiteral("IntervalloInizio");
    case Field::IntervalloFine:
        return QStringLiteral("IntervalloFine");
    case Field::PrimaParolaIntera:
        return QStringLiteral("PrimaParolaIntera");
    case Field::UltimaParolaIntera:
        return QStringLiteral("UltimaParolaIntera");
    case Field::Costante:
        return QStringLiteral("Costante");
    case Field::Dimensione:
        return QStringLiteral("Dimensione");
    }
    return {};
}

// Starts with row 0 already present, so an Origine of 0 always indexes a real entry even before
// any origin file is read.
TScriptLayout::TScriptLayout() : m_origin{OrigineRow{0, noOrigin(), false}} {}

QStringList TScriptLayout::readTables(fb::Attachment& archive) {
    fb::Transaction transaction(archive, readOnly());
    // Firebird system relations such as RDB$ and MON$ contain "$", so this filter leaves only user
    // tables; stored names are blank-padded, which is why they are trimmed.
    fb::Statement query(transaction, "SELECT TRIM(TRAILING FROM RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                     "WHERE RDB$RELATION_NAME NOT CONTAINING '$' ORDER BY 1");
    query.execute();
    QStringList tables;
    while (query.fetch())
        tables << query.text(0);
    transaction.commit();
    return tables;
}

std::vector<OrigineRow> TScriptLayout::readOrigin(const QString& path, bool namesInFirstLine,
                                                  QString* error) {
    // Row 0 is placed first, so column numbers from the file start at 1 and match their index in
    // the vector.
    std::vector<OrigineRow> origin{OrigineRow{0, noOrigin(), false}};
    QByteArray line;
    QString why;
    if (!readFirstLine(path, line, why)) {
        if (error)
            *error = QStringLiteral("Impossibile leggere il file origine %1:\r%2").arg(path, why);
        return origin;
    }
    // For example, the line "Cod;Nome;" splits into "Cod", "Nome" and an empty rest. Dropping the
    // rest leaves columns 1 "Cod" and 2 "Nome", or "Colonna 01" and "Colonna 02" without names;
    // column 100 would be "Colonna 100".
    QList<QByteArray> fields = line.split(';');
    // The text after the last ";" is one more column only when there is some.
    if (fields.back().isEmpty())
        fields.removeLast();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int number = int(i + 1);
        const QString name = namesInFirstLine
                                 ? text::fromWindows1252(fields[i]).trimmed()
                                 : QStringLiteral("Colonna %1").arg(number, 2, 10, QLatin1Char('0'));
        origin.push_back(OrigineRow{number, name, false});
    }
    return origin;
}

void TScriptLayout::setOrigin(std::vector<OrigineRow> origin) {
    m_origin = std::move(origin);
    // The caller's list may lack row 0, and adding it keeps index 0 as "No origine" and every
    // other index equal to its N.
    if (m_origin.empty() || m_origin.front().N != 0)
        m_origin.insert(m_origin.begin(), OrigineRow{0, noOrigin(), false});
    // Rows whose origin is past the new list fall back to "No origine". settle() then clears their
    // range and word rules, which only rows with an origin may hold.
    for (TracciatoRow& row : m_rows)
        if (row.Origine >= int(m_origin.size()))
            row.Origine = 0;
    for (int i = 0; i < int(m_rows.size()); ++i)
        settle(i);
    markUsed();
}

LayoutLoad TScriptLayout::CaricaTabella(fb::Attachment& archive, const QString& table) {
    // Everything is emptied before the checks, so any early return or failure leaves an empty
    // layout with no used origins.
    m_rows.clear();
    m_columns.clear();
    m_table.clear();
    markUsed();
    // Only a name read from the archive's own list reaches the statement, as a quoted identifier.
    if (!m_tables.contains(table))
        return {QStringLiteral("La tabella %1 non è nell'archivio").arg(table)};
    std::vector<TracciatoRow> rows;
    std::vector<TabellaRow> columns;
    try {
        fb::Transaction transaction(archive, readOnly());
        fb::Statement query(transaction,
                            ("SELECT FIRST 1 * FROM " + fb::storedIdentifier(table)).toStdString());
        // Only the column descriptions of the prepared statement are read; no row is fetched.
        // Numeric and date columns keep Dimensione -1, so they can never take a range. A
        // VARCHAR(40) column keeps type 'A' with Dimensione 40.
        for (int i = 0; i < query.columnCount(); ++i) {
            const fb::ColumnType column = query.columnType(i);
            TracciatoRow row;
            row.N = i + 1;
            row.Destinazione = column.name;
            TabellaRow reference;
            reference.Campo = column.name;
            using Kind = fb::ColumnType::Kind;
            switch (column.kind) {
            case Kind::SmallInt:
                row.Tipo = u'N';
                reference.Tipo = QStringLiteral("SMALLINT");
                break;
            case Kind::Integer:
                row.Tipo = u'N';
                reference.Tipo = QStringLiteral("INTEGER");
                break;
            case Kind::Float:
                row.Tipo = u'N';
                reference.Tipo = QStringLiteral("FLOAT");
                break;
            case Kind::Fixed:
                row.Tipo = u'N';
                // Only the scale comes from the column, so a fixed column of scale 2 is shown as
                // "DECIMAL(18,2)" whatever its precision.
                reference.Tipo = QStringLiteral("DECIMAL(18,%1)").arg(column.scale);
                break;
            case Kind::BigInt:
                row.Tipo = u'N';
                reference.Tipo = QStringLiteral("BIGINT");
                break;
            case Kind::Date:
                row.Tipo = u'D';
                reference.Tipo = QStringLiteral("DATE");
                break;
            case Kind::Text:
                // The size is capped at the same 16-bit bound as a blob, while the reference text
                // shows the declared size unchanged.
                row.Dimensione = std::min(column.characters, 32767);
                reference.Tipo = QStringLiteral("VARCHAR(%1)").arg(column.characters);
                break;
            case Kind::Blob:
                row.Dimensione = kBlobSize;
                reference.Tipo = QStringLiteral("BLOB");
                break;
            case Kind::Other:
                row.Dimensione = kOtherSize;
                reference.Tipo = QStringLiteral("VARCHAR(255)");
                break;
            }
            rows.push_back(row);
            columns.push_back(reference);
        }
        transaction.commit();
    } catch (const fb::Error& e) {
        return {QStringLiteral("Errore durante la lettura della tabella %1:\r%2").arg(table, e.text())};
    }
    // Members are replaced only after the commit succeeds. A database error thrown partway leaves
    // the locals discarded and the layout empty.
    m_table = table;
    m_rows = std::move(rows);
    m_columns = std::move(columns);
    markUsed();
    return {};
}

void TScriptLayout::setRows(std::vector<TracciatoRow> rows) {
    m_rows = std::move(rows);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        // Unlike setOrigin(), this also resets negative origin numbers to 0 before settling each
        // row.
        if (m_rows[size_t(i)].Origine < 0 || m_rows[size_t(i)].Origine >= int(m_origin.size()))
            m_rows[size_t(i)].Origine = 0;
        settle(i);
    }
    markUsed();
}

bool TScriptLayout::editable(int row, Field field) const {
    if (!validRow(row))
        return false;
    const TracciatoRow& r = m_rows[size_t(row)];
    // The range and word-rule fields form a chain: the start needs a sized column, the length
    // needs a start, and the word rules need both.
    const bool alphaWithOrigin = r.Tipo == u'A' && r.Origine != 0;
    switch (field) {
    case Field::N:
    case Field::Destinazione:
    // These three come from the table's columns and are never edited in the grid.
    case Field::Dimensione:
        return false;
    case Field::Tipo:
        return true;
    case Field::Origine:
        return r.Costante.isEmpty();
    case Field::Costante:
        return r.Origine == 0;
    case Field::NoBlankIni:
        return alphaWithOrigin;
    case Field::IntervalloInizio:
        return alphaWithOrigin && r.Dimensione > 0;
    case Field::IntervalloFine:
        return alphaWithOrigin && r.IntervalloInizio > 0;
    case Field::PrimaParolaIntera:
    case Field::UltimaParolaIntera:
        return alphaWithOrigin && r.IntervalloInizio > 0 && r.IntervalloFine > 0;
    }
    return false;
}

int TScriptLayout::maxIntervalloInizio(int row) const {
    return editable(row, Field::IntervalloInizio) ? m_rows[size_t(row)].Dimensione : 0;
}

int TScriptLayout::maxIntervalloFine(int row) const {
    if (!editable(row, Field::IntervalloFine))
        return 0;
    const TracciatoRow& r = m_rows[size_t(row)];
    // The length may reach the end of the column; for example, Dimensione 20 with start 5 allows
    // 16 characters, positions 5 to 20.
    return r.Dimensione - r.IntervalloInizio + 1;
}

QString TScriptLayout::origineName(int row) const {
    if (!validRow(row))
        return {};
    const int number = m_rows[size_t(row)].Origine;
    // Rows whose origin number is outside the list show as "No origine" rather than failing.
    return number >= 0 && number < int(m_origin.size()) ? m_origin[size_t(number)].Origine : noOrigin();
}

bool TScriptLayout::setTipo(int row, QChar tipo) {
    // The type can always be changed. settle() then drops the range and NoBlankIni when the row is
    // no longer alphanumeric.
    if (!validRow(row) || (tipo != u'A' && tipo != u'D' && tipo != u'N'))
        return false;
    m_rows[size_t(row)].Tipo = tipo;
    settle(row);
    return true;
}

bool TScriptLayout::setOrigine(int row, int originNumber) {
    if (!editable(row, Field::Origine) || originNumber < 0 || originNumber >= int(m_origin.size()))
        return false;
    m_rows[size_t(row)].Origine = originNumber;
    settle(row);
    // The used marks change along with the origin, so they are recomputed here; setters that do
    // not touch the origin leave them alone.
    markUsed();
    return true;
}

bool TScriptLayout::setCostante(int row, const QString& value) {
    if (!editable(row, Field::Costante))
        return false;
    // Editable only while the origin is 0, so no settle() is needed. An empty value makes the
    // origin editable again.
    m_rows[size_t(row)].Costante = value;
    return true;
}

bool TScriptLayout::setNoBlankIni(int row, bool value) {
    if (!editable(row, Field::NoBlankIni))
        return false;
    m_rows[size_t(row)].NoBlankIni = value;
    return true;
}

bool TScriptLayout::setIntervalloInizio(int row, int value) {
    // Values above the limit are refused. Zero or a negative value is accepted and stored as 0,
    // and settle() then empties the length as well.
    if (!editable(row, Field::IntervalloInizio) || value > maxIntervalloInizio(row))
        return false;
    TracciatoRow& r = m_rows[size_t(row)];
    r.IntervalloInizio = std::max(value, 0);
    // settle() shortens a length that no longer fits: with Dimensione 20 and length 16, moving the
    // start from 5 to 10 clamps the length to 11.
    settle(row);
    return true;
}

bool TScriptLayout::setIntervalloFine(int row, int value) {
    if (!editable(row, Field::IntervalloFine) || value > maxIntervalloFine(row))
        return false;
    m_rows[size_t(row)].IntervalloFine = std::max(value, 0);
    settle(row);
    return true;
}

bool TScriptLayout::setPrimaParolaIntera(int row, bool value) {
    if (!editable(row, Field::PrimaParolaIntera))
        return false;
    m_rows[size_t(row)].PrimaParolaIntera = value;
    return true;
}

bool TScriptLayout::setUltimaParolaIntera(int row, bool value) {
    if (!editable(row, Field::UltimaParolaIntera))
        return false;
    m_rows[size_t(row)].UltimaParolaIntera = value;
    return true;
}

void TScriptLayout::settle(int row) {
    TracciatoRow& r = m_rows[size_t(row)];
    // A constant and an origin exclude each other; a row given both keeps the constant.
    if (!r.Costante.isEmpty())
        r.Origine = 0;
    if (r.Tipo != u'A' || r.Origine == 0) {
        r.NoBlankIni = false;
        r.IntervalloInizio = 0;
    }
    // Numeric and date rows have Dimensione -1, so this step always clears their start.
    if (r.Dimensione <= 0 || r.IntervalloInizio > r.Dimensione)
        r.IntervalloInizio = 0;
    if (r.IntervalloInizio <= 0) {
        r.IntervalloInizio = 0;
        r.IntervalloFine = 0;
    }
    // The max() with 0 keeps the upper bound from going negative. Otherwise the length is brought
    // into 0 to Dimensione - start + 1, for example 20 - 10 + 1 = 11.
    r.IntervalloFine = std::clamp(r.IntervalloFine, 0, std::max(r.Dimensione - r.IntervalloInizio + 1, 0));
    if (r.IntervalloInizio == 0 || r.IntervalloFine == 0) {
        r.PrimaParolaIntera = false;
        r.UltimaParolaIntera = false;
    }
}

void TScriptLayout::markUsed() {
    // All marks are cleared first, so a column no longer referenced by any row stops counting as
    // used. Out-of-range origin numbers are ignored.
    for (OrigineRow& origin : m_origin)
        origin.Usato = false;
    for (const TracciatoRow& row : m_rows)
        if (row.Origine > 0 && row.Origine < int(m_origin.size()))
            m_origin[size_t(row.Origine)].Usato = true;
}

} // namespace corvelane
