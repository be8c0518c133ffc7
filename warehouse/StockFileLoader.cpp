/*
 * Loads a semicolon-separated warehouse file into the stock table through one prepared insert, one
 * row per line that carries a parcel label. run checks the path, the file and that some line holds
 * more than blanks, then asks for confirmation. After that it restarts the host context's shared
 * transaction, hands each line to RowBinder and executes the insert. RowBinder turns each field
 * into its kind and writes to the memo whenever a value is cut, zeroed or left null. A row the
 * archive refuses is counted and the run goes on; any other exception rolls back, and the run ends
 * Failed with no rows created.
 */
#include "warehouse/StockFileLoader.h"

#include "frame/Formats.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/Decimal.h"
#include "platform/text/Windows1252.h"
#include "warehouse/StockFile.h"
#include "warehouse/WarehouseOperation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace corvelane {

namespace {

using Outcome = StockFileLoadResult::Outcome;
using StockFile::Field;
using StockFile::Kind;

// How often the bar moves: every line would cost more than the insert itself.
constexpr qint64 kProgressEvery = 512;
// Sent to the progress bar once the run is over, after a commit and after a failure alike.
constexpr int kHidden = -1;

// One line of the file without its line end.
QString lineText(const QByteArray& bytes) {
    // Every trailing "\n" and "\r" is dropped, so both "AB\r\n" and "AB\n" keep two bytes; the
    // rest is decoded as Windows-1252.
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r'))
        --end;
    return text::fromWindows1252(QByteArrayView(bytes.constData(), end));
}

// True when some line holds more than blanks.
bool hasData(QFile& file) {
    // Reading starts at the current position and stops after the first line with data, so the file
    // position moves; run seeks back to 0 before the real pass.
    while (!file.atEnd())
        if (!lineText(file.readLine()).trimmed().isEmpty())
            return true;
    return false;
}

// Binds one line's fields to the insert, appending to the memo what had to be changed.
class RowBinder {
public:
    // The binder keeps references only: in run, the insert and the interaction are declared before
    // it and outlive it.
    RowBinder(fb::Statement& insert, Interaction& ui) : m_insert(insert), m_ui(ui) {}

    // False when the line has no parcel label and is left out.
    bool bind(qint64 row, const QStringList& values) {
        // Kept so that the bind helpers can number their memo lines.
        m_row = row;
        const auto& fields = StockFile::fields();
        const Field& labelField = fields[StockFile::kLabelField - 1];
        // The label is read first, as field 18 (index 17), and upper-cased, so "ab12" is stored as
        // "AB12". A line without one is left out before any other parameter is set.
        const QString label = value(values, StockFile::kLabelField).toUpper();
        if (label.isEmpty()) {
            m_ui.memo(
                QStringLiteral("Riga %1: non è specificato nessun valore per ZELKOCARGO. Record saltato")
                    .arg(row));
            return false;
        }
        // The label goes through bindText as well, so one longer than its column is cut and
        // reported like any text.
        bindText(labelField, label);
        // Every other field is set again on each line, to a value, 0 or null, so nothing from the
        // previous line is left in a parameter when the insert runs.
        for (const Field& field : fields) {
            if (field.number == StockFile::kLabelField)
                continue;
            const QString text = value(values, field.number);
            switch (field.kind) {
            case Kind::Text:
                bindText(field, text);
                break;
            case Kind::Integer:
                bindInteger(field, text);
                break;
            case Kind::Decimal:
                bindDecimal(field, text);
                break;
            case Kind::Date:
                bindDate(field, text);
                break;
            }
        }
        return true;
    }

private:
    static QString value(const QStringList& values, int number) {
        // Numbers are 1-based. A short line reads its missing fields as empty: "A;B" gives values
        // for fields 1 and 2 only. Elements beyond 29, such as the empty one after a trailing ";",
        // are never read.
        return number <= values.size() ? values[number - 1].trimmed() : QString();
    }

    void bindText(const Field& field, const QString& text) {
        if (text.isEmpty()) {
            m_insert.setNull(field.column);
            return;
        }
        // An over-long value is cut to its first maximum characters: with a maximum of 10, a
        // 12-character value keeps 10 and the memo names the column.
        if (text.size() > field.maximum) {
            m_ui.memo(
                QStringLiteral("Riga %1: valore \"%2\" troppo lungo per %3 (max %4 car.). Verrà troncato")
                    .arg(m_row)
                    .arg(text, QLatin1String(field.column))
                    .arg(field.maximum));
            m_insert.set(field.column, text.left(field.maximum));
            return;
        }
        m_insert.set(field.column, text);
    }

