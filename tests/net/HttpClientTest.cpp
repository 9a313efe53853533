// The HTTP client against a server this test starts on 127.0.0.1: bodies and their buffers,
// response headers, the eight workers and the waiting requests, method and accept types,
// cookies, refused connections and refused inputs, progress, and stopping a stalled transfer.

#include "net/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Console.h"
#include "core/Convert.h"
#include "core/RValue.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "platform/Mutex.h"

namespace {

struct SeenRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

// One connection per request, each on its own thread. Paths: /hello (two X-Twice headers and a
// cookie), /size/N (N bytes with their length), /stream/N (N bytes, no length), /echo (the body
// back), /hold (answers once released), /partial (half a body, then holds), /stall (never
// answers), /redirect (to /hello).
class TestServer {
public:
    TestServer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t size = sizeof(address);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        listen(m_listen, 64);
        m_acceptor = std::thread([this] { Accept(); });
    }

    ~TestServer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        m_acceptor.join();
        for (std::thread& connection : m_connections) connection.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    void Release(int count)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released += count;
        }
        m_changed.notify_all();
    }

    std::vector<SeenRequest> Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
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
        if (m_stopping) return false;
        --m_released;
        return true;
    }

    void Serve(int connection)
    {
        std::string data;
        char chunk[65536];
        size_t headerEnd = std::string::npos;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = recv(connection, chunk, sizeof(chunk), 0);
            if (n <= 0) return (void)close(connection);
            data.append(chunk, size_t(n));
        }
        SeenRequest request;
        const std::string head = data.substr(0, headerEnd);
        const size_t firstSpace = head.find(' ');
        request.method = head.substr(0, firstSpace);
        request.path = head.substr(firstSpace + 1, head.find(' ', firstSpace + 1) - firstSpace - 1);
        size_t at = head.find("\r\n");
        while (at != std::string::npos && at < head.size()) {
            const size_t end = head.find("\r\n", at + 2);
            const std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
            const size_t colon = line.find(": ");
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
                request.headers[name] = line.substr(colon + 2);
            }
            at = end;
        }
        const size_t length = request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
        request.body = data.substr(headerEnd + 4);
        while (request.body.size() < length) {
            const ssize_t n = recv(connection, chunk, sizeof(chunk), 0);
            if (n <= 0) break;
            request.body.append(chunk, size_t(n));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back(request);
        }
        Respond(connection, request);
        close(connection);
    }

    void Respond(int connection, const SeenRequest& request)
    {
        const std::string& path = request.path;
        const auto ok = [](const std::string& body, const std::string& extra = "") {
            return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
                   "Connection: close\r\n\r\n" + body;
        };
        if (path == "/hello") {
            Send(connection, ok("hi", "X-Twice: first\r\nX-Twice: second\r\nSet-Cookie: flavour=oat; Path=/\r\n"));
        } else if (path.rfind("/size/", 0) == 0) {
            Send(connection, ok(std::string(std::stoul(path.substr(6)), 'a')));
        } else if (path.rfind("/stream/", 0) == 0) {
            Send(connection, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(std::stoul(path.substr(8)), 'b'));
        } else if (path == "/echo") {
            Send(connection, ok(request.body));
        } else if (path == "/hold") {
            if (WaitForRelease()) Send(connection, ok("held"));
        } else if (path == "/partial") {
            Send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" + std::string(50, 'p'));
            WaitForRelease();
        } else if (path == "/stall") {
            WaitForRelease();
        } else if (path == "/redirect") {
            Send(connection, "HTTP/1.1 302 Found\r\nLocation: /hello\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            Send(connection, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    int m_released = 0;
    std::vector<SeenRequest> m_seen;
};

class HttpClient : public testing::Test {
protected:
    void SetUp() override { setenv("NO_PROXY", "127.0.0.1", 1); }
    void TearDown() override
    {
        m_server.reset();
        HttpRequestList_Free();
        DS_FreeAll();
    }

    // The record of the request, once complete, taken off the list; null when it never completes
    // (a safety net, not a timing: the transfers here are local and end at once).
    std::unique_ptr<HTTP_REQ_CONTEXT> Completed(int32_t id)
    {
        for (int round = 0; round < 20000; ++round) {
            HTTP_CheckThreads();
            {
                MutexGuard lock(HttpMutex_Get());
                for (HTTP_REQ_CONTEXT** link = &g_pHttpHead; *link != nullptr; link = &(*link)->m_next) {
                    HTTP_REQ_CONTEXT* request = *link;
                    if (request->m_id != id || request->m_status != HTTP_STATUS_COMPLETE) continue;
                    *link = request->m_next;
                    return std::unique_ptr<HTTP_REQ_CONTEXT>(request);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "request " << id << " never completed";
        return nullptr;
    }

    // The status of a record still on the list.
    static int32_t StatusOf(int32_t id)
    {
        MutexGuard lock(HttpMutex_Get());
        for (HTTP_REQ_CONTEXT* r = g_pHttpHead; r != nullptr; r = r->m_next)
            if (r->m_id == id) return r->m_status;
        return -100;
    }

    static std::string Header(const HTTP_REQ_CONTEXT& request, const char* name)
    {
        MutexGuard lock(DsMutex_Get());
        CDS_Map* map = GetDsMapByIndex(request.m_headerMap);
        if (map == nullptr) return "(no map)";
        RValue key;
        RValue_MakeString(&key, name);
        const RValue* value = map->Find(&key);
        RValue_Free(&key);
        return value != nullptr ? Convert_StringText(value) : "(none)";
    }

    std::string Body(const HTTP_REQ_CONTEXT& request) { return std::string(request.m_body.begin(), request.m_body.end()); }

    std::unique_ptr<TestServer> m_server = std::make_unique<TestServer>();
    TErrStreamConsole m_debug;
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};

TEST_F(HttpClient, AGetReadsTheBodyTheStatusAndTheFirstOfRepeatedHeaders)
{
    const auto done = Completed(HTTP_Get(m_server->Url("/hello").c_str(), nullptr, nullptr, nullptr));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(Body(*done), "hi");
    EXPECT_EQ(done->m_httpStatus, 200);
    EXPECT_FALSE(done->m_failed);
    EXPECT_EQ(Header(*done, "X-Twice"), "first");
    const auto redirected = Completed(HTTP_Get(m_server->Url("/redirect").c_str(), nullptr, nullptr, nullptr));
    ASSERT_NE(redirected, nullptr);
    EXPECT_EQ(Body(*redirected), "hi") << "redirects are followed";
    EXPECT_EQ(Header(*redirected, "X-Twice"), "first") << "the headers are the last response's";
    EXPECT_EQ(m_server->Seen().front().headers.count("accept"), 0u) << "a GET sends no accept types";
}

TEST_F(HttpClient, AConnectionRefusedCompletesWithNoStatusAndAsFailed)
{
    const int closed = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t size = sizeof(address);
    getsockname(closed, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    const auto done = Completed(HTTP_Get(url.c_str(), nullptr, nullptr, nullptr));
    close(closed);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->m_httpStatus, 0);
    EXPECT_TRUE(done->m_failed);
    EXPECT_TRUE(done->m_body.empty());
    EXPECT_NE(m_debug.GetText().find("HttpError:"), std::string::npos);
}

TEST_F(HttpClient, InjectionsAreRefusedAndReachNothing)
{
    const std::string url = m_server->Url("/echo");
    const std::string split = url + "\r\nX-Evil: 1";
    const struct {
        const char* url;
        const char* method;
        const char* headers;
    } cases[] = {
        {url.c_str(), "GE T", ""},
        {url.c_str(), "", ""},
        {url.c_str(), "POST", "X-A: b\r\nEvil\r\n"},
        {url.c_str(), "POST", "X-A: b\rX-B: c\r\n"},
        {url.c_str(), "POST", "X A: b\r\n"},
        {split.c_str(), "GET", ""},
        {"ftp://127.0.0.1/", "GET", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HTTP_Request(c.url, c.method, c.headers, nullptr, nullptr, nullptr, nullptr, -1, false), -1);
    EXPECT_EQ(HTTP_Get("file:///etc/passwd", nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(g_pHttpHead, nullptr);
    m_server.reset();
    EXPECT_NE(m_debug.GetText().find("HTTP request refused"), std::string::npos);
}

TEST_F(HttpClient, BodiesGoOutWithTheirRealLength)
{
    const std::string url = m_server->Url("/echo");
    for (size_t length : {size_t(131072), size_t(131073)}) {
        SCOPED_TRACE(length);
        const std::string body(length, 'x');
        const auto done = Completed(HTTP_Request(url.c_str(), "POST", "Content-Length: 5\r\nX-Kind: test\r\n", body.data(),
                                                 nullptr, nullptr, nullptr, int32_t(length), false));
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->m_body.size(), length);
    }
    const auto none = Completed(HTTP_Request(url.c_str(), "PUT", "Content-Length: 99\r\n", nullptr, nullptr, nullptr, nullptr, -1, false));
    ASSERT_NE(none, nullptr);
    const std::vector<SeenRequest> seen = m_server->Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].headers.at("content-length"), "131072");
    EXPECT_EQ(seen[1].headers.at("content-length"), "131073");
    EXPECT_EQ(seen[1].headers.at("x-kind"), "test");
    EXPECT_EQ(seen[2].headers.count("content-length"), 0u) << "dropped without a body";
    EXPECT_EQ(seen[2].method, "PUT");
}

TEST_F(HttpClient, TheBodysRoomFollowsItsLengthOrGrowsByHalves)
{
    const auto sized = Completed(HTTP_Get(m_server->Url("/size/200000").c_str(), nullptr, nullptr, nullptr));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->m_body.size(), 200000u);
    EXPECT_EQ(HttpClient_BufferSize(sized.get()), 200001);
    EXPECT_EQ(sized->m_contentLength, 200000);
    const auto streamed = Completed(HTTP_Get(m_server->Url("/stream/300000").c_str(), nullptr, nullptr, nullptr));
    ASSERT_NE(streamed, nullptr);
    EXPECT_EQ(streamed->m_body.size(), 300000u);
    EXPECT_EQ(HttpClient_BufferSize(streamed.get()), 442368) << "131,072, then 196,608, 294,912 and 442,368";
    EXPECT_EQ(streamed->m_contentLength, -1);
}

TEST_F(HttpClient, TheNinthRequestWaitsAndTheOldestStartsFirst)
{
    const std::string url = m_server->Url("/hold");
    std::vector<int32_t> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(HTTP_Get(url.c_str(), nullptr, nullptr, nullptr));
    EXPECT_EQ(HttpClient_RunningWorkers(), HTTP_MAX_WORKERS);
    EXPECT_EQ(StatusOf(ids[8]), HTTP_STATUS_WAITING_GET);
    EXPECT_EQ(StatusOf(ids[9]), HTTP_STATUS_WAITING_GET);
    m_server->Release(1);
    int32_t first = -1;
    for (int round = 0; round < 20000 && first < 0; ++round) {
        HTTP_CheckThreads();
        for (int i = 0; i < 8; ++i)
            if (StatusOf(ids[size_t(i)]) == HTTP_STATUS_COMPLETE) first = i;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(first, 0);
    EXPECT_NE(StatusOf(ids[8]), HTTP_STATUS_WAITING_GET) << "the oldest waiting request started";
    EXPECT_EQ(StatusOf(ids[9]), HTTP_STATUS_WAITING_GET);
    m_server->Release(9);
    for (int32_t id : ids) EXPECT_NE(Completed(id), nullptr);
}

TEST_F(HttpClient, TheMethodsCaseDecidesTheStateAndTheAcceptTypes)
{
    const std::string url = m_server->Url("/hold");
    const int32_t lower = HTTP_Request(url.c_str(), "get", "", nullptr, nullptr, nullptr, nullptr, -1, false);
    const int32_t upper = HTTP_Request(url.c_str(), "GET", "", nullptr, nullptr, nullptr, nullptr, -1, false);
    // Both are held by the server before any response: their states are those of an open request.
    for (int round = 0; round < 20000 && m_server->Seen().size() < 2; ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(StatusOf(lower), HTTP_STATUS_STARTED);
    EXPECT_EQ(StatusOf(upper), HTTP_STATUS_OPEN_GET);
    m_server->Release(2);
    EXPECT_NE(Completed(lower), nullptr);
    EXPECT_NE(Completed(upper), nullptr);
    for (const SeenRequest& seen : m_server->Seen()) {
        SCOPED_TRACE(seen.method);
        EXPECT_EQ(seen.headers.count("accept"), seen.method == "get" ? 1u : 0u);
    }
}

TEST_F(HttpClient, OneCookieStoreServesTheRunUnlessTheRequestNamesItsOwn)
{
    ASSERT_NE(Completed(HTTP_Get(m_server->Url("/hello").c_str(), nullptr, nullptr, nullptr)), nullptr);
    ASSERT_NE(Completed(HTTP_Request(m_server->Url("/echo").c_str(), "GET", "", nullptr, nullptr, nullptr, nullptr, -1, false)),
              nullptr);
    ASSERT_NE(Completed(HTTP_Request(m_server->Url("/echo").c_str(), "GET", "Cookie: mine=1\r\n", nullptr, nullptr, nullptr,
                                     nullptr, -1, true)),
              nullptr);
    const std::vector<SeenRequest> seen = m_server->Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].headers.count("cookie") ? seen[1].headers.at("cookie") : "", "flavour=oat");
    EXPECT_EQ(seen[2].headers.at("cookie"), "mine=1");
}

TEST_F(HttpClient, ProgressShowsWhileTheBodyArrivesAndAStalledTransferStopsPromptly)
{
    const int32_t partial = HTTP_Get(m_server->Url("/partial").c_str(), nullptr, nullptr, nullptr);
    HTTP_Get(m_server->Url("/stall").c_str(), nullptr, nullptr, nullptr);
    int32_t downloaded = 0;
    for (int round = 0; round < 20000 && downloaded < 50; ++round) {
        {
            MutexGuard lock(HttpMutex_Get());
            for (HTTP_REQ_CONTEXT* r = g_pHttpHead; r != nullptr; r = r->m_next)
                if (r->m_id == partial && r->m_finished && r->m_status == HTTP_STATUS_PROGRESS) {
                    downloaded = r->m_sizeDownloaded;
                    EXPECT_EQ(r->m_contentLength, 100);
                }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(downloaded, 50);
    // Both transfers are still running; the reset aborts and joins them.
    EXPECT_EQ(HttpClient_RunningWorkers(), 2);
    HttpRequestList_Free();
    EXPECT_EQ(HttpClient_RunningWorkers(), 0);
    EXPECT_EQ(g_pHttpHead, nullptr);
}

} // namespace
