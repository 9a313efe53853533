// The spatial index and the collision-event pass: events between touching instances in the
// index's order, standing pairs found again, the solid rule, instances entering the index only
// when a query names them, animated precise masks, destruction inside an event, boxes that are
// not finite, and random scenes against a brute-force pass over every pair.

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CollisionTestSupport.h"
#include "SpatialIndexCheck.h"
#include "runner/world/CollisionQueries.h"
#include "runner/world/InstanceCollision.h"

namespace {

using EventLog = std::vector<std::string>;

class SpatialIndex : public CollisionTest {
protected:
    // An object taking part in collision events with the others listed; each event logs
    // "<self id>-><other id> at (x, y)".
    CObject& Collider(int32_t index, std::vector<int32_t> others, int32_t sprite, bool solid = false)
    {
        CObject& object = AddObject(index);
        object.m_spriteIndex = sprite;
        object.m_flags |= OBJECT_IN_COLLISION_EVENTS | (solid ? uint32_t(OBJECT_SOLID) : 0u);
        for (int32_t other : others) {
            AddEvent(object, EVENT_COLLISION, other, [this](PTObjectBase* self, PTObjectBase* with) {
                CInstance* me = Instance_Of(self);
                const std::string line = std::to_string(me->m_id) + "->" + std::to_string(Instance_Of(with)->m_id) +
                                         " at " + std::to_string(int(me->m_x)) + "," + std::to_string(int(me->m_y));
                m_log.push_back(line);
                if (m_onEvent) m_onEvent(me, Instance_Of(with));
            });
        }
        return object;
    }

    EventLog Pass()
    {
        m_log.clear();
        Collision_ProcessEvents();
        return m_log;
    }

