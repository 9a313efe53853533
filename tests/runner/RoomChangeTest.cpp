// Room changes: a packed two-room game whose recorder object logs every event it gets, driven
// through game start, frames, room changes, restart and game end. The game step is not built
// yet: the driver dispatches Begin Step and Step as a frame does and applies the room request
// after them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "RoomScripts.h"
#include "core/BuiltinVariables.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/IBuffer.h"
#include "lib/Buffer.h"
#include "runner/Event.h"
#include "runner/GameSave.h"
#include "runner/EventDispatch.h"
#include "runner/Instance.h"
#include "runner/InstanceVariables.h"
#include "runner/InstanceIdIndex.h"
#include "runner/Room.h"
#include "runner/RoomChange.h"
#include "runner/RoomBuiltins.h"
#include "runner/RoomList.h"
#include "runner/RoomRequest.h"
#include "runner/RoomSave.h"
#include "runner/GlobalVariables.h"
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

namespace {

// A growable little-endian byte buffer with the interface's typed reads and writes.
class TestBuffer : public IBuffer {
public:
    int Write(int dataType, const RValue* value) override
    {
        const double number = value->kind == VALUE_REAL ? value->val : 0.0;
        switch (dataType) {
        case BUFFER_S32: return Put(int32_t(number));
        case BUFFER_U32: return Put(uint32_t(number));
        case BUFFER_F32: return Put(float(number));
        case BUFFER_F64: return Put(number);
        case BUFFER_STRING: {
            const char* text = Convert_StringText(value);
            const std::string copy = text != nullptr ? text : "";
            m_bytes.insert(m_bytes.end(), copy.begin(), copy.end());
            m_bytes.push_back(0);
            return 0;
        }
        default: return -2;
        }
    }

    int Read(int dataType, RValue* value) override
    {
        RValue_MakeReal(value, -3);
        switch (dataType) {
        case BUFFER_S32: return Take<int32_t>([&](int32_t v) { RValue_MakeInt32(value, v); });
        case BUFFER_U32: return Take<uint32_t>([&](uint32_t v) { RValue_MakeInt64(value, v); });
        case BUFFER_F32: return Take<float>([&](float v) { RValue_MakeReal(value, v); });
        case BUFFER_F64: return Take<double>([&](double v) { RValue_MakeReal(value, v); });
        case BUFFER_STRING: {
            size_t end = m_at;
            while (end < m_bytes.size() && m_bytes[end] != 0) ++end;
            if (end >= m_bytes.size()) return -1;
            RValue_MakeString(value, std::string(m_bytes.begin() + long(m_at), m_bytes.begin() + long(end)).c_str());
            m_at = end + 1;
            return 0;
        }
        default: return -2;
        }
    }

    char* ReadString() override { return nullptr; }
    int64_t BytesLeft() const override { return int64_t(m_bytes.size() - m_at); }

    void Rewind() { m_at = 0; }
    void Truncate(size_t size) { m_bytes.resize(size); }
    size_t Size() const { return m_bytes.size(); }

private:
    template <class T>
    int Put(T value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof value);
        return 0;
    }

    template <class T, class F>
    int Take(F make)
    {
        if (m_at + sizeof(T) > m_bytes.size()) return -1;
        T value;
        std::memcpy(&value, &m_bytes[m_at], sizeof value);
        m_at += sizeof value;
        make(value);
        return 0;
    }

    std::vector<uint8_t> m_bytes;
    size_t m_at = 0;
};

