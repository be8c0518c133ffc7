/*
 * Checks a depot stock report against the depot cartons of the main archive and, once the user
 * agrees, records what is new. run first reads the last invoicing date from the host warehouse
 * database and picks the file. It then reads the file twice through one DepotFileReader: firstPass
 * judges every line and only counts, and secondPass judges the lines again and writes new cartons
 * and exits in one transaction. Both passes share judge, which decides a line from its fields, a
 * Finder for what is recorded of its serial, and the last invoicing date. Run carries the result
 * and the interface across the steps.
 */
#include "replica/DepotImport.h"

#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "replica/DepotFile.h"

#include <QFileInfo>
#include <QHash>

#include <functional>

namespace corvelane {

namespace {

const QString kIncomplete =
    QStringLiteral("Il record non è ancora stato acquisito e si presenta con dati incompleti nello stock1 ");
const QString kInvalidDate = QStringLiteral("Il record presenta una data non valida ");
const QString kStock1 = QStringLiteral(
    "Il record è già stato acquisito e si presenta con dati diversi da quelli già acquisiti in stock1 ");
const QString kStock2 = QStringLiteral(
    "Il record è già stato acquisito e si presenta con dati diversi da quelli già acquisiti in stock2 ");
const QString kBeforeInvoicing = QStringLiteral(
    "ATTENZIONE TROVATO RECORD %1 CON DATA USCITA %2 ANTECEDENTE A DATA ULTIMA FATTURAZIONE %3 "
    "\u2013 ACQUISIZIONE IMPOSSIBILE");

const QString kNoSetting = QStringLiteral("Manca l'impostazione dell'archivio Depotrix");
const QString kMissing = QStringLiteral("Attenzione: l'archivio Depotrix impostato non esiste");
const QString kUnreachable = QStringLiteral("Impossibile connettersi all'archivio Depotrix");

// FIRST 1 keeps at most one row per serial. The columns after SERIALE are read back into Recorded
// in this order.
constexpr const char* kLookup = "SELECT FIRST 1 SERIALE, PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA, DATAUSCITA "
                                "FROM STO_COLLI_VIRT WHERE SERIALE = :SERIALE";
// The DATAUSCITA IS NULL condition leaves a carton that already has an exit untouched, whatever
// the line says.
constexpr const char* kExitUpdate =
    "UPDATE STO_COLLI_VIRT SET DATAUSCITA=:DATAUSCITA, RIFACQDATAUSCITA=:RIFACQDATAUSCITA, "
    "DATAACQDATAUSCITA=:DATAACQDATAUSCITA WHERE SERIALE=:SERIALE AND DATAUSCITA IS NULL";
constexpr const char* kInsert =
    "INSERT INTO STO_COLLI_VIRT (ID, SERIALE, PRODOTTOCOLLO, GIORNILOTTO, DATAENTRATA, DATAACQDATAENTRATA, "
    "RIFACQDATAENTRATA, DATAUSCITA, DATAACQDATAUSCITA, RIFACQDATAUSCITA) VALUES "
    "(GEN_ID(IDSTO_COLLI_VIRTCOUNTER,1), "
    ":SERIALE, :PRODOTTOCOLLO, :GIORNILOTTO, :DATAENTRATA, :DATAACQDATAENTRATA, :RIFACQDATAENTRATA, "
    ":DATAUSCITA, "
    ":DATAACQDATAUSCITA, :RIFACQDATAUSCITA)";

QString dayText(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// What the depot table holds of a serial.
struct Recorded {
    QString product;
    QString lotDays;
    std::optional<QDate> entry;
    std::optional<QDate> exit;
};

using Finder = std::function<std::optional<Recorded>(const QString& serial)>;

// The depot cartons of the main archive, looked up by serial in the caller's transaction.
class RecordedCartons {
public:
    // m_width is the character length of SERIALE, column 0 of the lookup. When it is zero, serials
    // of any length are looked up.
    explicit RecordedCartons(fb::Transaction& transaction) : m_lookup(transaction, kLookup) {
        m_width = m_lookup.columnType(0).characters;
    }

    // Each call rebinds and executes the same prepared statement and reads at most one row into
    // Recorded. It closes the cursor so the next call can execute the statement again. No row
    // means the serial is not recorded.
    std::optional<Recorded> find(const QString& serial) {
        // A serial longer than the column cannot be recorded; bound as it is, it would not
        // even compare.
        if (m_width > 0 && serial.size() > m_width)
            return std::nullopt;
        m_lookup.set("SERIALE", serial);
        m_lookup.execute();
        std::optional<Recorded> found;
        if (m_lookup.fetch())
            found = Recorded{m_lookup.text(1), m_lookup.text(2), m_lookup.optDate(3), m_lookup.optDate(4)};
        m_lookup.closeCursor();
        return found;
    }

private:
    fb::Statement m_lookup;
    int m_width = 0;
};

enum class Verdict { Incomplete, InvalidDate, Stock1, Stock2, BeforeInvoicing, AlreadyAcquired, Update, New };

struct Judgement {
    Verdict verdict = Verdict::Incomplete;
    QDate entry;
    std::optional<QDate> exit;        // the exit the line records ("S"), when it records one
    std::optional<Recorded> recorded; // what the depot table holds of the serial
    bool anomaly() const {
        return verdict != Verdict::AlreadyAcquired && verdict != Verdict::Update && verdict != Verdict::New;
    }
};

// Each check returns at its first match, so the order of the checks is their precedence. lineExit
// holds the parsed exit date even without "S", and Stock2 compares against it; j.exit keeps the
// date only when the line is marked "S". Only unknown serials are held against the last invoicing
// date. An exit on the invoicing day itself is refused, and one on the day after is New.
Judgement judge(const DepotLine& line, const Finder& find, const std::optional<QDate>& lastInvoicing) {
    Judgement j;
    if (line.serialFirst.isEmpty() || line.serialSecond.isEmpty() || line.product.isEmpty() ||
        line.lotDays.isEmpty() || line.entryDate.isEmpty()) {
        j.verdict = Verdict::Incomplete;
        return j;
    }
    const auto entry = Formats::toDate(line.entryDate);
    std::optional<QDate> lineExit;
    if (!line.exitDate.isEmpty())
        lineExit = Formats::toDate(line.exitDate);
    // A line marked "S" with an empty exit date is invalid here, so every later use of *lineExit
    // for an exited line has a date behind it.
    if (!entry || (!line.exitDate.isEmpty() && !lineExit) || (line.exited && !lineExit)) {
        j.verdict = Verdict::InvalidDate;
        return j;
    }
    j.entry = *entry;
    if (line.exited)
        j.exit = lineExit;

    const std::optional<Recorded>& recorded = j.recorded = find(line.serial());
    if (recorded && (recorded->product != line.product || recorded->lotDays != line.lotDays ||
                     recorded->entry != entry)) {
        j.verdict = Verdict::Stock1;
        return j;
    }
    // This check is reached only when product, lot days and entry all match. A recorded exit must
    // equal the line's own exit date, so a line without an exit date against a recorded exit is
    // Stock2. A recorded carton without an exit accepts any line.
    if (recorded && recorded->exit && recorded->exit != lineExit) {
        j.verdict = Verdict::Stock2;
        return j;
    }
    if (!recorded && line.exited && lastInvoicing && *lineExit <= *lastInvoicing) {
        j.verdict = Verdict::BeforeInvoicing;
        return j;
    }
    // A recorded carton is an Update only when the line is marked "S" and no exit is recorded yet.
    // A line whose exit equals the recorded one, or an unmarked line of a carton without an exit,
    // is AlreadyAcquired.
    if (!recorded)
        j.verdict = Verdict::New;
    else if (line.exited && !recorded->exit)
        j.verdict = Verdict::Update;
    else
        j.verdict = Verdict::AlreadyAcquired;
    return j;
}

// Each anomaly text is a fixed prefix followed by the line as read. The exception is
// BeforeInvoicing, which names the serial, the exit date as written in the file and the last
// invoicing date as dd/MM/yyyy.
QString anomalyText(const Judgement& j, const DepotLine& line, const std::optional<QDate>& lastInvoicing) {
    switch (j.verdict) {
    case Verdict::Incomplete:
        return kIncomplete + line.text;
    case Verdict::InvalidDate:
        return kInvalidDate + line.text;
    case Verdict::Stock1:
        return kStock1 + line.text;
    case Verdict::Stock2:
        return kStock2 + line.text;
    case Verdict::BeforeInvoicing:
        return kBeforeInvoicing.arg(line.serial(), line.exitDate,
                                    lastInvoicing ? dayText(*lastInvoicing) : QString());
    case Verdict::AlreadyAcquired:
    case Verdict::Update:
    case Verdict::New:
        break;
    }
    return {};
}

// written switches the wording from what is to be done (first pass) to what was done (second
// pass). Both passes report the same five figures.
QStringList summary(const DepotImportFigures& f, bool written) {
    return {
        QStringLiteral("- Record presenti nel file: ") + Formats::count(f.records),
        QStringLiteral("- Informazioni presenti nel file che risultavano già acquisite in precedenza: ") +
            Formats::count(f.alreadyAcquired),
        (written ? QStringLiteral("- Aggiornamenti effettuati: ")
                 : QStringLiteral("- Aggiornamenti da effettuare: ")) +
            Formats::count(f.updates),
        (written ? QStringLiteral("- Nuovi record acquisiti: ")
                 : QStringLiteral("- Nuovi record da acquisire: ")) +
            Formats::count(f.newRecords),
        QStringLiteral("- Anomalie riscontrate: ") + Formats::count(f.anomalies),
    };
}

} // namespace

struct DepotImport::Run {
    TDataModuleCorvelane& dataModule;
    Interaction& ui;
    DepotImportResult result;

