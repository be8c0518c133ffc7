#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace corvelane {

namespace fb {
class Attachment;
class Statement;
class Transaction;
} // namespace fb

// The postcode-to-province table CAP_PROVINCE of a database (the dispenser archive for the
// acquisition). One prepared lookup serves a whole run and every postcode is looked up once.
class PostcodeTable {
public:
    explicit PostcodeTable(fb::Attachment& database);
    ~PostcodeTable();

    // False when the table cannot be prepared (it does not exist): the callers then report
    // "Non trovata tabella CAP_PROVINCE: impossibile procedere" or skip the look-ups.
    bool available();
    // PROVINCIA of the first row whose CAP is `postcode`; nothing when there is none.
    std::optional<QString> province(const QString& postcode);

    // A country written as the files write Italy: empty, "I", "IT", "ITALIA", "ITALY" or
    // "ITA", in any case.
    static bool isItalian(const QString& country);
    // A postcode shorter than 5 characters, padded on the left with "0" ("123" -> "00123").
    static QString padded(const QString& postcode);

private:
    fb::Attachment& m_database;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<fb::Statement> m_lookup;
    std::optional<bool> m_available;
    QHash<QString, std::optional<QString>> m_cache;
};

} // namespace corvelane
