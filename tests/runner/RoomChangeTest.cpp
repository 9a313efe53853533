// Room changes: a packed two-room game whose recorder object logs every event it gets, driven
// through game start, frames, room changes, restart and game end. The game step is not built
// yet: the driver dispatches Begin Step and Step as a frame does and applies the room request
// after them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "LivesScripts.h"
#include "LoaderTestSupport.h"
#include "Pack.h"
#include "RoomScripts.h"
#include "SpatialIndexCheck.h"
#include "core/Array.h"
#include "core/BuiltinVariables.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/IBuffer.h"
#include "core/VariableAccess.h"
#include "core/VariableNames.h"
#include "gfx/RenderState.h"
#include "input/VirtualKeys.h"
#include "draw/DrawBuiltins.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/LoadSave.h"
#include "runner/world/Event.h"
#include "runner/builtins/GameSave.h"
#include "runner/data/CommandLine.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomChange.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/world/RoomList.h"
#include "runner/world/RoomRequest.h"
#include "runner/builtins/RoomSave.h"
#include "runner/builtins/RoomVariables.h"
#include "runner/data/SaveValues.h"
#include "runner/builtins/GlobalVariables.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

// Ties the name an event has inside a script function's name to the type and subtype it is
// registered under, because the two don't follow from each other: "BeginStep" is EVENT_STEP with
// subtype 1, "Step" the same type with subtype 0.
struct EventName {
    const char* name;
    int32_t type;
    int32_t subtype;
};

// Each name goes into "twl_Object_obj_recorder_<name>_0", so GameStart is looked up as
// twl_Object_obj_recorder_GameStart_0. The trailing 0 is fixed and is not the subtype, which is 2
// for that row. A row without a function of that name in the manifest fails the check in Game().
constexpr EventName kRecorderEvents[] = {
    {"PreCreate", EVENT_PRECREATE, 0}, {"Create", EVENT_CREATE, 0},   {"BeginStep", EVENT_STEP, 1},
    {"Step", EVENT_STEP, 0},           {"GameStart", EVENT_OTHER, 2}, {"GameEnd", EVENT_OTHER, 3},
    {"RoomStart", EVENT_OTHER, 4},     {"RoomEnd", EVENT_OTHER, 5},   {"CleanUp", EVENT_CLEANUP, 0},
};

// Builds a small game in memory, packs it against the code manifest and prepares it for play. A
// test calls Start() or loads its own variant of Game(), then Game_Start(), drives frames or
// applies requests, and ends with Game_End(). What the events saw is read back from g_roomLog.
class RoomChanges : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty manifest in which IndexOf would answer -1 for each name.
        ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &m_manifest, &error)) << error;
        // The log and the room to go to are globals shared with the scripts and outlive a test, so
        // both are put back here. With -1 the recorder asks for no room.
        g_roomLog.clear();
        g_roomToGo = -1;
    }

    // Gives the index stored in the manifest entry, not the entry's position in the vector, or -1
    // when no entry has the name.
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
        // Objects and rooms refer to each other by position, so the order of the vectors below is
        // part of the data: object 0 is the recorder, object 1 the keeper, and rooms 0 and 1 are
        // rm_first and rm_second.
        PackGame game;
        game.general.name = "rooms";
        game.general.roomOrder = {0, 1};
        PackObject recorder;
        recorder.name = "obj_recorder";
        for (const EventName& event : kRecorderEvents) {
            const int32_t index = IndexOf(std::string("twl_Object_obj_recorder_") + event.name + "_0");
            EXPECT_GE(index, 0) << event.name;
            // The index is stored unsigned, where -1 would turn into 4294967295 and look like a
            // real index, hence the check on the line before.
            recorder.events.push_back({event.type, event.subtype, uint32_t(index)});
        }
        PackObject keeper;
        keeper.name = "obj_keeper";
        // The parent is the recorder's position in game.objects. Putting another object in front
        // of the recorder would need this number and the instances' object indexes changed too.
        keeper.parent = 0;
        keeper.persistent = true;
        game.objects = {recorder, keeper};
        PackRoom first;
        first.name = "rm_first";
        // The fields are x, y, object index and instance id. The ids are fixed here so that the
        // logs and the id lookups in the tests can name them.
        first.instances = {{10, 0, 0, 100001}, {20, 0, 1, 100002}};
        PackRoom second;
        second.name = "rm_second";
        second.persistent = secondPersistent;
        second.instances = {{30, 0, 0, 100003}};
        game.rooms = {first, second};
        return game;
    }

    // PrepareGame runs only when the load succeeded. Game_Start is left to the test, so that it
    // can still change objects or read the state from before the first room.
    bool Start(bool secondPersistent) { return Load(Pack_Build(Game(secondPersistent), m_manifest)) && PrepareGame(); }

    // One frame as the game step will run it: Begin Step, Step, then the room request; true
    // when the game must stop.
    bool Frame()
    {
        // The marker shows in the log which events belong to one frame. Requests applied directly
        // with ApplyPendingRoomRequest leave no marker.
        g_roomLog.push_back("-- frame");
        // Begin Step has to come first: the recorder asks for its room there, and the golden log
        // shows that no Step event follows in a frame with such a request.
        PerformEventAll(EVENT_STEP, 1);
        PerformEventAll(EVENT_STEP, 0);
        return ApplyPendingRoomRequest();
    }

    // Needed again after SetUp, both to look up script indexes and to pack the game, and the two
    // must use the same manifest for the indexes to agree.
    std::vector<CodeManifestEntry> m_manifest;
};

