// Rooms: the rooms chunk through the packer and back, the room table and its order, the
// instance lists of a live room, and a live room built from its definition.

#include "RoomWriter.h"
#include "WorldTestSupport.h"
#include "layer/Camera.h"
#include "layer/CameraManager.h"
#include "runner/world/RoomList.h"

namespace {

// Fills in just the two texts, so "rm_end" gets the caption "rm_end caption"; everything else
// keeps the defaults of PackRoom, which some tests check after loading.
PackRoom Described(const std::string& name)
{
    PackRoom room;
    room.name = name;
    room.caption = name + " caption";
    return room;
}

// Packs rooms into an in-memory data file and loads them through the real chunk reader, so that a
// test sees what survives the whole trip.
class Rooms : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The image built here is given rooms only, so the presence of a code chunk has to be
        // declared by hand.
        Code_SetCodeChunkPresent(true);
    }

    // Leaves the packed bytes in m_image and returns the loader's verdict. The version numbers are
    // set before ROOM_Load because the loader's result depends on them: with format 5 the physics
    // settings are dropped, with the default 15 they are kept.
    bool LoadRooms(const std::vector<PackRoom>& rooms, uint8_t formatVersion = 15)
    {
        DataFileWriter file;
        Pack_WriteRooms(file, rooms);
        m_image = file.Finish();
        g_GeneralInfo.formatVersion = formatVersion;
        g_GeneralInfo.majorVersion = 2;
        DataReader chunk = World_ChunkOf(m_image, "ROOM");
        return ROOM_Load(chunk);
    }

    // Outlives the load, so a test can copy the good bytes and damage the copy.
    std::vector<uint8_t> m_image;
};

