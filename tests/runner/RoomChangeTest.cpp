// Room changes: a packed two-room game whose recorder object logs every event it gets, driven
// through game start, frames, room changes, restart and game end. The game step is not built
// yet: the driver dispatches Begin Step and Step as a frame does and applies the room request
// after them.

#include <gtest/gtest.h>

#include <algorithm>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "RoomScripts.h"
#include "core/Error.h"
#include "runner/Event.h"
#include "runner/EventDispatch.h"
#include "runner/Instance.h"
#include "runner/InstanceIdIndex.h"
#include "runner/Room.h"
#include "runner/RoomChange.h"
#include "runner/RoomBuiltins.h"
#include "runner/RoomList.h"
#include "runner/RoomRequest.h"
#include "script/CodeTable.h"
#include "script/Links.h"

namespace {

struct EventName {
    const char* name;
    int32_t type;
    int32_t subtype;
};

constexpr EventName kRecorderEvents[] = {
    {"PreCreate", EVENT_PRECREATE, 0}, {"Create", EVENT_CREATE, 0},   {"BeginStep", EVENT_STEP, 1},
    {"Step", EVENT_STEP, 0},           {"GameStart", EVENT_OTHER, 2}, {"GameEnd", EVENT_OTHER, 3},
    {"RoomStart", EVENT_OTHER, 4},     {"RoomEnd", EVENT_OTHER, 5},   {"CleanUp", EVENT_CLEANUP, 0},
};

class RoomChanges : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        std::string error;
        ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &m_manifest, &error)) << error;
        Code_SetLinkFiller(CompiledCode_FillLink);
        twl::Links_Forget();
        g_roomLog.clear();
        g_roomToGo = -1;
    }

    void TearDown() override
    {
        Run_Room = nullptr;
        Run_RoomIndex = -1;
        LoaderTest::TearDown();
    }

    int32_t IndexOf(const std::string& name) const
    {
        for (const CodeManifestEntry& entry : m_manifest)
            if (entry.name == name) return entry.index;
        return -1;
    }

    // obj_recorder and its persistent child obj_keeper, which inherits every event; rm_first
    // holds one of each, rm_second (persistent when asked) one recorder.
    PackGame Game(bool secondPersistent)
    {
        PackGame game;
        game.general.name = "rooms";
        game.general.roomOrder = {0, 1};
        PackObject recorder;
        recorder.name = "obj_recorder";
        for (const EventName& event : kRecorderEvents) {
            const int32_t index = IndexOf(std::string("twl_Object_obj_recorder_") + event.name + "_0");
            EXPECT_GE(index, 0) << event.name;
            recorder.events.push_back({event.type, event.subtype, uint32_t(index)});
        }
        PackObject keeper;
        keeper.name = "obj_keeper";
        keeper.parent = 0;
        keeper.persistent = true;
        game.objects = {recorder, keeper};
        PackRoom first;
        first.name = "rm_first";
        first.instances = {{10, 0, 0, 100001}, {20, 0, 1, 100002}};
        PackRoom second;
        second.name = "rm_second";
        second.persistent = secondPersistent;
        second.instances = {{30, 0, 0, 100003}};
        game.rooms = {first, second};
        return game;
    }

    bool Start(bool secondPersistent)
    {
        return Load(Pack_Build(Game(secondPersistent), m_manifest)) && PrepareGame();
    }

    // One frame as the game step will run it: Begin Step, Step, then the room request; true
    // when the game must stop.
    bool Frame()
    {
        g_roomLog.push_back("-- frame");
        PerformEventAll(EVENT_STEP, 1);
        PerformEventAll(EVENT_STEP, 0);
        return ApplyPendingRoomRequest();
    }

    std::vector<CodeManifestEntry> m_manifest;
};