// Plays one run through each kind of request and compares the whole log. Step adds 1 to an
// instance's x, which makes x a count of the steps it lived through: the recorder enters at 10,
// shows 11 after one full frame, and still shows 11 when the next frame is cut off by a room
// change.
TEST_F(RoomChanges, GoldenEventOrderAcrossRoomsRestartAndEnd)
{
    ASSERT_TRUE(Start(true));
    Game_Start();
    EXPECT_FALSE(Frame());
    g_roomToGo = 1; // asked in Begin Step: the rest of the step does not run
    EXPECT_FALSE(Frame());
    EXPECT_FALSE(Frame());
    // rm_second is persistent, so leaving it gives its recorder a RoomEnd but no CleanUp, unlike
    // rm_first's recorder, which is cleaned up when its room is left.
    g_roomToGo = 0;
    EXPECT_FALSE(Frame());
    g_roomToGo = 1; // back to the persistent room: kept, no Create
    EXPECT_FALSE(Frame());
    // The request is applied without a frame, so the log goes straight from RoomStart to the
    // RoomEnd, GameEnd and CleanUp events of the old run and then to the creation events of the
    // new one, with x back at 10 and 20.
    g_PendingRoomRequest = ROOM_REQUEST_RESTART;
    EXPECT_FALSE(ApplyPendingRoomRequest());
    // A game end is the case in which ApplyPendingRoomRequest answers true. The caller then has to
    // stop the frames and call Game_End itself.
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
    // Joined into one text so that an extra, absent or swapped event fails the comparison, and the
    // difference is printed line by line.
    std::string all;
    for (const std::string& line : g_roomLog) all += line + "\n";
    EXPECT_EQ(all, expected);
}

} // namespace

namespace {

// Checks first what a goto does to a request already pending, then the limits of the room order,
// then what happens to a room that doesn't persist.
TEST_F(RoomChanges, RequestsFromTheBuiltinsAndTheOrder)
{
    ASSERT_TRUE(Start(false));
    Game_Start();
    EXPECT_EQ(Run_RoomIndex, 0);
    // pending is the request before the call, room the argument, after the request expected to
    // stand. A room's request is its plain index, so 1 in the last field means "go to room 1".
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
    // The last case left a quit pending, which a goto doesn't replace, so it is cleared before the
    // next calls are judged.
    g_PendingRoomRequest = ROOM_REQUEST_NONE;
    // The game has rooms 0 and 1, so 5 names no room. The next line raises too, because room 0
    // stands first in the room order.
    EXPECT_THROW(Command_RoomGoto(5), RuntimeError);
    EXPECT_THROW(Command_RoomGotoPrevious(), RuntimeError);
    g_PendingRoomRequest = ROOM_REQUEST_NONE;
    // From room 0 the order {0, 1} gives 1. This only places the request; Run_RoomIndex changes
    // when it is applied two lines on.
    Command_RoomGotoNext();
    EXPECT_EQ(g_PendingRoomRequest, 1);
    EXPECT_FALSE(ApplyPendingRoomRequest());
    EXPECT_EQ(Run_RoomIndex, 1);
    EXPECT_THROW(Command_RoomGotoNext(), RuntimeError);

    // Back to a room that is not persistent: built afresh, with its Create events again.
    g_roomLog.clear();
    // 0 is a real request here, for room 0; no request has its own value, ROOM_REQUEST_NONE.
    g_PendingRoomRequest = 0;
    ApplyPendingRoomRequest();
    g_PendingRoomRequest = 1;
    ApplyPendingRoomRequest();
    // A kept room would have logged only a RoomStart for 100003. The Create line, with x at 30 as
    // packed, shows that the instance was made again.
    EXPECT_NE(std::find(g_roomLog.begin(), g_roomLog.end(), "Create 100003 rm_second x=30"), g_roomLog.end());
    EXPECT_NE(FindInstanceById(100002), nullptr); // the keeper came along
    Game_End();
    // Run_Room is null after the end, so code that runs later must not rely on a current room.
    EXPECT_EQ(Run_Room, nullptr);
}

} // namespace

