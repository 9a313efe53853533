// Cameras through a packed game's life: the rooms' cameras made at load, copied for each live
// room and dropped at its end unless the room is persistent, and saved games that carry the
// table (or are refused whole when its section is damaged).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "core/Error.h"
#include "layer/Camera.h"
#include "layer/CameraBuiltins.h"
#include "layer/CameraManager.h"
#include "lib/Buffer.h"
#include "runner/builtins/GameSave.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Room.h"
#include "runner/world/RoomChange.h"
#include "runner/world/RoomList.h"
#include "runner/world/ScriptContext.h"

namespace {

// Builds a visible view record whose follow value is an object index, -1 for none. Borders and
// speeds stay as RoomViewRecord sets them, and a test below relies on that for its border of 32.
RoomViewRecord View(int32_t x, int32_t y, int32_t width, int32_t height, int32_t follow = -1)
{
    RoomViewRecord view;
    view.visible = true;
    view.viewX = x;
    view.viewY = y;
    view.viewWidth = width;
    view.viewHeight = height;
    view.objectToFollow = follow;
    return view;
}

class CameraRooms : public LoaderTest {
protected:
    // The base fixture is set up before the camera functions are registered, and TearDown runs the
    // other way round, with the game ended before the base is taken down.
    void SetUp() override
    {
        LoaderTest::SetUp();
        RegisterCameraFunctions();
    }

    void TearDown() override
    {
        // This runs for tests that only prepared the game as well as for those that started it, so
        // Game_End has to cope with both.
        Game_End();
        LoaderTest::TearDown();
    }

    static CCameraManager& Cameras() { return CameraManager_Get(); }

    // rm_plain: one view following obj_walker; rm_kept (persistent): two views; rm_dark: views
    // off, the packer's eight unused view records. Camera mode unless majorVersion says not.
    bool Start(int32_t majorVersion = 2)
    {
        // Loads and prepares the game but doesn't start it, so a test can look at the definitions'
        // cameras before a room is live. Game_Start then enters rm_plain, the first in the room
        // order.
        PackGame game;
        game.general.name = "cameras";
        game.general.majorVersion = majorVersion;
        game.general.roomOrder = {0, 1, 2};
        PackObject walker;
        walker.name = "obj_walker";
        game.objects = {walker};
        PackRoom plain;
        plain.name = "rm_plain";
        plain.viewsEnabled = true;
        plain.views = {View(0, 0, 320, 240, 0)};
        // The walker stands at 400, 300 as object 0 with instance id 100001, an id the saved game
        // test uses as a camera target.
        plain.instances = {{400, 300, 0, 100001}};
        PackRoom kept;
        kept.name = "rm_kept";
        kept.persistent = true;
        kept.viewsEnabled = true;
        kept.views = {View(10, 20, 160, 120), View(0, 0, 640, 480)};
        PackRoom dark;
        dark.name = "rm_dark";
        game.rooms = {plain, kept, dark};
        return Load(Pack_Build(game, {})) && PrepareGame();
    }

    // Reads the live room, so it needs a current room and a view from 0 to 7. The id belongs to
    // the room's own copy and not to the definition's camera.
    static int32_t ViewCamera(int32_t view) { return Run_Room->m_views[size_t(view)].cameraId; }

    // Returns the bytes up to the cursor, which is where writing stopped. The 64 is just a
    // starting size, since the buffer grows.
    static std::vector<uint8_t> SavedGame()
    {
        Buffer_Standard buffer(64, BUFFER_GROW, 1);
        EXPECT_TRUE(GameSave_Write(buffer));
        return {buffer.m_data, buffer.m_data + buffer.m_cursor};
    }

    // Takes its own copy of the bytes, so the buffer has writable storage that lives through the
    // read and the caller's saved game stays as it was.
    static bool LoadSavedGame(std::vector<uint8_t> bytes)
    {
        Buffer_Standard buffer(bytes.data(), int32_t(bytes.size()), BUFFER_FIXED, 1, false);
        return GameSave_Read(buffer);
    }
};

// Slots follow load order: 0 for the default camera, 1 for rm_plain's single view, 2 and 3 for
// rm_kept, then 4 to 11 for the eight records of rm_dark. Unused records get cameras as well, and
// only a view without a record is left at -1.
TEST_F(CameraRooms, TheDefaultCameraAndTheDefinitionsCamerasTakeTheFirstSlots)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Cameras().DefaultCameraId(), 0);
    EXPECT_EQ(Room_GetByIndex(0)->m_views[0].cameraId, 1);
    EXPECT_EQ(Room_GetByIndex(0)->m_views[1].cameraId, -1) << "a view with no record has no camera";
    EXPECT_EQ(Room_GetByIndex(1)->m_views[0].cameraId, 2);
    EXPECT_EQ(Room_GetByIndex(1)->m_views[1].cameraId, 3);
    for (int32_t view = 0; view < 8; ++view) EXPECT_EQ(Room_GetByIndex(2)->m_views[size_t(view)].cameraId, 4 + view);
    // The reusable floor is the last slot filled at load. Slot 11 is still taken, so the rooms'
    // copies land above it.
    EXPECT_EQ(Cameras().FirstReusableSlot(), 11);
    const CCamera* plain = Cameras().GetCamera(1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetViewWidth(), 320.0f);
    // Before a room is live the target is the object index from the record, here 0 for obj_walker.
    EXPECT_EQ(plain->GetTarget(), 0);
    EXPECT_EQ(plain->GetBorderX(), 32.0f);
    EXPECT_FALSE(plain->IsRoomCopy());
}