    // Storing the text in the result makes result.message the text of the last message box shown.
    void message(MessageKind kind, const QString& text) {
        result.message = text;
        ui.message(kind, text);
    }

    bool readLastInvoicing();
    bool firstPass(DepotFileReader& reader);
    void secondPass(DepotFileReader& reader);
    void progress(const DepotFileReader& reader, int& shown);
};

// shown starts at -1 in each pass, so the first line always reports. After that the interface
// hears only of whole-percent changes.
void DepotImport::Run::progress(const DepotFileReader& reader, int& shown) {
    const int now = reader.percent();
    if (now != shown)
        ui.progress(shown = now);
}

bool DepotImport::Run::readLastInvoicing() {
    HostDatabases databases(dataModule.context());
    const QString path = databases.warehousePath();
    // Left to itself the archive connector would open, or create, a database of the default
    // name wherever the process runs, or create the missing one: both stop here.
    if (path.isEmpty()) {
        message(MessageKind::Warning, kNoSetting);
        return false;
    }
    // Only a local path can be checked with QFileInfo; a server path is left to the connection
    // attempt below.
    if (!fb::Attachment::isServerPath(path.toStdString()) && !QFileInfo::exists(path)) {
        message(MessageKind::Warning, kMissing);
        return false;
    }
    fb::Attachment warehouse;
    try {
        if (databases.openWarehouse(warehouse)) {
            fb::Transaction read(warehouse, fb::TransactionOptions{
                                                fb::TransactionOptions::Isolation::Concurrency, false, true});
            // MAX over no rows yields NULL. lastInvoicing then stays empty, and judge refuses no
            // exit.
            fb::Statement last(read, "SELECT MAX(DATAFINE) FROM LANCIFATTDEP WHERE STATUS = 1");
            last.execute();
            if (last.fetch())
                result.lastInvoicing = last.optDate(0);
            last.closeCursor();
            read.commit();
            return true;
        }
    } catch (const fb::Error&) {
        // A database without the invoicing runs is no host warehouse database.
    }
    // Reached when openWarehouse returns false or a database error is thrown during the read.
    message(MessageKind::Error, kUnreachable);
    return false;
}

bool DepotImport::Run::firstPass(DepotFileReader& reader) {
    // The first pass only reads, in its own transaction that it commits at the end; nothing it
    // judges is written.
    fb::Transaction read(dataModule.context().IBDatabase1(),
                         fb::TransactionOptions{fb::TransactionOptions::Isolation::Concurrency, false, true});
    RecordedCartons cartons(read);
    // What the lines read so far would record: the second pass sees its own writes.
    QHash<QString, Recorded> recordedByFile;
    // Lines judged earlier in the file take precedence over the archive. Example: take two
    // identical lines of an unknown serial, both marked "S" with the same exit. The first is New
    // and goes into recordedByFile. The second finds that entry with the same exit and is
    // AlreadyAcquired.
    const Finder find = [&](const QString& serial) -> std::optional<Recorded> {
        const auto it = recordedByFile.constFind(serial);
        if (it != recordedByFile.constEnd())
            return *it;
        return cartons.find(serial);
    };
    DepotImportFigures& f = result.checked;
    DepotLine line;
    int shown = -1;
    while (reader.next(line)) {
        ++f.records;
        const Judgement j = judge(line, find, result.lastInvoicing);
        switch (j.verdict) {
        case Verdict::AlreadyAcquired:
            ++f.alreadyAcquired;
            break;
        case Verdict::Update: {
            // The overlay keeps the recorded carton with the line's exit, so a later line of the
            // same serial sees that exit as already recorded.
            Recorded exited = *j.recorded;
            exited.exit = j.exit;
            recordedByFile.insert(line.serial(), exited);
            ++f.updates;
            break;
        }
        case Verdict::New:
            recordedByFile.insert(line.serial(), Recorded{line.product, line.lotDays, j.entry, j.exit});
            ++f.newRecords;
            break;
        default:
            ++f.anomalies;
            ui.memo(anomalyText(j, line, result.lastInvoicing));
        }
        progress(reader, shown);
    }
    read.commit();
    return true;
}

void DepotImport::Run::secondPass(DepotFileReader& reader) {
    fb::Attachment& archive = dataModule.context().IBDatabase1();
    // The exits and the new cartons are one unit of work: committed together or not at all.
    fb::Transaction write(archive);
    RecordedCartons cartons(write);
    fb::Statement exitUpdate(write, kExitUpdate);
    fb::Statement insert(write, kInsert);

    const QDate today = dataModule.clock().now().date();
    // The acquisition reference is today's date as yyyyMMdd followed by the file name without its
    // folder. For example, /dati/stock.csv gives today's eight digits followed by stock.csv.
    const QString reference =
        today.toString(QStringLiteral("yyyyMMdd")) + QFileInfo(result.fileName).fileName();
    // These values are the same for every line, so they are bound once before the loop, and the
    // loop binds only the values of each line.
    exitUpdate.set("RIFACQDATAUSCITA", reference).set("DATAACQDATAUSCITA", today);
    insert.set("DATAACQDATAENTRATA", today).set("RIFACQDATAENTRATA", reference);

    // There is no overlay here. The lookup runs in the write transaction and sees the rows this
    // pass has already inserted or updated, so repeated lines are judged as they were in the first
    // pass.
    const Finder find = [&](const QString& serial) { return cartons.find(serial); };
    DepotImportFigures& f = result.written;
    DepotLine line;
    int shown = -1;
    while (reader.next(line)) {
        ++f.records;
        const Judgement j = judge(line, find, result.lastInvoicing);
        switch (j.verdict) {
        case Verdict::AlreadyAcquired:
            ++f.alreadyAcquired;
            break;
        case Verdict::Update:
            exitUpdate.set("DATAUSCITA", *j.exit).set("SERIALE", line.serial());
            exitUpdate.execute();
            ++f.updates;
            break;
        case Verdict::New:
            insert.set("SERIALE", line.serial())
                .set("PRODOTTOCOLLO", line.product)
                .set("GIORNILOTTO", line.lotDays)
                .set("DATAENTRATA", j.entry);
            // Each branch binds all three exit parameters, so the exit of an earlier line never
            // stays bound to a carton that has none.
            if (j.exit)
                insert.set("DATAUSCITA", *j.exit)
                    .set("DATAACQDATAUSCITA", today)
                    .set("RIFACQDATAUSCITA", reference);
            else
                insert.setNull("DATAUSCITA").setNull("DATAACQDATAUSCITA").setNull("RIFACQDATAUSCITA");
            try {
                insert.execute();
                ++f.newRecords;
            } catch (const fb::Error& e) {
                // A refused insert leaves the transaction as it was: the line is an anomaly.
                ++f.anomalies;
                ui.memo(QStringLiteral("Errore: ") + QString::fromStdString(insert.sql()));
                ui.memo(line.text);
                ui.memo(e.text());
            }
            break;
        default:
            ++f.anomalies;
            ui.memo(anomalyText(j, line, result.lastInvoicing));
        }
        progress(reader, shown);
    }
    for (const QString& s : summary(f, true))
        ui.memo(s);
    write.commit();
}

DepotImport::DepotImport(TDataModuleCorvelane& dataModule, Interaction& ui)
    : m_dataModule(dataModule), m_ui(ui) {}

DepotImport::~DepotImport() = default;

QString DepotImport::fileFilter() {
    return QStringLiteral("File CSV (*.csv)|*.CSV|Tutti i file (*.*)|*.*");
}

DepotImportResult DepotImport::run(const DepotImportRequest& request) {
    Run run{m_dataModule, m_ui, {}};
    DepotImportResult& result = run.result;
    // The warehouse comes first, so no file is asked for when the invoicing date cannot be read;
    // readLastInvoicing has already shown its message.
    if (!run.readLastInvoicing()) {
        result.outcome = DepotImportResult::Outcome::NoWarehouse;
        return result;
    }

    result.fileName = request.fileName;
    if (result.fileName.isEmpty()) {
        FileRequest dialog;
        dialog.mode = FileRequest::Mode::Open;
        dialog.title = QStringLiteral("Selezionare il file del deposito esterno");
        dialog.filter = fileFilter();
        const auto chosen = m_ui.chooseFile(dialog);
        if (!chosen || chosen->isEmpty()) {
            result.outcome = DepotImportResult::Outcome::Cancelled;
            return result;
        }
        result.fileName = *chosen;
    }

    DepotFileReader reader(result.fileName);
    const auto unreadable = [&] {
        run.message(MessageKind::Error, QStringLiteral("Impossibile leggere il file \"%1\": %2")
                                            .arg(result.fileName, reader.errorString()));
        result.outcome = DepotImportResult::Outcome::Unreadable;
        m_ui.progress(-1);
        return result;
    };
    if (!reader.open())
        return unreadable();

    try {
        run.firstPass(reader);
    } catch (const fb::Error& e) {
        run.message(MessageKind::Error,
                    QStringLiteral("Errore interno durante la verifica del file deposito:\r") + e.text());
        result.outcome = DepotImportResult::Outcome::Failed;
        m_ui.progress(-1);
        return result;
    }
    // The same five lines go to the memo and, joined with carriage returns, into the question.
    const QStringList figures = summary(result.checked, false);
    for (const QString& line : figures)
        m_ui.memo(line);
    m_ui.progress(-1);
    const QString question = figures.join(QLatin1Char('\r')) + QStringLiteral("\rProcedere?");
    if (!m_ui.ask(question, MessageKind::Warning)) {
        result.outcome = DepotImportResult::Outcome::Declined;
        return result;
    }

    // The file is reopened from the top, so the second pass reads the header and every line again.
    m_ui.clearMemo();
    if (!reader.open())
        return unreadable();
    try {
        run.secondPass(reader);
    } catch (const fb::Error& e) {
        // Nothing of the second pass stays: its transaction rolled back as it went out of scope.
        m_ui.progress(-1);
        run.message(MessageKind::Error,
                    QStringLiteral("Errore interno durante l'acquisizione del file deposito:\r") + e.text());
        result.outcome = DepotImportResult::Outcome::Failed;
        return result;
    }
    m_ui.progress(-1);
    run.message(MessageKind::Information, QStringLiteral("Import completato"));
    result.outcome = DepotImportResult::Outcome::Imported;
    return result;
}

} // namespace corvelane
