/*
 * Builds the pieces of one subject-coding call to the ZelkoDesk REST server: the JSON body, the
 * URL from a checked server address, and the reading of the answer. The caller sends the request
 * itself. validServer guards codingUrl, and checkAnswer turns every kind of failure, from no
 * answer to a refused coding, into a std::runtime_error.
 */
#include "services/ZelkoDeskRest.h"

#include "platform/http/HttpClient.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <arpa/inet.h>

#include <stdexcept>

namespace corvelane {

bool OperatorAddress::complete() const {
    return !name.isEmpty() && !street.isEmpty() && !postcode.isEmpty() && !town.isEmpty() &&
           !province.isEmpty();
}

namespace ZelkoDeskRest {

namespace {

const char* const kFailed = "Richiesta REST (LuceroLogSrv) fallita ";
const char* const kUnknown = "Errore sconosciuto";

std::runtime_error failure(const QString& text) {
    return std::runtime_error(text.toStdString());
}

} // namespace

QByteArray subjectBody(const QString& name, const QString& externalCode, const QString& principal,
                       const OperatorAddress& address) {
    nlohmann::ordered_json body;
    body["RagSoc"] = name.toStdString();
    body["Provincia"] = address.province.toStdString();
    // The street is sent in care of the operator: name "X" and street "Via Roma 1" give "C/o X Via
    // Roma 1".
    body["Indirizzo"] = QStringLiteral("C/o %1 %2").arg(address.name, address.street).toStdString();
    body["Cap"] = address.postcode.toStdString();
    body["Localita"] = address.town.toStdString();
    body["Nazione"] = "I";
    body["CodiceEsterno"] = externalCode.toStdString();
    body["CodiceCommittente"] = principal.toStdString();
    body["FlagMittente"] = 1;
    return QByteArray::fromStdString(body.dump());
}

bool validServer(const QString& server) {
    if (server.isEmpty() || server.size() > 253)
        return false;
    const QByteArray ascii = server.toLatin1();
    // Characters outside Latin-1 do not survive the round trip, so they are refused here; Latin-1
    // letters outside ASCII fail the label pattern or inet_pton later.
    if (QString::fromLatin1(ascii) != server)
        return false;
    in6_addr v6{};
    // Any colon means IPv6, so "host:8080" is refused: a port cannot be part of the server.
    if (server.contains(QLatin1Char(':')))
        return inet_pton(AF_INET6, ascii.constData(), &v6) == 1;
    // A host name or a dotted IPv4 address: labels of letters, digits and inner hyphens.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    for (const QString& part : server.split(QLatin1Char('.')))
        if (!label.match(part).hasMatch())
            return false;
    return true;
}

QString codingUrl(const QString& server, int port) {
    if (!validServer(server))
        throw failure(QStringLiteral("Indirizzo del Server Rest ZelkoDesk non valido: \"%1\"").arg(server));
    const QString host = server.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(server) : server;
    return QStringLiteral("http://%1:%2%3").arg(host).arg(port).arg(QLatin1String(kPath));
}

void checkAnswer(const http::HttpResponse& response) {
    if (!response.answered())
        throw failure(QLatin1String(kFailed) + response.error);
    if (!response.success())
        throw failure(QLatin1String(kFailed) + QStringLiteral("HTTP %1").arg(response.status));
    const nlohmann::json answer = nlohmann::json::parse(response.body.toStdString(), nullptr, false);
    if (!answer.is_object())
        throw failure(QLatin1String(kUnknown));
    const auto status = answer.find("Status");
    const auto message = answer.find("Messaggio");
    if (status == answer.end() || message == answer.end() || !status->is_string() || !message->is_string())
        throw failure(QLatin1String(kUnknown));
    // Only the string "1" means coded; a numeric 1 has already failed the string check above.
    if (status->get<std::string>() == "1")
        return;
    const std::string text = message->get<std::string>();
    // The server's message becomes the error, or the generic text when it is empty.
    throw std::runtime_error(text.empty() ? std::string(kUnknown) : text);
}

} // namespace ZelkoDeskRest

} // namespace corvelane