namespace {

// Calls a registered built-in by name with real arguments into result.
void CallBuiltin(const char* name, std::vector<double> numbers, RValue* result)
{
    // Built-ins are called by index, so the name is looked up first. A name that isn't registered
    // fails the test and returns from this helper, leaving result as the caller set it.
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
    // Sized in full before any address is taken: growing the vector inside the loop could move the
    // values and leave the pointers dangling.
    std::vector<RValue> values(numbers.size());
    std::vector<RValue*> pointers;
    for (size_t i = 0; i < numbers.size(); ++i) {
        RValue_MakeReal(&values[i], numbers[i]);
        pointers.push_back(&values[i]);
    }
    // Self and other are null, so this helper suits built-ins that work without an instance. The
    // arguments are plain reals and need no release afterwards.
    CallBuiltinByIndex(nullptr, nullptr, result, int(numbers.size()), id, pointers.data());
}

// Saved games: the rooms section on its own, then the whole stream through files and buffers.

// The bytes of a saved game written into a fresh buffer (alignment 1, as in a file).
std::vector<uint8_t> SavedGame()
{
    // The buffer starts at 64 bytes and grows as needed. The cursor marks the end of what was
    // written, so the copy stops there and leaves out the spare capacity.
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    EXPECT_TRUE(GameSave_Write(buffer));
    return std::vector<uint8_t>(buffer.m_data, buffer.m_data + buffer.m_cursor);
}

// Applies a saved game held in bytes; false when it was refused.
bool LoadSavedGame(std::vector<uint8_t> bytes)
{
    // bytes is taken by value, so the buffer reads from a copy of this call's own, which outlives
    // it, and a test can pass the same image many times.
    Buffer_Standard buffer(bytes.data(), int32_t(bytes.size()), BUFFER_FIXED, 1, false);
    return GameSave_Read(buffer);
}

// Copies the bytes instead of casting the pointer, since the offset may be unaligned: the search
// for the rooms section tries each byte position. The caller must make sure that four bytes are
// left from at onwards.
int32_t ReadS32At(const std::vector<uint8_t>& bytes, size_t at)
{
    int32_t value = 0;
    std::memcpy(&value, &bytes[at], sizeof value);
    return value;
}

// One global variable of the game, in slot order after any the data file made.
int32_t AddGlobal(const char* name)
{
    // Variable ids of named globals start at VARIABLE_ID_FIRST_NAMED, while Variable_SetGlobal and
    // Variable_GetGlobal take a slot counted from 0, hence the subtraction below. Adding a global
    // also changes the number of globals, which a saved game is checked against on loading.
    const int32_t id = Code_Variable_FindOrAddGlobal(name);
    Code_Variable_AddGlobalName(name, id);
    return id - VARIABLE_ID_FIRST_NAMED;
}

void SetGlobalReal(int32_t slot, double number)
{
    RValue value;
    RValue_MakeReal(&value, number);
    // ARRAY_INDEX_NONE addresses the variable as a whole, not an element of an array in it.
    Variable_SetGlobal(slot, ARRAY_INDEX_NONE, &value);
}

double GlobalReal(int32_t slot)
{
    RValue value;
    // The value is made undefined first so that the read has an initialised target. The number is
    // taken out before the value is released.
    RValue_MakeUndefined(&value);
    Variable_GetGlobal(slot, ARRAY_INDEX_NONE, &value);
    const double number = RValue_ToReal(&value);
    RValue_Free(&value);
    return number;
}

// Exercises the rooms section alone. RoomSave_Read fills a RestoredRooms without touching the
// game, and RoomSave_Install then swaps it in, which is why a section that fails to read can be
// dropped without loss.
TEST_F(RoomChanges, SavedRoomsAndInstancesComeBackAndAPersistentRoomKeepsItsState)
{
    ASSERT_TRUE(Start(true));
    Game_Start();
    g_roomToGo = 1;
    Frame();
    Frame(); // rm_second's recorder moves to x=31
    g_roomToGo = 0;
    Frame();
    // This pointer is good until the install below, which replaces the instances. From there on
    // the keeper is looked up again by its id.
    CInstance* keeper = FindInstanceById(100002);
    ASSERT_NE(keeper, nullptr);
    // The next lines set one value of each sort that an instance carries: a string variable, the
    // path record, an alarm and the image angle.
    RValue_MakeString(keeper->GetOrCreateSlot(100007), "gold");
    keeper->PathRecord().pathPosition = 0.5f;
    keeper->m_alarm[3] = 12;
    keeper->SetImageAngle(30.0f);
    Run_Room->m_views[2].viewX = 10.75f; // saved as a whole number
    Run_Room->m_views[2].cameraId = 5;

    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    RoomSave_Write(buffer);
    // A separate copy of the bytes, so that half of them can be read below while the buffer keeps
    // the full section.
    const std::vector<uint8_t> section(buffer.m_data, buffer.m_data + buffer.m_cursor);
    // Changed after the save on purpose: the old positions can then come back only from the saved
    // section.
    keeper->m_x = 500.0f;
    FindInstanceById(100001)->m_x = 600.0f;

    // A short section is refused and what it read is let go; the live rooms stay as they are.
    {
        // Half of the section ends somewhere inside the data, so the read has to notice that it
        // ran out of bytes and answer false.
        Buffer_Standard cut(const_cast<uint8_t*>(section.data()), int32_t(section.size() / 2), BUFFER_FIXED, 1, false);
        RestoredRooms rooms;
        Save_ClearReadFailure();
        EXPECT_FALSE(RoomSave_Read(cut, rooms));
    }
    EXPECT_EQ(FindInstanceById(100002), keeper);
    EXPECT_FLOAT_EQ(keeper->m_x, 500.0f);

    // The cursor still stands behind the section just written, and reading goes on from the
    // cursor.
    buffer.Seek(0, 0);
    RestoredRooms rooms;
    // The read of the short section failed, and that must not count against this one.
    Save_ClearReadFailure();
    ASSERT_TRUE(RoomSave_Read(buffer, rooms));
    EXPECT_EQ(FindInstanceById(100002), keeper) << "reading changes nothing live";
    // The second argument is the room that becomes current. Room 0 was current at the save.
    RoomSave_Install(rooms, 0);
    ASSERT_NE(Run_Room, nullptr);
    EXPECT_EQ(Run_Room, Room_LiveRooms()[0].get());
    ASSERT_NE(Room_LiveRooms()[1], nullptr);
    CInstance* restored = FindInstanceById(100002);
    ASSERT_NE(restored, nullptr);
    // The keeper started at 20, gained 1 in the one full frame spent in rm_second and was carried
    // back at 21; the 500 set after the save is gone. The recorder below reads 10 because rm_first
    // was built afresh on the return.
    EXPECT_FLOAT_EQ(restored->m_x, 21.0f);
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 10.0f);
    EXPECT_TRUE((restored->m_instanceFlags & INSTANCE_PERSISTENT) != 0);
    EXPECT_EQ(restored->m_alarm[3], 12);
    EXPECT_FLOAT_EQ(restored->m_imageAngle, 30.0f);
    // PathRecordIfAny doesn't create a record, so a record found here came from the saved data.
    ASSERT_NE(restored->PathRecordIfAny(), nullptr);
    EXPECT_FLOAT_EQ(restored->PathRecordIfAny()->pathPosition, 0.5f);
    EXPECT_STREQ(Convert_StringText(restored->GetOrCreateSlot(100007)), "gold");
    EXPECT_EQ(Run_Room->m_activeCount, 2);
    // 10.75 comes back as 10 and not 11: the fraction is cut off, not rounded.
    EXPECT_EQ(Run_Room->m_views[2].viewX, 10.0f);
    EXPECT_EQ(Run_Room->m_views[2].cameraId, 5);
    // The non-current room's instances stay out of the id index until it is entered.
    EXPECT_EQ(FindInstanceById(100003), nullptr);

    g_roomLog.clear();
    g_roomToGo = 1;
    Frame();
    // The last two log lines are the entry into rm_second. Two RoomStart lines and no Create show
    // that the restored room counts as already built, with its recorder still at x=31.
    const std::vector<std::string> entered(g_roomLog.end() - 2, g_roomLog.end());
    EXPECT_EQ(entered,
              (std::vector<std::string>{"RoomStart 100003 rm_second x=31", "RoomStart 100002 rm_second x=21"}));
    Game_End();
}