TEST_F(RoomChanges, SavedRoomsAndInstancesComeBackAndAPersistentRoomKeepsItsState)
{
    ASSERT_TRUE(Start(true));
    Game_Start();
    g_roomToGo = 1;
    Frame();
    Frame(); // rm_second's recorder moves to x=31
    g_roomToGo = 0;
    Frame();
    CInstance* keeper = FindInstanceById(100002);
    ASSERT_NE(keeper, nullptr);
    RValue_MakeString(keeper->GetOrCreateSlot(100007), "gold");
    keeper->PathRecord().pathPosition = 0.5f;
    keeper->m_alarm[3] = 12;
    keeper->SetImageAngle(30.0f);

    TestBuffer buffer;
    RoomSave_Write(buffer);
    keeper->m_x = 500.0f;
    FindInstanceById(100001)->m_x = 600.0f;

    buffer.Rewind();
    ASSERT_TRUE(RoomSave_Read(buffer));
    ASSERT_NE(Run_Room, nullptr);
    EXPECT_EQ(Run_Room, Room_LiveRooms()[0].get());
    ASSERT_NE(Room_LiveRooms()[1], nullptr);
    CInstance* restored = FindInstanceById(100002);
    ASSERT_NE(restored, nullptr);
    EXPECT_FLOAT_EQ(restored->m_x, 21.0f);
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 10.0f);
    EXPECT_TRUE((restored->m_instanceFlags & INSTANCE_PERSISTENT) != 0);
    EXPECT_EQ(restored->m_alarm[3], 12);
    EXPECT_FLOAT_EQ(restored->m_imageAngle, 30.0f);
    ASSERT_NE(restored->PathRecordIfAny(), nullptr);
    EXPECT_FLOAT_EQ(restored->PathRecordIfAny()->pathPosition, 0.5f);
    EXPECT_STREQ(Convert_StringText(restored->GetOrCreateSlot(100007)), "gold");
    EXPECT_EQ(Run_Room->m_activeCount, 2);
    // The non-current room's instances stay out of the id index until it is entered.
    EXPECT_EQ(FindInstanceById(100003), nullptr);

    g_roomLog.clear();
    g_roomToGo = 1;
    Frame();
    const std::vector<std::string> entered(g_roomLog.end() - 2, g_roomLog.end());
    EXPECT_EQ(entered, (std::vector<std::string>{"RoomStart 100003 rm_second x=31", "RoomStart 100002 rm_second x=21"}));

    // A short buffer is refused at the first read past its data.
    TestBuffer cut;
    RoomSave_Write(cut);
    cut.Truncate(cut.Size() / 2);
    EXPECT_FALSE(RoomSave_Read(cut));
    Game_End();
}

TEST_F(RoomChanges, GameSaveFileRoundTripsAndADamagedFileIsRefused)
{
    ASSERT_TRUE(Start(true));
    Game_Start();
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "game_save_test";
    std::filesystem::create_directories(directory);
    const std::string path = (directory / "slot.sav").string();
    FindInstanceById(100001)->m_x = 77.0f;
    ASSERT_TRUE(GameSave_Write(path.c_str()));
    FindInstanceById(100001)->m_x = 600.0f;

    ASSERT_TRUE(GameSave_QueueLoad(path.c_str()));
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 600.0f); // queued, not applied yet
    EXPECT_TRUE(GameSave_ApplyPendingLoad());
    EXPECT_FALSE(GameSave_LoadPending());
    ASSERT_NE(FindInstanceById(100001), nullptr);
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 77.0f);
    EXPECT_EQ(Run_RoomIndex, 0);

    // Damaged images: each is refused and nothing is queued.
    std::vector<uint8_t> image;
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        int c;
        while ((c = std::fgetc(file)) != EOF) image.push_back(uint8_t(c));
        std::fclose(file);
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
    };
    std::vector<Case> cases = {{"empty", {}}, {"header only", {image.begin(), image.begin() + 16}}};
    cases.push_back({"truncated", {image.begin(), image.end() - 3}});
    cases.push_back({"flipped byte", image});
    cases.back().image[image.size() / 2] ^= 0x40;
    cases.push_back({"bad magic", image});
    cases.back().image[0] = 'X';
    cases.push_back({"longer than its size", image});
    cases.back().image.push_back(0);
    std::vector<uint8_t> payload;
    EXPECT_TRUE(GameSave_CheckImage(image, &payload));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(GameSave_CheckImage(c.image, &payload));
    }
    const std::string damaged = (directory / "damaged.sav").string();
    {
        std::FILE* file = std::fopen(damaged.c_str(), "wb");
        std::fwrite(image.data(), 1, image.size() - 3, file);
        std::fclose(file);
    }
    FindInstanceById(100001)->m_x = 5.0f;
    EXPECT_FALSE(GameSave_QueueLoad(damaged.c_str()));
    EXPECT_FALSE(GameSave_QueueLoad((directory / "missing.sav").string().c_str()));
    EXPECT_FALSE(GameSave_ApplyPendingLoad());
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 5.0f);
    std::filesystem::remove_all(directory);
    Game_End();
}

// Calls a registered built-in by name with real arguments into result.
void CallBuiltin(const char* name, std::vector<double> numbers, RValue* result)
{
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
    std::vector<RValue> values(numbers.size());
    std::vector<RValue*> pointers;
    for (size_t i = 0; i < numbers.size(); ++i) {
        RValue_MakeReal(&values[i], numbers[i]);
        pointers.push_back(&values[i]);
    }
    CallBuiltinByIndex(nullptr, nullptr, result, int(numbers.size()), id, pointers.data());
}

