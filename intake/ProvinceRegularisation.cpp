/*
 * Fills missing provinces in two tables of the main archive and strips bracketed provinces from
 * their cities. run passes the customer description, then the shipment description, to regularise.
 * regularise counts the rows without a province inside a main-archive transaction and stops early
 * when there are none. Otherwise it opens the warehouse connection, which is kept for the whole
 * object, and hands the same transaction to correct for phase 1. clean then runs phase 2 in a
 * transaction of its own. SQL text is built by putting a Table's column names into placeholder
 * patterns, and lookUp caches every postal-code answer.
 */
#include "intake/ProvinceRegularisation.h"

#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

#include <vector>

namespace corvelane {

// Column names are pasted into SQL text by sql(), not bound as parameters, so only the two
// constant tables below are ever used here.
struct ProvinceRegularisation::Table {
    const char* name;
    const char* key;
    const char* city;
    const char* postcode;
    const char* country;
    const char* province;
    QString word;        // in the row findings: "Cliente: "{key}""
    QString plural;      // in the counters and the closing lines
    QString startPrefix; // before "Avvio fase ..."
    QString nothingToDo;
};

namespace {

// An empty startPrefix makes the customer phase headings begin directly with "Avvio fase ...".
const ProvinceRegularisation::Table kCustomers = {
    "CLIENTI",
    "CODICE",
    "CITTA",
    "CAP",
    "CODICEPAESE",
    "PROVINCIA",
    QStringLiteral("Cliente"),
    QStringLiteral("Clienti"),
    QString(),
    QStringLiteral("Nessun cliente da elaborare"),
};

// The trailing space in startPrefix separates it from "Avvio fase ..." in the heading.
const ProvinceRegularisation::Table kShipments = {
    "CORVELANE",
    "ID",
    "CITY",
    "POSTAL_CODE",
    "COUNTRY",
    "CUST_DELIV_PROVINCE",
    QStringLiteral("Corvelane"),
    QStringLiteral("Corvelane"),
    QStringLiteral("Corvelane "),
    QStringLiteral("Nessun corvelane da elaborare"),
};

// Replaces each placeholder with the table's column name. For example, kMissingProvince with
// kCustomers becomes "FROM CLIENTI WHERE PROVINCIA IS NULL AND (CAP IS NOT NULL OR CITTA IS NOT
// NULL)".
QString sql(const char* pattern, const ProvinceRegularisation::Table& t) {
    return QString::fromLatin1(pattern)
        .replace(QLatin1String("{T}"), QLatin1String(t.name))
        .replace(QLatin1String("{KEY}"), QLatin1String(t.key))
        .replace(QLatin1String("{CITY}"), QLatin1String(t.city))
        .replace(QLatin1String("{CAP}"), QLatin1String(t.postcode))
        .replace(QLatin1String("{COUNTRY}"), QLatin1String(t.country))
        .replace(QLatin1String("{PROV}"), QLatin1String(t.province));
}

// Rows without a province that have something to derive one from.
constexpr const char* kMissingProvince =
    "FROM {T} WHERE {PROV} IS NULL AND ({CAP} IS NOT NULL OR {CITY} IS NOT NULL)";
// Rows with a province that still carry a bracket in the city.
constexpr const char* kBracketInCity = "FROM {T} WHERE {PROV} IS NOT NULL AND {CITY} CONTAINING '('";

// city stays optional so that a NULL city is written back as NULL rather than as an empty string.
// postcode and country are trimmed when the row is read.
struct Row {
    QString key;
    std::optional<QString> city;
    QString postcode;
    QString country;
};

// A province written in the city, "Town (XX)": the town before the first "(", and what the
// brackets hold, which counts as a province only when it is two characters long.
struct CityProvince {
    // Set whenever a "(" is present, even when its contents are not a province; correct uses this
    // to report a bracket it could not use.
    bool bracket = false;
    QString town;
    QString province;
    // Only exactly two characters after trimming count. "Roma (RM)" gives "RM"; "Roma (Lazio)"
    // gives nothing.
    bool recognised() const { return province.size() == 2; }
};

// "Milano (MI) centro" gives town "Milano" and province "MI". Whatever follows the ")" is dropped.
// Without a "(", town is the city unchanged.
CityProvince splitCity(const QString& city) {
    CityProvince result;
    result.town = city;
    const qsizetype open = city.indexOf(QLatin1Char('('));
    if (open < 0)
        return result;
    result.bracket = true;
    result.town = city.left(open).trimmed();
    const qsizetype close = city.indexOf(QLatin1Char(')'), open + 1);
    // With no ")", a length of -1 takes the rest of the text, so "Roma (RM" still yields "RM".
    result.province = city.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
    return result;
}

// Rounds 100*done/total to the nearest integer. For example, done 2 and total 3 gives (400+3)/6 =
// 67. A total of zero gives 0.
int percent(qint64 done, qint64 total) {
    return total > 0 ? int((200 * done + total) / (2 * total)) : 0;
}

} // namespace

ProvinceRegularisation::ProvinceRegularisation(TTabXForm& context, Interaction& ui)
    : m_context(context), m_ui(ui) {}

ProvinceRegularisation::~ProvinceRegularisation() = default;

// The shipments are processed only after the customers finish with Done. progress(-1) is sent on
// every path out of run.
ProvinceRegularisation::Outcome ProvinceRegularisation::run() {
    Outcome outcome = regularise(kCustomers);
    if (outcome == Outcome::Done)
        outcome = regularise(kShipments);
    m_ui.progress(-1);
    return outcome;
}

void ProvinceRegularisation::failed(const QString& text) {
    m_ui.error(QStringLiteral("Errore interno durante la regolarizzazione delle province:\n") + text);
}

// The count is taken in the same transaction that correct later reads and updates, and it serves
// as the progress total there. When the count is zero, phase 2 is skipped for this table too, and
// the warehouse is never opened.
ProvinceRegularisation::Outcome ProvinceRegularisation::regularise(const Table& table) {
    const auto transaction = concurrencyTransaction(m_context.IBDatabase1());
    qint64 count = 0;
    try {
        fb::Statement counter(
            *transaction, sql("SELECT COUNT(*) ", table).append(sql(kMissingProvince, table)).toStdString());
        count = counter.scalarInt();
    } catch (const fb::Error& e) {
        failed(e.text());
        return Outcome::Failed;
    }
    if (count == 0) {
        m_ui.memo(table.nothingToDo);
        return Outcome::Done;
    }
    if (!openWarehouse())
        return Outcome::NoWarehouse;
    // Short-circuit: clean runs only after correct has committed phase 1 successfully.
    if (!correct(table, *transaction, count) || !clean(table))
        return Outcome::Failed;
    return Outcome::Done;
}

// Connects once per object. The second table reuses the connection, the read transaction and both
// prepared statements.
bool ProvinceRegularisation::openWarehouse() {
    if (m_warehouse.isConnected())
        return true;
    HostDatabases host(m_context);
    const QString path = host.warehousePath();
    // Left to itself the connector would open, or create, a default archive in whatever
    // folder the process runs in.
    if (path.isEmpty()) {
        m_ui.warning(QStringLiteral("Attenzione: l'archivio Depotrix non è impostato"));
        return false;
    }
    if (!QFileInfo::exists(path)) {
        m_ui.warning(QStringLiteral("Attenzione: l'archivio Depotrix impostato non esiste"));
        return false;
    }
    try {
        // If connectPath returns false without throwing, the code falls through to the same
        // warning as a thrown error.
        if (HostDatabases::connectPath(m_context.connector(), m_warehouse, path)) {
            // Only read: the postal codes, one query per kind of lookup, prepared once.
            m_warehouseTransaction = std::make_unique<fb::Transaction>(
                m_warehouse,
                fb::TransactionOptions{fb::TransactionOptions::Isolation::Concurrency, false, true});
            // FIRST 1 makes a postal code that has several rows still give a single province.
            m_exactPostcode = std::make_unique<fb::Statement>(
                *m_warehouseTransaction, "SELECT FIRST 1 PROVINCIA FROM CAP_PROVINCE WHERE CAP = :CAP");
            // STARTING WITH lets the index on CAP do the search; the SUBSTRING keeps a code
            // shorter than three characters from matching longer ones.
            m_postcodePrefix = std::make_unique<fb::Statement>(
                *m_warehouseTransaction,
                "SELECT DISTINCT PROVINCIA FROM CAP_PROVINCE "
                "WHERE CAP STARTING WITH :PREFISSO AND SUBSTRING(CAP FROM 1 FOR 3) = :PREFISSO");
            return true;
        }
    } catch (const fb::Error&) {
        // Objects are released in reverse order of creation, statements before their transaction
        // and the transaction before the disconnect.
        m_postcodePrefix.reset();
        m_exactPostcode.reset();
        m_warehouseTransaction.reset();
        if (m_warehouse.isConnected())
            m_warehouse.disconnect();
    }
    m_ui.warning(QStringLiteral("Impossibile collegarsi archivio Depotrix"));
    return false;
}

// Needs openWarehouse to have succeeded, because both statements are dereferenced; regularise
// makes sure of this before correct runs. The exact code is tried first, then its first three
// characters. For example, "20121" with no exact row but only "MI" under "201" gives Found "MI".
ProvinceRegularisation::PostcodeProvince ProvinceRegularisation::lookUp(const QString& postcode) {
    if (const auto known = m_postcodes.constFind(postcode); known != m_postcodes.constEnd())
        return *known;
    PostcodeProvince result;
    m_exactPostcode->set("CAP", postcode);
    m_exactPostcode->execute();
    if (m_exactPostcode->fetch()) {
        result.kind = PostcodeProvince::Kind::Found;
        result.province = m_exactPostcode->text(0).trimmed();
    }
    m_exactPostcode->closeCursor();
    if (result.kind != PostcodeProvince::Kind::Found) {
        m_postcodePrefix->set("PREFISSO", postcode.left(3));
        m_postcodePrefix->execute();
        int provinces = 0;
        // Two rows are enough to tell a single province from several, so the loop stops fetching
        // there.
        while (provinces < 2 && m_postcodePrefix->fetch()) {
            ++provinces;
            result.province = m_postcodePrefix->text(0).trimmed();
        }
        m_postcodePrefix->closeCursor();
        if (provinces == 1)
            result.kind = PostcodeProvince::Kind::Found;
        else if (provinces > 1)
            result.kind = PostcodeProvince::Kind::Multiple;
        // Clears the province that a Multiple result picked up from its last fetched row.
        if (result.kind != PostcodeProvince::Kind::Found)
            result.province.clear();
    }
    // NotFound and Multiple results are cached too, so each code reaches the database at most once
    // per run.
    m_postcodes.insert(postcode, result);
    return result;
}

// Reads every row first and closes the select before any update. Per row, a province found from
// the postal code wins over one written in the city. A row with neither is left unchanged and may
// be reported. A failing update is reported, counted and skipped while the loop continues. Errors
// outside the per-row catch, such as prepare, select or commit, end phase 1 with false.
bool ProvinceRegularisation::correct(const Table& table, fb::Transaction& transaction, qint64 count) {
    // Only %1 is filled here, so subject still holds %2 for the row key. For example, it later
    // becomes CORREZIONE | Cliente: "C001".
    const QString subject = QStringLiteral("CORREZIONE | %1: \"%2\"").arg(table.word);
    m_ui.memo(table.startPrefix +
              QStringLiteral("Avvio fase 1: correzione province e segnalazione anomalie"));
    m_ui.memo(QString());

    qint64 anomalies = 0;
    qint64 normalised = 0;
    try {
        std::vector<Row> rows;
        {
            fb::Statement select(transaction, sql("SELECT {KEY}, {CITY}, {CAP}, {COUNTRY} ", table)
                                                  .append(sql(kMissingProvince, table))
                                                  .append(sql(" ORDER BY {KEY}", table))
                                                  .toStdString());
            select.execute();
            while (select.fetch())
                rows.push_back(
                    {select.text(0), select.optText(1), select.text(2).trimmed(), select.text(3).trimmed()});
        }
        fb::Statement update(
            transaction,
            sql("UPDATE {T} SET {CITY} = :CITTA, {PROV} = :PROVINCIA WHERE {KEY} = :CHIAVE", table)
                .toStdString());

        qint64 done = 0;
        for (const Row& row : rows) {
            m_ui.progress(percent(++done, count));
            const CityProvince city = splitCity(row.city.value_or(QString()).trimmed());
            try {
                PostcodeProvince fromPostcode;
                // The country must be exactly "IT" after trimming. Rows of other countries can
                // only take a province from their city.
                const bool byPostcode = !row.postcode.isEmpty() && row.country == QLatin1String("IT");
                if (byPostcode)
                    fromPostcode = lookUp(row.postcode);

                QString province;
                if (fromPostcode.kind == PostcodeProvince::Kind::Found)
                    province = fromPostcode.province;
                else if (city.recognised())
                    province = city.province;

                if (province.isEmpty()) {
                    // Without a lookup the kind is also NotFound by default, so byPostcode
                    // separates a failed lookup from no lookup at all.
                    if (byPostcode && fromPostcode.kind == PostcodeProvince::Kind::NotFound) {
                        m_ui.memo(subject.arg(row.key) +
                                  QStringLiteral(" -> Cap \"%1\" non trovato").arg(row.postcode));
                        ++anomalies;
                    } else if (fromPostcode.kind == PostcodeProvince::Kind::Multiple) {
                        m_ui.memo(
                            subject.arg(row.key) +
                            QStringLiteral(" -> Cap \"%1\" con province multiple").arg(row.postcode.left(3)));
                        ++anomalies;
                    } else if (city.bracket) {
                        m_ui.memo(
                            subject.arg(row.key) +
                            QStringLiteral(" contiene una provincia non riconosciuta nel campo %1: \"%2\"")
                                .arg(QLatin1String(table.city), row.city->trimmed()));
                        ++anomalies;
                    }
                    // The row still has no province, so a later run selects it again.
                    continue;
                }

                // The city is rewritten even when the province came from the postal code. Without
                // a bracket, this only trims it.
                update.set("CITTA", row.city ? std::optional<QString>(city.town) : std::nullopt);
                update.set("PROVINCIA", province).set("CHIAVE", row.key);
                update.execute();
                ++normalised;
            } catch (const fb::Error& e) {
                m_ui.memo(subject.arg(row.key) +
                          QStringLiteral(" -> errore interno durante la correzione automatica:"));
                m_ui.memo(e.text());
                ++anomalies;
            }
        }
        // A single commit for the whole phase keeps every update that succeeded, even when other
        // rows failed.
        transaction.commit();
    } catch (const fb::Error& e) {
        failed(e.text());
        return false;
    }

    m_ui.memo(QString());
    m_ui.memo(table.plural + QStringLiteral(" Fase 1 terminata"));
    // The number processed is the count from regularise, not the number of rows actually read.
    m_ui.memo(QStringLiteral("- %1 elaborati: %2").arg(table.plural, Formats::count(count)));
    m_ui.memo(QStringLiteral("- Anomalie rilevate: %1").arg(Formats::count(anomalies)));
    m_ui.memo(QStringLiteral("- %1 normalizzati: %2").arg(table.plural, Formats::count(normalised)));
    return true;
}

// Runs after phase 1 has committed, in a fresh transaction. It selects only rows that already have
// a province and whose city contains "(", and keeps the town before the bracket. For example,
// "Torino (TO)" becomes "Torino". Errors on single rows are counted as anomalies. Any other
// database error returns false.
bool ProvinceRegularisation::clean(const Table& table) {
    const auto transaction = concurrencyTransaction(m_context.IBDatabase1());
    qint64 count = 0;
    qint64 anomalies = 0;
    qint64 cleaned = 0;
    try {
        fb::Statement counter(
            *transaction, sql("SELECT COUNT(*) ", table).append(sql(kBracketInCity, table)).toStdString());
        count = counter.scalarInt();
        m_ui.memo(QString());
        m_ui.memo(table.startPrefix +
                  QStringLiteral("Avvio fase 2: pulizia provincia inserita nel campo città"));
        // Resets the bar that phase 1 left at its last value.
        m_ui.progress(0);

        std::vector<std::pair<QString, QString>> rows;
        {
            // Rows are copied and this cursor is closed at the end of the block, before any of
            // them is updated.
            fb::Statement select(*transaction, sql("SELECT {KEY}, {CITY} ", table)
                                                   .append(sql(kBracketInCity, table))
                                                   .append(sql(" ORDER BY {KEY}", table))
                                                   .toStdString());
            select.execute();
            while (select.fetch())
                rows.emplace_back(select.text(0), select.text(1));
        }
        fb::Statement update(
            *transaction, sql("UPDATE {T} SET {CITY} = :CITTA WHERE {KEY} = :CHIAVE", table).toStdString());
        qint64 done = 0;
        for (const auto& [key, city] : rows) {
            m_ui.progress(percent(++done, count));
            try {
                // The city is not trimmed first. splitCity trims the town whenever it finds a "(",
                // and every selected city contains one.
                update.set("CITTA", splitCity(city).town).set("CHIAVE", key);
                update.execute();
                ++cleaned;
            } catch (const fb::Error& e) {
                m_ui.memo(
                    QStringLiteral(
                        "PULIZIA | %1: \"%2\" -> errore interno durante la pulizia del campo città \"%3\":")
                        .arg(table.word, key, city));
                m_ui.memo(e.text());
                ++anomalies;
            }
        }
        transaction->commit();
    } catch (const fb::Error& e) {
        failed(e.text());
        return false;
    }

    m_ui.memo(QString());
    m_ui.memo(table.plural + QStringLiteral(" Fase 2 terminata"));
    m_ui.memo(QStringLiteral("- %1 elaborati: %2").arg(table.plural, Formats::count(count)));
    m_ui.memo(QStringLiteral("- Anomalie durante la pulizia: %1").arg(Formats::count(anomalies)));
    m_ui.memo(QStringLiteral("- %1 puliti: %2").arg(table.plural, Formats::count(cleaned)));
    m_ui.memo(table.plural + QStringLiteral(" Elaborazione completata"));
    return true;
}

} // namespace corvelane
