#include "intake/PreLoadCorveLane.h"

#include "frame/Clock.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "intake/ShipmentFields.h"
#include "intake/ShipmentFileReader.h"
#include "intake/ShipmentValue.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/Windows1252.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <string>
#include <vector>

namespace corvelane {

namespace {

QString twoDigits(int position) { return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0')); }

const char* referenceColumn(PreLoadCorveLane::Reference reference) {
    switch (reference) {
    case PreLoadCorveLane::Reference::ShipmentNo:
        return "PROG_NR";
    case PreLoadCorveLane::Reference::CustDelivCode:
        return "CUST_DELIV_CODE";
    case PreLoadCorveLane::Reference::ShipmentNumberCli:
        return "SHIPMENTNUMBERCLI";
    case PreLoadCorveLane::Reference::None:
        break;
    }
    return "";
}

QString missingEverywhere(const QString& label) {
    return QStringLiteral("Il file non ha la colonna %1 valorizzata per ogni riga").arg(label);
}

void bind(fb::Statement& statement, const std::string& name, const FieldValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                statement.setNull(name);
            else
                statement.set(name, v);
        },
        value.value);
}

// The insert of one row of the session: a parameter per field column but IDShipmentNoZelko
// [82], which the client's file does not decide.
std::string insertStatement() {
    std::string columns = "IDSESSIONE_PRELOAD, ID";
    std::string values = ":IDSESSIONE_PRELOAD, :ID";
    for (const ShipmentField& field : ShipmentFields::all()) {
        if (field.position == ShipmentFields::IdShipmentNoZelko)
            continue;
        columns += std::string(", ") + field.column;
        values += std::string(", :") + field.column;
    }
    return "INSERT INTO CORVELANE_PRELOAD (" + columns + ") VALUES (" + values + ")";
}

// How a column's value is written in the integrated file.
QString integratedText(const ShipmentField& field, fb::Statement& row, int column, qint64 identifier) {
    if (field.position == ShipmentFields::IdShipmentNoZelko)
        return identifier ? QString::number(identifier) : QString();
    if (field.position == ShipmentFields::ShipmentNo) {
        const auto shipment = row.optInteger(column);
        return shipment ? QString::number(*shipment) : (identifier ? QString::number(identifier) : QString());
    }
    if (row.isNull(column)) {
        // Tel [26] is always written as 1 or 0.
        return field.position == 26 ? QStringLiteral("0") : QString();
    }
    switch (field.kind) {
    case FieldKind::Text:
        return row.text(column);
    case FieldKind::Integer:
        return QString::number(row.integer(column));
    case FieldKind::Flag:
        if (field.position == 92) // CHIUSURA_ERRORI_M: as stored
            return QString::number(row.integer(column));
        return row.integer(column) == 1 ? QStringLiteral("1") : (field.position == 26 ? QStringLiteral("0") : QString());
    case FieldKind::Date:
        return row.date(column).toString(QStringLiteral("dd/MM/yyyy"));
    case FieldKind::DateTime: {
        const QDateTime stamp = row.timestamp(column);
        // dataviaggioReplica [125] in the usual date-time text, which leaves out a midnight.
        if (field.position == 125 && stamp.time() == QTime(0, 0))
            return stamp.toString(QStringLiteral("dd/MM/yyyy"));
        return stamp.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case FieldKind::Decimal: {
        const Decimal value = row.decimal(column);
        if (field.position >= 94 && field.position <= 100) // pallet measures: the plain number
            return value.toString(QLatin1Char(','));
        return value.isZero() ? QString() : value.toString(QLatin1Char(','), field.scale());
    }
    }
    return QString();
}

} // namespace

PreLoadCorveLane::PreLoadCorveLane(fb::Attachment& mainArchive, fb::Attachment& dispenser, int userNumber,
                                   const Clock& clock, Interaction& ui)
    : m_mainArchive(mainArchive), m_dispenser(dispenser), m_userNumber(userNumber), m_clock(clock), m_ui(ui) {}

QString PreLoadCorveLane::referenceLabel(Reference reference) {
    switch (reference) {
    case Reference::ShipmentNo:
        return QStringLiteral("Shipment No [03]");
    case Reference::CustDelivCode:
        return QStringLiteral("Cust. Deliv. Code [34]");
    case Reference::ShipmentNumberCli:
        return QStringLiteral("ShipmentNumberCli [103]");
    case Reference::None:
        break;
    }
    return QString();
}

void PreLoadCorveLane::memo(const QString& line) {
    m_ui.memo(line);
    ++m_memoLines;
}

bool PreLoadCorveLane::PreLoadFile(const PreLoadInput& input) {
    m_input = input;
    m_session = 0;
    m_integratedFile.clear();
    m_reference = Reference::None;
    m_memoLines = 0;
    bool ok = false;
    {
        fb::Transaction main(m_mainArchive, fb::TransactionOptions::concurrencyNoWait());
        fb::Transaction dispenser(m_dispenser, fb::TransactionOptions::concurrencyNoWait());
        try {
            ok = run(main, dispenser);
        } catch (const fb::Error& e) {
            memo(QStringLiteral("Errore interno durante il pre-load del file:"));
            memo(e.text());
        } catch (const std::exception& e) {
            memo(QStringLiteral("Errore interno durante il pre-load del file:"));
            memo(QString::fromUtf8(e.what()));
        }
        // Whatever is still uncommitted goes: the transactions roll back as they end.
    }
    m_ui.progress(-1);
    return ok;
}

bool PreLoadCorveLane::run(fb::Transaction& main, fb::Transaction& dispenser) {
    main.start();
    dispenser.start();

    ShipmentFileReader reader(m_input.fileToRead);
    const qint64 lines = ShipmentFileReader::countLines(m_input.fileToRead, m_input.skipFirstLine);
    if (lines < 0 || !reader.open(m_input.skipFirstLine)) {
        memo(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                 .arg(m_input.fileToRead, reader.errorString().isEmpty() ? QStringLiteral("file non trovato")
                                                                          : reader.errorString()));
        return false;
    }

    fb::Statement sessionCounter(dispenser, "SELECT GEN_ID(COUNTER_PRELOAD_CORVELANE, 1) FROM RDB$DATABASE");
    const qint64 session = sessionCounter.scalarInt();

    if (!loadRows(reader, lines, main, session))
        return false;
    reader.close();

    QString fileNumber;
    const Reference reference = chooseReference(main, session, fileNumber);
    if (reference == Reference::None)
        return false;

    try {
        assignIdentifiers(main, dispenser, session, reference, fileNumber);
    } catch (const fb::Error& e) {
        memo(QStringLiteral("Errore interno durante l'assegnazione di IDShipmentNoZelko [82]:"));
        memo(e.text());
        return false;
    }

    main.commitRetaining();
    dispenser.commitRetaining();

    if (!assignmentIsConsistent(main, session, reference)) {
        memo(QStringLiteral("A parità di %1 sono stati assegnati un numero di IDShipmentNoZelko [82] differente")
                 .arg(referenceLabel(reference)));
        // The identifiers are registered already: they must not stay handed out to a file
        // that will not be acquired.
        markSessionError(m_dispenser, session, m_ui);
        return false;
    }

    m_session = session;
    m_reference = reference;
    const QFileInfo chosen(m_input.chosenFile);
    m_integratedFile = chosen.absolutePath() + QLatin1Char('/') +
                       QStringLiteral("%1").arg(session, 7, 10, QLatin1Char('0')) + chosen.fileName();
    if (m_memoLines > 0)
        memo(QString());
    if (reference == Reference::ShipmentNo) {
        memo(QStringLiteral("Verrà ora generata una versione del file integrata con IDShipmentNoZelko [82] che è "
                            "stato calcolato facendo riferimento a Shipment No [03] per individuare le righe di una "
                            "stessa spedizione. Il file prodotto verrà poi acquisito dalla procedura tradizionale. "
                            "Proseguire?"));
    } else {
        memo(QStringLiteral("Verrà ora generata una versione del file integrata con IDShipmentNoZelko [82] che è "
                            "stato calcolato facendo riferimento a %1 per individuare le righe di una stessa "
                            "spedizione. Shipment No [03] risulta mancante e verrà valorizzato con lo stesso valore "
                            "di IDShipmentNoZelko [82]. Il file prodotto verrà poi acquisito dalla procedura "
                            "tradizionale. Proseguire?")
                 .arg(referenceLabel(reference)));
    }
    return true;
}

// Every record of the file into the session, each value by the rule of its field.
bool PreLoadCorveLane::loadRows(ShipmentFileReader& reader, qint64 lines, fb::Transaction& main, qint64 session) {
    fb::Statement insert(main, insertStatement());
    insert.set("IDSESSIONE_PRELOAD", session);

    std::vector<std::string> parameters;
    for (const ShipmentField& field : ShipmentFields::all())
        parameters.emplace_back(field.column);

    bool blocking = false;
    int discarded = 0;
    qint64 id = 0;
    int shownPercent = -1;
    m_ui.progress(0);
    while (reader.next()) {
        const int percent = lines > 0 ? int(std::lround(double(reader.linesRead()) * 100.0 / double(lines))) : 100;
        if (percent != shownPercent)
            m_ui.progress(shownPercent = std::min(percent, 100));
        const QString row = Formats::count(reader.row());
        insert.set("ID", ++id);
        for (const ShipmentField& field : ShipmentFields::all()) {
            if (field.position == ShipmentFields::IdShipmentNoZelko)
                continue;
            const std::string& parameter = parameters[size_t(field.position - 1)];
            insert.setNull(parameter);
            const QStringView text = reader.field(field.position);
            const FieldValue value = ShipmentValue::read(field, text);
            if (value.status == FieldValue::Status::Cut) {
                if (field.position == ShipmentFields::EMail1) {
                    memo(QStringLiteral("ERRORE BLOCCANTE >> Riga %1: valore \"%2\" troppo lungo per EMail1 [18] "
                                        "(max 128 car.)")
                             .arg(row, text));
                    blocking = true;
                } else {
                    memo(QStringLiteral("Riga %1: valore \"%2\" troppo lungo per %3 [%4] (max %5 car.). Verrà troncato")
                             .arg(row, text, QString::fromUtf8(field.overLengthLabel), twoDigits(field.position))
                             .arg(field.limit));
                }
            } else if (value.status == FieldValue::Status::Invalid && field.reportsInvalid()) {
                const QString kindWord = QString::fromUtf8(field.invalidKindWord);
                memo(QStringLiteral("Riga %1: valore \"%2\" non valido per il campo %3%4 [%5]")
                         .arg(row, text, kindWord.isEmpty() ? QString() : kindWord + QLatin1Char(' '),
                              QString::fromUtf8(field.invalidLabel), twoDigits(field.position)));
            }
            bind(insert, parameter, value);
        }
        try {
            insert.execute();
        } catch (const fb::Error& e) {
            ++discarded;
            memo(QStringLiteral("Riga %1: errore durante la creazione del record CorveLane:").arg(row));
            memo(e.text());
            memo(QStringLiteral("Riga scartata"));
            memo(QString());
        }
    }
    if (!reader.errorString().isEmpty()) {
        memo(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(m_input.fileToRead, reader.errorString()));
        return false;
    }
    return discarded == 0 && !blocking;
}

// The invariants of the whole file, and the reference that tells its shipments apart.
PreLoadCorveLane::Reference PreLoadCorveLane::chooseReference(fb::Transaction& main, qint64 session,
                                                              QString& fileNumber) {
    fb::Statement totals(main, "SELECT COUNT(DISTINCT CORVELANE_NAME), MIN(CORVELANE_NAME), "
                               "SUM(IIF(PROG_NR > 0, 1, 0)), COUNT(CUST_DELIV_CODE), COUNT(SHIPMENTNUMBERCLI), "
                               "COUNT(*) FROM CORVELANE_PRELOAD WHERE IDSESSIONE_PRELOAD = :SESSIONE");
    totals.set("SESSIONE", session);
    totals.execute();
    totals.fetch();
    const qint64 fileNumbers = totals.integer(0);
    fileNumber = totals.text(1);
    const qint64 withShipmentNo = totals.integer(2);
    const qint64 withCustDelivCode = totals.integer(3);
    const qint64 withShipmentNumberCli = totals.integer(4);
    const qint64 rows = totals.integer(5);
    totals.closeCursor();

    if (fileNumbers != 1) {
        memo(QStringLiteral("Il file deve contenere un File Number [01] e deve essere lo stesso per tutte le righe"));
        return Reference::None;
    }
    if (withShipmentNo > 0 && withShipmentNo < rows) {
        memo(missingEverywhere(referenceLabel(Reference::ShipmentNo)));
        return Reference::None;
    }
    // Without a Shipment No on any row, the other reference must be on every row: a file where
    // it is missing everywhere has nothing to tell its shipments apart by.
    const Reference other = m_input.autoShipmentNo ? Reference::ShipmentNumberCli : Reference::CustDelivCode;
    const qint64 withOther = m_input.autoShipmentNo ? withShipmentNumberCli : withCustDelivCode;
    if ((withOther > 0 && withOther < rows) || (withShipmentNo == 0 && withOther == 0)) {
        memo(missingEverywhere(referenceLabel(other)));
        return Reference::None;
    }
    return withShipmentNo > 0 ? Reference::ShipmentNo : other;
}

// One IDShipmentNoZelko per distinct reference value, in ascending order of the values, each
// registered in the dispenser archive. The rows of one value are updated by ranges of their
// line counter, which follow each other when the file keeps a shipment's cartons together.
void PreLoadCorveLane::assignIdentifiers(fb::Transaction& main, fb::Transaction& dispenser, qint64 session,
                                         Reference reference, const QString& fileNumber) {
    const std::string column = referenceColumn(reference);
    fb::Statement rows(main, "SELECT ID, DENSE_RANK() OVER (ORDER BY " + column +
                                 ") FROM CORVELANE_PRELOAD WHERE IDSESSIONE_PRELOAD = :SESSIONE AND " + column +
                                 " IS NOT NULL ORDER BY 2, 1");
    fb::Statement update(main, "UPDATE CORVELANE_PRELOAD SET IDSHIPMENTNOZELKO = :IDSHIPMENTNOZELKO "
                               "WHERE IDSESSIONE_PRELOAD = :SESSIONE AND ID BETWEEN :PRIMO AND :ULTIMO");
    fb::Statement counter(dispenser, "SELECT GEN_ID(IDSHIPMENTNOZELKOCOUNTER, 1) FROM RDB$DATABASE");
    fb::Statement registry(dispenser, "INSERT INTO STOSHIPMENTNOZELKO (IDSHIPMENTNOZELKO, DATAORA, OPERATORE, "
                                      "SIGLADEPOSITANTE, CORVELANE_NAME, SESSIONE, STATUS) VALUES (:IDSHIPMENTNOZELKO, "
                                      ":DATAORA, :OPERATORE, :SIGLADEPOSITANTE, :CORVELANE_NAME, :SESSIONE, 'ASSEGNATO')");
    registry.set("OPERATORE", m_userNumber);
    registry.set("SIGLADEPOSITANTE", m_input.cartonSign);
    registry.set("CORVELANE_NAME", fileNumber);
    registry.set("SESSIONE", session);
    update.set("SESSIONE", session);

    qint64 identifier = 0, group = -1, first = 0, last = 0;
    const auto flush = [&] {
        if (group < 0)
            return;
        update.set("IDSHIPMENTNOZELKO", identifier);
        update.set("PRIMO", first);
        update.set("ULTIMO", last);
        update.execute();
    };
    rows.set("SESSIONE", session);
    rows.execute();
    while (rows.fetch()) {
        const qint64 id = rows.integer(0);
        const qint64 rank = rows.integer(1);
        if (rank != group) {
            flush();
            group = rank;
            identifier = counter.scalarInt();
            registry.set("IDSHIPMENTNOZELKO", identifier);
            registry.set("DATAORA", m_clock.now());
            registry.execute();
            first = last = id;
        } else if (id == last + 1) {
            last = id;
        } else {
            flush();
            first = last = id;
        }
    }
    flush();
}

// The same number of distinct references, of distinct identifiers and of distinct pairs of
// both: one identifier per shipment and one shipment per identifier.
bool PreLoadCorveLane::assignmentIsConsistent(fb::Transaction& main, qint64 session, Reference reference) {
    const std::string column = referenceColumn(reference);
    fb::Statement counts(main, "SELECT COUNT(DISTINCT " + column + "), COUNT(DISTINCT IDSHIPMENTNOZELKO), "
                               "(SELECT COUNT(*) FROM (SELECT DISTINCT " + column + ", IDSHIPMENTNOZELKO "
                               "FROM CORVELANE_PRELOAD WHERE IDSESSIONE_PRELOAD = :SESSIONE)) "
                               "FROM CORVELANE_PRELOAD WHERE IDSESSIONE_PRELOAD = :SESSIONE");
    counts.set("SESSIONE", session);
    counts.execute();
    counts.fetch();
    const bool consistent = counts.integer(0) == counts.integer(1) && counts.integer(1) == counts.integer(2);
    counts.closeCursor();
    return consistent;
}

bool PreLoadCorveLane::writeIntegratedFile() {
    try {
        fb::Transaction transaction(m_mainArchive, fb::TransactionOptions::concurrencyNoWait());
        fb::Statement count(transaction,
                            "SELECT COUNT(*) FROM CORVELANE_PRELOAD WHERE IDSESSIONE_PRELOAD = :SESSIONE");
        count.set("SESSIONE", m_session);
        const qint64 total = count.scalarInt();

        std::string columns;
        for (const ShipmentField& field : ShipmentFields::all())
            columns += (columns.empty() ? "" : ", ") + std::string(field.column);
        fb::Statement rows(transaction, "SELECT " + columns +
                                            " FROM CORVELANE_PRELOAD WHERE IDSESSIONE_PRELOAD = :SESSIONE ORDER BY ID");
        rows.set("SESSIONE", m_session);

        QSaveFile file(m_integratedFile);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const int identifierColumn = ShipmentFields::IdShipmentNoZelko - 1;
        qint64 written = 0;
        int shownPercent = -1;
        m_ui.progress(0);
        rows.execute();
        QString line;
        while (rows.fetch()) {
            line.clear();
            const qint64 identifier = rows.isNull(identifierColumn) ? 0 : rows.integer(identifierColumn);
            for (const ShipmentField& field : ShipmentFields::all()) {
                line += integratedText(field, rows, field.position - 1, identifier);
                line += QLatin1Char(';');
            }
            line += QStringLiteral("\r\n");
            if (file.write(text::toWindows1252(line)) < 0)
                throw std::runtime_error(file.errorString().toStdString());
            const int percent = total > 0 ? int(std::lround(double(++written) * 100.0 / double(total))) : 100;
            if (percent != shownPercent)
                m_ui.progress(shownPercent = percent);
        }
        if (!file.commit())
            throw std::runtime_error(file.errorString().toStdString());
        m_ui.progress(-1);
        return true;
    } catch (const std::exception& e) {
        m_ui.progress(-1);
        m_ui.error(QStringLiteral("Errore interno durante la scrittura del file integrato \"%1\":\r%2")
                       .arg(m_integratedFile, QString::fromUtf8(e.what())));
        return false;
    }
}

bool PreLoadCorveLane::markSessionError(fb::Attachment& dispenser, qint64 session, Interaction& ui) {
    if (session == 0)
        return true;
    try {
        fb::Transaction transaction(dispenser, fb::TransactionOptions::concurrencyNoWait());
        fb::Statement mark(transaction, "UPDATE STOSHIPMENTNOZELKO SET STATUS = 'ERRORE' WHERE SESSIONE = :SESSIONE");
        mark.set("SESSIONE", session);
        mark.execute();
        transaction.commit();
        return true;
    } catch (const fb::Error& e) {
        ui.error(QStringLiteral("Impossibile settare lo status \"ERRORE\" nel STOSHIPMENTZELKO:\r") + e.text());
        return false;
    }
}

} // namespace corvelane
