/*
 * Loads a Replica return file into header rows (CORVELANE_RIT_REPLICA) and carton rows
 * (CORVELANE_COLLI_RIT_REPLICA). run checks the file and turns walk's stop into an
 * AcquisitionResult. walk prepares the input, refuses files whose lines disagree on a shipment's
 * header fields, and loads everything in one transaction. The headers of this run are tagged with
 * m_at, the operator and 'DA_VALIDARE'; kThisRun selects them. checkLists, checkGroupings, the
 * promotion to 'PRONTO_PER_CRM', markReplica and consolidate then work through that tag in this
 * order.
 */
#include "intake/ReplicaAcquisition.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/SettingKeys.h"
#include "frame/TabX.h"
#include "intake/ShipmentFields.h"
#include "intake/ShipmentFileReader.h"
#include "intake/ShipmentInputPreparation.h"
#include "intake/ShipmentValue.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace corvelane {

namespace {

// Compared with the file name without its folder. A longer name needs the user's consent to go on.
constexpr int kLongestFileName = 50;
// The customer fields (129 to 134) belong to the consignee's client record, not to the
// shipment the history describes.
constexpr int kLastHistoryMaster = 128;

// Shown in the memo when the quantity consolidation runs.
const QString kConsolidation =
    QStringLiteral("Import corvelane con consolidamento quantità su 31_ TOT_QTY_SHIPMENT");

// The fields a history header stores and the header check compares, in file order.
std::vector<const ShipmentField*> masterFields() {
    std::vector<const ShipmentField*> fields;
    // The order comes from ShipmentFields::all(). headersAgree stores and compares values by
    // index, so both sides must come from this same function.
    for (const ShipmentField& f : ShipmentFields::all())
        if (f.level == FieldLevel::Master && f.position <= kLastHistoryMaster)
            fields.push_back(&f);
    return fields;
}

// Every Detail field, with no position limit.
std::vector<const ShipmentField*> detailFields() {
    std::vector<const ShipmentField*> fields;
    for (const ShipmentField& f : ShipmentFields::all())
        if (f.level == FieldLevel::Detail)
            fields.push_back(&f);
    return fields;
}

[[noreturn]] void unreadable(QStringView text) {
    // Worded as the server words a value it cannot convert, since that is what the operator
    // knows from every other insert error.
    throw std::runtime_error(QStringLiteral("conversion error from string \"%1\"").arg(text).toStdString());
}

// A field as the history stores it: text cut to its width, numbers and dates read exactly as
// written (no thousands separator is taken away), an empty field as no value.
FieldValue::Value historyValue(const ShipmentField& field, QStringView text) {
    // An empty field binds as no value for every kind, including text.
    if (text.isEmpty())
        return std::monostate{};
    switch (field.kind) {
    case FieldKind::Text:
        // A limit of 0 means no cut. With limit 3, "ABCDE" is stored as "ABC".
        return field.limit > 0 ? text.left(field.limit).toString() : text.toString();
    case FieldKind::Integer:
    case FieldKind::Flag: {
        bool ok = false;
        // Whole numbers only. "1.234" or "12,5" is not read and raises the conversion error.
        const qint64 value = text.toLongLong(&ok);
        if (!ok)
            unreadable(text);
        return value;
    }
    case FieldKind::Decimal:
        // Uses the comma as the decimal separator, as in "12,50".
        if (const auto value = Decimal::parse(text, QLatin1Char(',')))
            return *value;
        // unreadable never returns, so this case cannot fall through into Date.
        unreadable(text);
    case FieldKind::Date: {
        const QDate date = QDate::fromString(text.toString(), QStringLiteral("d/M/yyyy"));
        if (!date.isValid())
            unreadable(text);
        return date;
    }
    case FieldKind::DateTime: {
        const QString t = text.toString();
        // Tries with seconds, then without. A plain date is taken at midnight. Each result is
        // stored as UTC.
        for (const char* format : {"d/M/yyyy H:mm:ss", "d/M/yyyy H:mm"}) {
            const QDateTime at = QDateTime::fromString(t, QString::fromLatin1(format));
            if (at.isValid())
                return QDateTime(at.date(), at.time(), Qt::UTC);
        }
        const QDate date = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
        if (!date.isValid())
            unreadable(text);
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    }
    // Reached only for a kind outside the cases above.
    return std::monostate{};
}

void bind(fb::Statement& statement, const ShipmentField& field, QStringView text) {
    // The parameter name is the column name, matching the ":column" placeholders that
    // insertStatement writes.
    bindValue(statement, field.column, FieldValue{historyValue(field, text)});
}

QString errorText(const std::exception& e) {
    // Prefers the database error's own text. Other exceptions show what() decoded as UTF-8.
    if (const auto* db = dynamic_cast<const fb::Error*>(&e))
        return db->text();
    return QString::fromUtf8(e.what());
}

// The leading columns are paired with their value expressions, then each field becomes a column
// and a named parameter of the same name. For example, table T, leading {A}/{:A} and field X give
// "INSERT INTO T (A, X)\nVALUES (:A, :X)", plus "\nRETURNING ..." when returning is not empty.
QString insertStatement(const QString& table, const QStringList& leading, const QStringList& leadingValues,
                        const std::vector<const ShipmentField*>& fields, const QString& returning) {
    QStringList columns = leading, values = leadingValues;
    for (const ShipmentField* f : fields) {
        columns << QString::fromLatin1(f->column);
        values << QLatin1Char(':') + QString::fromLatin1(f->column);
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2)\nVALUES (%3)")
                      .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    if (!returning.isEmpty())
        sql += QStringLiteral("\nRETURNING ") + returning;
    return sql;
}

// The headers of this run that are still to be validated.
const char* const kThisRun = "STATUS_ACQUISIZIONE = 'DA_VALIDARE' AND DATAORA_ACQUISIZIONE = :DATAORA "
                             "AND OPERATORE = :OPERATORE";

} // namespace

// request.ui and request.dataModule are dereferenced here, so both must be non-null.
ReplicaAcquisition::ReplicaAcquisition(const AcquisitionRequest& request, ShipmentFileConverter* converter,
                                       FileNumberMarking marking)
    : m_request(request), m_ui(*request.ui), m_converter(converter), m_marking(std::move(marking)),
      m_context(request.dataModule->context()) {}

// Clears the previous result and the collected Replica numbers so the same object can run again.
// An empty or missing file leaves stop at Refused. An exception from walk is shown and becomes
// Failed.
AcquisitionResult ReplicaAcquisition::run() {
    m_result = {};
    m_replicaFileNumbers.clear();
    Stop stop = Stop::Refused;
    if (m_request.file.trimmed().isEmpty()) {
        m_ui.warning(QStringLiteral("Selezionare un file"));
    } else if (!QFileInfo::exists(m_request.file)) {
        m_ui.warning(QStringLiteral("Il file impostato non esiste"));
    } else if (QFileInfo(m_request.file).fileName().size() > kLongestFileName &&
               !m_ui.ask(
                   QStringLiteral("Attenzione: il nome file è troppo lungo (max 50 car.).\rDurante la "
                                  "creazione dei contatti il nome verrà troncato.\rContinuare lo stesso?"),
                   MessageKind::Warning)) {
        // Returns before the switch so the Declined outcome is not overwritten.
        m_result.outcome = AcquisitionResult::Outcome::Declined;
        m_result.messages = m_ui.shown();
        return m_result;
    } else {
        try {
            stop = walk();
        } catch (const std::exception& e) {
            m_ui.error(errorText(e));
            stop = Stop::Failed;
        }
    }
    switch (stop) {
    case Stop::Done:
        m_result.outcome = AcquisitionResult::Outcome::Acquired;
        break;
    case Stop::Refused:
        m_result.outcome = AcquisitionResult::Outcome::Refused;
        break;
    case Stop::Failed:
        m_result.outcome = AcquisitionResult::Outcome::Failed;
        break;
    }
    m_result.messages = m_ui.shown();
    return m_result;
}

ReplicaAcquisition::Stop ReplicaAcquisition::walk() {
    // The conversion script's copies go when the preparation does, however the run ends.
    ShipmentInputPreparation input(m_ui, m_converter);
    // Prepares the file with the CSV conversion setting CorvelaneConfConvCSVReplica. A null result
    // ends the run as Failed before anything is written.
    const auto prepared = input.prepare(
        {m_request.file, false,
         m_context.ValoreTabX(QStringLiteral("CorvelaneConfConvCSVReplica"), false).trimmed(), true});
    if (!prepared)
        return Stop::Failed;
    // The file's first line is a heading; the converter writes none, so a converted file is
    // read from its first line.
    const bool skipFirstLine = prepared->skipFirstLine;
    // A refusal here happens before any database work, so nothing is written.
    if (!headersAgree(prepared->fileToRead, skipFirstLine))
        return Stop::Refused;

    fb::Attachment& archive = m_context.IBDatabase1();
    const std::unique_ptr<fb::Transaction> transaction = concurrencyTransaction(archive);
    // Read once per run. Every later statement finds this run's headers through this time together
    // with the operator.
    m_at = m_request.dataModule->clock().now();
    if (!load(prepared->fileToRead, skipFirstLine, *transaction)) {
        // A failed insert removes every header and carton of the file.
        transaction->rollback();
        return Stop::Failed;
    }
    // Commits the load but keeps the same transaction for the steps that follow.
    transaction->commitRetaining();

    // Lists are annulled while still 'DA_VALIDARE', so the promotion below, which selects only
    // that status, leaves them 'ANNULLATO'.
    checkLists(*transaction);
    checkGroupings(*transaction);
    {
        fb::Statement ready(*transaction,
                            QStringLiteral("UPDATE CORVELANE_RIT_REPLICA SET STATUS_ACQUISIZIONE = "
                                           "'PRONTO_PER_CRM' WHERE %1")
                                .arg(QLatin1String(kThisRun))
                                .toStdString());
        ready.set("DATAORA", m_at).set("OPERATORE", m_context.GetNumUser());
        ready.execute();
    }
    // The promotion is committed before Replica is marked. If marking fails, the headers stay
    // 'PRONTO_PER_CRM' and consolidation is skipped.
    transaction->commitRetaining();

    if (!markReplica())
        return Stop::Failed;
    if (m_request.consolidateQuantity)
        consolidate(*transaction);
    transaction->commit();
    m_ui.memo(QStringLiteral("Import completato"));
    return Stop::Done;
}

// Every line of a Shipment No must describe its shipment as the first one does.
bool ReplicaAcquisition::headersAgree(const QString& file, bool skipFirstLine) {
    // Reads the whole file once. A Shipment No's lines need not be adjacent, because the first
    // line of each shipment is kept in a hash. Values are compared as exact text, and the first
    // difference is reported with its column position, both values and the line.
    ShipmentFileReader reader(file);
    // A file that cannot be opened throws, and run reports it as Failed.
    if (!reader.open(skipFirstLine))
        throw std::runtime_error(reader.errorString().toStdString());
    const std::vector<const ShipmentField*> fields = masterFields();
    QHash<QString, QStringList> first;
    while (reader.next()) {
        // The first non-empty file number, cut to 20 characters, is kept for the result.
        if (m_result.fileNumber.isEmpty())
            m_result.fileNumber = reader.field(ShipmentFields::FileNumber).left(20).toString();
        const QString shipment = reader.field(ShipmentFields::ShipmentNo).toString();
        auto found = first.find(shipment);
        if (found == first.end()) {
            QStringList values;
            values.reserve(qsizetype(fields.size()));
            for (const ShipmentField* f : fields)
                values << reader.field(f->position).toString();
            first.insert(shipment, values);
            continue;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const QStringView value = reader.field(fields[i]->position);
            if (value != found->at(qsizetype(i))) {
                m_ui.memo(QStringLiteral("ControlloCampiTestataCorvelane - Colonna:%1 %2 <> %3")
                              .arg(fields[i]->position)
                              .arg(found->at(qsizetype(i)), value.toString()));
                m_ui.memo(QStringLiteral("ControlloCampiTestataCorvelane - Trovata riga diversa: ") +
                          reader.line().toString());
                return false;
            }
        }
    }
    return true;
}

// Each new Shipment No gets one header, whose generated ID_ACQUISIZIONE comes back through
// RETURNING. Each file line becomes a carton row tied to that header and to the matching CORVELANE
// row's ID, or 0. Any insert error is written to the memo and returns false, so walk rolls
// everything back.
bool ReplicaAcquisition::load(const QString& file, bool skipFirstLine, fb::Transaction& transaction) {
    const std::vector<const ShipmentField*> master = masterFields();
    const std::vector<const ShipmentField*> detail = detailFields();
    const QString headerSql = insertStatement(
        QStringLiteral("CORVELANE_RIT_REPLICA"),
        {QStringLiteral("ID_ACQUISIZIONE"), QStringLiteral("DATAORA_ACQUISIZIONE"),
         QStringLiteral("OPERATORE"), QStringLiteral("STATUS_ACQUISIZIONE"), QStringLiteral("ID")},
        {QStringLiteral("GEN_ID(ID_CORVELANE_RIT_REPLICA, 1)"), QStringLiteral(":DATAORA"),
         QStringLiteral(":OPERATORE"), QStringLiteral("'DA_VALIDARE'"), QStringLiteral(":ID")},
        master, QStringLiteral("ID_ACQUISIZIONE"));
    const QString cartonSql = insertStatement(
        QStringLiteral("CORVELANE_COLLI_RIT_REPLICA"),
        {QStringLiteral("ID_ACQUISIZIONE"), QStringLiteral("ID_TESTATA"), QStringLiteral("ID_PRATICA"),
         QStringLiteral("PROGRESSIVO")},
        {QStringLiteral("GEN_ID(ID_CORVELANE_COLLI_RIT_REPLICA, 1)"), QStringLiteral(":ID_TESTATA"),
         QStringLiteral(":ID_PRATICA"), QStringLiteral(":PROGRESSIVO")},
        detail, {});
    fb::Statement header(transaction, headerSql.toStdString());
    fb::Statement carton(transaction, cartonSql.toStdString());
    // Picks the highest ID among rows with this name and number that are neither deleted nor
    // cancelled.
    fb::Statement shipment(
        transaction, "SELECT MAX(ID) FROM CORVELANE WHERE CORVELANE_NAME = :NAME AND PROG_NR = :PROG_NR "
                     "AND STATUS_ELIMINAZ IS DISTINCT FROM 'ELIMINATA' "
                     "AND STATUS_PRATICA IS DISTINCT FROM 'ANNULLATA'");
    // Bound once for the run. The other header parameters are rebound for each new shipment.
    header.set("DATAORA", m_at).set("OPERATORE", m_context.GetNumUser());

    // One header per Shipment No for the whole run, wherever its lines are in the file: a
    // second header would make the return replace the shipment's cartons twice, the second
    // time with only the lines after the break.
    struct Open {
        qint64 header = 0;
        qint64 shipmentId = 0;
        qint64 lines = 0;
    };
    std::map<QString, Open> shipments;

    ShipmentFileReader reader(file);
    if (!reader.open(skipFirstLine))
        throw std::runtime_error(reader.errorString().toStdString());
    // At least 1, so the percentage below never divides by zero.
    const qint64 total = std::max<qint64>(1, ShipmentFileReader::countLines(file, skipFirstLine));
    qint64 line = 0;
    int shownPercent = -1;
    while (reader.next()) {
        ++line;
        const QString fileNumber = reader.field(ShipmentFields::FileNumber).left(20).toString();
        const QString shipmentNo = reader.field(ShipmentFields::ShipmentNo).toString();
        // Each distinct non-empty value at position 119 is collected once, in order of first
        // appearance, for markReplica.
        const QString replicaFileNumber = reader.field(119).toString();
        if (!replicaFileNumber.isEmpty() && !m_replicaFileNumbers.contains(replicaFileNumber))
            m_replicaFileNumbers << replicaFileNumber;

        auto open = shipments.find(shipmentNo);
        if (open == shipments.end()) {
            try {
                Open fresh;
                for (const ShipmentField* f : master)
                    bind(header, *f, reader.field(f->position));
                bool numbered = false;
                // A Shipment No that is not an integer, such as "A2", skips the lookup and leaves
                // the shipment ID at 0.
                const qint64 progNr = shipmentNo.toLongLong(&numbered);
                if (numbered) {
                    shipment.set("NAME", fileNumber).set("PROG_NR", progNr);
                    fresh.shipmentId = shipment.scalarInt();
                }
                header.set("ID", fresh.shipmentId);
                header.execute();
                if (!header.fetch())
                    throw std::runtime_error("no ID_ACQUISIZIONE");
                fresh.header = header.integer(0);
                // The RETURNING cursor is closed so the statement can be executed again for the
                // next shipment.
                header.closeCursor();
                // The shipment is recorded only after its header insert succeeds.
                open = shipments.emplace(shipmentNo, fresh).first;
            } catch (const std::exception& e) {
                // line counts the records read, starting at 1, so a skipped heading line is not
                // counted.
                m_ui.memo(QStringLiteral("Testata %1: errore durante l'insert:").arg(line));
                m_ui.memo(errorText(e));
                return false;
            }
        }
        try {
            for (const ShipmentField* f : detail)
                bind(carton, *f, reader.field(f->position));
            carton.set("ID_TESTATA", open->second.header)
                .set("ID_PRATICA", open->second.shipmentId)
                .set("PROGRESSIVO", ++open->second.lines);
            carton.execute();
        } catch (const std::exception& e) {
            m_ui.memo(QStringLiteral("Righe %1: errore durante l'insert:").arg(line));
            m_ui.memo(errorText(e));
            m_ui.memo(headerSql);
            return false;
        }
        const int percent = int(reader.linesRead() * 100 / total);
        // The bar is updated only when the whole percentage changes.
        if (percent != shownPercent) {
            shownPercent = std::min(percent, 100);
            m_ui.progress(shownPercent);
        }
    }
    return true;
}

// A Replica list must arrive whole: every header of it carries the list's total of orders,
// and the run must have loaded that many. A list that does not add up is set aside.
void ReplicaAcquisition::checkLists(fb::Transaction& transaction) {
    // Per list: the largest and smallest order total on its headers and the number of headers. For
    // example, three headers that all say 4 fail the count check (4 ≠ 3). Headers whose totals are
    // all NULL give equal empty values, then -1 against at least one header, so the list is
    // annulled with the second message.
    const QString select =
        QStringLiteral(
            "SELECT NUMLISTAREPLICA, MAX(TOTORDINILISTAREPLICA), MIN(TOTORDINILISTAREPLICA), COUNT(*) "
            "FROM CORVELANE_RIT_REPLICA WHERE %1 AND NUMLISTAREPLICA IS NOT NULL "
            "GROUP BY NUMLISTAREPLICA")
            .arg(QLatin1String(kThisRun));
    struct List {
        QString name;
        std::optional<qint64> largest, smallest;
        qint64 headers = 0;
    };
    std::vector<List> lists;
    {
        fb::Statement query(transaction, select.toStdString());
        query.set("DATAORA", m_at).set("OPERATORE", m_context.GetNumUser());
        query.execute();
        while (query.fetch())
            lists.push_back({query.text(0), query.optInteger(1), query.optInteger(2), query.integer(3)});
    }
    const QString annulSql =
        QStringLiteral("UPDATE CORVELANE_RIT_REPLICA SET STATUS_ACQUISIZIONE = 'ANNULLATO' "
                       "WHERE %1 AND NUMLISTAREPLICA = :NUMLISTAREPLICA")
            .arg(QLatin1String(kThisRun));
    // Prepared once and rebound for each failing list. Only this run's headers of that list are
    // annulled.
    fb::Statement annul(transaction, annulSql.toStdString());
    for (const List& list : lists) {
        QString failure;
        if (list.largest != list.smallest)
            failure = QStringLiteral(
                          "Controllo1 fallito: NumListaReplica %1  trovato TOTORDINILISTAREPLICA diverso")
                          .arg(list.name);
        else if (list.largest.value_or(-1) != list.headers)
            failure = QStringLiteral(
                          "Controllo1 fallito: NumListaReplica %1  trovato TOTORDINILISTAREPLICA diverso "
                          "dal numero di record importati")
                          .arg(list.name);
        if (failure.isEmpty())
            continue;
        m_ui.memo(failure);
        m_ui.memo(select);
        annul.set("DATAORA", m_at).set("OPERATORE", m_context.GetNumUser()).set("NUMLISTAREPLICA", list.name);
        annul.execute();
    }
}

// A grouping of the run should hold as many headers as the shipments carry it; only reported.
void ReplicaAcquisition::checkGroupings(fb::Transaction& transaction) {
    // Compares this run's headers per grouping with the CORVELANE rows of that grouping. Headers
    // annulled by checkLists are no longer 'DA_VALIDARE', so they are left out of the count.
    const QString select = QStringLiteral("SELECT RAGGRUPPAMENTO, COUNT(*) FROM CORVELANE_RIT_REPLICA "
                                          "WHERE %1 AND RAGGRUPPAMENTO IS NOT NULL GROUP BY RAGGRUPPAMENTO")
                               .arg(QLatin1String(kThisRun));
    std::vector<std::pair<QString, qint64>> groups;
    {
        fb::Statement query(transaction, select.toStdString());
        query.set("DATAORA", m_at).set("OPERATORE", m_context.GetNumUser());
        query.execute();
        while (query.fetch())
            groups.emplace_back(query.text(0), query.integer(1));
    }
    fb::Statement shipments(transaction,
                            "SELECT COUNT(*) FROM CORVELANE WHERE RAGGRUPPAMENTO = :RAGGRUPPAMENTO");
    for (const auto& [group, headers] : groups) {
        shipments.set("RAGGRUPPAMENTO", group);
        if (shipments.scalarInt() != headers)
            m_ui.memo(
                QStringLiteral("Controllo2 fallito: raggruppamento %1 totale diverso da quelli rilevati in "
                               "CORVELANE")
                    .arg(group));
    }
}

// Does nothing and succeeds unless the AggiornaReplicaImportCorvelane setting is "1" and the
// return mode is 0. A missing marking function is reported like a connection failure and returns
// false, so walk ends as Failed.
bool ReplicaAcquisition::markReplica() {
    if (m_context.ValoreTabX(QLatin1String(SettingKeys::AggiornaReplicaImportCorvelane), false) !=
            QLatin1String("1") ||
        m_request.replicaReturnMode != 0)
        return true;
    if (m_replicaFileNumbers.isEmpty()) {
        m_ui.memo(QStringLiteral("Replica nessun record trovato da aggiornare"));
        return true;
    }
    try {
        if (!m_marking)
            throw std::runtime_error("Replica non disponibile");
        m_marking(m_context, m_replicaFileNumbers);
    } catch (const std::exception& e) {
        m_ui.error(QStringLiteral("Impossibile stabilire la connessione a Replica:\r") + errorText(e));
        return false;
    }
    m_ui.memo(QStringLiteral("Aggiornato Replica: ") + m_replicaFileNumbers.join(QLatin1Char(',')));
    return true;
}

// The shipment's total quantity becomes the number of its lines in the file.
void ReplicaAcquisition::consolidate(fb::Transaction& transaction) {
    // Only this run's headers promoted to 'PRONTO_PER_CRM' are updated. A header with three carton
    // rows gets TOT_QTY_SHIPMENT 3.
    m_ui.memo(kConsolidation);
    fb::Statement update(
        transaction, "UPDATE CORVELANE_RIT_REPLICA H SET H.TOT_QTY_SHIPMENT = (SELECT COUNT(*) FROM "
                     "CORVELANE_COLLI_RIT_REPLICA C WHERE C.ID_TESTATA = H.ID_ACQUISIZIONE) "
                     "WHERE H.STATUS_ACQUISIZIONE = 'PRONTO_PER_CRM' AND H.DATAORA_ACQUISIZIONE = :DATAORA "
                     "AND H.OPERATORE = :OPERATORE");
    update.set("DATAORA", m_at).set("OPERATORE", m_context.GetNumUser());
    update.execute();
}

} // namespace corvelane
