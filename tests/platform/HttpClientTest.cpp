/*
 * Tests the HTTP POST client against a local peer that records requests and answers, stays silent
 * or closes the connection, as told. The call takes the URL, the headers, the body and two
 * timeouts in milliseconds. The last of these is the read timeout, as the "Read timed out after
 * 300 ms" case shows. The result tells whether an answer came, its status and body, or an error
 * text when none came.
 */
#include "platform/http/HttpClient.h"
#include "tests/support/LoopbackHttpPeer.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>

using namespace corvelane;
using corvelane::test::LoopbackHttpPeer;

namespace {

// Builds a loopback URL for the peer's port. The path defaults to "/x".
QString urlOn(int port, const char* path = "/x") {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path));
}

TEST(HttpClient, PostsTheBodyAndHeadersAsGiven) {
    LoopbackHttpPeer peer;
    peer.answer(201, "{\"ok\":true}");
    // A body holding UTF-8 bytes must reach the peer byte for byte.
    const QByteArray body = QByteArrayLiteral("{\"a\":\"\xc3\xa9\"}");
    const http::HttpResponse response = http::HttpClient::post(
        urlOn(peer.port(), "/anagrafiche/prova"),
        {{"Content-Type", "application/json"}, {"Accept-Charset", "utf-8"}}, body, 10000, 10000);
    ASSERT_TRUE(response.answered()) << response.error.toStdString();
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, QByteArrayLiteral("{\"ok\":true}"));
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/anagrafiche/prova");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("Accept-Charset"), "utf-8");
    // The client sends no Expect header. The peer reports a missing header as an empty string.
    EXPECT_EQ(requests[0].header("Expect"), "");
    EXPECT_EQ(requests[0].body, body);
}

struct Failure {
    const char* name;
    LoopbackHttpPeer::Behaviour behaviour;
    // A nonzero status means the peer answers with that status and "boom". With 0 no answer comes,
    // and error is a substring the client's error text must contain.
    int status; // answered with this status; 0 when no answer comes
    const char* error;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const Failure& c, std::ostream* out) {
    *out << c.name;
}

class HttpClientOutcome : public testing::TestWithParam<Failure> {};

TEST_P(HttpClientOutcome, ReportsWhatCameBack) {
    const Failure& c = GetParam();
    std::optional<LoopbackHttpPeer> peer;
    // The "refused" case starts no peer and posts to a port where nothing listens.
    int port = LoopbackHttpPeer::refusedPort();
    if (std::string_view(c.name) != "refused") {
        peer.emplace(c.behaviour);
        port = peer->port();
        if (c.status)
            peer->answer(c.status, "boom");
    }
    // The read timeout is 300 ms, so the silent peer fails fast.
    const http::HttpResponse response = http::HttpClient::post(urlOn(port), {}, "x", 10000, 300);
    if (c.status) {
        EXPECT_TRUE(response.answered());
        EXPECT_EQ(response.status, c.status);
        // A 500 or a 302 still counts as answered but not as success. The redirect is not
        // followed.
        EXPECT_FALSE(response.success());
    } else {
        EXPECT_FALSE(response.answered());
        EXPECT_TRUE(response.body.isEmpty());
        EXPECT_TRUE(response.error.contains(QLatin1String(c.error))) << response.error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientOutcome,
    testing::Values(Failure{"server_error", LoopbackHttpPeer::Behaviour::Answer, 500, ""},
                    Failure{"redirect_not_followed", LoopbackHttpPeer::Behaviour::Answer, 302, ""},
                    Failure{"refused", LoopbackHttpPeer::Behaviour::Answer, 0, "Couldn't connect to server"},
                    Failure{"silent", LoopbackHttpPeer::Behaviour::Silent, 0, "Read timed out after 300 ms"},
                    Failure{"closed", LoopbackHttpPeer::Behaviour::Close, 0, "Empty reply from server"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(HttpClient, RefusesOtherSchemes) {
    const http::HttpResponse response =
        http::HttpClient::post(QStringLiteral("file:///etc/passwd"), {}, "x", 1000, 1000);
    // A non-HTTP URL gets no answer at all.
    EXPECT_FALSE(response.answered());
}

} // namespace