TEST_F(RoomChanges, ViewportAndCameraBuiltinsWriteTheRoomDefinition)
{
    ASSERT_TRUE(Start(false));
    RValue result;
    RValue_MakeUndefined(&result);
    CallBuiltin("room_set_viewport", {0, 3, 1, 10, 20, 300, 200}, &result);
    CallBuiltin("room_set_camera", {0, 3, 42}, &result);
    CallBuiltin("room_set_camera", {0, 8, 7}, &result); // index 8 and above are ignored
    CallBuiltin("room_get_camera", {0, 3}, &result);
    EXPECT_EQ(result.val, 42.0);
    CallBuiltin("room_get_camera", {0, 8}, &result);
    EXPECT_EQ(result.val, -1.0);
    CallBuiltin("room_get_camera", {99, 0}, &result);
    EXPECT_EQ(result.val, -1.0);
    CallBuiltin("room_get_viewport", {0, 3}, &result);
    ASSERT_EQ(result.Kind(), VALUE_ARRAY);
    ASSERT_EQ(result.pArray->m_length, 5);
    const double expected[] = {1, 10, 20, 300, 200};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(result.pArray->m_items[i].val, expected[i]) << i;
    RValue_Free(&result);
}

TEST_F(RoomChanges, GameSaveBufferRoundTripsAndADamagedBufferIsRefused)
{
    ASSERT_TRUE(Start(true));
    Game_Start();
    FindInstanceById(100001)->m_x = 31.0f;
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    ASSERT_TRUE(GameSave_WriteBuffer(&buffer));
    FindInstanceById(100001)->m_x = 600.0f;

    ASSERT_TRUE(GameSave_QueueLoadBuffer(&buffer));
    EXPECT_TRUE(GameSave_ApplyPendingLoad());
    ASSERT_NE(FindInstanceById(100001), nullptr);
    EXPECT_FLOAT_EQ(FindInstanceById(100001)->m_x, 31.0f);

    buffer.m_data[buffer.m_usedSize / 2] ^= 0x40;
    EXPECT_FALSE(GameSave_QueueLoadBuffer(&buffer));
    EXPECT_FALSE(GameSave_LoadPending());
    Game_End();
}

} // namespace

namespace {

double ReadGlobal(const char* name, int32_t index = 0)
{
    RValue value;
    RValue_MakeUndefined(&value);
    EXPECT_TRUE(GetBuiltinVariable(nullptr, FindBuiltinVariable(name), index, &value)) << name;
    const double number = RValue_ToReal(&value);
    RValue_Free(&value);
    return number;
}

void WriteGlobal(const char* name, double number)
{
    RValue value;
    RValue_MakeReal(&value, number);
    SetBuiltinVariable(nullptr, FindBuiltinVariable(name), 0, &value);
}

TEST_F(RoomChanges, RoomGlobalsReadAndWriteTheCurrentRoom)
{
    ASSERT_TRUE(Start(false));
    // Other tests empty the variable table under the start-up's registration guard.
    BuiltinVariables_Free();
    InstanceVariables_Register();
    GlobalVariables_Register();
    EXPECT_EQ(ReadGlobal("instance_count"), -1); // no room yet
    EXPECT_EQ(ReadGlobal("room_width"), -1);
    Game_Start();
    struct Case {
        const char* name;
        int32_t index;
        double expected;
    };
    const Case reads[] = {
        {"room", 0, 0},          {"room_first", 0, 0},        {"room_last", 0, 1},
        {"instance_count", 0, 2}, {"instance_id", 1, 100002}, {"instance_id", 2, -4},
        {"room_width", 0, 640},  {"room_persistent", 0, 0},   {"transition_steps", 0, 0},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadGlobal(c.name, c.index), c.expected);
    }
    WriteGlobal("room_width", 99.6);
    EXPECT_EQ(Run_Room->m_width, 100);
    WriteGlobal("background_colour", 255);
    EXPECT_EQ(ReadGlobal("background_color"), 255);
    WriteGlobal("transition_kind", 3);
    EXPECT_EQ(ReadGlobal("transition_kind"), 0);
    WriteGlobal("background_x", 12.5); // record 0
    EXPECT_EQ(ReadGlobal("background_x", 9), 12.5);
    EXPECT_EQ(ReadGlobal("background_width"), 0);
    EXPECT_EQ(ReadGlobal("view_wview", 3), 640);
    WriteGlobal("view_xport", 7.6);
    EXPECT_EQ(Run_Room->m_views[0].portX, 8);
    EXPECT_THROW(WriteGlobal("room_speed", 0.4), RuntimeError);
    WriteGlobal("room", 1);
    EXPECT_EQ(g_PendingRoomRequest, 1);
    Game_End();
    BuiltinVariables_Free();
}

} // namespace