// Follows the collision index through a room start, a room change and a load, and each time checks
// both its consistency and the exact ids in it.
TEST_F(RoomChanges, TheSpatialIndexIsRebuiltAtRoomStartAndAfterALoad)
{
    ASSERT_TRUE(Start(false));
    // The recorder takes part in collisions; its child the keeper is only marked as a target by
    // a query, a mark each rebuild forgets.
    Object_Find(0)->m_flags |= OBJECT_IN_COLLISION_EVENTS;
    // An 8 by 8 sprite whose box runs from 0 to 7 with both ends included. It is given to the
    // recorder before Game_Start, so that the first build of the index already finds an instance
    // with an extent.
    auto* box = new CSprite();
    box->m_width = box->m_height = 8;
    box->m_frameCount = 1;
    box->m_bbox = SpriteBox{0, 0, 7, 7};
    Object_Find(0)->m_spriteIndex = Sprite_Add(box, "spr_box");
    // The mark is set before the start, so its absence two lines on shows that the rebuild cleared
    // it.
    Object_Find(1)->MarkCollisionTarget();
    Game_Start();
    EXPECT_EQ(Object_Find(1)->m_flags & OBJECT_COLLISION_TARGET, 0u);
    // An empty text means that the check found no difference.
    EXPECT_EQ(SpatialIndex_Mismatch(), "");
    // Only the recorder is listed. The keeper inherits its events, but the collision flag was set
    // on object 0 alone.
    EXPECT_EQ(SpatialIndex_Ids(), (std::vector<int32_t>{100001}));

    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    RoomSave_Write(buffer);
    g_roomToGo = 1;
    Frame();
    EXPECT_EQ(SpatialIndex_Mismatch(), "");
    // The index holds just the new room's recorder: 100001 went with rm_first, and the keeper was
    // carried over but still takes no part.
    EXPECT_EQ(SpatialIndex_Ids(), (std::vector<int32_t>{100003}));

    // Marked again so that the rebuild after the load is tested as well, not only the one at a
    // room start.
    Object_Find(1)->MarkCollisionTarget();
    buffer.Seek(0, 0);
    RestoredRooms rooms;
    Save_ClearReadFailure();
    ASSERT_TRUE(RoomSave_Read(buffer, rooms));
    RoomSave_Install(rooms, 0);
    EXPECT_EQ(Object_Find(1)->m_flags & OBJECT_COLLISION_TARGET, 0u);
    EXPECT_EQ(SpatialIndex_Mismatch(), "");
    EXPECT_EQ(SpatialIndex_Ids(), (std::vector<int32_t>{100001}));
    Game_End();
}

// Saves to a file, spoils every value it saved, then loads. The load has two steps:
// GameSave_QueueLoad accepts the request, and GameSave_ApplyPendingLoad carries it out where the
// next frame body would.
TEST_F(RoomChanges, GameSaveFileRestoresHeaderGlobalsAndRoomsAtTheNextFrameBody)
{
    ASSERT_TRUE(Start(true));
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("game_save_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "save");
    // The second directory is the one saves are written to, as the path opened below shows. The
    // slots directory isn't made here, so the save has to create it.
    LoadSave_SetDirectories(root.c_str(), (root / "save").c_str());
    Game_Start();
    // Added before the save, since a load raises an error when the number of globals differs from
    // the saved one.
    const int32_t gold = AddGlobal("save_test_gold");
    SetGlobalReal(gold, 250);
    // Starts from the current state and changes some fields, so the fields not named here keep
    // their values.
    SavedGlobalState state = GlobalVariables_SavedState();
    state.score = 1200;
    state.lives = 3;
    state.health = 42.5;
    state.captionScore = "Points: ";
    state.cursorSprite = 7;
    GlobalVariables_RestoreState(state);
    FindInstanceById(100001)->m_x = 77.0f;
    // A script's write always stores 0; a stored kind of another value can come only from a file.
    RoomVariables_SetTransitionKind(4);
    ASSERT_TRUE(GameSave_Save("slots/one.sav"));

    // The file is exactly the stream: it begins with the format number.
    std::vector<uint8_t> file;
    {
        std::FILE* stream = std::fopen((root / "save" / "slots" / "one.sav").c_str(), "rb");
        ASSERT_NE(stream, nullptr);
        // An int, because EOF has to differ from a byte of 0xFF.
        int c;
        while ((c = std::fgetc(stream)) != EOF) file.push_back(uint8_t(c));
        std::fclose(stream);
    }
    ASSERT_GE(file.size(), 8u);
    // The offsets follow the header of 4-byte numbers: format at 0, game id at 4, current room at
    // 8, pending request at 12, transition kind at 16.
    EXPECT_EQ(ReadS32At(file, 0), SAVE_GAME_FORMAT);
    EXPECT_EQ(ReadS32At(file, 4), int32_t(g_GeneralInfo.gameId));
    EXPECT_EQ(ReadS32At(file, 16), 4) << "the stored transition kind";
    // Writing the unchanged game again gives the same bytes, so the file has nothing added around
    // the stream and the stream depends only on the game's state.
    EXPECT_EQ(file, SavedGame());

    FindInstanceById(100001)->m_x = 600.0f;
    SetGlobalReal(gold, 1);
    GlobalVariables_RestoreState(SavedGlobalState{});
    RoomVariables_SetTransitionKind(0);
    ASSERT_TRUE(GameSave_QueueLoad("slots/one.sav"));
    EXPECT_FALSE(GameSave_QueueLoad("slots/one.sav")) << "a second load in the same frame is ignored";
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 600.0f) << "queued, not applied yet";
    EXPECT_TRUE(GameSave_ApplyPendingLoad());
    EXPECT_FALSE(GameSave_LoadPending());
    // The first call used up the queued load, so a second one finds nothing to do.
    EXPECT_FALSE(GameSave_ApplyPendingLoad());
    // Looked up again because the load replaces the instances; a pointer from before it must not
    // be used.
    ASSERT_NE(FindInstanceById(100001), nullptr);
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 77.0f);
    EXPECT_EQ(Run_RoomIndex, 0);
    EXPECT_EQ(GlobalReal(gold), 250);
    const SavedGlobalState loaded = GlobalVariables_SavedState();
    EXPECT_EQ(loaded.score, 1200);
    EXPECT_EQ(loaded.lives, 3);
    EXPECT_EQ(loaded.health, 42.5);
    EXPECT_EQ(loaded.captionScore, "Points: ");
    EXPECT_EQ(loaded.cursorSprite, 7);
    EXPECT_EQ(RoomVariables_TransitionKind(), 4);
    // The transition kind isn't reset by the fixture, so the test puts 0 back itself.
    RoomVariables_SetTransitionKind(0);

    EXPECT_FALSE(GameSave_QueueLoad("slots/missing.sav"));
    EXPECT_FALSE(GameSave_QueueLoad(nullptr));
    EXPECT_FALSE(GameSave_QueueLoad("../outside.sav")) << "names that climb out of the save area are refused";
    // A refused request leaves nothing queued, so the next frame body goes on as usual.
    EXPECT_FALSE(GameSave_LoadPending());
    LoadSave_SetDirectories("", "");
    std::filesystem::remove_all(root);
    Game_End();
}

