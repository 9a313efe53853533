// Particle systems: the slot table, each system's layer element in the current room, the
// depth-change queue, clearing, and systems carried across a room change by layer name or depth.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "runner/world/Room.h"
#include "sim/ParticleSystem.h"

namespace {

// Checks how particle systems hold on to their place in a room: each has an element on some layer,
// found again through Run_Room, the current room shared by the fixture and the code under test.
// Cases make a system, change its layer or depth, and look at the room's layers and elements.
// ChangeRoom plays a room change in its required order: detach while the old room is current,
// switch, then attach. Reset empties the global tables between cases, and must run before rooms
// are replaced.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        // A case may end in the second room or in none, so a live room is made current before the
        // systems are cleared.
        Run_Room = firstRoom.get();
        Reset();
    }
    void Reset()
    {
        // The systems go first, while their room is still current. Run_Room is then set to null so
        // that it does not point at a room the fixture is about to destroy.
        Particle_ClearAll();
        Run_Room = nullptr;
        LayerBuiltins_Reset();
        Layers_Reset();
    }
    // Room end of the current room, then the start of next.
    void ChangeRoom(CRoom& next)
    {
        ParticleSystem_DetachFromRoom();
        Run_Room = &next;
        ParticleSystem_AttachToRoom();
    }
    // Fresh rooms for a case of a table.
    void NewRooms()
    {
        // Destroys the old rooms, so call Reset first: no system or Run_Room may still refer to
        // them.
        firstRoom = std::make_unique<CRoom>();
        secondRoom = std::make_unique<CRoom>();
    }
    std::unique_ptr<CRoom> firstRoom = std::make_unique<CRoom>();
    std::unique_ptr<CRoom> secondRoom = std::make_unique<CRoom>();
};

const CLayer* LayerOf(int32_t system)
{
    // Searches the room that is current now, so the same system can give another layer after
    // ChangeRoom.
    return Room_FindLayerById(Run_Room, ParticleSystem_GetLayer(system));
}

TEST_F(ParticleSystemTest, ASystemMadeInARoomSitsOnADynamicLayerAtDepthZero)
{
    Run_Room = firstRoom.get();
    // The first argument -1 asks for no particular layer; the second says whether the system is
    // persistent.
    const int32_t system = ParticleSystem_Create(-1, 1);
    ASSERT_EQ(system, 0);
    const CLayer* layer = LayerOf(system);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->depth, 0);
    EXPECT_TRUE(layer->dynamic);
    const CLayerElement* element = Room_FindElement(firstRoom.get(), ParticleSystem_Get(system)->layerElement);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->kind, kLayerElementParticles);
    // The link goes both ways: the system keeps the element's id, the element keeps the system's.
    EXPECT_EQ(element->particleSystem, system);
}

TEST_F(ParticleSystemTest, ASystemMadeWithoutARoomGetsItsElementAtTheNextRoomStart)
{
    // Element 0 of the later room must not be taken for the system's.
    Run_Room = firstRoom.get();
    // The room takes over the released element. It gets id 0, so a system whose element id started
    // at 0 instead of -1 would seem to sit on the sprite's layer.
    ASSERT_EQ(Room_AddElementAtDepth(firstRoom.get(), 5, LayerElement_Make(kLayerElementSprite).release(), false, true),
              0);
    Run_Room = nullptr;
    const int32_t system = ParticleSystem_Create(-1, 0);
    EXPECT_EQ(ParticleSystem_Get(system)->layerElement, -1);
    Run_Room = firstRoom.get();
    // Making a room current is not enough; the system has no layer until it is attached.
    EXPECT_EQ(ParticleSystem_GetLayer(system), -1);
    ParticleSystem_AttachToRoom();
    const CLayer* layer = LayerOf(system);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->depth, 0);
    EXPECT_EQ(Room_FindElement(firstRoom.get(), ParticleSystem_Get(system)->layerElement)->particleSystem, system);
}

