// The HTTP client against a server this test starts on 127.0.0.1: bodies and their buffers,
// response headers, the eight workers and the waiting requests, method and accept types,
// cookies, refused connections and refused inputs, progress, and stopping a stalled transfer; and
// an http URL naming port 443 opened secure, against Python servers on that port.

#include "net/HttpClient.h"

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

#include "../support/ScopedEnv.h"
#include "HttpTestServer.h"
#include "PythonPeer.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/RValue.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "platform/Mutex.h"

namespace {

// Each test gets its own server, console and redirect, built with the fixture object before SetUp
// runs. A test starts requests with HTTP_Get or HTTP_Request and passes the returned id to
// Completed, which pumps HTTP_CheckThreads until that record is done and then hands it over, so
// the test owns it and the list no longer does.
class HttpClient : public testing::Test {
protected:
    // Keeps loopback requests away from a proxy that the environment may name, for a client that
    // honours this variable; the last argument replaces a value already set.
    void SetUp() override { setenv("NO_PROXY", "127.0.0.1", 1); }
    void TearDown() override
    {
        // The server goes first, which wakes its held connections and closes them. Freeing the
        // list then stops the transfers that remain, and the maps go last, when no worker is left
        // to use them. A test that has already reset the server or emptied the list can still come
        // through here.
        m_server.reset();
        HttpRequestList_Free();
        DS_FreeAll();
    }

    static std::unique_ptr<HTTP_REQ_CONTEXT> Completed(int32_t id) { return HttpTest_Completed(id); }

    // The status of a record still on the list.
    static int32_t StatusOf(int32_t id)
    {
        // The list is shared with the client's workers, so the whole walk is made under its mutex.
        MutexGuard lock(HttpMutex_Get());
        for (HTTP_REQ_CONTEXT* r = g_pHttpHead; r != nullptr; r = r->m_next)
            if (r->m_id == id) return r->m_status;
        // Reached when no record on the list has this id, as after Completed has unlinked it.
        return -100;
    }

    // Reads one response header from the map whose index the record holds. The two bracketed texts
    // tell a missing map from a missing header, so a failed comparison shows which it was.
    static std::string Header(const HTTP_REQ_CONTEXT& request, const char* name)
    {
        MutexGuard lock(DsMutex_Get());
        CDS_Map* map = GetDsMapByIndex(request.m_headerMap);
        if (map == nullptr) return "(no map)";
        RValue key;
        RValue_MakeString(&key, name);
        const RValue* value = map->Find(&key);
        // The key served only the lookup. The value is a separate pointer, read while the map lock
        // is still held.
        RValue_Free(&key);
        return value != nullptr ? Convert_StringText(value) : "(none)";
    }

    // Built from the iterators, so the length is the vector's own and a zero byte in the body does
    // not cut it short.
    std::string Body(const HTTP_REQ_CONTEXT& request)
    {
        return std::string(request.m_body.begin(), request.m_body.end());
    }

