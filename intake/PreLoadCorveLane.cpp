#include "intake/PreLoadCorveLane.h"

#include "frame/Clock.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "intake/ShipmentFields.h"
#include "intake/ShipmentFileReader.h"
#include "intake/ShipmentValue.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/InsertBatch.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/Windows1252.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvelane {

namespace {

// A drawn IDShipmentNoZelko, registered in the dispenser archive.
const char* const kRegistryInsert =
    "INSERT INTO STOSHIPMENTNOZELKO (IDSHIPMENTNOZELKO, DATAORA, OPERATORE, "
    "SIGLADEPOSITANTE, CORVELANE_NAME, SESSIONE, STATUS) VALUES (:IDSHIPMENTNOZELKO, "
    ":DATAORA, :OPERATORE, :SIGLADEPOSITANTE, :CORVELANE_NAME, :SESSIONE, 'ASSEGNATO')";

QString twoDigits(int position) {
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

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

// Control characters have no place in a value (a tab excepted): a NUL or an escape stored in
// a name or a barcode breaks every label, export and comparison that meets it later.
bool isControl(char16_t c) {
    return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F);
}

// A value with its control characters shown as their codes, "<00>", so that the memo line
// naming it stays readable.
QString visible(QStringView text) {
    QString result;
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            result += QStringLiteral("<%1>").arg(int(c.unicode()), 2, 16, QLatin1Char('0')).toUpper();
        else
            result += c;
    }
    return result;
}

// How a field is named in the findings about its characters.
QString fieldName(const ShipmentField& field) {
    if (field.overLengthLabel && *field.overLengthLabel)
        return QString::fromUtf8(field.overLengthLabel);
    if (field.invalidLabel && *field.invalidLabel)
        return QString::fromUtf8(field.invalidLabel);
    return QString::fromUtf8(field.column);
}

// A field as the pre-load takes it: without control characters and, in a file read as
// Unicode, with "?" for every character the Windows-1252 archive and integrated file cannot
// hold. Most fields need nothing, and are handed back as they are.
class FieldCleaner {
public:
    explicit FieldCleaner(bool unicode) : m_unicode(unicode) {}

    QStringView clean(QStringView raw) {
        controls = unrepresentable = false;
        const auto needsWork = [this](QChar c) {
            const char16_t u = c.unicode();
            return u < 0x20 || (u >= 0x7F && (m_unicode || u <= 0x9F));
        };
        if (std::none_of(raw.begin(), raw.end(), needsWork))
            return raw;
        m_buffer.clear();
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const char16_t u = raw[i].unicode();
            if (isControl(u)) {
                controls = true;
                continue;
            }
            if (m_unicode && !text::isWindows1252(raw.sliced(i, 1))) {
                unrepresentable = true;
                // A character beyond the basic plane is one character, written as two.
                if (QChar::isHighSurrogate(u) && i + 1 < raw.size() && raw[i + 1].isLowSurrogate())
                    ++i;
                m_buffer += QLatin1Char('?');
                continue;
            }
            m_buffer += raw[i];
        }
        return ShipmentFileReader::trimmed(m_buffer);
    }

    bool controls = false;
    bool unrepresentable = false;

private:
    bool m_unicode;
    QString m_buffer;
};

QString missingEverywhere(const QString& label) {
    return QStringLiteral("Il file non ha la colonna %1 valorizzata per ogni riga").arg(label);
}

// What the whole-file checks look at.
struct Totals {
    qint64 fileNumbers = 0; // distinct, non-empty
    qint64 withShipmentNo = 0;
    qint64 withCustDelivCode = 0;
    qint64 withShipmentNumberCli = 0;
    qint64 rows = 0;
};

