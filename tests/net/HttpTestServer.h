/*
 * Gives the client scripted responses on a loopback port and waits for its requests to finish. An
 * acceptor thread passes each connection to a new thread, which reads one request, records it,
 * responds and closes. The test steers these threads through state under one mutex and a condition
 * variable: it can release held answers, set a path's response or copy what has been seen.
 * Destruction wakes the threads that wait for a release and joins them all. HttpTest_Completed
 * works on the client's side, pumping its check and taking the finished record off the global
 * list.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the client's tests: one thread per connection, every
// request recorded, answers chosen by path.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpClient.h"
#include "platform/Mutex.h"

struct SeenRequest {
    std::string method;
    std::string path;
    // A repeated name keeps its last value.
    std::map<std::string, std::string> headers; // names in lower case
    // As long as Content-Length says, or shorter when the client closed early.
    std::string body;
};

// One connection per request, each on its own thread. Paths: /hello (two X-Twice headers and a
// cookie), /size/N (N bytes with their length), /stream/N (N bytes, no length), /echo (the body
// back), /liar (announces 100 GB, sends 9 bytes), /hold (answers once released), /partial (half
// a body, then holds), /stall (never answers), /redirect (to /hello).
class TestServer {
public:
    TestServer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is zero, so the system picks a free one, and servers in parallel runs do not
        // collide; getsockname then tells which it was.
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t size = sizeof(address);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        // Listening starts before the constructor returns, so a client can connect at once and
        // queue until the acceptor gets to it.
        listen(m_listen, 64);
        // Started in the body, when every member exists: the thread uses m_connections and
        // m_mutex, which are declared after m_acceptor.
        m_acceptor = std::thread([this] { Accept(); });
    }

    ~TestServer()
    {
        {
            // Set under the mutex, so a thread between testing its condition and going to sleep
            // cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        // Makes the blocked accept return with an error, which ends the acceptor's loop.
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        // The acceptor adds to m_connections, so it must be gone before that vector is walked.
        m_acceptor.join();
        for (std::thread& connection : m_connections) connection.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    // Releases add up and are not lost: one made before a connection starts waiting is kept for
    // it, and each waiting connection uses up one.
    void Release(int count)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released += count;
        }
        m_changed.notify_all();
    }

    // From now on the path is answered with this whole response (status line, headers, body).
    void Answer(const std::string& path, std::string response)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Respond looks here before its own paths, so this can also replace a built-in one; a
        // second call for the same path replaces the first.
        m_answers[path] = std::move(response);
    }

    std::vector<SeenRequest> Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returned as a copy, so the caller can go through it while connection threads keep
        // adding.
        return m_seen;
    }

private:
    void Accept()
    {
        for (;;) {
            const int connection = accept(m_listen, nullptr, nullptr);
            if (connection < 0) return;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_connections.emplace_back([this, connection] { Serve(connection); });
        }
    }

    static void Send(int connection, const std::string& text)
    {
        size_t at = 0;
        while (at < text.size()) {
            // A send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a client
            // that has gone away into an error return, where a SIGPIPE would end the whole test
            // process; the rest of the text is then dropped.
            const ssize_t n = send(connection, text.data() + at, text.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += size_t(n);
        }
    }

    // Waits for a release (or the server's end); true when released.
    bool WaitForRelease()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopping || m_released > 0; });
        // Stopping wins even when releases are left over.
        if (m_stopping) return false;
        --m_released;
        return true;
    }

    void Serve(int connection)
    {
        std::string data;
        char chunk[65536];
        size_t headerEnd = std::string::npos;
        // The head may arrive in several pieces, with the blank line split between two, so all the
        // data so far is searched each time.
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = recv(connection, chunk, sizeof(chunk), 0);
            // A client that leaves before its head is complete is not recorded.
            if (n <= 0) return (void)close(connection);
            data.append(chunk, size_t(n));
        }
        SeenRequest request;
        const std::string head = data.substr(0, headerEnd);
        const size_t firstSpace = head.find(' ');
        request.method = head.substr(0, firstSpace);
        // For "GET /hello HTTP/1.1" the spaces are at 3 and 10, so this takes 10 - 3 - 1 = 6
        // characters from position 4: "/hello".
        request.path = head.substr(firstSpace + 1, head.find(' ', firstSpace + 1) - firstSpace - 1);
        size_t at = head.find("\r\n");
        // Here at marks the line break before a header, which begins two characters on. The last
        // header has no break after it, so end is npos, the rest of the head is taken and the loop
        // stops.
        while (at != std::string::npos && at < head.size()) {
            const size_t end = head.find("\r\n", at + 2);
            const std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
            const size_t colon = line.find(": ");
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                // The cast is needed because tolower is undefined for negative values, which a
                // plain char can have.
                for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
                request.headers[name] = line.substr(colon + 2);
            }
            at = end;
        }
        const size_t length = request.headers.count("content-length") ? std::stoul(request.headers["content-length"])
                                                                      : 0;
        // Whatever came after the blank line in the same read already belongs to the body.
        request.body = data.substr(headerEnd + 4);
        while (request.body.size() < length) {
            const ssize_t n = recv(connection, chunk, sizeof(chunk), 0);
            if (n <= 0) break;
            request.body.append(chunk, size_t(n));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the answer, so a request that is held or stalled already shows in
            // Seen; tests wait on that.
            m_seen.push_back(request);
        }
        Respond(connection, request);
        close(connection);
    }

    void Respond(int connection, const SeenRequest& request)
    {
        const std::string& path = request.path;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto answer = m_answers.find(path);
            if (answer != m_answers.end()) {
                // Copied so that the mutex is free during the send, which may block on a slow
                // client.
                const std::string response = answer->second;
                lock.unlock();
                return Send(connection, response);
            }
        }
        // The extra text is put between header lines, so each line in it must bring its own line
        // break.
        const auto ok = [](const std::string& body, const std::string& extra = "") {
            return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
                   "Connection: close\r\n\r\n" + body;
        };
        if (path == "/hello") {
            Send(connection, ok("hi", "X-Twice: first\r\nX-Twice: second\r\nSet-Cookie: flavour=oat; Path=/\r\n"));
        } else if (path.rfind("/size/", 0) == 0) {
            Send(connection, ok(std::string(std::stoul(path.substr(6)), 'a')));
        } else if (path.rfind("/stream/", 0) == 0) {
            // With no length given, the close in Serve is what marks the end of the body.
            Send(connection,
                 "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(std::stoul(path.substr(8)), 'b'));
        } else if (path == "/echo") {
            Send(connection, ok(request.body));
        } else if (path == "/hold") {
            // When the server is stopping, the client gets no response at all, just a closed
            // connection.
            if (WaitForRelease()) Send(connection, ok("held"));
        } else if (path == "/partial") {
            Send(connection,
                 "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" + std::string(50, 'p'));
            WaitForRelease();
        } else if (path == "/stall") {
            WaitForRelease();
        } else if (path == "/liar") {
            Send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 100000000000\r\nConnection: close\r\n\r\ntoo short");
        } else if (path == "/redirect") {
            Send(connection,
                 "HTTP/1.1 302 Found\r\nLocation: /hello\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            Send(connection, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
    // Guards m_stopping, m_released, m_seen and m_answers, and m_connections while the acceptor
    // runs.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    int m_released = 0;
    std::vector<SeenRequest> m_seen;
    std::map<std::string, std::string> m_answers;
};

// The record of the request, once complete, taken off the list; null when it never completes
// (a safety net, not a timing: the transfers here are local and end at once).
inline std::unique_ptr<HTTP_REQ_CONTEXT> HttpTest_Completed(int32_t id)
{
    // The rounds sleep a millisecond each, so giving up takes at least 20 seconds; an id that is
    // not on the list costs all of it.
    for (int round = 0; round < 20000; ++round) {
        HTTP_CheckThreads();
        {
            MutexGuard lock(HttpMutex_Get());
            // Walks the links and not the records, so the head is unlinked in the same way as a
            // record further on.
            for (HTTP_REQ_CONTEXT** link = &g_pHttpHead; *link != nullptr; link = &(*link)->m_next) {
                HTTP_REQ_CONTEXT* request = *link;
                if (request->m_id != id || request->m_status != HTTP_STATUS_COMPLETE) continue;
                *link = request->m_next;
                // The caller now owns the record. Its m_next still points into the list and must
                // not be followed.
                return std::unique_ptr<HTTP_REQ_CONTEXT>(request);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "request " << id << " never completed";
    return nullptr;
}