    void bindInteger(const Field& field, const QString& text) {
        QString digits = text;
        // Dots are thousands separators, so "1.234" becomes 1234.
        digits.remove(QLatin1Char('.'));
        qint64 number = 0;
        if (!digits.isEmpty()) {
            const std::optional<qint64> read = Formats::toInteger(digits);
            // The columns are 32-bit integers: a larger number is no value for them either.
            if (read && *read >= std::numeric_limits<qint32>::min() &&
                *read <= std::numeric_limits<qint32>::max())
                number = *read;
            else
                m_ui.memo(QStringLiteral("Riga %1: valore \"%2\" non valido per il campo numerico %3")
                              .arg(m_row)
                              .arg(text, QLatin1String(field.column)));
        }
        // number is still 0 when the text was empty or could not be read, so an integer column
        // gets 0 rather than null.
        m_insert.set(field.column, number);
    }

    void bindDecimal(const Field& field, const QString& text) {
        QString digits = text;
        // Dots are dropped as thousands separators before parsing with the configured separator:
        // with a comma, "1.234,5" reads as 1234.5.
        digits.remove(QLatin1Char('.'));
        Decimal number;
        if (!digits.isEmpty()) {
            const std::optional<Decimal> read = Decimal::parse(digits, Formats::decimalSeparator());
            if (read)
                number = *read;
            else
                m_ui.memo(QStringLiteral("Riga %1: valore \"%2\" non valido per il campo decimale %3")
                              .arg(m_row)
                              .arg(text, QLatin1String(field.column)));
        }
        // An empty or unreadable value binds the default-constructed Decimal rather than null.
        m_insert.set(field.column, number);
    }

    void bindDate(const Field& field, const QString& text) {
        QString date = text;
        // Dots become slashes, so a date written with dots reads like one written with slashes. An
        // empty text and "0" both mean no date and bind null.
        date.replace(QLatin1Char('.'), QLatin1Char('/'));
        if (date.isEmpty() || date == QLatin1String("0")) {
            m_insert.setNull(field.column);
            return;
        }
        const std::optional<QDate> read = Formats::toDate(date);
        if (!read)
            m_ui.memo(QStringLiteral("Riga %1: valore \"%2\" non valido per il campo data DATA")
                          .arg(m_row)
                          .arg(text));
        m_insert.set(field.column, read);
    }

    fb::Statement& m_insert;
    Interaction& m_ui;
    qint64 m_row = 0;
};

} // namespace

StockFileLoader::StockFileLoader(TTabXForm& context, Interaction& ui) : m_context(context), m_ui(ui) {}

// The folder of the current path is offered only when it exists; otherwise the dialog starts where
// it would by itself. The filter has the form description|pattern.
FileRequest StockFileLoader::fileRequest(const QString& currentPath) {
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.title = QStringLiteral("Selezionare il file da acquisire");
    request.filter = QStringLiteral("File CSV (*.csv)|*.CSV");
    if (!currentPath.isEmpty()) {
        const QString folder = QFileInfo(currentPath).absolutePath();
        if (QDir(folder).exists())
            request.initialFolder = folder;
    }
    return request;
}

std::optional<QString> StockFileLoader::chooseFile(const QString& currentPath) {
    std::optional<QString> chosen = m_ui.chooseFile(fileRequest(currentPath));
    // An empty answer is treated as a cancel, so callers only have nullopt to check.
    if (chosen && chosen->isEmpty())
        chosen.reset();
    return chosen;
}

// Every exit of run passes through here. Outcome and message are recorded, and the message is
// shown only when it is not empty, so a declined run shows nothing.
StockFileLoadResult StockFileLoader::finish(StockFileLoadResult result, Outcome outcome, MessageKind kind,
                                            const QString& message) {
    result.outcome = outcome;
    result.message = message;
    if (!message.isEmpty())
        m_ui.message(kind, message);
    return result;
}

