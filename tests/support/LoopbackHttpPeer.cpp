/*
 * Runs a loopback HTTP server on a background thread so tests can see exactly what the code under
 * test sends. In the Answer and Silent modes an httplib server takes every POST, records it under
 * the mutex with lower-cased header names, and then either blocks until destruction, calls the
 * responder outside the lock, or hands out the next scripted answer. In the Close mode a plain
 * socket accepts each connection, reads once and closes it. The port is bound before the thread
 * starts, so port() is valid as soon as the constructor returns.
 */
#include "tests/support/LoopbackHttpPeer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace corvelane::test {

namespace {

// Goes through unsigned char so tolower never receives a negative value; stored names and
// looked-up names both pass through here, which makes lookups case-insensitive.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A listening socket on a free port of 127.0.0.1.
int listenOnFreePort(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port stays zero from the value-initialisation, so the kernel picks a free port and
    // getsockname reads it back; on any failure the descriptor is closed before the throw.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

std::string LoopbackHttpPeer::Request::header(const std::string& name) const {
    const auto found = headers.find(lower(name));
    // An absent header and an empty one both give an empty string; when a name repeats, which
    // value find picks is left to the multimap.
    return found == headers.end() ? std::string() : found->second;
}

LoopbackHttpPeer::LoopbackHttpPeer(Behaviour behaviour) : m_behaviour(behaviour) {
    // Returns early, so m_server stays null and the destructor knows which mode to stop.
    if (behaviour == Behaviour::Close) {
        m_closingSocket = listenOnFreePort(m_port);
        m_thread = std::thread([this] { serveClosing(); });
        return;
    }
    m_server = std::make_unique<httplib::Server>();
    m_server->Post(".*", [this](const httplib::Request& in, httplib::Response& out) {
        // The lock covers m_requests, m_next and m_answers, which the test thread reads or changes
        // through requests() and answer().
        std::unique_lock lock(m_mutex);
        Request request{in.method, in.path, {}, QByteArray::fromStdString(in.body)};
        for (const auto& [name, value] : in.headers)
            request.headers.emplace(lower(name), value);
        m_requests.push_back(request);
        if (m_behaviour == Behaviour::Silent) {
            // wait releases the mutex while blocked, so other requests still get recorded; the
            // handler returns, with no status set, only once the destructor sets m_stopping.
            m_released.wait(lock, [this] { return m_stopping; });
            return;
        }
        if (m_responder) {
            // The copy lets the responder run without the mutex, so a slow responder does not
            // block requests() or respond(), and a later respond() leaves this call alone.
            const Responder responder = m_responder;
            lock.unlock();
            const auto [status, body] = responder(request);
            out.status = status;
            out.set_content(body.toStdString(), "application/json");
            return;
        }
        const auto& [status, body] = m_answers.empty() ? std::pair<int, QByteArray>(200, QByteArray())
                                                       : m_answers[std::min(m_next++, m_answers.size() - 1)];
        out.status = status;
        out.set_content(body.toStdString(), "application/json");
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("bind");
    // Bound and listening already: connections queue until the accept loop runs.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

// The steps run in order: m_stopping is set under the lock so a waiting handler's predicate sees
// it, the wake-up frees that handler, stop() ends the server's loop, shutdown makes a blocked
// accept fail, and the descriptor is closed only after the join, so the thread never uses a closed
// one.
LoopbackHttpPeer::~LoopbackHttpPeer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_released.notify_all();
    if (m_server)
        m_server->stop();
    if (m_closingSocket >= 0)
        ::shutdown(m_closingSocket, SHUT_RDWR);
    m_thread.join();
    if (m_closingSocket >= 0)
        ::close(m_closingSocket);
}

void LoopbackHttpPeer::serveClosing() {
    for (;;) {
        // accept fails once the destructor shuts the socket down, which ends the loop.
        const int client = ::accept(m_closingSocket, nullptr, nullptr);
        if (client < 0)
            return;
        char buffer[4096];
        (void)::recv(client, buffer, sizeof buffer, 0);
        ::close(client);
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
    }
}

void LoopbackHttpPeer::answer(int status, const QByteArray& body) {
    std::lock_guard lock(m_mutex);
    // Only requests not yet answered see the new entry, because m_next has already moved past the
    // earlier ones.
    m_answers.emplace_back(status, body);
}

void LoopbackHttpPeer::respond(Responder responder) {
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

std::vector<LoopbackHttpPeer::Request> LoopbackHttpPeer::requests() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so the handler thread can keep appending while the
    // caller reads it.
    return m_requests;
}

int LoopbackHttpPeer::refusedPort() {
    int port = 0;
    ::close(listenOnFreePort(port));
    return port;
}

} // namespace corvelane::test
