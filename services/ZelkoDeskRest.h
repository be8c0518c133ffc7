#pragma once

#include <QByteArray>
#include <QString>

namespace corvelane {

namespace http {
struct HttpResponse;
}

// The operator's own address, sent with every new subject: the subject is registered in care
// of the operator.
struct OperatorAddress {
    QString name;     // CodSoggNomeOperatore (the user's company when not set)
    QString street;   // CodSoggIndirizzo
    QString postcode; // CodSoggCap
    QString town;     // CodSoggLocalita
    QString province; // CodSoggProvincia

    bool complete() const;
};

// The coding of a subject through the ZelkoDesk REST server.
namespace ZelkoDeskRest {

constexpr int kPort = 8080;
constexpr int kConnectMs = 10000;
constexpr int kReadMs = 10000;
inline constexpr const char* kPath = "/anagrafiche/codificasoggetto";

// The request body: members in the order the server reads them, UTF-8.
QByteArray subjectBody(const QString& name, const QString& externalCode, const QString& principal,
                       const OperatorAddress& address);

// The URL of the coding service on `server` (ServerRestZelkoDeskIP), which must be a bare
// host name or IP address. Throws std::runtime_error "Indirizzo del Server Rest ZelkoDesk non
// valido: ..." otherwise.
QString codingUrl(const QString& server, int port = kPort);
bool validServer(const QString& server);

// Raises the error an answer stands for; returns when the subject was coded.
void checkAnswer(const http::HttpResponse& response);

} // namespace ZelkoDeskRest

} // namespace corvelane