// Saves into a script's buffer and loads from it, directly and through the built-ins, then takes
// the buffer away while a load is waiting.
TEST_F(RoomChanges, GameLoadBufferReadsFromTheStartAndLeavesTheBuffer)
{
    ASSERT_TRUE(Start(true));
    Game_Start();
    FindInstanceById(100001)->m_x = 31.0f;
    const int32_t index = CreateBuffer(16, BUFFER_GROW, 4);
    ASSERT_GE(index, 0);
    ASSERT_TRUE(GameSave_SaveBuffer(index));
    EXPECT_GT(GetIBuffer(index)->m_cursor, 0) << "the cursor stands after the saved game";
    FindInstanceById(100001)->m_x = 600.0f;

    ASSERT_TRUE(GameSave_QueueLoadBuffer(index));
    // One load can wait at a time; the second request is refused and the first one stands.
    EXPECT_FALSE(GameSave_QueueLoadBuffer(index));
    // Succeeds although the cursor stands behind the saved data, since the load reads from offset
    // 0.
    EXPECT_TRUE(GameSave_ApplyPendingLoad());
    ASSERT_NE(FindInstanceById(100001), nullptr);
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 31.0f);
    EXPECT_NE(GetIBuffer(index), nullptr) << "the script's buffer is not deleted by the load";

    // Through the built-ins: the result stays undefined.
    RValue result;
    RValue_MakeUndefined(&result);
    CallBuiltin("game_save_buffer", {double(index)}, &result);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    CallBuiltin("game_load_buffer", {double(index)}, &result);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(GameSave_LoadPending());
    EXPECT_TRUE(GameSave_ApplyPendingLoad());

    // A buffer deleted between queueing and the frame body loads nothing.
    ASSERT_TRUE(GameSave_QueueLoadBuffer(index));
    // Frees the table entry directly. The buffer_delete built-in would refuse while the queued
    // load holds the buffer.
    BufferTable_Free(index);
    FindInstanceById(100001)->m_x = 5.0f;
    EXPECT_FALSE(GameSave_ApplyPendingLoad());
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 5.0f);
    // The index now names no buffer, and both queueing and saving answer false instead of raising.
    EXPECT_FALSE(GameSave_QueueLoadBuffer(index));
    EXPECT_FALSE(GameSave_SaveBuffer(index));
    Game_End();
}

// Kept outside the test because the hook's lambda captures nothing and can reach only variables of
// this kind.
std::vector<std::string> s_debuggerEntries;

TEST_F(RoomChanges, AQueuedBufferLoadHoldsItsBufferAndTheDrawSwitchAndDebuggerEntriesTravel)
{
    ASSERT_TRUE(Start(true));
    Game_Start();
    s_debuggerEntries.clear();
    GameSave_Hooks().debuggerOutput = [](int32_t kind, const char* text) {
        s_debuggerEntries.push_back(std::to_string(kind) + " " + text);
    };
    g_Switches.debugMode = true;
    g_GeneralInfo.debugDisabled = 0;
    // Drawing is off during the save and on again before the load, so finding it off afterwards
    // proves that the value came from the saved game.
    Draw_SetDrawingEnabled(false);
    const int32_t index = CreateBuffer(16, BUFFER_GROW, 1);
    ASSERT_TRUE(GameSave_SaveBuffer(index));
    // The buffer is new and its cursor at 0, where a load would also start, so no warning is due.
    EXPECT_EQ(Debug().find("game_save_buffer writes at offset"), std::string::npos);
    Draw_SetDrawingEnabled(true);

    // buffer_delete waits for the queued load, and works again once it has run.
    ASSERT_TRUE(GameSave_QueueLoadBuffer(index));
    RValue result;
    RValue_MakeUndefined(&result);
    // Turns the outcome into text either way, so that a deletion that raises nothing fails with a
    // readable "(no error)".
    const std::string refused = [&] {
        try {
            CallBuiltin("buffer_delete", {double(index)}, &result);
        } catch (const RuntimeError& error) {
            return std::string(error.what());
        }
        return std::string("(no error)");
    }();
    EXPECT_EQ(refused, "Cannot delete buffer, it's in use by 1 others");
    EXPECT_TRUE(GameSave_ApplyPendingLoad());
    EXPECT_FALSE(Draw_DrawingEnabled()) << "the saved draw switch comes back";
    // Applying the load gave up its hold on the buffer, which is what lets the deletion on the
    // next line succeed.
    EXPECT_EQ(GetIBuffer(index)->m_refCount, 0);
    CallBuiltin("buffer_delete", {double(index)}, &result);
    EXPECT_EQ(GetIBuffer(index), nullptr);
    EXPECT_EQ(s_debuggerEntries, (std::vector<std::string>{"2 Save game", "2 Load game"}));

    // A save after other data warns with its offset; the run's reset drops a queued load's hold.
    const int32_t other = CreateBuffer(16, BUFFER_GROW, 1);
    // Four bytes move the cursor to 4, the offset named in the warning. The save is still made;
    // only a load from offset 0 would meet "head" first.
    GetIBuffer(other)->WriteBytes("head", 1, 4);
    ASSERT_TRUE(GameSave_SaveBuffer(other));
    EXPECT_NE(Debug().find("WARNING: game_save_buffer writes at offset 4, but game_load_buffer reads from "
                           "offset 0\n"),
              std::string::npos);
    ASSERT_TRUE(GameSave_QueueLoadBuffer(other));
    // Drops the queued load without running it. The hold has to go with it, or the buffer could
    // not be deleted in the next run.
    GameSave_Reset();
    EXPECT_FALSE(GameSave_LoadPending());
    EXPECT_EQ(GetIBuffer(other)->m_refCount, 0);
    // The switch, the hook and the draw state are shared by the whole process, so they are put
    // back for the tests that follow.
    g_Switches.debugMode = false;
    GameSave_Hooks().debuggerOutput = nullptr;
    Draw_SetDrawingEnabled(true);
    Game_End();
}