TEST_F(CameraRooms, APersistentRoomsCopiesServeItsNextVisitAndOtherRoomsCopiesGo)
{
    ASSERT_TRUE(Start());
    Game_Start();
    ASSERT_EQ(Run_RoomIndex, 0);
    const int32_t plainCopy = ViewCamera(0);
    EXPECT_GE(plainCopy, 11);
    ASSERT_NE(Cameras().GetCamera(plainCopy), nullptr);
    EXPECT_TRUE(Cameras().GetCamera(plainCopy)->IsRoomCopy());
    EXPECT_EQ(ViewCamera(1), -1);
    EXPECT_TRUE(Cameras().HasScriptInstance());
    EXPECT_EQ(ScriptContext_Get(SCRIPT_CONTEXT_CAMERA), static_cast<PTObjectBase*>(Cameras().ScriptInstance()));

    // The serial is taken because an id can't tell the old camera from a new one in the same slot.
    // After the switch the id is the same again, and only the serial shows that the copy was
    // replaced.
    const uint64_t plainSerial = Cameras().GetCamera(plainCopy)->Serial();

    // The room being left gives up its copies before the next room makes its own, which is why
    // rm_kept's first view gets the slot that rm_plain's copy held.
    SwitchRoom(1);
    EXPECT_FALSE(Cameras().IsSame(plainCopy, plainSerial)) << "rm_plain is not persistent";
    EXPECT_EQ(ViewCamera(0), plainCopy) << "its slot is the first empty one again";
    const int32_t keptFirst = ViewCamera(0);
    const int32_t keptSecond = ViewCamera(1);
    ASSERT_NE(Cameras().GetCamera(keptFirst), nullptr);
    EXPECT_EQ(Cameras().GetCamera(keptSecond)->GetViewWidth(), 640.0f);
    // The definition's x is 10, so finding 77 on the next visit proves that the copy was kept and
    // not made afresh.
    Cameras().GetCamera(keptFirst)->SetViewX(77);

    SwitchRoom(0);
    EXPECT_NE(Cameras().GetCamera(keptFirst), nullptr) << "rm_kept is persistent";
    EXPECT_TRUE(Cameras().GetCamera(keptFirst)->IsKept());
    // The kept copies still hold their slots, so rm_plain's new copy has to go elsewhere.
    EXPECT_NE(ViewCamera(0), keptFirst);

    SwitchRoom(1);
    EXPECT_EQ(ViewCamera(0), keptFirst);
    EXPECT_EQ(Cameras().GetCamera(keptFirst)->GetViewX(), 77.0f) << "the same camera, as it was left";
    // Entry 1 belongs to view 0 and has to point at the kept camera again on the return visit.
    EXPECT_EQ(Cameras().ViewCameraEntry(1), Cameras().GetCamera(keptFirst));

    // Views off: the default camera stays the one the views-off frame draws through.
    SwitchRoom(2);
    EXPECT_FALSE(Run_Room->m_viewsEnabled);
    ASSERT_NE(Cameras().GetCamera(Cameras().DefaultCameraId()), nullptr);
    EXPECT_EQ(Cameras().ViewCameraEntry(0), Cameras().GetCamera(0));
}

// Persistence lasts only as long as the game. The kept copy survives the switch to rm_plain but
// not Game_End, while slot 2, the definition camera it was copied from, stays for the next start.
TEST_F(CameraRooms, TheGamesEndDropsEveryRoomsCopies)
{
    ASSERT_TRUE(Start());
    Game_Start();
    SwitchRoom(1);
    const int32_t kept = ViewCamera(0);
    SwitchRoom(0);
    ASSERT_NE(Cameras().GetCamera(kept), nullptr);
    Game_End();
    EXPECT_EQ(Cameras().GetCamera(kept), nullptr);
    EXPECT_NE(Cameras().GetCamera(2), nullptr) << "the definitions keep theirs";
    // After a restart rm_kept must get a camera again, although the one its earlier visit used is
    // gone.
    Game_Start();
    SwitchRoom(1);
    EXPECT_NE(ViewCamera(0), -1);
}

