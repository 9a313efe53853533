// Faults of the world model found by fuzzing and by hand: what outlives the object table, parent
// cycles in a data file, numbers from a data file that no integer holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "core/GC.h"
#include "core/ObjectTable.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomChange.h"
#include "runner/world/RoomList.h"
#include "script/Kit.h"

namespace {

int g_roomCodeRuns = 0;

} // namespace

TWL_OBJECT_EVENT(obj_fault_probe, Create, 0)
{
    frame.Line(1);
}

// 1 (room creation code: nothing but its run counted)
TWL_OBJECT_EVENT(obj_fault_probe, RoomCode, 0)
{
    frame.Line(1);
    ++g_roomCodeRuns;
}

namespace {

class WorldFaults : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        std::string error;
        ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &m_manifest, &error)) << error;
    }

    uint32_t IndexOf(const std::string& name) const
    {
        for (const CodeManifestEntry& entry : m_manifest)
            if (entry.name == name) return uint32_t(entry.index);
        ADD_FAILURE() << name << " is not in the manifest";
        return 0;
    }

    // One object with a Create event; one room holding an instance of it.
    PackGame Game()
    {
        PackGame game;
        game.general.name = "faults";
        game.general.roomOrder = {0};
        PackObject probe;
        probe.name = "obj_fault_probe";
        probe.events = {{0, 0, IndexOf("twl_Object_obj_fault_probe_Create_0")}};
        game.objects = {probe};
        PackRoom room;
        room.name = "rm_faults";
        room.instances = {{10, 20, 0, 100001}};
        game.rooms = {room};
        return game;
    }

    bool Start(const PackGame& game)
    {
        if (!Load(Pack_Build(game, m_manifest)) || !PrepareGame()) return false;
        Game_Start();
        return true;
    }

    std::vector<CodeManifestEntry> m_manifest;
};

// The room's creation code runs on an instance of the internal object that no room holds; once the
// objects are freed, the collector still has it, and freeing it must not reach the freed object.
TEST_F(WorldFaults, AnInstanceThatOutlivesTheObjectTableIsFreedWithoutIt)
{
    PackGame game = Game();
    game.rooms[0].creationCode = int32_t(IndexOf("twl_Object_obj_fault_probe_RoomCode_0"));
    g_roomCodeRuns = 0;
    ASSERT_TRUE(Start(game));
    EXPECT_EQ(g_roomCodeRuns, 1);
    // The run ends without a game end: the reset frees the objects, then collects what is left,
    // the holder among it.
    Runtime_Reset();
}

} // namespace