StockFileLoadResult StockFileLoader::run(const StockFileLoadRequest& request) {
    // Starts as Refused with every count at 0, which is what the early refusals return.
    StockFileLoadResult result;
    // 1. The file, then the question.
    if (request.path.trimmed().isEmpty())
        return finish(result, Outcome::Refused, MessageKind::Warning, QStringLiteral("Selezionare un file"));
    QFile file(request.path);
    // isFile is false for a folder as well, so a folder path gets the same warning as a missing
    // file.
    if (!QFileInfo(request.path).isFile())
        return finish(result, Outcome::Refused, MessageKind::Warning,
                      QStringLiteral("Il file impostato non esiste"));
    // A file that exists but cannot be opened is Failed, an error, not Refused.
    if (!file.open(QIODevice::ReadOnly))
        return finish(
            result, Outcome::Failed, MessageKind::Error,
            QStringLiteral("Impossibile leggere il file \"%1\":\r%2").arg(request.path, file.errorString()));
    // A file holding only blank lines, or nothing at all, is refused before the question is asked.
    if (!hasData(file))
        return finish(result, Outcome::Refused, MessageKind::Warning,
                      QStringLiteral("Il file impostato non contiene dati"));
    if (!m_ui.ask(QStringLiteral("Acquisire il file?")))
        return finish(result, Outcome::Declined, MessageKind::Information, {});

    // 2. The memo, the bar and the insert on the shared transaction, started afresh so that
    // nothing of an earlier reading rides along with the commit.
    m_ui.clearMemo();
    m_ui.memo(QStringLiteral("Inizio acquisizione file"));
    m_ui.progress(0);
    // IBTransaction1 belongs to the host context and is shared, which is why it is restarted here
    // rather than created.
    fb::Transaction& transaction = m_context.IBTransaction1();
    try {
        // The restart sits inside the try, so a failure there is reported through the same Failed
        // path.
        transaction.restart();
        // Prepared once for the whole file; RowBinder only changes its parameters from line to
        // line.
        fb::Statement insert(transaction, StockFile::insertSql().toStdString());
        RowBinder binder(insert, m_ui);

        // 3. Every line, numbered from 1 whether empty or not.
        file.seek(0);
        // At least 1, so percent is never given a zero total.
        const qint64 size = qMax<qint64>(file.size(), 1);
        while (!file.atEnd()) {
            const QByteArray bytes = file.readLine();
            // readLine gives empty bytes on a read error; with the error set, the run is thrown to
            // the rollback instead of stopping quietly as if at the end.
            if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
                throw std::runtime_error(file.errorString().toStdString());
            // The count goes up before blank lines are skipped, so the row numbers in the memo are
            // the file's own line numbers.
            const qint64 row = ++result.lines;
            if (row % kProgressEvery == 0)
                m_ui.progress(WarehouseOperation::percent(file.pos(), size));
            const QString line = lineText(bytes);
            if (line.trimmed().isEmpty())
                continue;
            // The split is on every ";" with no quoting, so a ";" inside a value moves every later
            // field.
            if (!binder.bind(row, line.split(QLatin1Char(';')))) {
                ++result.skipped;
                continue;
            }
            try {
                insert.execute();
                ++result.created;
            } catch (const fb::Error& e) {
                // A lost connection goes to the outer catch, which rolls back everything; other
                // database errors discard only this row.
                if (e.category() == fb::ErrorCategory::Connection)
                    throw;
                // The archive undoes the failed statement alone; the run goes on.
                m_ui.memo(QStringLiteral("Riga %1: errore durante la creazione:").arg(row));
                m_ui.memo(e.text());
                m_ui.memo(QStringLiteral("Record scartato"));
                // The empty memo line separates this report from the next.
                m_ui.memo(QString());
                ++result.failed;
            }
        }

        // 4. The totals and the commit.
        m_ui.memo(QStringLiteral("Terminata acquisizione file"));
        m_ui.memo(QString());
        m_ui.memo(QStringLiteral("Totale record creati: %1").arg(Formats::count(result.created)));
        m_ui.memo(QStringLiteral("Totale record falliti: %1").arg(Formats::count(result.failed)));
        // The only commit. Rows the archive refused were never inserted, so they are not part of
        // it.
        transaction.commitRetaining();
    } catch (const std::exception& e) {
        // The failure may have come from restart itself, when there may be no active transaction
        // to roll back.
        if (transaction.isActive())
            transaction.rollbackRetaining();
        m_ui.progress(kHidden);
        const QString text =
            QStringLiteral("Errore durante l'acquisizione del file:\r%1").arg(QString::fromUtf8(e.what()));
        // The rollback discarded the inserted rows, so created goes back to 0; lines, failed and
        // skipped keep what was counted.
        result.created = 0;
        return finish(result, Outcome::Failed, MessageKind::Error, text);
    }
    // The bar is hidden only after the commit has succeeded.
    m_ui.progress(kHidden);
    // Rows left out deserve more than a plain notice.
    return finish(result, Outcome::Loaded,
                  result.failed > 0 ? MessageKind::Warning : MessageKind::Information,
                  QStringLiteral("Acquisizione completata"));
}

} // namespace corvelane
