/*
 * Sends one HTTP POST through a libcurl easy handle and returns either the status and body of the
 * answer or an error text. The handle and the header list are held in unique_ptrs, so both are
 * freed on every return path. The body arrives through collect into the response. watchSilence is
 * called through curl's progress machinery and aborts the transfer when a connected peer stays
 * silent too long. The SilenceWatch lives on the stack of post only for the length of
 * curl_easy_perform.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace corvelane::http {

namespace {

using Clock = std::chrono::steady_clock;

// curl_global_init is not thread-safe, so it runs once for the whole process before any handle is
// made.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning the full byte count tells curl the chunk was taken; any other count would abort the
// transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// Watches the transfer for silence: once connected, `limit` without a byte moving ends it.
struct SilenceWatch {
    CURL* curl = nullptr;
    std::chrono::milliseconds limit{};
    std::optional<Clock::time_point> lastActivity;
    // -1 so that the first report after connecting always counts as movement.
    curl_off_t moved = -1;
    bool expired = false;
};

int watchSilence(void* data, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& watch = *static_cast<SilenceWatch*>(data);
    curl_off_t connectedAt = 0;
    // Until curl reports a connect time the callback does nothing, which leaves that phase to
    // CURLOPT_CONNECTTIMEOUT_MS.
    if (curl_easy_getinfo(watch.curl, CURLINFO_CONNECT_TIME_T, &connectedAt) != CURLE_OK || connectedAt <= 0)
        return 0;
    const Clock::time_point now = Clock::now();
    // The first report after connecting, or any change in the total of bytes sent and received,
    // restarts the clock.
    if (downloaded + uploaded != watch.moved || !watch.lastActivity) {
        watch.moved = downloaded + uploaded;
        watch.lastActivity = now;
        return 0;
    }
    // With a 5000 ms limit and the byte total stuck from 10 s to 15 s, this returns 1 and curl
    // aborts with CURLE_ABORTED_BY_CALLBACK; expired lets post tell that apart from other
    // failures.
    if (now - *watch.lastActivity >= watch.limit) {
        watch.expired = true;
        return 1;
    }
    return 0;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

HttpResponse HttpClient::post(const QString& url, const HttpHeaders& headers, const QByteArray& body,
                              int connectMs, int readMs) {
    initialiseOnce();
    HttpResponse response;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        response.error = QStringLiteral("libcurl non disponibile");
        return response;
    }
    std::unique_ptr<curl_slist, SlistDeleter> list;
    // Appends one header line and gives ownership to the list that curl_slist_append returns; when
    // it returns null, the old list is kept unchanged.
    const auto add = [&list](const QByteArray& line) {
        curl_slist* grown = curl_slist_append(list.get(), line.constData());
        if (grown) {
            (void)list.release();
            list.reset(grown);
        }
    };
    for (const auto& [name, value] : headers)
        add(name + ": " + value);
    // No "Expect: 100-continue" round trip before larger bodies.
    add("Expect:");

    const QByteArray target = url.toUtf8();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    SilenceWatch watch{curl.get(), std::chrono::milliseconds(readMs), {}, -1, false};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, target.constData());
    // Only http and https URLs are accepted, and a 3xx answer is returned as it is, not followed.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which matters when requests run on several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // curl reads the body in place, so it must stay alive until curl_easy_perform returns, as it
    // does for the length of this call.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    // An explicit size lets a body contain zero bytes and keeps curl from measuring it with
    // strlen.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectMs));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // The transfer-info callback is called only while progress reporting is on.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, watchSilence);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &watch);

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        // Any partial answer is dropped, so a failed request carries only its error.
        response.body.clear();
        if (watch.expired)
            response.error = QStringLiteral("Read timed out after %1 ms").arg(readMs);
        else
            response.error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        return response;
    }
    long status = 0;
    // Reached for every answer, 4xx and 5xx included; judging the status is left to the caller.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    return response;
}

} // namespace corvelane::http