TEST_F(RoomChanges, GoldenEventOrderAcrossRoomsRestartAndEnd)
{
    ASSERT_TRUE(Start(true));
    Game_Start();
    EXPECT_FALSE(Frame());
    g_roomToGo = 1; // asked in Begin Step: the rest of the step does not run
    EXPECT_FALSE(Frame());
    EXPECT_FALSE(Frame());
    g_roomToGo = 0;
    EXPECT_FALSE(Frame());
    g_roomToGo = 1; // back to the persistent room: kept, no Create
    EXPECT_FALSE(Frame());
    g_PendingRoomRequest = ROOM_REQUEST_RESTART;
    EXPECT_FALSE(ApplyPendingRoomRequest());
    g_PendingRoomRequest = ROOM_REQUEST_GAME_END;
    EXPECT_TRUE(ApplyPendingRoomRequest());
    Game_End();

    // The keeper is carried without a second Create; the persistent rm_second keeps its
    // recorder (x=31) and runs no Create on the second visit; Room End sees no request.
    const char* expected = R"(PreCreate 100001 rm_first x=10
Create 100001 rm_first x=10
PreCreate 100002 rm_first x=20
Create 100002 rm_first x=20
GameStart 100001 rm_first x=10
GameStart 100002 rm_first x=20
RoomStart 100001 rm_first x=10
RoomStart 100002 rm_first x=20
-- frame
BeginStep 100001 rm_first x=10
BeginStep 100002 rm_first x=20
Step 100001 rm_first x=10
Step 100002 rm_first x=20
-- frame
BeginStep 100001 rm_first x=11
RoomEnd 100001 rm_first x=11
RoomEnd 100002 rm_first x=21
CleanUp 100001 rm_first x=11
PreCreate 100003 rm_second x=30
Create 100003 rm_second x=30
RoomStart 100003 rm_second x=30
RoomStart 100002 rm_second x=21
-- frame
BeginStep 100003 rm_second x=30
BeginStep 100002 rm_second x=21
Step 100003 rm_second x=30
Step 100002 rm_second x=21
-- frame
BeginStep 100003 rm_second x=31
RoomEnd 100003 rm_second x=31
RoomEnd 100002 rm_second x=22
PreCreate 100001 rm_first x=10
Create 100001 rm_first x=10
RoomStart 100001 rm_first x=10
RoomStart 100002 rm_first x=22
-- frame
BeginStep 100001 rm_first x=10
RoomEnd 100001 rm_first x=10
RoomEnd 100002 rm_first x=22
CleanUp 100001 rm_first x=10
RoomStart 100003 rm_second x=31
RoomStart 100002 rm_second x=22
RoomEnd 100003 rm_second x=31
RoomEnd 100002 rm_second x=22
GameEnd 100003 rm_second x=31
GameEnd 100002 rm_second x=22
CleanUp 100002 rm_second x=22
CleanUp 100003 rm_second x=31
PreCreate 100001 rm_first x=10
Create 100001 rm_first x=10
PreCreate 100002 rm_first x=20
Create 100002 rm_first x=20
GameStart 100001 rm_first x=10
GameStart 100002 rm_first x=20
RoomStart 100001 rm_first x=10
RoomStart 100002 rm_first x=20
RoomEnd 100001 rm_first x=10
RoomEnd 100002 rm_first x=20
GameEnd 100001 rm_first x=10
GameEnd 100002 rm_first x=20
CleanUp 100002 rm_first x=20
CleanUp 100001 rm_first x=10
)";
    std::string all;
    for (const std::string& line : g_roomLog) all += line + "\n";
    EXPECT_EQ(all, expected);
}

} // namespace

namespace {

TEST_F(RoomChanges, RequestsFromTheBuiltinsAndTheOrder)
{
    ASSERT_TRUE(Start(false));
    Game_Start();
    EXPECT_EQ(Run_RoomIndex, 0);
    struct Case {
        const char* name;
        int32_t pending;
        int32_t room;
        int32_t after;
    };
    const Case cases[] = {
        {"a room", ROOM_REQUEST_NONE, 1, 1},
        {"replaces a restart", ROOM_REQUEST_RESTART, 1, 1},
        {"does not cancel the game's end", ROOM_REQUEST_GAME_END, 1, ROOM_REQUEST_GAME_END},
        {"does not cancel quitting", ROOM_REQUEST_QUIT, 0, ROOM_REQUEST_QUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_PendingRoomRequest = c.pending;
        Command_RoomGoto(c.room);
        EXPECT_EQ(g_PendingRoomRequest, c.after);
    }
    g_PendingRoomRequest = ROOM_REQUEST_NONE;
    EXPECT_THROW(Command_RoomGoto(5), RuntimeError);
    EXPECT_THROW(Command_RoomGotoPrevious(), RuntimeError);
    g_PendingRoomRequest = ROOM_REQUEST_NONE;
    Command_RoomGotoNext();
    EXPECT_EQ(g_PendingRoomRequest, 1);
    EXPECT_FALSE(ApplyPendingRoomRequest());
    EXPECT_EQ(Run_RoomIndex, 1);
    EXPECT_THROW(Command_RoomGotoNext(), RuntimeError);

    // Back to a room that is not persistent: built afresh, with its Create events again.
    g_roomLog.clear();
    g_PendingRoomRequest = 0;
    ApplyPendingRoomRequest();
    g_PendingRoomRequest = 1;
    ApplyPendingRoomRequest();
    EXPECT_NE(std::find(g_roomLog.begin(), g_roomLog.end(), "Create 100003 rm_second x=30"), g_roomLog.end());
    EXPECT_NE(FindInstanceById(100002), nullptr); // the keeper came along
    Game_End();
    EXPECT_EQ(Run_Room, nullptr);
}

} // namespace