// The reference that tells the file's shipments apart, or None with the message that says
// why the file cannot be acquired.
PreLoadCorveLane::Reference decideReference(const Totals& totals, bool autoShipmentNo, QString& message) {
    using Reference = PreLoadCorveLane::Reference;
    if (totals.fileNumbers != 1) {
        message = QStringLiteral(
            "Il file deve contenere un File Number [01] e deve essere lo stesso per tutte le righe");
        return Reference::None;
    }
    if (totals.withShipmentNo > 0 && totals.withShipmentNo < totals.rows) {
        message = missingEverywhere(PreLoadCorveLane::referenceLabel(Reference::ShipmentNo));
        return Reference::None;
    }
    // Without a Shipment No on any row, the other reference must be on every row: a file where
    // it is missing everywhere has nothing to tell its shipments apart by.
    const Reference other = autoShipmentNo ? Reference::ShipmentNumberCli : Reference::CustDelivCode;
    const qint64 withOther = autoShipmentNo ? totals.withShipmentNumberCli : totals.withCustDelivCode;
    if ((withOther > 0 && withOther < totals.rows) || (totals.withShipmentNo == 0 && withOther == 0)) {
        message = missingEverywhere(PreLoadCorveLane::referenceLabel(other));
        return Reference::None;
    }
    return totals.withShipmentNo > 0 ? Reference::ShipmentNo : other;
}

// A text as the database compares it: trailing blanks do not count.
QString comparable(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return end == text.size() ? text : text.left(end);
}

// Rows of the session in one statement through a server. Measured on 50,000 lines through
// the server on 127.0.0.1: 4 to 16 rows a block take the pre-load's rows in about the time of
// one by one or less, with fewer system calls; 64 take longer, each row's 134 parameters
// making a large message. Over a network every round trip saved counts for more.
constexpr int kRowsPerBlockThroughAServer = 8;