// The position is 11 at the save and 99 at the end of the step. The load waits for the next frame
// body, so the rest of the step runs on undisturbed and is then undone by the load.
TEST_F(RoomChanges, ASaveAndALoadInOneStepBringBackWhatTheStepHadReachedAtTheSave)
{
    ASSERT_TRUE(Start(true));
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("game_step_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    LoadSave_SetDirectories(root.c_str(), root.c_str());
    Game_Start();
    FindInstanceById(100001)->m_x = 11.0f;
    ASSERT_TRUE(GameSave_Save("step.sav"));
    ASSERT_TRUE(GameSave_QueueLoad("step.sav"));
    FindInstanceById(100001)->m_x = 99.0f; // the rest of the step
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 99.0f);
    EXPECT_TRUE(GameSave_ApplyPendingLoad()); // the next frame body
    ASSERT_NE(FindInstanceById(100001), nullptr);
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 11.0f);
    Game_End();
    LoadSave_SetDirectories("", "");
    std::filesystem::remove_all(root);
}

// Damages a good saved game in many ways and loads each result into the same running game. Since
// nothing is set up again between cases, a change that one of them let through would also show in
// the cases after it.
TEST_F(RoomChanges, DamagedSavedGamesAreRefusedBeforeAnythingChanges)
{
    ASSERT_TRUE(Start(true));
    Game_Start();
    g_roomToGo = 1;
    Frame();
    g_roomToGo = 0;
    Frame(); // rm_second is persistent: two live rooms
    const int32_t gold = AddGlobal("save_damage_gold");
    SetGlobalReal(gold, 9);
    RValue_MakeString(FindInstanceById(100001)->GetOrCreateSlot(100007), "kept");
    const std::vector<uint8_t> image = SavedGame();
    // This load succeeds and so replaces the instances, which is why the pointer compared later is
    // fetched after it.
    ASSERT_TRUE(LoadSavedGame(image)) << "the undamaged stream loads";

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {{"empty", {}}, {"format only", {image.begin(), image.begin() + 4}}};
    // The cuts fall in different parts of the stream. The last one lacks a single byte, so even
    // damage at the very end has to be found before anything is installed.
    for (size_t cut : {image.size() / 4, image.size() / 2, image.size() * 3 / 4, image.size() - 9, image.size() - 1})
        cases.push_back({"cut short", {image.begin(), image.begin() + long(cut)}});
    cases.push_back({"another format", image});
    // Flips the lowest bit of the first byte, which belongs to the format number.
    cases.back().bytes[0] ^= 0x01;
    // This section closes the stream: a 4-byte tag, a 4-byte count and kVirtualKeyRecords records
    // of 44 bytes. Its tag therefore starts 8 + 44 * kVirtualKeyRecords bytes before the end.
    cases.push_back({"virtual keys of another format", image});
    // The section's tag stands before its count and its records.
    cases.back().bytes[image.size() - 8 - size_t(kVirtualKeyRecords) * 44] ^= 0x01;
    // The header: format, game id, current room, pending request (4 bytes each).
    const auto poked = [&image](size_t at, int32_t value) {
        // Works on a copy, so each case holds exactly one kind of damage.
        std::vector<uint8_t> bytes = image;
        std::memcpy(&bytes[at], &value, sizeof value);
        return bytes;
    };
    // Offset 8 is the current room. The stream holds rooms 0 and 1, so 5 has no saved room to make
    // current.
    cases.push_back({"a current room the saved game does not hold", poked(8, 5)});
    cases.push_back({"a negative current room", poked(8, -1)});
    cases.push_back({"a request for a room that does not exist", poked(12, 12345)});
    cases.push_back({"an unknown request code", poked(12, -300)});
    cases.push_back({"room count beyond the data", image});
    {
        // The rooms section follows the empty camera table, which ends 4 bytes before it: find
        // it as the first s32 equal to the live-room count followed by the id counter.
        std::vector<uint8_t>& bytes = cases.back().bytes;
        // The section has no fixed offset, so each byte position is tried, starting behind the
        // format number. Asking for the room count and the id counter side by side makes a chance
        // match unlikely, as a lone 2 could stand in many places.
        for (size_t at = 4; at + 8 <= bytes.size(); ++at) {
            if (ReadS32At(bytes, at) == int32_t(Room_LiveRooms().size()) &&
                ReadS32At(bytes, at + 4) == int32_t(g_InstanceIdCounter)) {
                // 2147483632 rooms can't fit in the data left. The count has to be refused before
                // it is used to reserve memory or to loop.
                const int32_t huge = 0x7FFFFFF0;
                std::memcpy(&bytes[at], &huge, sizeof huge);
                break;
            }
        }
    }

    // From here on the live game differs from the image in its position, its global and its
    // virtual key, so a load that was applied in part would show.
    CInstance* live = FindInstanceById(100001);
    live->m_x = 123.0f;
    SetGlobalReal(gold, 10);
    // The call answers 1 for the first key, which is then found at index 0. The image was saved
    // before this key existed, so restoring its virtual keys would wipe it.
    ASSERT_EQ(IO_AddVirtualKey(1, 2, 3, 4, 65), 1);
    CRoom* const current = Run_Room;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadSavedGame(c.bytes));
        EXPECT_EQ(Run_Room, current);
        // Compares the pointer and not just the id: an instance rebuilt under the same id would
        // fail here.
        EXPECT_EQ(FindInstanceById(100001), live);
        EXPECT_FLOAT_EQ(live->m_x, 123.0f);
        EXPECT_EQ(GlobalReal(gold), 10);
        EXPECT_EQ(Run_Room->m_activeCount, 2);
        EXPECT_EQ(IO_GetVirtualKey(0)->flags, kVirtualKeyInUse);
    }
    // The string is checked through the old pointer, which the loop has shown to be still the live
    // instance.
    EXPECT_EQ(std::string(Convert_StringText(live->GetOrCreateSlot(100007))), "kept");
    Game_End();
}

TEST_F(RoomChanges, AChangedNumberOfGlobalsRaisesAndChangesNothing)
{
    ASSERT_TRUE(Start(false));
    Game_Start();
    const std::vector<uint8_t> image = SavedGame();
    // The image was saved with one global fewer, so the count in it no longer matches the game.
    AddGlobal("save_format_added");
    FindInstanceById(100001)->m_x = 44.0f;
    // Written out instead of using EXPECT_THROW, because the text of the error is checked too.
    try {
        LoadSavedGame(image);
        ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(), "Save game format has changed");
    }
    // The position set after the save is still there, so the error was raised before any instance
    // was replaced.
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 44.0f);
    Game_End();
}