    std::unique_ptr<TestServer> m_server = std::make_unique<TestServer>();
    TErrStreamConsole m_debug;
    // Declared after m_debug and so destroyed before it: the redirect never outlives the console
    // it points to.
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
    // The 302 has an empty body and no X-Twice header, so the checks below can pass only if /hello
    // was fetched in its turn.
    const auto redirected = Completed(HTTP_Get(m_server->Url("/redirect").c_str(), nullptr, nullptr, nullptr));
    ASSERT_NE(redirected, nullptr);
    EXPECT_EQ(Body(*redirected), "hi") << "redirects are followed";
    EXPECT_EQ(Header(*redirected, "X-Twice"), "first") << "the headers are the last response's";
    // The server records a request before answering it, so the first entry is the plain /hello
    // above.
    EXPECT_EQ(m_server->Seen().front().headers.count("accept"), 0u) << "a GET sends no accept types";
}

TEST_F(HttpClient, AConnectionRefusedCompletesWithNoStatusAndAsFailed)
{
    // A socket that is bound but never listens makes the port refuse connections, and keeping it
    // open stops another process from taking the port meanwhile. The port is left at zero, so the
    // system picks a free one and getsockname reads it back.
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
    // No status line ever arrived, so the status stays 0 and m_failed is what tells of the error.
    EXPECT_EQ(done->m_httpStatus, 0);
    EXPECT_TRUE(done->m_failed);
    EXPECT_TRUE(done->m_body.empty());
    EXPECT_NE(m_debug.GetText().find("HttpError:"), std::string::npos);
}

TEST_F(HttpClient, InjectionsAreRefusedAndReachNothing)
{
    const std::string url = m_server->Url("/echo");
    const std::string split = url + "\r\nX-Evil: 1";
    // Each row breaks one rule: a space in the method, an empty method, a header line without a
    // colon, a lone carriage return inside a header, a space in a header name, a line break in the
    // URL, and a scheme that is not HTTP.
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
    for (const auto& c : cases)
        EXPECT_EQ(HTTP_Request(c.url, c.method, c.headers, nullptr, nullptr, nullptr, nullptr, -1, false), -1);
    // HTTP_Get holds to the scheme rule as well, so a local file cannot be read through it.
    EXPECT_EQ(HTTP_Get("file:///etc/passwd", nullptr, nullptr, nullptr), -1);
    // A refusal comes before any record is made: nothing is running or waiting on its behalf.
    EXPECT_EQ(g_pHttpHead, nullptr);
    m_server.reset();
    EXPECT_NE(m_debug.GetText().find("HTTP request refused"), std::string::npos);
}

TEST_F(HttpClient, BodiesGoOutWithTheirRealLength)
{
    const std::string url = m_server->Url("/echo");
    // 131,072 is the room a body of unknown length starts with in the growth test below; the
    // second length is one byte past it.
    for (size_t length : {size_t(131072), size_t(131073)}) {
        SCOPED_TRACE(length);
        const std::string body(length, 'x');
        // The caller's Content-Length of 5 must give way to the length of the body really passed,
        // since the server goes by that header to know how much to read.
        const auto done = Completed(HTTP_Request(url.c_str(), "POST", "Content-Length: 5\r\nX-Kind: test\r\n",
                                                 body.data(), nullptr, nullptr, nullptr, int32_t(length), false));
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->m_body.size(), length);
    }
    // With no body, a Content-Length of 99 that got through would leave the server waiting for 99
    // bytes that never come.
    const auto none = Completed(
        HTTP_Request(url.c_str(), "PUT", "Content-Length: 99\r\n", nullptr, nullptr, nullptr, nullptr, -1, false));
    ASSERT_NE(none, nullptr);
    const std::vector<SeenRequest> seen = m_server->Seen();
    // The entries can be checked by index because each request was completed before the next one
    // started.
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
    // With a length announced, the room is that length plus one: 200,000 + 1.
    EXPECT_EQ(HttpClient_BufferSize(sized.get()), 200001);
    EXPECT_EQ(sized->m_contentLength, 200000);
    const auto streamed = Completed(HTTP_Get(m_server->Url("/stream/300000").c_str(), nullptr, nullptr, nullptr));
    ASSERT_NE(streamed, nullptr);
    EXPECT_EQ(streamed->m_body.size(), 300000u);
    // Without a length the room grows by half whenever it is too small: 294,912 is still short of
    // 300,000, so one more step gives 442,368.
    EXPECT_EQ(HttpClient_BufferSize(streamed.get()), 442368) << "131,072, then 196,608, 294,912 and 442,368";
    // Minus one stands for a response that announced no length.
    EXPECT_EQ(streamed->m_contentLength, -1);
}

