// The HTTP built-ins: their refusals, the header text a ds_map gives (content length, cookies,
// line breaks refused), buffer bodies and a buffer that receives the response, a file in the
// save area, and the async_load maps of the completion handlers.

#include "net/HttpBuiltins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "../lib/DsMapEntry.h"
#include "../lib/FileTestSupport.h"
#include "HttpTestServer.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/FunctionTable.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"

namespace {

using TV = TestValue;

// Runs the HTTP built-ins against a local test server that each test gets for itself. Call starts
// a request and returns its id, or -1 for a refusal; Finish takes the completed request, lets its
// handler build the async_load map and hands that back. Tests then compare the map with what the
// server recorded in Seen(), so both the sent and the received side are checked. Debug output is
// redirected into m_debug, where refusal messages can be searched.
class HttpBuiltins : public testing::Test {
protected:
    void SetUp() override
    {
        // Keeps a proxy configured in the environment from catching the requests to the loopback
        // address.
        setenv("NO_PROXY", "127.0.0.1", 1);
        Code_Function_Free();
        RegisterHttpFunctions();
    }
    void TearDown() override
    {
        // Requests are freed ahead of the buffer table because a request can hold a reference to
        // the buffer it receives into.
        m_server.reset();
        HttpRequestList_Free();
        DS_FreeAll();
        BufferTable_Reset();
        Code_Function_Free();
    }

    // A result that isn't a real becomes -999, which can't be mistaken for the -1 of a refusal.
    static double Call(const char* name, std::vector<TV> args)
    {
        const TV result = CallBuiltinByName(name, args);
        return result.get()->Kind() == VALUE_REAL ? result.get()->val : -999;
    }

    // The completed request's async_load map, as the step's pass would build it.
    struct Event {
        int32_t kind = 0;
        int32_t map = -1;
    };
    // Owns the request, so it is destroyed on return, after its cleanup function has run; the map
    // stays until DS_FreeAll. If there is no such request, the event keeps kind 0 and map -1.
    static Event Finish(double id)
    {
        std::unique_ptr<HTTP_REQ_CONTEXT> request = HttpTest_Completed(int32_t(id));
        Event event;
        if (request == nullptr) return event;
        event.kind = request->m_resultFunction(request.get(), request->m_userData, &event.map);
        if (request->m_cleanupFunction != nullptr) request->m_cleanupFunction(request.get());
        return event;
    }

    static std::string Text(int32_t map, const char* key) { return DsMapEntryText(map, key); }

    // Returns the map's number as a double, the form in which script code passes it.
    static double HeaderMap(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        const int32_t map = CreateDsMap(0);
        MutexGuard lock(DsMutex_Get());
        for (const auto& [key, value] : entries) GetDsMapByIndex(map)->AddStringKey(key, 0, value);
        return map;
    }