    EventLog m_log;
    std::function<void(CInstance*, CInstance*)> m_onEvent;
};

TEST_F(SpatialIndex, StandingPairsCollideEveryPassOncePerPass)
{
    const int32_t sprite = Square16();
    Collider(0, {1}, sprite);
    Collider(1, {0}, sprite);
    MakeInstance(0, 100001, 0, 0);
    MakeInstance(1, 100002, 8, 0);
    // Both are queued, the later made at the front; the pair is found once, by the first to
    // search, whose event comes first.
    EXPECT_EQ(Pass(), (EventLog{"100002->100001 at 8,0", "100001->100002 at 0,0"}));
    // Neither moves: the second of the pair was queued again, so the pair is found again.
    EXPECT_EQ(Pass(), (EventLog{"100001->100002 at 0,0", "100002->100001 at 8,0"}));
    EXPECT_EQ(Pass().size(), 2u);
}

TEST_F(SpatialIndex, SolidInstancesAreBackAtTheirPreviousPlaces)
{
    const int32_t sprite = Square16();
    Collider(0, {1}, sprite, true);
    Collider(1, {0}, sprite);
    CInstance* wall = MakeInstance(0, 100001, 20, 0);
    CInstance* mover = MakeInstance(1, 100002, 0, 0);
    Pass();
    mover->m_xprevious = 0;
    mover->SetHspeed(10);
    mover->SetPosition(10, 0);
    EXPECT_EQ(Pass(), (EventLog{"100002->100001 at 0,0", "100001->100002 at 20,0"}))
        << "events see the previous positions";
    EXPECT_EQ(mover->m_x, 0.0f) << "the advanced place still collides";
    mover->SetHspeed(2);
    mover->m_xprevious = 0;
    mover->SetPosition(6, 0);
    wall->m_xprevious = 20;
    EXPECT_EQ(Pass().size(), 2u);
    EXPECT_EQ(mover->m_x, 2.0f) << "the advanced place is free";
}

TEST_F(SpatialIndex, InstancesEnterTheIndexWhenAQueryNamesThem)
{
    const int32_t sprite = Square16();
    CObject& plain = AddObject(0);
    plain.m_spriteIndex = sprite;
    CInstance* rock = MakeInstance(0, 100001, 0, 0);
    EXPECT_EQ(rock->m_instanceFlags & INSTANCE_IN_SPATIAL_INDEX, 0u);
    CollisionQuery query;
    query.shape = SHAPE_RECTANGLE;
    query.x1 = 0;
    query.y1 = 0;
    query.x2 = 4;
    query.y2 = 4;
    query.target = 0;
    EXPECT_EQ(Command_Collision(query, nullptr), rock);
    EXPECT_NE(rock->m_instanceFlags & INSTANCE_IN_SPATIAL_INDEX, 0u);
    EXPECT_NE(plain.m_flags & OBJECT_COLLISION_TARGET, 0u);
    rock->SetPosition(100, 100);
    query.x1 = query.y1 = 101;
    query.x2 = query.y2 = 102;
    EXPECT_EQ(Command_Collision(query, nullptr), rock) << "the moved entry follows its instance";
}

TEST_F(SpatialIndex, ARoomClearedOfItsInstancesLeavesTheCurrentRoomsIndexWhole)
{
    const int32_t sprite = Square16();
    Collider(0, {0}, sprite);
    AddObject(1).m_spriteIndex = sprite;
    MakeInstance(0, 100001, 0, 0);
    MakeInstance(1, 100002, 4, 0);
    for (bool destroyed : {false, true}) {
        CObject* found = nullptr;
        Collision_PrepareTarget(1, &found); // object 1 becomes a target
        Collision_PrepareTarget(-3, &found);
        ASSERT_TRUE(SpatialIndex_AllInstances());
        EXPECT_NE(Object_Find(1)->m_flags & OBJECT_COLLISION_TARGET, 0u);
        // Another room is cleared (reset, or destroyed after its clean-up events ran with it
        // current): the running room's tree is rebuilt, its target marks and the switch forgotten.
        if (destroyed) {
            CRoom gone;
        } else {
            CRoom cleared;
            cleared.Reset();
        }
        EXPECT_EQ(Run_Room, &m_room);
        EXPECT_FALSE(SpatialIndex_AllInstances());
        EXPECT_EQ(Object_Find(1)->m_flags & OBJECT_COLLISION_TARGET, 0u);
        EXPECT_EQ(SpatialIndex_Mismatch(), "") << destroyed;
        EXPECT_EQ(SpatialIndex_Ids(), (std::vector<int32_t>{100001})) << destroyed;
    }
}

TEST_F(SpatialIndex, AnimatedPreciseMasksLookEveryPass)
{
    // Frame 0 of the animated sprite is empty, frame 1 solid: standing still, the instance
    // meets its neighbour only once its frame changes, which moves nothing.
    const auto all = [](int32_t, int32_t) { return true; };
    const int32_t animated = AddSprite(16, 16, SpriteBox{0, 0, 15, 15}, 0, 0, false, all, 2);
    std::fill(Sprite_Get(animated)->m_masks[0].bits.begin(), Sprite_Get(animated)->m_masks[0].bits.end(), 0);
    const int32_t still = AddSprite(16, 16, SpriteBox{0, 0, 15, 15}, 0, 0, false, all, 2);
    std::fill(Sprite_Get(still)->m_masks[0].bits.begin(), Sprite_Get(still)->m_masks[0].bits.end(), 0);
    const int32_t plain = Square16();
    Collider(0, {2}, animated);
    Collider(1, {2}, still);
    Sprite_Get(still)->m_frameCount = 1;
    Collider(2, {}, plain);
    CInstance* blinking = MakeInstance(0, 100001, 0, 0);
    CInstance* single = MakeInstance(1, 100002, 100, 0);
    MakeInstance(2, 100003, 4, 0);
    MakeInstance(2, 100004, 104, 0);
    EXPECT_TRUE(Pass().empty());
    blinking->m_imageIndex = 1;
    single->m_imageIndex = 1;
    EXPECT_EQ(Pass(), EventLog{"100001->100003 at 0,0"}) << "only the animated one looked again";
}

TEST_F(SpatialIndex, DestroyedInsideAnEventStopsOnlyItsOwnPairs)
{
    const int32_t sprite = Square16();
    Collider(0, {1}, sprite);
    Collider(1, {0}, sprite);
    CInstance* a = MakeInstance(0, 100001, 0, 0);
    MakeInstance(1, 100002, 8, 0);
    MakeInstance(1, 100003, 100, 0);
    MakeInstance(0, 100004, 104, 0);
    m_onEvent = [a](CInstance* self, CInstance*) {
        if (self == a) a->m_instanceFlags |= INSTANCE_DESTROYED;
    };
    const EventLog log = Pass();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("100001", 0) == 0; }), 1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("100003", 0) == 0; }), 1);
}