// A duplicated room is a definition, so its cameras mustn't carry the mark that room end looks
// for. Otherwise the first room change would destroy them and leave the new definition with dead
// ids.
TEST_F(CameraRooms, ACopiedDefinitionKeepsCopiesOfItsOwnForGood)
{
    ASSERT_TRUE(Start());
    Game_Start();
    const int32_t copy = Room_Duplicate(1);
    ASSERT_GE(copy, 0);
    const int32_t camera = Room_GetByIndex(copy)->m_views[0].cameraId;
    ASSERT_NE(Cameras().GetCamera(camera), nullptr);
    // Two switches run two room ends while the duplicate isn't live, which gives a wrongly marked
    // camera the chance to be dropped.
    SwitchRoom(2);
    SwitchRoom(0);
    EXPECT_NE(Cameras().GetCamera(camera), nullptr) << "no room end takes a definition's camera";
    SwitchRoom(copy);
    ASSERT_NE(Cameras().GetCamera(ViewCamera(0)), nullptr);
    // The live copy has the width 160 of rm_kept's first view, so the size came through both the
    // duplication and the copy made on entry.
    EXPECT_EQ(Cameras().GetCamera(ViewCamera(0))->GetViewWidth(), 160.0f);
}

// With major version 1 neither the default camera nor the view cameras are made, so the default id
// and the view's id are both -1 and no script instance appears at room start.
TEST_F(CameraRooms, OlderGamesMakeNoCamerasAndTheirViewsNone)
{
    ASSERT_TRUE(Start(1));
    Game_Start();
    EXPECT_EQ(Cameras().DefaultCameraId(), -1);
    EXPECT_EQ(Cameras().GetCamera(0), nullptr);
    EXPECT_EQ(ViewCamera(0), -1);
    EXPECT_FALSE(Cameras().HasScriptInstance());
}

TEST_F(CameraRooms, ASavedGameBringsBackTheCamerasItsViewsName)
{
    ASSERT_TRUE(Start());
    Game_Start();
    SwitchRoom(1);
    const int32_t first = ViewCamera(0);
    const int32_t second = ViewCamera(1);
    Cameras().GetCamera(first)->SetViewX(55);
    Cameras().GetCamera(first)->SetTarget(100001);
    const std::vector<uint8_t> saved = SavedGame();

    // One camera is changed and the other destroyed after saving, so the load has to overwrite a
    // live camera and also bring back a missing one under its old id.
    Cameras().GetCamera(first)->SetViewX(-5);
    Cameras().DestroyCamera(second);
    ASSERT_TRUE(LoadSavedGame(saved));
    ASSERT_EQ(Run_RoomIndex, 1);
    EXPECT_EQ(ViewCamera(0), first);
    ASSERT_NE(Cameras().GetCamera(first), nullptr);
    EXPECT_EQ(Cameras().GetCamera(first)->GetViewX(), 55.0f);
    EXPECT_EQ(Cameras().GetCamera(first)->GetTarget(), 100001);
    ASSERT_NE(Cameras().GetCamera(second), nullptr) << "the destroyed camera is back";
    EXPECT_EQ(Cameras().GetCamera(second)->GetViewWidth(), 640.0f);
    // Comparing all the bytes also covers state that the getters above don't read.
    EXPECT_EQ(SavedGame(), saved) << "saved again, the same game";
}

// A load has to check the camera section before it changes the running game. A refusal halfway
// through would leave saved values mixed with live ones.
TEST_F(CameraRooms, ASavedGameWithADamagedCameraSectionIsRefusedWhole)
{
    ASSERT_TRUE(Start());
    Game_Start();
    SwitchRoom(1);
    const int32_t first = ViewCamera(0);
    const std::vector<uint8_t> saved = SavedGame();
    // The camera section is the table as it stands, somewhere after the header and globals.
    Buffer_Standard section(64, BUFFER_GROW, 1);
    // Nothing changes the table between the save and this call, so the same bytes must occur in
    // the saved game. Searching for them spares the test from knowing the sizes of the parts
    // before the section.
    Cameras().Serialise(&section);
    const auto found = std::search(saved.begin(), saved.end(), section.m_data, section.m_data + section.m_cursor);
    ASSERT_NE(found, saved.end());
    const size_t at = size_t(found - saved.begin());
    // Returns a copy with one 4-byte value overwritten. Offset 0 of the section is the slot count,
    // 4 the flag of slot 0, and 8 the id in the first record, since slot 0 holds the default
    // camera.
    const auto poked = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> bytes = saved;
        std::memcpy(&bytes[at + offset], &value, 4);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The first record runs from offset 8 to 456, so a cut at 200 falls among its matrices. An id
    // is out of range once it reaches the count, and the huge one would also overflow if 16 were
    // added to it.
    const Case cases[] = {
        {"a count past the data", poked(0, 0x7FFFFFF0)},
        {"an id past the count", poked(8, Cameras().Capacity() + 3)},
        {"an id of 2^31 - 10", poked(8, INT32_MAX - 9)},
        {"cut inside the section", {saved.begin(), saved.begin() + long(at + 200)}},
    };
    // The saved x is 10, so the -5 set here would be lost if a refused load had installed even
    // part of its table. The cases share this live state, and damage done by one would show in the
    // next.
    Cameras().GetCamera(first)->SetViewX(-5);
    const int32_t capacity = Cameras().Capacity();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadSavedGame(c.bytes));
        EXPECT_EQ(Cameras().Capacity(), capacity);
        ASSERT_NE(Cameras().GetCamera(first), nullptr);
        EXPECT_EQ(Cameras().GetCamera(first)->GetViewX(), -5.0f);
        EXPECT_EQ(ViewCamera(0), first);
    }
}

} // namespace