TEST_F(ParticleSystemTest, SurvivingSystemsFollowTheRoomChangeByLayerNameOrDepth)
{
    struct Case {
        std::string name;
        bool named;          // on a named layer of the first room, else moved to depth 30
        bool secondHasLayer; // the second room has a layer of that name, at depth 90
        int32_t depth;       // of the layer holding it after the change
        bool dynamic;
        const char* layerName;
    };
    // The first room's layer is "sparks" at depth 50, the second's "Sparks" at 90. The name
    // matches regardless of case, and the layer found keeps its own spelling and depth. Without a
    // match a layer of the old name is made at 50. A system on a dynamic layer goes by its depth,
    // 30, and ignores the named one.
    const Case cases[] = {
        {"named layer found by name", true, true, 90, false, "Sparks"},
        {"named layer made at the system's depth", true, false, 50, false, "sparks"},
        {"dynamic layer: by depth", false, true, 30, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        NewRooms();
        Run_Room = firstRoom.get();
        const int32_t layer = Room_CreateLayer(firstRoom.get(), 50, "sparks")->id;
        if (c.secondHasLayer) Room_CreateLayer(secondRoom.get(), 90, "Sparks");
        int32_t system = -1;
        if (c.named) {
            system = ParticleSystem_Create(layer, 1);
            EXPECT_EQ(ParticleSystem_Get(system)->depth, 50);
        } else {
            system = ParticleSystem_Create(-1, 1);
            ParticleSystem_SetDepth(system, 30);
            // SetDepth just queues the move, so it is carried out here to put the system at depth
            // 30 before the room ends.
            ParticleSystem_MoveQueuedToDepth();
        }
        ChangeRoom(*secondRoom);
        const CLayer* now = LayerOf(system);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->depth, c.depth);
        EXPECT_EQ(now->dynamic, c.dynamic);
        if (c.layerName) {
            EXPECT_EQ(now->name, c.layerName);
        }
    }
}

TEST_F(ParticleSystemTest, ANonPersistentLayerSystemEndsWithItsRoom)
{
    Run_Room = firstRoom.get();
    const int32_t layer = Room_CreateLayer(firstRoom.get(), 10, "fx")->id;
    // Persistent, unlike the next one, so the two show both outcomes of one room change.
    const int32_t kept = ParticleSystem_Create(-1, 1);
    const int32_t gone = ParticleSystem_Create(layer, 0);
    ASSERT_EQ(gone, 1);
    ChangeRoom(*secondRoom);
    EXPECT_TRUE(ParticleSystem_Exists(kept));
    EXPECT_FALSE(ParticleSystem_Exists(gone));
    // The slot of the ended system is free again and is handed out next.
    EXPECT_EQ(ParticleSystem_Create(-1, 1), gone);
}

TEST_F(ParticleSystemTest, CreatingOnAMissingLayerMakesNothing)
{
    Run_Room = firstRoom.get();
    EXPECT_EQ(ParticleSystem_Create(12345, 1), -1);
    int32_t last = 0, slots = 0;
    EXPECT_EQ(ParticleSystem_CountInUse(last, slots), 0);
    // The failed call did not even grow the slot table.
    EXPECT_EQ(slots, 0);
}

TEST_F(ParticleSystemTest, DepthChangesAreQueuedOnceAndMovedAtTheUpdate)
{
    Run_Room = firstRoom.get();
    const int32_t system = ParticleSystem_Create(-1, 1);
    const int32_t before = ParticleSystem_Get(system)->layerElement;
    ParticleSystem_SetDepth(system, 20);
    // The second change replaces the first depth but adds no second entry to the queue.
    ParticleSystem_SetDepth(system, 40.7f);
    EXPECT_EQ(ParticleSystem_DepthQueue(), std::vector<int32_t>{system});
    EXPECT_EQ(ParticleSystem_Get(system)->layerElement, before) << "nothing moves before the update";
    ParticleSystem_MoveQueuedToDepth();
    EXPECT_TRUE(ParticleSystem_DepthQueue().empty());
    // Element ids rise by one with each new element, so a move to 20 and then to 40 would show as
    // before + 2.
    EXPECT_EQ(ParticleSystem_Get(system)->layerElement, before + 1) << "one move, one new element";
    // The fraction is dropped: 40.7 gives a layer at 40.
    EXPECT_EQ(LayerOf(system)->depth, 40);
}

TEST_F(ParticleSystemTest, DepthsBeyondTheIntegerRangeAreHeldAtItsEnds)
{
    struct Case {
        std::string name;
        float depth;
        int32_t layerDepth;
    };
    // Converting a float outside the integer range, or NaN, is undefined in C++, so such depths
    // have to be held before the conversion. Within the range it cuts toward zero, so -7.9 gives
    // -7 and not -8.
    const Case cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
        {"huge", 1e30f, INT32_MAX},
        {"huge negative", -1e30f, INT32_MIN},
        {"minus infinity", -std::numeric_limits<float>::infinity(), INT32_MIN},
        {"toward zero", -7.9f, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        NewRooms();
        Run_Room = firstRoom.get();
        const int32_t system = ParticleSystem_Create(-1, 1);
        ParticleSystem_SetDepth(system, c.depth);
        ParticleSystem_MoveQueuedToDepth();
        EXPECT_EQ(LayerOf(system)->depth, c.layerDepth);
        // A new room makes the layer again from the stored float depth, so that path must hold the
        // value in the same way.
        ChangeRoom(*secondRoom);
        EXPECT_EQ(LayerOf(system)->depth, c.layerDepth) << "room start";
    }
}

