#pragma once

#include "intake/SenderRegistry.h"
#include "services/ZelkoDeskRest.h"

#include <memory>

namespace corvelane {

class Interaction;
class TDAOMittenteZelkoDesk;
class TMittInfoList;

// Where the ZelkoDesk REST server is called and how patiently.
struct RestEndpoint {
    int port = ZelkoDeskRest::kPort;
    int connectMs = ZelkoDeskRest::kConnectMs;
    int readMs = ZelkoDeskRest::kReadMs;
};

// What the coding of new subjects did.
struct SubjectCodingResult {
    int coded = 0;
    int failed = 0;
    bool allCoded() const { return failed == 0; }
};

// The sender registry of the acquisition, in the ZelkoDesk archive: prepared once per
// acquisition (a TDAOMittenteZelkoDesk connected for the depositor's principal), it answers
// the analysis and codes the new senders after the acquisition's commit.
class ZelkoDeskSenders : public SenderRegistry {
public:
    explicit ZelkoDeskSenders(RestEndpoint endpoint = {});
    ~ZelkoDeskSenders() override;

    void prepare(SenderMode mode, const DepositorSettings& depositor, TTabXForm& context) override;
    bool knowsSender(const QString& name) override;
    std::optional<QString> codedName(const QString& senderCode) override;
    std::optional<Shipments> shipments(qint64 session, const QStringList& recognised,
                                       const QStringList& unrecognised) override;

    // Codes the senders in the order recorded, in one batch, writing to the memo the opening
    // line, each failure with its error, and the totals ("###,##0"). A failure does not stop
    // the others.
    SubjectCodingResult codeSubjects(const TMittInfoList& senders, Interaction& ui);

private:
    TDAOMittenteZelkoDesk& dao();

    RestEndpoint m_endpoint;
    TTabXForm* m_context = nullptr;
    std::unique_ptr<TDAOMittenteZelkoDesk> m_dao;
};

} // namespace corvelane