// A huge announced length is not believed: the room stops at 64 MB, and a body that ends short
// of its length fails the transfer, with what arrived kept.
TEST_F(HttpClient, AnAnnouncedLengthIsTrustedOnlySoFar)
{
    const auto liar = Completed(HTTP_Get(m_server->Url("/liar").c_str(), nullptr, nullptr, nullptr));
    ASSERT_NE(liar, nullptr);
    EXPECT_EQ(HttpClient_BufferSize(liar.get()), int64_t(64) << 20);
    EXPECT_EQ(Body(*liar), "too short");
    EXPECT_TRUE(liar->m_failed);
    // The status line did arrive, so a transfer can have failed and still carry a 200; callers
    // need to look at both fields.
    EXPECT_EQ(liar->m_httpStatus, 200);
    // The server announces 100,000,000,000, and the field can hold no more than 2,147,483,647.
    EXPECT_EQ(liar->m_contentLength, INT32_MAX) << "reported clamped to 32 bits";
}

TEST_F(HttpClient, TheNinthRequestWaitsAndTheOldestStartsFirst)
{
    const std::string url = m_server->Url("/hold");
    std::vector<int32_t> ids;
    // Nothing is released yet, so the first eight requests keep all the workers busy and the last
    // two, ids[8] and ids[9], have to wait.
    for (int i = 0; i < 10; ++i) ids.push_back(HTTP_Get(url.c_str(), nullptr, nullptr, nullptr));
    EXPECT_EQ(HttpClient_RunningWorkers(), HTTP_MAX_WORKERS);
    EXPECT_EQ(StatusOf(ids[8]), HTTP_STATUS_WAITING_GET);
    EXPECT_EQ(StatusOf(ids[9]), HTTP_STATUS_WAITING_GET);
    // One release answers one held connection, but which of the eight wakes is not fixed, so the
    // loop looks at all of them.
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
    // Ten requests less the one already released leaves nine, including the two that waited. With
    // fewer, a Completed call below would run through all its rounds and fail.
    m_server->Release(9);
    for (int32_t id : ids) EXPECT_NE(Completed(id), nullptr);
}

TEST_F(HttpClient, TheMethodsCaseDecidesTheStateAndTheAcceptTypes)
{
    const std::string url = m_server->Url("/hold");
    // The method is compared with its case: "get" is not taken for GET, so it gets the general
    // started state and sends accept types, while "GET" gets its own state and sends none.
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
        // The server keeps the method as it was sent, which is what tells the two requests apart
        // here.
        EXPECT_EQ(seen.headers.count("accept"), seen.method == "get" ? 1u : 0u);
    }
}

TEST_F(HttpClient, OneCookieStoreServesTheRunUnlessTheRequestNamesItsOwn)
{
    // The /hello answer sets flavour=oat for the path /, so the cookie applies to /echo as well.
    ASSERT_NE(Completed(HTTP_Get(m_server->Url("/hello").c_str(), nullptr, nullptr, nullptr)), nullptr);
    ASSERT_NE(Completed(HTTP_Request(m_server->Url("/echo").c_str(), "GET", "", nullptr, nullptr, nullptr, nullptr, -1,
                                     false)),
              nullptr);
    ASSERT_NE(Completed(HTTP_Request(m_server->Url("/echo").c_str(), "GET", "Cookie: mine=1\r\n", nullptr, nullptr,
                                     nullptr, nullptr, -1, true)),
              nullptr);
    const std::vector<SeenRequest> seen = m_server->Seen();
    ASSERT_EQ(seen.size(), 3u);
    // The count is tested first so that a missing cookie shows as a failed comparison and not as
    // an exception from at().
    EXPECT_EQ(seen[1].headers.count("cookie") ? seen[1].headers.at("cookie") : "", "flavour=oat");
    // The value must match exactly: the stored flavour=oat is not joined to the request's own
    // cookie.
    EXPECT_EQ(seen[2].headers.at("cookie"), "mine=1");
}