TEST_F(ParticleSystemTest, ClearRestoresTheSettingsAndDepthZero)
{
    struct Case {
        std::string name;
        int32_t layerDepth; // of the named layer the system is made on
        bool sameElement;
    };
    // At depth 0 the system is already where clearing puts it and keeps its element. From depth 70
    // it has to move, which makes a new element.
    const Case cases[] = {{"layer at depth 0 kept", 0, true}, {"layer at depth 70 left", 70, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        NewRooms();
        Run_Room = firstRoom.get();
        const int32_t layer = Room_CreateLayer(firstRoom.get(), c.layerDepth, "fx")->id;
        const int32_t system = ParticleSystem_Create(layer, 1);
        // Sets the settings away from what clearing should restore, so that the checks below
        // cannot pass by themselves.
        ParticleSystem_SetDrawOrder(system, 0);
        ParticleSystem_SetPosition(system, 3, 4);
        ParticleSystem_SetAutomaticUpdate(system, 0);
        ParticleSystem_SetAutomaticDraw(system, 0);
        const int32_t element = ParticleSystem_Get(system)->layerElement;
        ParticleSystem_Clear(system, 1);
        const ParticleSystem& s = *ParticleSystem_Get(system);
        EXPECT_EQ(s.oldToNew, 1);
        EXPECT_EQ(s.depth, 0);
        EXPECT_EQ(s.x, 0);
        EXPECT_EQ(s.y, 0);
        EXPECT_EQ(s.automaticUpdate, 1);
        EXPECT_EQ(s.automaticDraw, 1);
        EXPECT_EQ(s.layerElement == element, c.sameElement);
        EXPECT_EQ(LayerOf(system)->depth, 0);
        // After a move the old element must be gone from the room, not left behind on its former
        // layer.
        EXPECT_EQ(Room_FindElement(firstRoom.get(), element) != nullptr, c.sameElement);
    }
}

TEST_F(ParticleSystemTest, SetLayerMovesToTheLayerAndTakesItsDepth)
{
    Run_Room = firstRoom.get();
    const int32_t layer = Room_CreateLayer(firstRoom.get(), 25, "top")->id;
    const int32_t system = ParticleSystem_Create(-1, 1);
    ParticleSystem_SetLayer(system, layer);
    EXPECT_EQ(ParticleSystem_GetLayer(system), layer);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 25);
    // The system leaves its old layer even though the new one cannot be found.
    ParticleSystem_SetLayer(system, 999);
    EXPECT_EQ(ParticleSystem_GetLayer(system), -1) << "a missing layer only takes it off the old one";
}

TEST_F(ParticleSystemTest, DestroyFreesTheSlotAndTheElement)
{
    Run_Room = firstRoom.get();
    const int32_t a = ParticleSystem_Create(-1, 1);
    const int32_t b = ParticleSystem_Create(-1, 1);
    const int32_t element = ParticleSystem_Get(a)->layerElement;
    ParticleSystem_Destroy(a);
    EXPECT_FALSE(ParticleSystem_Exists(a));
    EXPECT_EQ(Room_FindElement(firstRoom.get(), element), nullptr);
    // The lowest free slot is taken first, so a's id comes back instead of a third slot.
    EXPECT_EQ(ParticleSystem_Create(-1, 1), a);
    int32_t last = 0, slots = 0;
    EXPECT_EQ(ParticleSystem_CountInUse(last, slots), 2);
    // The highest id in use is reported besides the number in use, and the table still has two
    // slots.
    EXPECT_EQ(last, b);
    EXPECT_EQ(slots, 2);
}

TEST_F(ParticleSystemTest, OperationsOnMissingSystemsDoNothing)
{
    Run_Room = firstRoom.get();
    ParticleSystem_Create(-1, 1);
    // One below the table, one just past its single system, one far past it, and the lowest
    // integer.
    const int32_t ids[] = {-1, 1, 50, INT32_MIN};
    for (int32_t id : ids) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(ParticleSystem_Exists(id));
        EXPECT_EQ(ParticleSystem_GetLayer(id), -1);
        ParticleSystem_SetDepth(id, 3);
        ParticleSystem_Clear(id, 1);
        ParticleSystem_SetLayer(id, 0);
        ParticleSystem_MoveToDepth(id);
        ParticleSystem_Destroy(id);
    }
    // Setting the depth of a missing system must not leave an id in the queue for the next update
    // to trip over.
    EXPECT_TRUE(ParticleSystem_DepthQueue().empty());
    EXPECT_TRUE(ParticleSystem_Exists(0));
}

} // namespace
