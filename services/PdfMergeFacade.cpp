/*
 * Implements the parts the PDF merge variants share, plus the REST call of the server-based
 * variants. check validates the three paths. checkProgram and runProgram serve the subclasses that
 * start a local program. PdfMergeRestService::url and post build a JSON request from the facade's
 * files, send it, and turn the answer into a return or a PdfMergeError. Every failure goes through
 * fail, so callers catch one exception type carrying the text to show.
 */
#include "services/PdfMergeFacade.h"

#include "frame/ProgramRun.h"
#include "platform/http/HttpClient.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace corvelane {

namespace {

// Headers sent with every REST merge request; the JSON Content-Type matches the body that post
// builds.
const http::HttpHeaders kHeaders = {
    {"Content-Type", "application/json"},
    {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8"},
    {"Accept-Charset", "utf-8"},
    {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                   "Chrome/52.0.2743.116 Safari/537.36"},
};

// Being [[noreturn]] lets callers use fail as the last step of a branch without a return after it.
[[noreturn]] void fail(const QString& message) {
    throw PdfMergeError(message);
}

[[noreturn]] void failUnknown() {
    fail(QString::fromUtf8(PdfMergeFacade::kUnknownError));
}

} // namespace

PdfMergeFacade::~PdfMergeFacade() = default;

// The checks run in the order input 1, input 2, output, so only the first empty path is reported.
void PdfMergeFacade::check() const {
    if (m_input1.isEmpty())
        fail(QStringLiteral("File input 1 non specificato"));
    if (m_input2.isEmpty())
        fail(QStringLiteral("File input 2 non specificato"));
    if (m_output.isEmpty())
        fail(QStringLiteral("File output non specificato"));
}

// Emptiness is tested first, so an unset path gets the "not configured" text rather than "not
// found". isFile also rejects a path that names a directory.
void PdfMergeFacade::checkProgram(const QString& program, const QString& tool) {
    if (program.isEmpty())
        fail(QStringLiteral("Programma %1 locale non configurato").arg(tool));
    if (!QFileInfo(program).isFile())
        fail(QStringLiteral("Programma %1 locale %2 non trovato").arg(tool, program));
}

// The run's details are dropped: any result other than success becomes the one generic error text.
void PdfMergeFacade::runProgram(const QString& program, const QStringList& arguments) {
    if (!ProgramRun::run(program, arguments).succeeded())
        fail(QString::fromUtf8(kGenericError));
}

QString PdfMergeRestService::url(const QString& path) const {
    QString base = server;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString tail = path;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    return base + QLatin1Char('/') + tail;
}

void PdfMergeRestService::post(const QString& path, const PdfMergeFacade& facade) const {
    // The members in the order the service reads them.
    nlohmann::ordered_json body;
    // userId goes as a JSON number and the other members go as strings; ordered_json keeps them in
    // insertion order.
    body["UtenteId"] = userId;
    body["Ditta"] = company.toStdString();
    body["FileInput1"] = facade.inputFile1().toStdString();
    body["FileInput2"] = facade.inputFile2().toStdString();
    body["FileOutput"] = facade.outputFile().toStdString();
    const http::HttpResponse response = http::HttpClient::post(
        url(path), kHeaders, QByteArray::fromStdString(body.dump()), connectMs, readMs);
    // No HTTP answer at all (refused connection or timeout): the client's error text is raised
    // unchanged.
    if (!response.answered())
        fail(response.error);
    // An answer with a non-success status, e.g. 500, raises "HTTP 500".
    if (!response.success())
        fail(QStringLiteral("HTTP %1").arg(response.status));

    // Parsing with exceptions disabled turns a malformed body into a discarded value; that value
    // is not an object, so it ends in the unknown-error text rather than a JSON exception.
    const nlohmann::json answer = nlohmann::json::parse(response.body.toStdString(), nullptr, false);
    if (!answer.is_object())
        failUnknown();
    const auto status = answer.find("Status");
    const auto message = answer.find("Messaggio");
    // Both members must be present and must be strings; a numeric Status is also treated as
    // unknown.
    if (status == answer.end() || message == answer.end() || !status->is_string() || !message->is_string())
        failUnknown();
    // A status that is no integer tells nothing about the merge: never taken for success.
    bool isInteger = false;
    // The status is read as text and trimmed: " 0 " gives 0 (success), "3" makes the message be
    // raised, and "OK" is no integer.
    const int code = QString::fromStdString(status->get<std::string>()).trimmed().toInt(&isInteger);
    if (!isInteger)
        failUnknown();
    if (code == 0)
        return;
    const QString text = QString::fromStdString(message->get<std::string>());
    // A failing code with an empty message still raises something the user can read.
    if (text.isEmpty())
        failUnknown();
    fail(text);
}

} // namespace corvelane
