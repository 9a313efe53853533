// Asynchronous buffer requests on the request list: a save asked for in a Step event is written
// by the same step's asynchronous stage, which raises its save-load event with its id.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "lib/BufferAsync.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "lib/LoadSave.h"
#include "net/AsyncSaveLoad.h"
#include "net/HttpRequestList.h"
#include "runner/world/AsyncLoad.h"
#include "runner/world/GameStep.h"

namespace {

namespace fs = std::filesystem;

// Returns the number held under the key in the map that g_AsyncLoad names. A missing map and a
// missing key both give -99, which matches neither the expected status 1 nor an id, so the
// comparison fails instead of a null pointer being read.
double MapEntry(const char* key)
{
    CDS_Map* map = GetDsMapByIndex(g_AsyncLoad);
    if (map == nullptr) return -99;
    RValue name;
    RValue_MakeString(&name, key);
    const RValue* value = map->Find(&name);
    RValue_Free(&name);
    return value != nullptr ? value->val : -99;
}

class BufferAsyncStep : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Buffer requests are started through this hook, so it must be set before the Step event
        // asks for a save.
        BufferAsync_Hooks().startRequest = AsyncSaveLoad_Start;
        fs::create_directories(m_root);
        LoadSave_SetDirectories(m_root.c_str(), m_root.c_str());
        m_buffer = CreateBuffer(3, 0, 1);
        GetIBuffer(m_buffer)->WriteBytes("abc", 1, 3);
        CObject& object = AddObject(0);
        AddEvent(object, EVENT_STEP, 0, [this](PTObjectBase*, PTObjectBase*) {
            // The count starts at 1: the first step sees 1, asks and leaves 0; the second sees 0
            // and returns without a request.
            if (m_stepsLeft-- <= 0) return;
            RValue args[4];
            RValue_MakeReal(&args[0], m_buffer);
            RValue_MakeStringRef(&args[1], "step.sav");
            RValue_MakeReal(&args[2], 0);
            RValue_MakeReal(&args[3], 3);
            RValue result;
            F_BufferSaveAsync(&result, nullptr, nullptr, 4, args);
            m_asked.push_back(result.val);
            m_fileWhenAsked = fs::exists(m_root / "default" / "step.sav");
        });
        AddEvent(object, EVENT_OTHER, kAsyncSaveLoadEvent, [this](PTObjectBase*, PTObjectBase*) {
            // The entries are copied out as plain numbers while the event runs, so the checks
            // after DoStep do not depend on the map still being there.
            m_events.push_back({MapEntry("id"), MapEntry("status")});
        });
        BuildObjectEventLists();
        MakeInstance(0, 100001);
    }
    void TearDown() override
    {
        // The requests go first, before the buffers and maps they may still refer to; the world
        // goes last.
        HttpRequestList_Free();
        BufferAsync_Reset();
        BufferTable_Reset();
        DS_FreeAll();
        LoadSave_SetDirectories("", "");
        fs::remove_all(m_root);
        WorldTest::TearDown();
    }

    // The process id keeps test processes running side by side out of each other's directories.
    fs::path m_root = fs::temp_directory_path() / ("buffer-async-step-" + std::to_string(::getpid()));
    int32_t m_buffer = -1;
    int m_stepsLeft = 1;
    // Starts true, so the check for false passes only if the Step event ran and looked for the
    // file.
    bool m_fileWhenAsked = true;
    std::vector<double> m_asked;
    std::vector<std::pair<double, double>> m_events;
};

TEST_F(BufferAsyncStep, ASaveAskedInAStepEventReportsInTheSameStep)
{
    DoStep();
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_FALSE(m_fileWhenAsked);
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].first, m_asked[0]);
    EXPECT_EQ(m_events[0].second, 1);
    std::ifstream file(m_root / "default" / "step.sav");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), "abc");
    // The finished request has left the list, so the second step, which asks for nothing, must not
    // raise the event again.
    EXPECT_EQ(g_pHttpHead, nullptr);
    DoStep();
    EXPECT_EQ(m_events.size(), 1u);
}

} // namespace
