// Sprites fetched from a local HTTP server: the slot filled by the image, the "Image Loaded"
// event's map for a 404 with a body, and a refused URL.

#include "net/SpriteDownload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HttpTestServer.h"
#include "core/Console.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteAsync.h"
#include "sprite/SpriteRuntime.h"
#include "sprite/SpriteTable.h"
#include "sprite/WritePNG.h"

namespace {

// Runs sprite downloads against a local HTTP server and completes them by hand. Adding a sprite by
// URL goes through the startDownload hook, which the fixture replaces so that the request's id is
// kept in this variable. Complete then takes the finished request, runs its result function and
// its cleanup function, and returns the event and the map that Number reads. Hooks, sprites, maps
// and the request list outlive a single test, so the fixture resets them around each one. A test
// has to start its download before it calls Complete.
int32_t g_lastRequest = -1;

class SpriteDownload : public testing::Test {
protected:
    void SetUp() override
    {
        // Keeps a proxy configured in the environment from being asked for the local server's
        // address.
        setenv("NO_PROXY", "127.0.0.1", 1);
        m_savedHooks = SpriteRuntime_Hooks();
        // The id is recorded and also returned unchanged, so the sprite code sees the same result
        // as from a direct call.
        SpriteRuntime_Hooks().startDownload = [](const char* url, SpriteAsyncRequest* request, bool placeholder) {
            return g_lastRequest = SpriteDownload_Start(url, request, placeholder);
        };
        SpriteRuntime_Hooks().invalidateInstanceBBoxes = [](int32_t) {};
        Sprite_Reset();
    }
    void TearDown() override
    {
        m_server.reset();
        HttpRequestList_Free();
        Sprite_FreeAll();
        DS_FreeAll();
        SpriteRuntime_Hooks() = m_savedHooks;
    }

    // The last download's completion as the step's pass runs it: the event and its map.
    static std::pair<int32_t, int32_t> Complete()
    {
        std::unique_ptr<HTTP_REQ_CONTEXT> request = HttpTest_Completed(g_lastRequest);
        // The pair {0, -2} means that no finished request was found. A map of -2 beside a real
        // event means that the result function set none.
        if (request == nullptr) return {0, -2};
        int32_t map = -2;
        // The result function is given the request and its user data, so it has to run before the
        // cleanup; the context itself is released when this function returns.
        const int32_t event = request->m_resultFunction(request.get(), request->m_userData, &map);
        request->m_cleanupFunction(request.get());
        return {event, map};
    }

    static double Number(int32_t map, const char* key)
    {
        // The lock is held until the return value has been read, because the value pointer leads
        // into the map. A missing map, a missing key and a value that is not a real all give -999,
        // which none of the tests expects.
        MutexGuard lock(DsMutex_Get());
        CDS_Map* found = GetDsMapByIndex(map);
        RValue name;
        RValue_MakeString(&name, key);
        const RValue* value = found != nullptr ? found->Find(&name) : nullptr;
        RValue_Free(&name);
        return value != nullptr && value->Kind() == VALUE_REAL ? value->val : -999;
    }

    static std::string Response(const char* status, const std::vector<uint8_t>& body)
    {
        // The body is copied by its iterators, so zero bytes inside a PNG survive, and
        // Content-Length matches it exactly.
        return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + std::string(body.begin(), body.end());
    }

    SpriteRuntimeHooks m_savedHooks;
    std::unique_ptr<TestServer> m_server = std::make_unique<TestServer>();
    TErrStreamConsole m_debug;
    // Declared after m_debug, so it is destroyed first and the console never points at a dead
    // object.
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};

TEST_F(SpriteDownload, AnImageFillsTheSlotWhenItArrives)
{
    std::vector<uint8_t> png;
    const std::vector<uint8_t> pixels(40 * 8 * 4, 0xFF);
    WritePNG_ToMemory(pixels.data(), 40, 8, &png, 6);
    m_server->Answer("/strip.png", Response("200 OK", png));
    // The strip is 40 pixels wide and is split into 4 frames, hence the width of 10 checked below.
    const int32_t index = Sprite_Add(m_server->Url("/strip.png").c_str(), 4, false, false, false, false, 0, 0, false);
    ASSERT_GE(index, 0);
    // The slot exists as soon as the sprite is added, but stays without frames until the
    // completion has run.
    EXPECT_EQ(Sprite_Get(index)->m_frameCount, 0);
    const auto [event, map] = Complete();
    EXPECT_EQ(event, kSpriteImageLoadedEvent);
    EXPECT_EQ(Number(map, "id"), index);
    EXPECT_EQ(Number(map, "http_status"), 200);
    EXPECT_EQ(Number(map, "status"), 0);
    EXPECT_EQ(Sprite_Get(index)->m_frameCount, 4);
    EXPECT_EQ(Sprite_Get(index)->m_width, 10);
}

TEST_F(SpriteDownload, A404WithABodyLeavesTheSpriteEmpty)
{
    m_server->Answer("/gone.png", Response("404 Not Found", {'g', 'o', 'n', 'e'}));
    const int32_t index = Sprite_Add(m_server->Url("/gone.png").c_str(), 1, false, false, false, false, 0, 0, false);
    const auto [event, map] = Complete();
    EXPECT_EQ(event, kSpriteImageLoadedEvent);
    // The transfer itself succeeded, so status is 0 as for a good image; only http_status tells
    // the 404 apart.
    EXPECT_EQ(Number(map, "status"), 0);
    EXPECT_EQ(Number(map, "http_status"), 404);
    EXPECT_EQ(Sprite_Get(index)->m_frameCount, 0);
}

TEST_F(SpriteDownload, ARefusedUrlStartsNothing)
{
    SpriteAsyncRequest* request = new SpriteAsyncRequest{};
    EXPECT_EQ(SpriteDownload_Start("http://127.0.0.1/a b\r\n", request, false), -1);
    // A refused URL must not leave a request in the list, where later polling would find it.
    EXPECT_EQ(g_pHttpHead, nullptr);
}

} // namespace