TEST_F(RoomChanges, ARoomWithPhysicsIsNotSaved)
{
    ASSERT_TRUE(Start(false));
    Game_Start();
    // The flag alone makes the save refuse; the test sets up no physics world. It is taken back
    // before Game_End so that the room ends as it started.
    Run_Room->m_physicsWorldEnabled = true;
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    EXPECT_THROW(GameSave_Write(buffer), RuntimeError);
    EXPECT_EQ(buffer.m_cursor, 0) << "nothing written";
    {
        // Inside this scope the same error is noted instead of thrown: the write answers false and
        // Seen() tells that an error was raised.
        ErrorSuppressionScope quiet;
        EXPECT_FALSE(GameSave_Write(buffer));
        EXPECT_TRUE(quiet.Seen());
    }
    EXPECT_EQ(buffer.m_cursor, 0);
    Run_Room->m_physicsWorldEnabled = false;
    Game_End();
}

// Runs without Game_Start: these built-ins work on the room's definition, so there need be no
// current room.
TEST_F(RoomChanges, ViewportAndCameraBuiltinsWriteTheRoomDefinition)
{
    ASSERT_TRUE(Start(false));
    RValue result;
    RValue_MakeUndefined(&result);
    // The first two arguments are the room and the view. The other five are the values that
    // room_get_viewport gives back below, in the same order.
    CallBuiltin("room_set_viewport", {0, 3, 1, 10, 20, 300, 200}, &result);
    CallBuiltin("room_set_camera", {0, 3, 42}, &result);
    CallBuiltin("room_set_camera", {0, 8, 7}, &result); // index 8 and above are ignored
    CallBuiltin("room_get_camera", {0, 3}, &result);
    EXPECT_EQ(result.val, 42.0);
    CallBuiltin("room_get_camera", {0, 8}, &result);
    // A view index of 8 reads as -1, like the room index 99 below, and neither raises an error.
    EXPECT_EQ(result.val, -1.0);
    CallBuiltin("room_get_camera", {99, 0}, &result);
    EXPECT_EQ(result.val, -1.0);
    CallBuiltin("room_get_viewport", {0, 3}, &result);
    ASSERT_EQ(result.Kind(), VALUE_ARRAY);
    ASSERT_EQ(result.pArray->m_length, 5);
    const double expected[] = {1, 10, 20, 300, 200};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(result.pArray->m_items[i].val, expected[i]) << i;
    // The result holds an array here, unlike the plain numbers before it, so it has to be
    // released.
    RValue_Free(&result);
}

} // namespace

namespace {

// Reads a built-in variable with no instance, so it suits global ones only. A name or index that
// can't be read fails the test at the EXPECT.
double ReadGlobal(const char* name, int32_t index = 0)
{
    RValue value;
    RValue_MakeUndefined(&value);
    EXPECT_TRUE(GetBuiltinVariable(nullptr, FindBuiltinVariable(name), index, &value)) << name;
    const double number = RValue_ToReal(&value);
    RValue_Free(&value);
    return number;
}

// Writes index 0 only. An error raised by the variable's setter passes through to the caller,
// which the room_speed check relies on.
void WriteGlobal(const char* name, double number)
{
    RValue value;
    RValue_MakeReal(&value, number);
    SetBuiltinVariable(nullptr, FindBuiltinVariable(name), 0, &value);
}

TEST_F(RoomChanges, RoomGlobalsReadAndWriteTheCurrentRoom)
{
    ASSERT_TRUE(Start(false));
    EXPECT_EQ(ReadGlobal("instance_count"), -1); // no room yet
    EXPECT_EQ(ReadGlobal("room_width"), -1);
    Game_Start();
    struct Case {
        const char* name;
        int32_t index;
        double expected;
    };
    // instance_id has entries for the two instances, and index 2 lies past them and reads -4.
    // room_last is 1, the last entry of the room order.
    const Case reads[] = {
        {"room", 0, 0},           {"room_first", 0, 0},       {"room_last", 0, 1},
        {"instance_count", 0, 2}, {"instance_id", 1, 100002}, {"instance_id", 2, -4},
        {"room_width", 0, 640},   {"room_persistent", 0, 0},  {"transition_steps", 0, 0},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadGlobal(c.name, c.index), c.expected);
    }
    // Sizes are rounded to the nearest whole number: 99.6 becomes 100, and 7.6 for the view port
    // below becomes 8.
    WriteGlobal("room_width", 99.6);
    EXPECT_EQ(Run_Room->m_width, 100);
    // Both spellings reach the same value, written through one and read through the other.
    WriteGlobal("background_colour", 255);
    EXPECT_EQ(ReadGlobal("background_color"), 255);
    WriteGlobal("transition_kind", 3);
    EXPECT_EQ(ReadGlobal("transition_kind"), 0);
    WriteGlobal("background_x", 12.5); // record 0
    // Index 9 reads back what was written to record 0.
    EXPECT_EQ(ReadGlobal("background_x", 9), 12.5);
    EXPECT_EQ(ReadGlobal("background_width"), 0);
    EXPECT_EQ(ReadGlobal("view_wview", 3), 640);
    WriteGlobal("view_xport", 7.6);
    EXPECT_EQ(Run_Room->m_views[0].portX, 8);
    EXPECT_THROW(WriteGlobal("room_speed", 0.4), RuntimeError);
    // Writing room only places a request, as room_goto does; the change itself waits for the
    // request to be applied.
    WriteGlobal("room", 1);
    EXPECT_EQ(g_PendingRoomRequest, 1);
    Game_End();
}

