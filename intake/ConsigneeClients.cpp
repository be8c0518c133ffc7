#include "intake/ConsigneeClients.h"

#include "frame/DbHelpers.h"
#include "frame/GeneratorSource.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

namespace {

// The look-up compares nulls as empty texts: the parameters must then be empty, not null.
QString orEmpty(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Empty texts are stored as null.
std::optional<QString> orNull(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The rest of the consignee's address, compared as the look-up by name compares it. The
// "IN_" prefix is tested on the code's first three characters and the rows come unordered:
// a prefix search or an ORDER BY on the code lets the optimizer walk the primary key (or AND
// the range of every "IN_" code into the search), so each look-up would read every client the
// acquisitions ever made and a file would cost the square of its shipments. This way the
// search stays on the name's index, whatever it is called in the installation, and the
// smallest code among the few rows with that name is picked here.
constexpr const char* kSameAddress =
    " AND LEFT(CODICE, 3) = 'IN_' "
    "AND COALESCE(INDIRIZZO, '') = :INDIRIZZO AND COALESCE(CAP, '') = :CAP "
    "AND COALESCE(CITTA, '') = :CITTA AND COALESCE(PROVINCIA, '') = :PROVINCIA";

} // namespace

ConsigneeClients::ConsigneeClients(fb::Transaction& transaction, GeneratorSource& generators)
    : m_transaction(transaction), m_generators(generators) {}

ConsigneeClients::~ConsigneeClients() = default;

ConsigneeClients::Key ConsigneeClients::keyOf(const ClientRecord& client) {
    return {orEmpty(client.ragsoc), orEmpty(client.indirizzo), orEmpty(client.cap), orEmpty(client.citta),
            orEmpty(client.provincia)};
}

std::optional<QString> ConsigneeClients::find(const ClientRecord& client) {
    const Key key = keyOf(client);
    if (const auto known = m_known.find(key); known != m_known.end())
        return known->second;

    // A named client is looked up through the index on the name; a nameless one (rare) by
    // the empty or missing name.
    fb::Statement* lookup = nullptr;
    if (!key[0].isEmpty()) {
        if (!m_findNamed)
            m_findNamed = std::make_unique<fb::Statement>(
                m_transaction,
                std::string("SELECT CODICE FROM CLIENTI WHERE RAGSOC = :RAGSOC") + kSameAddress);
        lookup = m_findNamed.get();
        lookup->set("RAGSOC", key[0]);
    } else {
        if (!m_findUnnamed)
            m_findUnnamed = std::make_unique<fb::Statement>(
                m_transaction,
                std::string("SELECT CODICE FROM CLIENTI WHERE (RAGSOC IS NULL OR RAGSOC = '')") +
                    kSameAddress);
        lookup = m_findUnnamed.get();
    }
    lookup->set("INDIRIZZO", key[1]).set("CAP", key[2]).set("CITTA", key[3]).set("PROVINCIA", key[4]);
    lookup->execute();
    std::optional<QString> code;
    while (lookup->fetch()) {
        const QString found = lookup->text(0);
        if (!code || found < *code)
            code = found;
    }
    lookup->closeCursor();
    if (code)
        m_known.emplace(key, *code);
    return code;
}

QString ConsigneeClients::create(const ClientRecord& client) {
    if (!m_insert)
        m_insert = std::make_unique<fb::Statement>(
            m_transaction,
            "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, EMAIL, TELEFONO1, "
            "PROVINCIA, CF, NAZIONE) VALUES (:CODICE, :RAGSOC, :INDIRIZZO, :CAP, :CITTA, :EMAIL, "
            ":TELEFONO1, :PROVINCIA, :CF, :NAZIONE)");
    const QString code =
        QStringLiteral("IN_") +
        padLeft(QString::number(m_generators.next(QStringLiteral("CODICECLIENTICORVELANECOUNTER"))), 7,
                QLatin1Char('0'));
    m_insert->set("CODICE", code)
        .set("RAGSOC", orNull(client.ragsoc))
        .set("INDIRIZZO", orNull(client.indirizzo))
        .set("CAP", orNull(client.cap))
        .set("CITTA", orNull(client.citta))
        .set("EMAIL", orNull(client.email))
        .set("TELEFONO1", orNull(client.telefono1))
        .set("PROVINCIA", orNull(client.provincia))
        .set("CF", orNull(client.cf))
        .set("NAZIONE", orNull(client.nazione));
    m_insert->execute();
    m_known[keyOf(client)] = code;
    return code;
}

void ConsigneeClients::setInvoiceHolder(const QString& consignee, const QString& holder) {
    if (!m_invoiceHolder)
        m_invoiceHolder = std::make_unique<fb::Statement>(
            m_transaction, "UPDATE CLIENTI SET INTESTATARIOFATTURA = :INTESTATARIO WHERE CODICE = :CODICE");
    m_invoiceHolder->set("INTESTATARIO", holder).set("CODICE", consignee);
    m_invoiceHolder->execute();
}

void ConsigneeClients::forget(const QString& code) {
    std::erase_if(m_known, [&code](const auto& entry) { return entry.second == code; });
}

void ConsigneeClients::remove(const QString& code) {
    if (!m_delete)
        m_delete =
            std::make_unique<fb::Statement>(m_transaction, "DELETE FROM CLIENTI WHERE CODICE = :CODICE");
    m_delete->set("CODICE", code);
    m_delete->execute();
    forget(code);
}

} // namespace corvelane
