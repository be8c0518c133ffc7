#pragma once

#include <QByteArray>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace corvelane::test {

// An HTTP server on a free port of 127.0.0.1 for the tests of the module's HTTP calls. It
// records every request as received and answers as the test scripts it: with a status and a
// body, with what a responder computes from the request, not at all (it stays silent until it
// is destroyed), or by closing the connection without a word.
class LoopbackHttpPeer {
public:
    enum class Behaviour { Answer, Silent, Close };

    struct Request {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> headers; // names in lower case
        QByteArray body;

        std::string header(const std::string& name) const;
    };

    explicit LoopbackHttpPeer(Behaviour behaviour = Behaviour::Answer);
    ~LoopbackHttpPeer();
    LoopbackHttpPeer(const LoopbackHttpPeer&) = delete;
    LoopbackHttpPeer& operator=(const LoopbackHttpPeer&) = delete;

    int port() const { return m_port; }
    // The answers to the next requests, in order; once they run out the last one repeats.
    void answer(int status, const QByteArray& body);
    // A service that does the work: every request is answered by `responder` (status, body),
    // called on the peer's thread, in place of the scripted answers.
    using Responder = std::function<std::pair<int, QByteArray>(const Request&)>;
    void respond(Responder responder);
    std::vector<Request> requests() const;

    // A port on 127.0.0.1 where nothing listens.
    static int refusedPort();

private:
    void serveClosing();

    Behaviour m_behaviour;
    int m_port = 0;
    int m_closingSocket = -1;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_stopping = false;
    std::vector<std::pair<int, QByteArray>> m_answers;
    Responder m_responder;
    std::size_t m_next = 0;
    std::vector<Request> m_requests;
};

} // namespace corvelane::test
