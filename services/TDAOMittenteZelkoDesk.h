#pragma once

#include "services/ZelkoDeskRest.h"

#include <QString>

#include <memory>
#include <optional>

namespace corvelane {

class TTabXForm;
namespace fb {
class Attachment;
class Statement;
class Transaction;
} // namespace fb

// The sender registry in the ZelkoDesk archive (table SOGGETTI) and the coding of new
// subjects through the ZelkoDesk REST server. It lives for one acquisition: it connects once,
// and each lookup runs in its own short transaction, rolled back after it. Every failure is
// raised as a std::runtime_error whose text is the message for the user.
class TDAOMittenteZelkoDesk {
public:
    explicit TDAOMittenteZelkoDesk(TTabXForm& context);
    ~TDAOMittenteZelkoDesk();
    TDAOMittenteZelkoDesk(const TDAOMittenteZelkoDesk&) = delete;
    TDAOMittenteZelkoDesk& operator=(const TDAOMittenteZelkoDesk&) = delete;

    // The principal's code (CODICECOMMITTENTEORBITRA): the CLIENTE_COLLEGATO of all the
    // depositor's senders.
    void setCodiceCommittente(const QString& principal) { m_principal = principal; }
    const QString& codiceCommittente() const { return m_principal; }
    // Where and how patiently the REST server is called (the loopback peers of the tests
    // listen elsewhere than 8080).
    void setRestEndpoint(int port, int connectMs, int readMs);

    // Opens the archive of ArchivioZelkoDesk, which must exist: it is never created.
    void connect();
    // Mode 1: the depositor's fixed sender must be coded in the archive as a sender of the
    // principal.
    void checkFixedSender(const QString& senderCode);
    // Whether a sender of the principal has this company name. The name is compared as
    // written and with each apostrophe doubled, the form older registrations stored.
    bool knownByName(const QString& name);
    // The company name of the principal's sender with this external code (SENDER_CODE).
    std::optional<QString> nameByExternalCode(const QString& externalCode);
    // Mode 4: the REST settings of the archive's own TABX, each required. The Convegno login
    // is checked for presence only; the password is never kept.
    void loadRestSettings();
    // Mode 4: the operator's address sent with each new subject, from the module's settings.
    void loadOperatorAddress();
    // Codes one subject through the REST server.
    void codeSubject(const QString& externalCode, const QString& name);

    void beginBatch();
    void endBatch();

    const QString& restServer() const { return m_server; }
    const OperatorAddress& operatorAddress() const { return m_address; }

private:
    template <typename Lookup> auto lookup(Lookup&& run);
    fb::Statement& prepared(std::unique_ptr<fb::Statement>& statement, const char* sql);
    QString archiveSetting(const QString& key);

    TTabXForm& m_context;
    QString m_principal;
    std::unique_ptr<fb::Attachment> m_archive;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<fb::Statement> m_fixedSender, m_otherPrincipal, m_byName, m_byExternalCode, m_setting;
    QString m_server;
    OperatorAddress m_address;
    int m_port = ZelkoDeskRest::kPort;
    int m_connectMs = ZelkoDeskRest::kConnectMs;
    int m_readMs = ZelkoDeskRest::kReadMs;
};

} // namespace corvelane