// Gives nearly every field a value of its own, so that two swapped fields show up as a mismatch.
// The middle room is absent, which checks that later rooms keep their index.
TEST_F(Rooms, ChunkRoundTripsEveryFieldAndLeavesHoles)
{
    PackRoom full = Described("rm_lanes");
    full.width = 1024;
    full.height = 768;
    full.speed = 60;
    full.persistent = true;
    full.backgroundColour = 0x123456;
    full.showBackgroundColour = false;
    full.creationCode = 7;
    full.viewsEnabled = true;
    full.clearWindowBeforeViews = true;
    full.clearDisplayBuffer = false;
    full.physicsWorld = true;
    full.gravityX = 9.8f;
    full.gravityY = -3.5f;
    full.pixelsToMetres = 0.25f;
    full.backgrounds.resize(8);
    // Slot 3 of 8 is filled, to prove that position in the list is kept. Read in order, 5 is the
    // image index, 10 the x and -3 the vertical speed.
    full.backgrounds[3] = {true, true, 5, 10, 20, false, true, 2, -3, false};
    full.views.resize(8);
    // Four groups follow the visible flag: view rectangle 1, 2, 300, 200; port rectangle 4, 5,
    // 600, 400; borders 16, 8 and speeds 3, 4. The last 2 is the object to follow.
    full.views[1] = {true, 1, 2, 300, 200, 4, 5, 600, 400, 16, 8, 3, 4, 2};
    // The fifth value is the creation code and the last the pre-create code, both as code indexes;
    // the second entry has -1 in both places, for no code.
    full.instances = {{10, 20, 0, 100001, 3, 2.0f, 0.5f, 0.25f, 2, 0x80FF0000u, 45.0f, 4},
                      {30, 40, -1, 100002, -1, 1.0f, 1.0f, 1.0f, 0, 0xFFFFFFFFu, 0.0f, -1}};
    full.tiles = {{1, 2, 3, 4, 5, 6, 7, 1000, 10000001, 2.0f, 3.0f, 0x7F00FF00u}};
    PackRoom absent;
    absent.present = false;
    ASSERT_TRUE(LoadRooms({full, absent, Described("rm_end")}));

    // The array size counts the hole and Room_Count does not: three slots, two rooms.
    EXPECT_EQ(Room_GetArraySize(), 3);
    EXPECT_EQ(Room_Count(), 2);
    EXPECT_FALSE(Room_Exists(1));
    // A hole and an index past the end give the same placeholder name, not a null pointer.
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    EXPECT_STREQ(Room_GetName(3), "<undefined>");
    EXPECT_STREQ(Room_GetName(2), "rm_end");
    EXPECT_EQ(Room_FindByName("rm_end"), 2);
    // The lookup is case-sensitive.
    EXPECT_EQ(Room_FindByName("RM_END"), -1);

    const CRoom* room = Room_GetByIndex(0);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->m_name, "rm_lanes");
    EXPECT_EQ(room->m_caption, "rm_lanes caption");
    EXPECT_EQ(room->m_width, 1024);
    EXPECT_EQ(room->m_height, 768);
    EXPECT_EQ(room->m_speed, 60);
    EXPECT_TRUE(room->m_persistent);
    EXPECT_EQ(room->m_backgroundColour, 0x123456u);
    EXPECT_FALSE(room->m_showBackgroundColour);
    EXPECT_NE(room->m_creationCode, nullptr);
    EXPECT_EQ(room->m_creationCode->m_index, 7);
    EXPECT_TRUE(room->m_viewsEnabled);
    EXPECT_TRUE(room->m_clearWindowBeforeViews);
    EXPECT_FALSE(room->m_clearDisplayBuffer);
    EXPECT_TRUE(room->m_physicsWorldEnabled);
    EXPECT_EQ(room->m_gravityX, 9); // truncated
    // Truncation goes toward zero: -3.5 becomes -3, where rounding down would give -4.
    EXPECT_EQ(room->m_gravityY, -3);
    EXPECT_FLOAT_EQ(room->m_pixelsToMetres, 0.25f);
    const RoomBackground& background = room->m_backgrounds[3];
    EXPECT_TRUE(background.visible && background.foreground && !background.tileHorizontally);
    EXPECT_EQ(background.index, 5);
    EXPECT_FLOAT_EQ(background.x, 10.0f);
    EXPECT_FLOAT_EQ(background.vspeed, -3.0f);
    // The packed background names no blend colour, so it loads as white.
    EXPECT_EQ(background.blend, 0xFFFFFFu);
    const RoomView& view = room->m_views[1];
    EXPECT_TRUE(view.visible);
    EXPECT_FLOAT_EQ(view.viewWidth, 300.0f);
    EXPECT_EQ(view.portHeight, 400);
    EXPECT_EQ(view.vborder, 8);
    EXPECT_EQ(view.objectToFollow, 2);
    EXPECT_FALSE(room->m_views[0].visible);
    // In the camera mode every view record, shown or not, gets a camera made from it, in view
    // order (no default camera here: only the rooms chunk is read).
    for (int32_t slot = 0; slot < 8; ++slot) EXPECT_EQ(room->m_views[size_t(slot)].cameraId, slot);
    // The camera takes over the view rectangle, borders, speeds and target of its record; the port
    // rectangle stays with the view.
    const CCamera* camera = CameraManager_Get().GetCamera(view.cameraId);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetViewX(), 1.0f);
    EXPECT_EQ(camera->GetViewY(), 2.0f);
    EXPECT_EQ(camera->GetViewWidth(), 300.0f);
    EXPECT_EQ(camera->GetViewHeight(), 200.0f);
    EXPECT_EQ(camera->GetBorderX(), 16.0f);
    EXPECT_EQ(camera->GetBorderY(), 8.0f);
    EXPECT_EQ(camera->GetSpeedX(), 3.0f);
    EXPECT_EQ(camera->GetSpeedY(), 4.0f);
    EXPECT_EQ(camera->GetTarget(), 2);
    EXPECT_FALSE(camera->IsRoomCopy());

    ASSERT_NE(room->m_record, nullptr);
    ASSERT_EQ(room->m_record->instances.size(), 2u);
    const RoomInstanceRecord& entry = room->m_record->instances[0];
    EXPECT_EQ(entry.id, 100001);
    EXPECT_EQ(entry.colour, 0x80FF0000u);
    EXPECT_FLOAT_EQ(entry.rotation, 45.0f);
    // Code indexes became slots of the room code table.
    ASSERT_NE(Code_GetByIndex(entry.creationCode), nullptr);
    EXPECT_EQ(Code_GetByIndex(entry.creationCode)->m_index, 3);
    EXPECT_EQ(Code_GetByIndex(entry.preCreateCode)->m_index, 4);
    // The packed -1 still goes through the table lookup, which answers null for it.
    EXPECT_EQ(Code_GetByIndex(room->m_record->instances[1].creationCode), nullptr);
    ASSERT_EQ(room->m_record->tiles.size(), 1u);
    EXPECT_EQ(room->m_record->tiles[0].depth, 1000);
    EXPECT_EQ(room->m_record->tiles[0].colour, 0x7F00FF00u);

    const CRoom* plain = Room_GetByIndex(2);
    EXPECT_FALSE(plain->m_record->hasInstanceList); // count 0 counts as no list
    EXPECT_EQ(plain->m_creationCode, nullptr);
    EXPECT_TRUE(plain->m_clearDisplayBuffer);
}