TEST_F(SpatialIndex, BoxesThatAreNotFiniteStayOutOfTheIndex)
{
    const int32_t sprite = Square16();
    Collider(0, {0}, sprite);
    CInstance* lost = MakeInstance(0, 100001, 0, 0);
    CInstance* other = MakeInstance(0, 100002, 4, 0);
    Pass();
    ASSERT_NE(lost->m_instanceFlags & INSTANCE_IN_SPATIAL_INDEX, 0u);
    lost->SetPosition(std::numeric_limits<float>::quiet_NaN(), 0);
    EXPECT_TRUE(Pass().empty());
    EXPECT_EQ(lost->m_instanceFlags & INSTANCE_IN_SPATIAL_INDEX, 0u);
    lost->SetPosition(INFINITY, 0);
    EXPECT_TRUE(Pass().empty());
    lost->SetPosition(2, 0);
    EXPECT_EQ(Pass().size(), 2u) << "back once its box is finite";
    SpatialIndex_Remove(lost);
    SpatialIndex_Remove(other);
    EXPECT_TRUE(Pass().empty());
}

// The removal pass walks the room only while instances wait for it: one flagged without being
// marked (no destroy path counted it) stays until a marked one brings the pass round. Past 250
// marked instances it takes the tree down first and builds it again once for the survivors; either
// way the tree holds exactly the instances left.
TEST_F(SpatialIndex, TheRemovalPassWalksOnlyForMarkedInstancesAndRebuildsTheTreeAfterMany)
{
    const int32_t sprite = Square16();
    Collider(0, {0}, sprite);
    Run_Room->RemoveDestroyedInstances(false); // whatever an earlier test left counted
    CInstance* uncounted = MakeInstance(0, 100001, 0, 0);
    uncounted->m_instanceFlags |= INSTANCE_DESTROYED;
    Run_Room->RemoveDestroyedInstances(false);
    EXPECT_EQ(Run_Room->m_activeCount, 1) << "nothing marked: the pass walked nothing";
    Room_MarkDestroyed(MakeInstance(0, 100002, 0, 0));
    EXPECT_EQ(Room_DestroyedCount(), 1);
    Run_Room->RemoveDestroyedInstances(false);
    EXPECT_EQ(Run_Room->m_activeCount, 0);
    EXPECT_EQ(Room_DestroyedCount(), 0);

    for (int32_t marked : {5, kRoomRebuildAbove + 1, 300}) {
        SCOPED_TRACE(marked);
        const int32_t first = 100100 + marked * 1000;
        std::vector<CInstance*> made;
        for (int32_t i = 0; i < marked + 10; ++i)
            made.push_back(MakeInstance(0, first + i, float(i % 20) * 20.0f, float(i / 20) * 20.0f));
        EXPECT_EQ(SpatialIndex_Mismatch(), "");
        for (int32_t i = 0; i < marked; ++i) Room_MarkDestroyed(made[size_t(i) * (marked + 10) / marked]);
        const int32_t left = Run_Room->m_activeCount - marked;
        Run_Room->RemoveDestroyedInstances(false);
        EXPECT_EQ(Run_Room->m_activeCount, left);
        EXPECT_EQ(SpatialIndex_Mismatch(), "");
        std::vector<int32_t> expected;
        for (const CInstance* at = Run_Room->m_activeFirst; at != nullptr; at = at->m_roomNext)
            expected.push_back(at->m_id);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SpatialIndex_Ids(), expected);
        for (CInstance* instance : made)
            if ((instance->m_instanceFlags & INSTANCE_DESTROYED) == 0) Room_MarkDestroyed(instance);
        Run_Room->RemoveDestroyedInstances(false);
    }
}

TEST_F(SpatialIndex, RandomScenesMatchABruteForcePass)
{
    const int32_t sprite = Square16();
    Collider(0, {1}, sprite);
    Collider(1, {0, 1}, sprite);
    std::mt19937 random(99);
    std::uniform_real_distribution<float> where(0.0f, 400.0f);
    std::uniform_real_distribution<float> step(-3.0f, 3.0f);
    std::vector<CInstance*> all;
    for (int i = 0; i < 200; ++i) all.push_back(MakeInstance(i % 2, 100001 + i, where(random), where(random)));
    for (int frame = 0; frame < 100; ++frame) {
        for (CInstance* instance : all)
            instance->SetPosition(instance->m_x + step(random), instance->m_y + step(random));
        std::multiset<std::string> expected;
        for (CInstance* a : all)
            for (CInstance* b : all) {
                if (a == b || !Instance_CollidesWith(a, b, true)) continue;
                if (!a->m_object->HasEvent(EVENT_COLLISION, b->m_objectIndex)) continue;
                expected.insert(std::to_string(a->m_id) + "->" + std::to_string(b->m_id) + " at " +
                                std::to_string(int(a->m_x)) + "," + std::to_string(int(a->m_y)));
            }
        const EventLog log = Pass();
        ASSERT_EQ(std::multiset<std::string>(log.begin(), log.end()), expected) << "frame " << frame;
    }
}

} // namespace
