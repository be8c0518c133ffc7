#pragma once

#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace corvelane {

class GeneratorSource;
namespace fb {
class Statement;
class Transaction;
} // namespace fb

// A client as the acquisition writes it into CLIENTI; empty texts are stored as null.
struct ClientRecord {
    QString ragsoc;
    QString indirizzo;
    QString cap;
    QString citta;
    QString provincia;
    QString email;
    QString telefono1;
    QString cf;
    QString nazione;
};

// The consignee and invoice-holder clients of one acquisition, in CLIENTI of the main
// archive, within the acquisition's transaction. Clients the acquisition makes get the code
// "IN_" and seven digits of CODICECLIENTICORVELANECOUNTER. A consignee is reused when an
// "IN_" client has the same name, address, postcode, city and province; the clients found or
// made in this run are remembered, so a consignee that recurs costs one look-up only.
class ConsigneeClients {
public:
    ConsigneeClients(fb::Transaction& transaction, GeneratorSource& generators);
    ~ConsigneeClients();
    ConsigneeClients(const ConsigneeClients&) = delete;
    ConsigneeClients& operator=(const ConsigneeClients&) = delete;

    // The code of an "IN_" client with the record's name and address (nulls compared as empty
    // texts), or nothing. Database errors propagate.
    std::optional<QString> find(const ClientRecord& client);
    // Inserts the client under a new code and returns the code. Database errors propagate.
    QString create(const ClientRecord& client);
    // Names the consignee's invoice holder (INTESTATARIOFATTURA).
    void setInvoiceHolder(const QString& consignee, const QString& holder);
    // A client made by this run that is gone again (its shipment was rolled back): it is
    // no longer offered by find() from memory.
    void forget(const QString& code);
    // Deletes a client made by this run and forgets it.
    void remove(const QString& code);

private:
    using Key = std::array<QString, 5>;
    static Key keyOf(const ClientRecord& client);

    fb::Transaction& m_transaction;
    GeneratorSource& m_generators;
    std::unique_ptr<fb::Statement> m_findNamed;
    std::unique_ptr<fb::Statement> m_findUnnamed;
    std::unique_ptr<fb::Statement> m_insert;
    std::unique_ptr<fb::Statement> m_invoiceHolder;
    std::unique_ptr<fb::Statement> m_delete;
    std::map<Key, QString> m_known;
};

} // namespace corvelane