// Format 5 is one short of the version that carries physics, so the packed settings must read as
// off and zero. A room has eight background and eight view slots; the lists here hold ten and
// nine, and slot 7, the last that fits, must still load correctly.
TEST_F(Rooms, PhysicsSettingsNeedFormatSixAndExtraSlotsAreIgnored)
{
    PackRoom room = Described("rm");
    room.physicsWorld = true;
    room.gravityX = 4.0f;
    room.backgrounds.resize(10);
    room.backgrounds[7].index = 7;
    room.backgrounds[9].index = 9;
    room.views.resize(9);
    room.views[7].portX = 77;
    ASSERT_TRUE(LoadRooms({room}, 5));
    const CRoom* loaded = Room_GetByIndex(0);
    EXPECT_FALSE(loaded->m_physicsWorldEnabled);
    EXPECT_EQ(loaded->m_gravityX, 0);
    EXPECT_EQ(loaded->m_backgrounds[7].index, 7);
    EXPECT_EQ(loaded->m_views[7].portX, 77);
}

// A load that fails must leave the rooms of the previous load untouched. Each case damages one
// 32-bit value of a good image and loads it again.
TEST_F(Rooms, MalformedChunksFailAndKeepTheTable)
{
    ASSERT_TRUE(LoadRooms({Described("rm_kept")}));
    struct Case {
        const char* name;
        size_t at; // byte of the ROOM data to overwrite
        uint32_t value;
    };
    // With a single room, the count is at byte 0, its record offset at 4 and the record itself at
    // 8, so the background list offset is at 8 + 40 = 48. The last case sums to 8 + 96 + 4 + 352 =
    // 460. These positions follow the packer's layout and must move with it.
    const Case cases[] = {
        {"room count past the chunk", 0, 1000000},
        {"record offset outside the image", 4, 0xFFFFFF00u},
        {"background list outside the image", 8 + 40, 0xFFFFFF00u},
        {"view entry count past the image", 8 + 96 + 4 + 8 * 44, 0x40000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that a failure comes from this damage and not from an
        // earlier one.
        std::vector<uint8_t> image = m_image;
        // Used just to find where the chunk starts in the image; the load gets its own reader,
        // made after the bytes are changed.
        DataReader probe = World_ChunkOf(image, "ROOM");
        std::memcpy(&image[probe.Begin() + c.at], &c.value, 4);
        DataReader chunk = World_ChunkOf(image, "ROOM");
        EXPECT_FALSE(ROOM_Load(chunk));
        EXPECT_STREQ(Room_GetName(0), "rm_kept");
    }
}

TEST_F(Rooms, OrderWalksAndRoomsMadeAtRunTime)
{
    ASSERT_TRUE(LoadRooms({Described("a"), Described("b"), Described("c")}));
    // The play order is separate from the table index: the walk goes 2, 0, 1, and -1 marks either
    // end.
    Room_LoadOrder({2, 0, 1});
    EXPECT_EQ(Room_GetFirstInOrder(), 2);
    EXPECT_EQ(Room_GetLastInOrder(), 1);
    EXPECT_EQ(Room_GetNextInOrder(2), 0);
    EXPECT_EQ(Room_GetNextInOrder(1), -1);
    EXPECT_EQ(Room_GetPreviousInOrder(0), 2);
    EXPECT_EQ(Room_GetPreviousInOrder(2), -1);

    // A new room takes the next index after the loaded 0 to 2, and its name is built from that
    // index.
    EXPECT_EQ(Room_Add(), 3);
    EXPECT_STREQ(Room_GetName(3), "__newroom3");
    EXPECT_EQ(Room_Add(), 4);
    // Room 4 exists by now, yet room 3 has no successor: rooms added at run time do not join the
    // play order.
    EXPECT_EQ(Room_GetNextInOrder(3), -1);
    EXPECT_EQ(Room_GetByIndex(3)->m_record->speed, 30);

    // Added before the copy is made, so both rooms start with one record and the later addition
    // shows whether they share a list.
    Room_GetByIndex(0)->AddInstanceRecord(5.0f, 6.0f, 0);
    EXPECT_EQ(Room_Duplicate(0), 5);
    EXPECT_STREQ(Room_GetName(5), "__newroom5");
    EXPECT_EQ(Room_Duplicate(9), -1);
    // The copy's records are its own.
    Room_GetByIndex(5)->AddInstanceRecord(1.0f, 1.0f, 0);
    EXPECT_EQ(Room_GetByIndex(0)->m_record->instances.size(), 1u);
    EXPECT_EQ(Room_GetByIndex(5)->m_record->instances.size(), 2u);

    // The target comes first: room 1 takes over the contents of room 0 but keeps its own name.
    // Unlike Room_Duplicate, this shares the record itself, so a change to the record through one
    // room is seen through the other.
    EXPECT_TRUE(Room_Assign(1, 0));
    EXPECT_FALSE(Room_Assign(1, 7));
    EXPECT_STREQ(Room_GetName(1), "b");
    EXPECT_EQ(Room_GetByIndex(1)->m_record, Room_GetByIndex(0)->m_record);
}

// The active list runs from the lowest depth to the highest, and equal depths keep the order in
// which they were inserted.
TEST_F(Rooms, ActiveListKeepsDepthOrderAndArrivalOrderWithinADepth)
{
    AddObject(0);
    struct Case {
        int32_t id;
        float depth;
    };
    const Case arrivals[] = {{1, 10.0f}, {2, 0.0f}, {3, 10.0f}, {4, -5.0f}, {5, 0.0f}};
    std::vector<CInstance*> made;
    for (const Case& c : arrivals) {
        auto* instance = new CInstance(0.0f, 0.0f, c.id, 0, true);
        // Must come before the insertion, which picks the place in the list from this value.
        instance->m_depth = c.depth;
        m_room.InsertInstanceByDepth(instance);
        made.push_back(instance);
    }
    std::vector<int32_t> order;
    for (CInstance* at = m_room.m_activeFirst; at != nullptr; at = at->m_roomNext) order.push_back(at->m_id);
    // Depth -5 gives 4, depth 0 gives 2 then 5, and depth 10 gives 1 then 3.
    EXPECT_EQ(order, (std::vector<int32_t>{4, 2, 5, 1, 3}));
    EXPECT_EQ(m_room.m_activeCount, 5);

    // Deactivation goes to the tail of the other list, in active-list order; reactivation
    // goes back by depth.
    made[1]->Deactivate();
    // An id is its position in made plus one, so ids 2 and 4 leave. Id 2 asked first but 4 heads
    // the other list, because the move happens in Run_ProcessActivations and not in Deactivate.
    made[3]->Deactivate();
    Run_ProcessActivations(&m_room);
    EXPECT_EQ(m_room.m_deactivatedFirst->m_id, 4);
    EXPECT_EQ(m_room.m_deactivatedLast->m_id, 2);
    EXPECT_EQ(m_room.m_activeCount, 3);
    made[1]->Activate();
    Run_ProcessActivations(&m_room);
    order.clear();
    for (CInstance* at = m_room.m_activeFirst; at != nullptr; at = at->m_roomNext) order.push_back(at->m_id);
    EXPECT_EQ(order, (std::vector<int32_t>{5, 2, 1, 3})); // after the equal depth already there
    EXPECT_EQ(m_room.m_deactivatedCount, 1);

    // Id 1 is active and id 4 deactivated, so one call has to clear both lists: four active become
    // three, and one deactivated becomes none.
    Room_MarkDestroyed(made[0]);
    Room_MarkDestroyed(made[3]);
    m_room.RemoveDestroyedInstances(false);
    EXPECT_EQ(m_room.m_activeCount, 3);
    EXPECT_EQ(m_room.m_deactivatedFirst, nullptr);
    // Deletes all five, including the two just removed: with false, RemoveDestroyedInstances
    // unlinks instances and leaves the deleting to the caller.
    for (CInstance* instance : made) delete instance;
}

// Builds a live room from a loaded definition that mixes a packed instance, one without an object
// and one added at run time. The one without an object must be skipped.
TEST_F(Rooms, LiveRoomMakesTheRecordsInstancesAndAddedEntriesRunNoOtherCode)
{
    CObject& object = AddObject(0);
    object.m_depth = 3;
    PackRoom room = Described("rm");
    room.instances = {{10, 20, 0, 100001, 3, 2.0f, 0.5f, 0.25f, 2, 0x80FF0000u, 45.0f, 4},
                      {0, 0, -1, 100002, -1, 1.0f, 1.0f, 1.0f, 0, 0xFFFFFFFFu, 0.0f, -1}};
    room.tiles = {{0, 0, -1, 0, 0, 8, 8, 10, 1}, {0, 0, -1, 0, 0, 8, 8, 30, 2}, {0, 0, -1, 0, 0, 8, 8, 20, 3}};
    ASSERT_TRUE(LoadRooms({room}));
    // Set to the highest id in the records, so the added entry gets 100003 and cannot clash with a
    // packed one.
    g_InstanceIdCounter = 100002;
    const int32_t added = Room_GetByIndex(0)->AddInstanceRecord(7.9f, 8.2f, 0);
    EXPECT_EQ(added, 100003);

    CRoom live;
    // The live room must be the current one while its instances are made and looked up.
    Run_Room = &live;
    live.InstantiateFromTemplate(Room_GetByIndex(0), false, true);
    // 100002 is missing because its object index is -1.
    EXPECT_EQ(live.m_createdIds, (std::vector<int32_t>{100001, 100003}));
    CInstance* first = FindInstanceById(100001);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->m_x, 10.0f);
    EXPECT_FLOAT_EQ(first->m_imageXScale, 2.0f);
    EXPECT_FLOAT_EQ(first->m_imageIndex, 2.0f);
    // The packed colour 0x80FF0000 is split: the low 24 bits are the blend, and the top byte, 0x80
    // = 128, becomes an alpha of 128 / 255, about 0.5.
    EXPECT_EQ(first->m_imageBlend, 0xFF0000u);
    EXPECT_NEAR(first->m_imageAlpha, 128.0f / 255.0f, 1e-6);
    // Depth is not in the instance record; it comes from the object.
    EXPECT_FLOAT_EQ(first->m_depth, 3.0f);
    ASSERT_NE(first->m_creationCode, nullptr);
    EXPECT_EQ(first->m_creationCode->m_index, 3);
    CInstance* second = FindInstanceById(100003);
    ASSERT_NE(second, nullptr);
    // The record keeps whole numbers, so 7.9 was cut to 7.
    EXPECT_FLOAT_EQ(second->m_x, 7.0f);
    EXPECT_EQ(second->m_creationCode, nullptr);
    EXPECT_EQ(second->m_preCreateCode, nullptr);
    ASSERT_EQ(live.m_tiles.size(), 3u);
    // Tiles sort from the highest depth down, the reverse of instances: depths 10, 30 and 20 for
    // ids 1, 2 and 3 give the order 2, 3, 1.
    live.SortTilesByDepth();
    EXPECT_EQ(live.m_tiles[0].id, 2);
    EXPECT_EQ(live.m_tiles[2].id, 1);

    // Resetting must also take the instances out of the id lookup, not just off the room's list.
    live.Reset();
    EXPECT_EQ(live.m_activeFirst, nullptr);
    EXPECT_EQ(FindInstanceById(100001), nullptr);
    // live is a local, so the global must stop pointing at it before the test returns.
    Run_Room = &m_room;
}

} // namespace