    std::unique_ptr<TestServer> m_server = std::make_unique<TestServer>();
    TErrStreamConsole m_debug;
    // Declared after m_debug, so it is destroyed first and the redirect doesn't outlive the
    // console it points to.
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};

TEST_F(HttpBuiltins, RefusedCallsSendNothing)
{
    EXPECT_EQ(Call("http_get", {TV::String("HTTP://127.0.0.1/")}), -1);
    EXPECT_EQ(Call("http_post_string", {TV::String("ftp://127.0.0.1/"), TV::String("a=1")}), -1);
    // Sent as it stands, the line break would end X-Split and make "Injected: 1" a header of its
    // own.
    const double evil = HeaderMap({{"X-Fine", "yes"}, {"X-Split", "a\r\nInjected: 1"}});
    EXPECT_EQ(Call("http_request", {TV::String(m_server->Url("/echo").c_str()), TV::String("POST"), TV::Real(evil),
                                    TV::String("body")}),
              -1);
    const double fine = HeaderMap({});
    // A space inside the method would split the request line in the wrong place.
    EXPECT_EQ(Call("http_request", {TV::String(m_server->Url("/echo").c_str()), TV::String("PO ST"), TV::Real(fine),
                                    TV::String("body")}),
              -1);
    // No refused call has left a request on the list.
    EXPECT_EQ(g_pHttpHead, nullptr);
    m_server.reset();
    EXPECT_NE(m_debug.GetText().find("X-Split"), std::string::npos) << m_debug.GetText();
    EXPECT_NE(m_debug.GetText().find("PO ST"), std::string::npos);
    std::vector<TV> none;
    // This built-in returns a string, so it bypasses the fixture's Call, which would turn it into
    // -999.
    EXPECT_EQ(CallBuiltinByName("http_get_request_crossorigin", none).get()->Kind(), VALUE_STRING);
}

TEST_F(HttpBuiltins, ATextResultCarriesTheRequestAndItsHeaders)
{
    const Event event = Finish(Call("http_get", {TV::String(m_server->Url("/hello").c_str())}));
    EXPECT_EQ(event.kind, 62);
    EXPECT_EQ(Text(event.map, "result"), "hi");
    EXPECT_EQ(Text(event.map, "http_status"), "200");
    EXPECT_EQ(Text(event.map, "status"), "0");
    EXPECT_EQ(Text(event.map, "url"), m_server->Url("/hello"));
    // The response_headers entry is the number of a second map, read here as text and converted
    // back.
    EXPECT_EQ(Text(int32_t(std::stod(Text(event.map, "response_headers"))), "X-Twice"), "first");
    const Event posted = Finish(
        Call("http_post_string", {TV::String(m_server->Url("/echo").c_str()), TV::String("a=1&b=2")}));
    EXPECT_EQ(Text(posted.map, "result"), "a=1&b=2");
    // The call names no content type; the form type is what http_post_string sends by itself.
    EXPECT_EQ(m_server->Seen().back().headers.at("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpBuiltins, ABufferBodyIsNeverAnnouncedLongerThanItIs)
{
    const int32_t buffer = CreateBuffer(16, 1, 1);
    const uint8_t bytes[] = {'a', 'b', 'c', 'd'};
    GetIBuffer(buffer)->WriteArray(1, bytes, 4);
    // The header claims 10 bytes and the buffer was created with 16, but 4 were written: the body
    // and its announced length must both be 4. The lower-case key shows that the name is matched
    // without regard to that spelling.
    const double headers = HeaderMap({{"content-length", "10"}, {"X-Mark", "m"}});
    const Event event = Finish(Call("http_request", {TV::String(m_server->Url("/echo").c_str()), TV::String("POST"),
                                                     TV::Real(headers), TV::Real(buffer)}));
    EXPECT_EQ(Text(event.map, "result"), "abcd");
    const SeenRequest seen = m_server->Seen().back();
    EXPECT_EQ(seen.body, "abcd");
    EXPECT_EQ(seen.headers.at("content-length"), "4");
    EXPECT_EQ(seen.headers.at("x-mark"), "m");
    // A string body with a larger announced length goes out with its own.
    Finish(Call("http_request", {TV::String(m_server->Url("/echo").c_str()), TV::String("POST"),
                                 TV::Real(HeaderMap({{"Content-Length", "50"}})), TV::String("short")}));
    EXPECT_EQ(m_server->Seen().back().headers.at("content-length"), "5");
}

TEST_F(HttpBuiltins, AnEmptyBufferReceivesTheResponseAtItsCursor)
{
    const int32_t buffer = CreateBuffer(4, 1, 1);
    // Nothing has been written to the buffer, so it serves as the destination, and -1 stands in
    // place of a header map. The 3000-byte response has to grow it from its 4 bytes.
    const Event event = Finish(Call("http_request", {TV::String(m_server->Url("/size/3000").c_str()), TV::String("GET"),
                                                     TV::Real(-1), TV::Real(buffer)}));
    EXPECT_EQ(Text(event.map, "contentLength"), "3000");
    EXPECT_EQ(Text(event.map, "sizeDownloaded"), "3000");
    EXPECT_EQ(Text(event.map, "result"), "3000") << "the cursor after the copy";
    const Buffer_Standard* received = GetIBuffer(buffer);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->m_usedSize, 3000);
    EXPECT_EQ(received->m_data[2999], 'a');
    EXPECT_EQ(received->m_refCount, 0) << "the request's hold ended with it";
}

TEST_F(HttpBuiltins, AFileLandsInTheSaveArea)
{
    FileRoots roots;
    const Event event = Finish(
        Call("http_get_file", {TV::String(m_server->Url("/size/10").c_str()), TV::String("downloads/ten.txt")}));
    // The result is the full path under the save root, although the call was given a relative
    // name.
    EXPECT_EQ(Text(event.map, "status"), "0");
    EXPECT_EQ(Text(event.map, "result"), (roots.save / "downloads/ten.txt").string());
    std::ifstream file(roots.save / "downloads/ten.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "aaaaaaaaaa");
    // A name that climbs out of the save area is refused with -1.
    EXPECT_EQ(Call("http_get_file", {TV::String(m_server->Url("/size/10").c_str()), TV::String("../outside.txt")}), -1);
}

} // namespace