// The columns of a row of the session: the session, the line counter and every field column.
std::vector<std::string> preLoadColumns() {
    std::vector<std::string> columns{"IDSESSIONE_PRELOAD", "ID"};
    for (const ShipmentField& field : ShipmentFields::all())
        columns.emplace_back(field.column);
    return columns;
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
        return row.integer(column) == 1 ? QStringLiteral("1")
                                        : (field.position == 26 ? QStringLiteral("0") : QString());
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
    : m_mainArchive(mainArchive), m_dispenser(dispenser), m_userNumber(userNumber), m_clock(clock), m_ui(ui) {
}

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

// What a first reading of the file finds out, reading only the fields that decide how its
// shipments are told apart: the totals of the whole-file checks and the distinct values of
// each reference that may be chosen. It lets the identifiers go into the rows as they are
// inserted, instead of being written over them afterwards. It holds one entry per shipment,
// not per line.
struct PreLoadCorveLane::Survey {
    qint64 lines = 0; // after the heading, empty ones included
    Totals totals;
    QString fileNumber;
    std::set<QString> fileNumbers;
    std::map<qint64, qint64> shipmentNos; // value -> IDShipmentNoZelko once registered
    // Cust. Deliv. Code [34], or ShipmentNumberCli [103] for a depositor that computes
    // Shipment No: the reference when no row has a Shipment No.
    std::map<QString, qint64> otherReferences;
};

bool PreLoadCorveLane::run(fb::Transaction& main, fb::Transaction& dispenser) {
    main.start();
    dispenser.start();

    ShipmentFileReader reader(m_input.fileToRead, ShipmentFileReader::Decoding::Detect);
    Survey found;
    if (reader.open(m_input.skipFirstLine)) {
        switch (reader.encoding()) {
        case ShipmentFileReader::TextEncoding::Windows1252:
            break;
        case ShipmentFileReader::TextEncoding::Utf8:
            memo(QStringLiteral(
                "Il file contiene caratteri codificati in UTF-8: verrà letto come file UTF-8"));
            break;
        default:
            memo(QStringLiteral("Il file è marcato come %1: verrà letto come tale")
                     .arg(ShipmentFileReader::encodingName(reader.encoding())));
            break;
        }
        survey(reader, found);
    }
    if (!reader.errorString().isEmpty()) {
        memo(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                 .arg(m_input.fileToRead, reader.errorString()));
        return false;
    }

    fb::Statement sessionCounter(dispenser, "SELECT GEN_ID(COUNTER_PRELOAD_CORVELANE, 1) FROM RDB$DATABASE");
    const qint64 session = sessionCounter.scalarInt();

    // The numbers are drawn and registered now only when the file will pass the whole-file
    // checks; the registry rows go if the pre-load fails after all.
    QString message;
    const Reference expected = decideReference(found.totals, m_input.autoShipmentNo, message);
    if (expected != Reference::None) {
        try {
            registerIdentifiers(dispenser, session, expected, found);
        } catch (const fb::Error& e) {
            memo(QStringLiteral("Errore interno durante l'assegnazione di IDShipmentNoZelko [82]:"));
            memo(e.text());
            return false;
        }
    }

    if (!reader.open(m_input.skipFirstLine)) {
        memo(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                 .arg(m_input.fileToRead, reader.errorString()));
        return false;
    }
    if (!loadRows(reader, main, session, expected, found))
        return false;
    reader.close();

    fb::Statement query(main,
                        "SELECT COUNT(DISTINCT CORVELANE_NAME), MIN(CORVELANE_NAME), "
                        "SUM(IIF(PROG_NR > 0, 1, 0)), COUNT(CUST_DELIV_CODE), COUNT(SHIPMENTNUMBERCLI), "
                        "COUNT(*) FROM CORVELANE_PRELOAD WHERE IDSESSIONE_PRELOAD = :SESSIONE");
    query.set("SESSIONE", session);
    query.execute();
    query.fetch();
    const Totals totals{query.integer(0), query.integer(2), query.integer(3), query.integer(4),
                        query.integer(5)};
    const QString fileNumber = query.text(1);
    query.closeCursor();
    const Reference reference = decideReference(totals, m_input.autoShipmentNo, message);
    if (reference == Reference::None) {
        memo(message);
        return false;
    }
    if (reference != expected) {
        // The rows went in without their numbers: they get them now.
        try {
            assignIdentifiers(main, dispenser, session, reference, fileNumber);
        } catch (const fb::Error& e) {
            memo(QStringLiteral("Errore interno durante l'assegnazione di IDShipmentNoZelko [82]:"));
            memo(e.text());
            return false;
        }
    }

    main.commitRetaining();
    dispenser.commitRetaining();

    if (!assignmentIsConsistent(main, session, reference)) {
        memo(QStringLiteral(
                 "A parità di %1 sono stati assegnati un numero di IDShipmentNoZelko [82] differente")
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
        memo(QStringLiteral(
            "Verrà ora generata una versione del file integrata con IDShipmentNoZelko [82] che è "
            "stato calcolato facendo riferimento a Shipment No [03] per individuare le righe di una "
            "stessa spedizione. Il file prodotto verrà poi acquisito dalla procedura tradizionale. "
            "Proseguire?"));
    } else {
        memo(QStringLiteral(
                 "Verrà ora generata una versione del file integrata con IDShipmentNoZelko [82] che è "
                 "stato calcolato facendo riferimento a %1 per individuare le righe di una stessa "
                 "spedizione. Shipment No [03] risulta mancante e verrà valorizzato con lo stesso valore "
                 "di IDShipmentNoZelko [82]. Il file prodotto verrà poi acquisito dalla procedura "
                 "tradizionale. Proseguire?")
                 .arg(referenceLabel(reference)));
    }
    return true;
}

void PreLoadCorveLane::survey(ShipmentFileReader& reader, Survey& found) {
    // The values as the rows will hold them, so that the references found here are the ones
    // the rows are looked up by.
    FieldCleaner cleaner(reader.encoding() != ShipmentFileReader::TextEncoding::Windows1252);
    const auto field = [&](int position) { return cleaner.clean(reader.field(position)); };
    const ShipmentField& fileNumberField = ShipmentFields::at(ShipmentFields::FileNumber);
    const ShipmentField& shipmentNoField = ShipmentFields::at(ShipmentFields::ShipmentNo);
    const ShipmentField& custDelivCodeField = ShipmentFields::at(ShipmentFields::CustDelivCode);
    const ShipmentField& shipmentNumberCliField = ShipmentFields::at(ShipmentFields::ShipmentNumberCli);
    while (reader.next()) {
        ++found.totals.rows;
        const FieldValue fileNumber = ShipmentValue::read(fileNumberField, field(fileNumberField.position));
        if (const auto* text = std::get_if<QString>(&fileNumber.value);
            text && found.fileNumbers.size() < 2) {
            if (found.fileNumbers.insert(comparable(*text)).second && found.fileNumber.isEmpty())
                found.fileNumber = *text;
        }
        const FieldValue shipmentNo = ShipmentValue::read(shipmentNoField, field(shipmentNoField.position));
        if (const auto* number = std::get_if<qint64>(&shipmentNo.value); number && *number > 0) {
            ++found.totals.withShipmentNo;
            found.shipmentNos.emplace(*number, 0);
        }
        const FieldValue code = ShipmentValue::read(custDelivCodeField, field(custDelivCodeField.position));
        if (const auto* text = std::get_if<QString>(&code.value)) {
            ++found.totals.withCustDelivCode;
            if (!m_input.autoShipmentNo)
                found.otherReferences.emplace(comparable(*text), 0);
        }
        const FieldValue cli =
            ShipmentValue::read(shipmentNumberCliField, field(shipmentNumberCliField.position));
        if (const auto* text = std::get_if<QString>(&cli.value)) {
            ++found.totals.withShipmentNumberCli;
            if (m_input.autoShipmentNo)
                found.otherReferences.emplace(comparable(*text), 0);
        }
    }
    found.totals.fileNumbers = qint64(found.fileNumbers.size());
    found.lines = reader.linesRead();
}

// One IDShipmentNoZelko per distinct value of the reference, drawn in ascending order of the
// values, each registered in the dispenser archive.
void PreLoadCorveLane::registerIdentifiers(fb::Transaction& dispenser, qint64 session, Reference reference,
                                           Survey& found) {
    fb::Statement counter(dispenser, "SELECT GEN_ID(IDSHIPMENTNOZELKOCOUNTER, 1) FROM RDB$DATABASE");
    fb::Statement registry(dispenser, kRegistryInsert);
    registry.set("OPERATORE", m_userNumber);
    registry.set("SIGLADEPOSITANTE", m_input.cartonSign);
    registry.set("CORVELANE_NAME", withAcuteAccents(found.fileNumber));
    registry.set("SESSIONE", session);
    const auto hand = [&](qint64& identifier) {
        identifier = counter.scalarInt();
        registry.set("IDSHIPMENTNOZELKO", identifier);
        registry.set("DATAORA", m_clock.now());
        registry.execute();
    };
    if (reference == Reference::ShipmentNo) {
        for (auto& [value, identifier] : found.shipmentNos)
            hand(identifier);
    } else {
        for (auto& [value, identifier] : found.otherReferences)
            hand(identifier);
    }
}

// Every record of the file into the session, each value by the rule of its field, with the
// IDShipmentNoZelko of its reference when the numbers are known already.
bool PreLoadCorveLane::loadRows(ShipmentFileReader& reader, fb::Transaction& main, qint64 session,
                                Reference reference, const Survey& found) {
    // The rows go to the database a block at a time; what the lines of a block have to say is
    // shown once the block is in, so that a row refused by the database is reported after its
    // own line's findings, as when each row went on its own.
    struct Waiting {
        qint64 row = 0;
        QStringList memo;
    };
    const int rowsPerBlock = m_rowsPerBlock > 0 ? m_rowsPerBlock
                             : fb::Attachment::isServerPath(m_mainArchive.database())
                                 ? kRowsPerBlockThroughAServer
                                 : 1;
    std::vector<Waiting> waiting(static_cast<std::size_t>(rowsPerBlock));
    std::size_t current = 0;
    int discarded = 0;
    fb::InsertBatch batch(main, "CORVELANE_PRELOAD", preLoadColumns(), rowsPerBlock,
                          [&](std::int64_t tag, const fb::Error& e) {
                              ++discarded;
                              Waiting& line = waiting[std::size_t(tag)];
                              const QString row = Formats::count(line.row);
                              line.memo << QStringLiteral("Riga %1: errore durante la creazione del record "
                                                          "CorveLane:")
                                               .arg(row)
                                        << e.text() << QStringLiteral("Riga scartata") << QString();
                          });
    const auto showWaiting = [&] {
        for (std::size_t i = 0; i < current; ++i) {
            for (const QString& line : waiting[i].memo)
                memo(line);
            waiting[i].memo.clear();
        }
        current = 0;
    };
    fb::Statement& insert = batch.row();
    insert.set("IDSESSIONE_PRELOAD", session);

    std::vector<std::string> parameters;
    for (const ShipmentField& field : ShipmentFields::all())
        parameters.emplace_back(field.column);
    const std::string& identifierParameter = parameters[ShipmentFields::IdShipmentNoZelko - 1];
    const int referencePosition = reference == Reference::ShipmentNo      ? ShipmentFields::ShipmentNo
                                  : reference == Reference::CustDelivCode ? ShipmentFields::CustDelivCode
                                  : reference == Reference::ShipmentNumberCli
                                      ? ShipmentFields::ShipmentNumberCli
                                      : 0;

    const auto identifierOf = [&](const FieldValue& value) -> std::optional<qint64> {
        if (const auto* number = std::get_if<qint64>(&value.value)) {
            const auto at = found.shipmentNos.find(*number);
            if (at != found.shipmentNos.end())
                return at->second;
        } else if (const auto* text = std::get_if<QString>(&value.value)) {
            const auto at = found.otherReferences.find(comparable(*text));
            if (at != found.otherReferences.end())
                return at->second;
        }
        return std::nullopt;
    };

    FieldCleaner cleaner(reader.encoding() != ShipmentFileReader::TextEncoding::Windows1252);
    bool blocking = false;
    qint64 id = 0;
    int shownPercent = -1;
    m_ui.progress(0);
    while (reader.next()) {
        const int percent = found.lines > 0
                                ? int(std::lround(double(reader.linesRead()) * 100.0 / double(found.lines)))
                                : 100;
        if (percent != shownPercent)
            m_ui.progress(shownPercent = std::min(percent, 100));
        insert.set("ID", ++id);
        waiting[current].row = reader.row();
        QStringList& note = waiting[current].memo;
        std::optional<qint64> identifier;
        for (const ShipmentField& field : ShipmentFields::all()) {
            if (field.position == ShipmentFields::IdShipmentNoZelko)
                continue; // the client's own value is not taken
            const QStringView raw = reader.field(field.position);
            const QStringView text = cleaner.clean(raw);
            if (cleaner.controls) {
                note << (QStringLiteral(
                             "ERRORE BLOCCANTE >> Riga %1: valore \"%2\" con caratteri di controllo non "
                             "ammessi per %3 [%4]")
                             .arg(Formats::count(reader.row()), visible(raw), fieldName(field),
                                  twoDigits(field.position)));
                blocking = true;
            }
            if (cleaner.unrepresentable)
                note << (QStringLiteral(
                             "Riga %1: valore \"%2\" con caratteri non ammessi per %3 [%4]. I caratteri "
                             "verranno sostituiti con \"?\"")
                             .arg(Formats::count(reader.row()), raw.toString(), fieldName(field),
                                  twoDigits(field.position)));
            const FieldValue value = ShipmentValue::read(field, text);
            if (field.position == ShipmentFields::Quantity)
                if (const auto* quantity = std::get_if<qint64>(&value.value);
                    quantity && *quantity > ShipmentFields::MaxQuantity) {
                    note << (QStringLiteral("ERRORE BLOCCANTE >> Riga %1: valore \"%2\" troppo grande per "
                                            "Quantity [10] (max %3)")
                                 .arg(Formats::count(reader.row()), text,
                                      Formats::count(ShipmentFields::MaxQuantity)));
                    blocking = true;
                }
            if (value.status == FieldValue::Status::Cut) {
                const QString row = Formats::count(reader.row());
                if (field.position == ShipmentFields::EMail1) {
                    note << (QStringLiteral(
                                 "ERRORE BLOCCANTE >> Riga %1: valore \"%2\" troppo lungo per EMail1 [18] "
                                 "(max 128 car.)")
                                 .arg(row, text));
                    blocking = true;
                } else {
                    note << (QStringLiteral("Riga %1: valore \"%2\" troppo lungo per %3 [%4] (max %5 car.). "
                                            "Verrà troncato")
                                 .arg(row, text, QString::fromUtf8(field.overLengthLabel),
                                      twoDigits(field.position))
                                 .arg(field.limit));
                }
            } else if (value.status == FieldValue::Status::Invalid && field.reportsInvalid()) {
                const QString kindWord = QString::fromUtf8(field.invalidKindWord);
                note << (QStringLiteral("Riga %1: valore \"%2\" non valido per il campo %3%4 [%5]")
                             .arg(Formats::count(reader.row()), text,
                                  kindWord.isEmpty() ? QString() : kindWord + QLatin1Char(' '),
                                  QString::fromUtf8(field.invalidLabel), twoDigits(field.position)));
            }
            if (field.position == referencePosition)
                identifier = identifierOf(value);
            bindValue(insert, parameters[size_t(field.position - 1)], value);
        }
        insert.set(identifierParameter, identifier);
        if (batch.add(std::int64_t(current++)))
            showWaiting();
    }
    batch.flush();
    showWaiting();
    if (!reader.errorString().isEmpty()) {
        memo(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                 .arg(m_input.fileToRead, reader.errorString()));
        return false;
    }
    return discarded == 0 && !blocking;
}

// The numbers given to rows already inserted, for a file whose reference could not be told
// before its rows went in: one IDShipmentNoZelko per distinct reference value, in ascending
// order of the values (as the database orders them), each registered in the dispenser
// archive. The rows of one value are updated by ranges of their line counter, which follow
// each other when the file keeps a shipment's cartons together.
void PreLoadCorveLane::assignIdentifiers(fb::Transaction& main, fb::Transaction& dispenser, qint64 session,
                                         Reference reference, const QString& fileNumber) {
    const std::string column = referenceColumn(reference);
    fb::Statement rows(main, "SELECT ID, DENSE_RANK() OVER (ORDER BY " + column +
                                 ") FROM CORVELANE_PRELOAD WHERE IDSESSIONE_PRELOAD = :SESSIONE AND " +
                                 column + " IS NOT NULL ORDER BY 2, 1");
    fb::Statement update(main, "UPDATE CORVELANE_PRELOAD SET IDSHIPMENTNOZELKO = :IDSHIPMENTNOZELKO "
                               "WHERE IDSESSIONE_PRELOAD = :SESSIONE AND ID BETWEEN :PRIMO AND :ULTIMO");
    fb::Statement counter(dispenser, "SELECT GEN_ID(IDSHIPMENTNOZELKOCOUNTER, 1) FROM RDB$DATABASE");
    fb::Statement registry(dispenser, kRegistryInsert);
    registry.set("OPERATORE", m_userNumber);
    registry.set("SIGLADEPOSITANTE", m_input.cartonSign);
    // The File Number as the shipments will carry it.
    registry.set("CORVELANE_NAME", withAcuteAccents(fileNumber));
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
    fb::Statement counts(main, "SELECT COUNT(DISTINCT " + column +
                                   "), COUNT(DISTINCT IDSHIPMENTNOZELKO), "
                                   "(SELECT COUNT(*) FROM (SELECT DISTINCT " +
                                   column +
                                   ", IDSHIPMENTNOZELKO "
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
        fb::Statement rows(transaction,
                           "SELECT " + columns +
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
        fb::Statement mark(transaction,
                           "UPDATE STOSHIPMENTNOZELKO SET STATUS = 'ERRORE' WHERE SESSIONE = :SESSIONE");
        mark.set("SESSIONE", session);
        mark.execute();
        transaction.commit();
        return true;
    } catch (const fb::Error& e) {
        ui.error(QStringLiteral("Impossibile settare lo status \"ERRORE\" nel STOSHIPMENTZELKO:\r") +
                 e.text());
        return false;
    }
}

} // namespace corvelane