TEST_F(HttpClient, ProgressShowsWhileTheBodyArrivesAndAStalledTransferStopsPromptly)
{
    // This answer announces 100 bytes, sends 50 and then holds, so progress stops at a known
    // point. The /stall request beside it never receives a byte.
    const int32_t partial = HTTP_Get(m_server->Url("/partial").c_str(), nullptr, nullptr, nullptr);
    HTTP_Get(m_server->Url("/stall").c_str(), nullptr, nullptr, nullptr);
    int32_t downloaded = 0;
    for (int round = 0; round < 20000 && downloaded < 50; ++round) {
        {
            MutexGuard lock(HttpMutex_Get());
            // Here m_finished is set while the transfer still runs, as the two running workers
            // below confirm, so that flag alone does not mean the end.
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
    // The server has released neither connection, so the transfers can end only from the client's
    // side. The workers are joined before this returns, which is why the count can be checked at
    // once.
    HttpRequestList_Free();
    EXPECT_EQ(HttpClient_RunningWorkers(), 0);
    EXPECT_EQ(g_pHttpHead, nullptr);
}

// The servers on port 443 (port443_server.py beside this file).
std::vector<std::string> Port443Server(std::initializer_list<std::string> chain)
{
    std::vector<std::string> arguments{NET_TEST_FOLDER "/port443_server.py"};
    arguments.insert(arguments.end(), chain.begin(), chain.end());
    return arguments;
}

// http://host:443/ is opened over TLS, verified against the trusted CA: a TLS server on 443
// answers it, and a server in the clear on 443 is never spoken to in the clear (the handshake
// fails). Skipped, with the reason, where port 443 cannot be bound.
TEST_F(HttpClient, AnHttpUrlOnPort443IsOpenedOverTls)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.Made()) << "openssl made no certificates";
    // Set before the first request, so that the test's own CA is the trusted one when the client
    // verifies the server.
    ScopedEnv trust("SSL_CERT_FILE", certificates.Path("ca.pem").c_str());
    {
        // The inner block ends this peer's life before the second server needs the same port.
        PythonPeer secure(Port443Server({certificates.Path("ip")}));
        // Checked ahead of "ready", so a machine that does not allow the port skips the test and
        // does not fail it.
        if (secure.FirstLine().rfind("unbindable", 0) == 0)
            GTEST_SKIP() << "port 443 cannot be bound here (" << secure.FirstLine()
                         << "): the tests run as root to bind it";
        ASSERT_EQ(secure.FirstLine(), "ready");
        // The second URL has a user part and a path, so the port must be found between them; the
        // third reaches 443 by the https default.
        for (const char* url :
             {"http://127.0.0.1:443/", "http://someone@127.0.0.1:443/path?query", "https://127.0.0.1/"}) {
            SCOPED_TRACE(url);
            const auto done = Completed(HTTP_Get(url, nullptr, nullptr, nullptr));
            ASSERT_NE(done, nullptr);
            EXPECT_EQ(Body(*done), "over tls") << m_debug.GetText();
            EXPECT_EQ(done->m_httpStatus, 200);
            EXPECT_FALSE(done->m_failed);
            EXPECT_EQ(done->m_url, url) << "the request keeps the URL it was given";
        }
        // The certificate is checked: without the test CA among the trusted ones nothing is read.
        ScopedEnv untrusted("SSL_CERT_FILE", nullptr);
        const auto refused = Completed(HTTP_Get("http://127.0.0.1:443/", nullptr, nullptr, nullptr));
        ASSERT_NE(refused, nullptr);
        EXPECT_TRUE(refused->m_failed);
        // The same server answered "over tls" just before, so an empty body shows that the failed
        // verification kept the content out.
        EXPECT_TRUE(refused->m_body.empty());
    }
    PythonPeer clear(Port443Server({}));
    ASSERT_EQ(clear.FirstLine(), "ready");
    const auto done = Completed(HTTP_Get("http://127.0.0.1:443/", nullptr, nullptr, nullptr));
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->m_failed);
    EXPECT_EQ(done->m_httpStatus, 0);
    EXPECT_TRUE(done->m_body.empty()) << "nothing was read in the clear";
    EXPECT_NE(m_debug.GetText().find("SSL"), std::string::npos) << m_debug.GetText();
}

} // namespace