TEST_F(RoomChanges, LivesAndHealthRaiseTheirEventOnceWhenTheyRunOut)
{
    PackGame game = Game(false);
    // These two events are added for this test alone, before packing. The keeper inherits them
    // from object 0, so each event runs once per instance, twice in all.
    game.objects[0].events.push_back({EVENT_OTHER, 6, uint32_t(IndexOf("twl_Object_obj_recorder_NoMoreLives_0"))});
    game.objects[0].events.push_back({EVENT_OTHER, 9, uint32_t(IndexOf("twl_Object_obj_recorder_NoMoreHealth_0"))});
    ASSERT_TRUE(Load(Pack_Build(game, m_manifest)) && PrepareGame());
    Game_Start();
    const int instances = Run_Room->m_activeCount;
    ASSERT_EQ(instances, 2);
    // The counters are globals of the scripts and must start at 0, because the table gives running
    // totals.
    g_noMoreLivesRuns = g_noMoreHealthRuns = 0;
    struct Case {
        const char* name;
        double value;
        int livesRuns; // events so far, per instance
        int healthRuns;
    };
    // The rows form one sequence, each starting from the value the row before it left, so they
    // can't be reordered. An event is due when a value goes from above 0 to 0 or less. Lives are
    // whole numbers, so 0.4 counts as 0, while health keeps its fraction and 1e-9 is enough to be
    // above 0 again.
    const Case steps[] = {
        {"lives", -1, 0, 0},                         // -1 to -1: it was never 1 or more
        {"lives", 1, 0, 0},     {"lives", 0, 1, 0},  // 1 to 0: once
        {"lives", 0, 1, 0},                          // 0 to 0: not again
        {"lives", 2, 1, 0},     {"lives", -3, 2, 0}, // 2 to -3
        {"lives", 0.4, 2, 0},                        // nearest: 0, already out
        {"health", 0.5, 2, 0},  {"health", 0, 2, 1}, // above 0 to 0
        {"health", -5, 2, 1},                        // 0 to -5: not again
        {"health", 1e-9, 2, 1}, {"health", -1e-9, 2, 2},
    };
    for (const Case& c : steps) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.value));
        WriteGlobal(c.name, c.value);
        // Both counters are checked after every write, so a change to lives that raised the health
        // event, or the reverse, is caught. After lives goes from 1 to 0 the first total is 1 * 2
        // = 2.
        EXPECT_EQ(g_noMoreLivesRuns, c.livesRuns * instances);
        EXPECT_EQ(g_noMoreHealthRuns, c.healthRuns * instances);
    }
    Game_End();
}

TEST_F(RoomChanges, ARestartKeepsScoreLivesAndHealth)
{
    ASSERT_TRUE(Start(false));
    Game_Start();
    SavedGlobalState state;
    state.score = 40;
    state.lives = 2;
    state.health = 12.5;
    state.captionLives = "Lives: ";
    // Restores the state directly, without the writes to lives and health that could raise their
    // events.
    GlobalVariables_RestoreState(state);
    g_PendingRoomRequest = ROOM_REQUEST_RESTART;
    // False means that the game goes on: unlike the game's end, a restart is complete when this
    // call returns.
    EXPECT_FALSE(ApplyPendingRoomRequest());
    const SavedGlobalState after = GlobalVariables_SavedState();
    EXPECT_EQ(after.score, 40);
    EXPECT_EQ(after.lives, 2);
    EXPECT_EQ(after.health, 12.5);
    EXPECT_EQ(after.captionLives, "Lives: ");
    Game_End();
}

// A restart draws from the render state the game was prepared with, not from the defaults and
// not from what the game set since: a state set before the preparation comes back, one a script
// set goes.
TEST_F(RoomChanges, ARestartGoesBackToThePreparedRenderState)
{
    // Loading and preparing are separate here, unlike in Start(), because a render state has to be
    // set between them.
    ASSERT_TRUE(Load(Pack_Build(Game(false), m_manifest)));
    // A fresh manager: each game an earlier test prepared pushed a state, and at a full stack the
    // preparation's push would be lost.
    g_RenderStateManager = RenderStateManager{};
    g_RenderStateManager.SetRenderState(eRS_AlphaTestEnable, 1);
    ASSERT_TRUE(PrepareGame());
    Game_Start();
    // Stands for what a script does during play: one state that was set before the preparation is
    // changed, and one that was left at its default.
    g_RenderStateManager.SetRenderState(eRS_AlphaTestEnable, 0);
    g_RenderStateManager.SetRenderState(eRS_CullMode, 3);
    g_PendingRoomRequest = ROOM_REQUEST_RESTART;
    EXPECT_FALSE(ApplyPendingRoomRequest());
    EXPECT_EQ(g_RenderStateManager.GetRenderState(eRS_AlphaTestEnable), 1u);
    // Cull mode wasn't set before the preparation, so a new manager's default is the value
    // expected back.
    EXPECT_EQ(g_RenderStateManager.GetRenderState(eRS_CullMode), RenderStateManager().GetRenderState(eRS_CullMode));
    Game_End();
    // Leaves later tests a manager with neither the states nor the stack entries of this one.
    g_RenderStateManager = RenderStateManager{};
}

TEST_F(RoomChanges, AGameDescribedInGameJsonLoadsAndPlays)
{
    const char* text = R"({
        "name": "described",
        "objects": [{"name": "obj_recorder",
                     "events": [{"type": 0, "code": "twl_Object_obj_recorder_Create_0"},
                                {"type": 7, "subtype": 4, "code": "twl_Object_obj_recorder_RoomStart_0"}]}],
        "rooms": [{"name": "rm_described", "width": 320, "height": 200, "persistent": true,
                   "instances": [{"x": 12, "y": 8, "objectIndex": 0, "id": 100001},
                                 {"x": 40, "y": 8, "objectIndex": 0, "id": 100002}]}]
    })";
    PackGame game;
    std::string error;
    ASSERT_TRUE(GameDescription_Parse(text, &game, &error)) << error;
    // Parsing keeps the code names as text; this second step turns them into manifest indexes and
    // must run before packing.
    ASSERT_TRUE(GameDescription_ResolveCode(&game, m_manifest, &error)) << error;
    // The description names no room order, so it is set by hand.
    game.general.roomOrder = {0};
    ASSERT_TRUE(Load(Pack_Build(game, m_manifest)) && PrepareGame());
    Game_Start();
    ASSERT_NE(Run_Room, nullptr);
    EXPECT_EQ(Run_Room->m_width, 320);
    EXPECT_TRUE(Run_Room->m_persistent);
    // Just the two described events are logged, with no PreCreate or GameStart. Both Create lines
    // come before the first RoomStart, so all instances exist when the room starts.
    const std::vector<std::string> expected = {"Create 100001 rm_described x=12", "Create 100002 rm_described x=40",
                                               "RoomStart 100001 rm_described x=12",
                                               "RoomStart 100002 rm_described x=40"};
    EXPECT_EQ(g_roomLog, expected);
    Game_End();
}

} // namespace
