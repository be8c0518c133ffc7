#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace corvelane::http {

// What a request gave: the status and body of the answer, or, when no answer came (the
// peer could not be reached, went silent or closed the connection), the error as text.
struct HttpResponse {
    int status = 0;
    QByteArray body;
    QString error; // empty when an answer came, whatever its status

    bool answered() const { return error.isEmpty(); }
    bool success() const { return answered() && status >= 200 && status < 300; }
};

using HttpHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

// A plain HTTP client over libcurl. Redirects are not followed (a 3xx is an answer like any
// other) and only http and https URLs are taken.
class HttpClient {
public:
    // POSTs `body` with exactly the given headers (none added but Host and Content-Length).
    // `connectMs` limits the connection; `readMs` the silence after it: the request fails when
    // that long passes with no byte sent or received.
    static HttpResponse post(const QString& url, const HttpHeaders& headers, const QByteArray& body,
                             int connectMs, int readMs);
};

} // namespace corvelane::http
