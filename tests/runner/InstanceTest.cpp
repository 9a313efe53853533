// Instances: construction and binding, the motion setters with their snapping, friction, change
// of object, activation, the id index, the core's view through the provider, the saved-game
// record, and the built-in instance variables read and written through the variable table.

#include <cmath>
#include <memory>
#include <ostream>

#include "WorldTestSupport.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/InstanceProvider.h"
#include "core/Members.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "runner/data/SaveValues.h"
#include "runner/world/InstanceIterator.h"
#include "runner/builtins/InstanceVariables.h"
#include "script/Kit.h"
#include "sprite/SpriteQuery.h"

namespace {

// Adds no state of its own: WorldTest supplies AddObject, MakeInstance and the room m_room that
// these tests work on.
class Instances : public WorldTest {};

TEST_F(Instances, ConstructionBindsToTheObjectAndRegisters)
{
    // Flags, depth and mask are set on the object before the instance is made, because the
    // constructor takes them over at that moment.
    CObject& object = AddObject(0);
    object.m_flags |= OBJECT_SOLID | OBJECT_PERSISTENT | OBJECT_MANAGED;
    object.m_depth = -7;
    object.m_maskIndex = 3;
    // Counts are compared with this starting value, so objects that are already live do not
    // disturb the test.
    const int32_t live = ObjectTable_LiveCount();
    CInstance* instance = MakeInstance(0, 100001, 10.0f, 20.0f);
    EXPECT_EQ(ObjectTable_LiveCount(), live + 1);
    EXPECT_GE(instance->m_objectSlot, 0);
    EXPECT_EQ(instance->m_kind, OBJECT_KIND_INSTANCE);
    EXPECT_STREQ(instance->m_prototype->m_className, "[[Instance]]");
    EXPECT_EQ(instance->m_object, &object);
    EXPECT_FLOAT_EQ(instance->m_xstart, 10.0f);
    EXPECT_FLOAT_EQ(instance->m_yprevious, 20.0f);
    EXPECT_EQ(instance->m_depth, -7.0f);
    EXPECT_EQ(instance->m_maskIndex, 3);
    const uint32_t expected = INSTANCE_SOLID | INSTANCE_VISIBLE | INSTANCE_PERSISTENT | INSTANCE_MANAGED;
    EXPECT_EQ(instance->m_instanceFlags & expected, expected);
    // A fresh alarm reads -1. Index 12 is outside the slots, the last being 11, and reading it
    // still gives -1.
    EXPECT_EQ(instance->GetAlarm(11), -1);
    EXPECT_EQ(instance->GetAlarm(12), -1);

    // No object has index -1. The instance then reports object index 0 but has a null m_object, so
    // an index of 0 alone does not prove that an instance is bound to object 0.
    auto* orphan = new CInstance(0.0f, 0.0f, 100009, -1, true);
    EXPECT_EQ(orphan->m_objectIndex, 0);
    EXPECT_EQ(orphan->m_object, nullptr);
    delete orphan;
    EXPECT_EQ(ObjectTable_LiveCount(), live + 1);
}

TEST_F(Instances, FreeingThroughTheObjectTableDetachesAndReleasesTheSlotOnce)
{
    AddObject(0);
    const int32_t live = ObjectTable_LiveCount();
    // The test itself ends this instance through FreeObject below.
    auto* instance = new CInstance(0.0f, 0.0f, 100005, 0, true);
    // Leaves a queued activation change that refers to the instance, so that the detach has an
    // entry to clear.
    instance->Deactivate();
    ASSERT_EQ(Instance_ActivationChanges().size(), 1u);
    // Puts the instance on the room's active list too; the detach then has three places to leave:
    // the activation queue, the object's list and the room's list.
    m_room.InsertInstanceByDepth(instance);
    // The sweep's order: weak references dropped (which detaches), then the release.
    instance->DropWeakRefs();
    EXPECT_TRUE(Instance_ActivationChanges().empty());
    EXPECT_EQ(Object_Find(0)->m_ownInstances.Count(), 0);
    EXPECT_EQ(m_room.m_activeFirst, nullptr);
    // By now nothing lists the instance, so this step just gives back the slot. The count must
    // land exactly on the starting value: a slot released by both steps would leave it one too
    // low.
    FreeObject(instance, false);
    EXPECT_EQ(ObjectTable_LiveCount(), live);
}

// The cases run in order on one instance, and each starts from the motion the one before left.
// "direction -90", for example, sets no speed and relies on the 3 from the first case. Reordering
// the cases changes the expected values.
TEST_F(Instances, PolarAndComponentMotionStayCoupled)
{
    AddObject(0);
    CInstance* instance = MakeInstance(0, 100001);
    // The four floats are what the fields must hold after apply has run.
    struct Case {
        const char* name;
        void (*apply)(CInstance*);
        float direction, speed, hspeed, vspeed;
    };
    // Vertical speed grows downwards, so direction 90 at speed 3 gives vspeed -3 and direction 270
    // gives +3. Directions are brought into the range from 0 up to 360: -90 becomes 270 and 720
    // becomes 0. When both components are 0 the direction falls back to 0 instead of keeping the
    // 270 of the case before.
    const Case cases[] = {
        {"speed 3 direction 90",
         [](CInstance* i) {
             i->SetSpeed(3);
             i->SetDirection(90);
         },
         90, 3, 0, -3},
        {"direction -90", [](CInstance* i) { i->SetDirection(-90); }, 270, 3, 0, 3},
        {"direction 720", [](CInstance* i) { i->SetDirection(720); }, 0, 3, 3, 0},
        {"h 0 v 5",
         [](CInstance* i) {
             // The case before left hspeed 3. It has to be cleared first, or vspeed 5 would give a
             // slanted direction and a speed of sqrt(34) instead of 5.
             i->SetHspeed(0);
             i->SetVspeed(5);
         },
         270, 5, 0, 5},
        {"h 0 v 0", [](CInstance* i) { i->SetVspeed(0); }, 0, 0, 0, 0},
        {"h 1 v -1",
         [](CInstance* i) {
             // One to the right and one up: the speed is sqrt(1 + 1) and the direction 45, since a
             // negative vspeed points up.
             i->SetHspeed(1);
             i->SetVspeed(-1);
         },
         45, std::sqrt(2.0f), 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.apply(instance);
        // The comparison is exact, not within a tolerance. The sine and cosine of a right angle in
        // floating point leave tiny remainders, so these values hold because the setters snap
        // near-whole results.
        EXPECT_EQ(instance->m_direction, c.direction);
        EXPECT_EQ(instance->m_speed, c.speed);
        EXPECT_EQ(instance->m_hspeed, c.hspeed);
        EXPECT_EQ(instance->m_vspeed, c.vspeed);
    }
}

TEST_F(Instances, FrictionStopsAtZeroAndUnchangedWritesMarkNothing)
{
    AddObject(0);
    CInstance* instance = MakeInstance(0, 100001, 5.0f, 5.0f);
    // Friction 0.5 is larger than speed 0.3. Plain subtraction would give -0.2 and send the
    // instance backwards; the speed must stop at 0 and stay there on the second call.
    instance->SetSpeed(0.3f);
    instance->m_friction = 0.5f;
    instance->ApplyFrictionGravity();
    EXPECT_EQ(instance->m_speed, 0.0f);
    instance->ApplyFrictionGravity();
    EXPECT_EQ(instance->m_speed, 0.0f);

    // Cleared by hand so that a mark found afterwards can come from nothing but the writes that
    // follow.
    instance->m_instanceFlags &= ~INSTANCE_BBOX_DIRTY;
    // These four calls write the values the instance already has: position (5, 5), angle 0, speed
    // 0 after the friction, and its own mask. None may mark the box.
    instance->SetPosition(5.0f, 5.0f);
    instance->SetImageAngle(0.0f);
    instance->SetSpeed(0.0f);
    instance->SetMaskIndex(instance->m_maskIndex);
    EXPECT_EQ(instance->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);
    instance->SetPosition(6.0f, 5.0f);
    EXPECT_NE(instance->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);
    // The untransformed flag follows the current values in both directions: a scale of 2 clears
    // it, and going back to 1 sets it again.
    instance->SetImageXScale(2.0f);
    EXPECT_EQ(instance->m_instanceFlags & INSTANCE_UNTRANSFORMED, 0u);
    instance->SetImageXScale(1.0f);
    EXPECT_NE(instance->m_instanceFlags & INSTANCE_UNTRANSFORMED, 0u);
}

TEST_F(Instances, CopiesTakeStateAndMembersButStayIndependent)
{
    AddObject(0);
    CInstance* source = MakeInstance(0, 100001, 3.0f, 4.0f);
    source->SetSpeed(2.0f);
    source->SetAlarm(5, 8);
    // PathRecord() makes the record when there is none, while PathRecordIfAny() returns null in
    // that case. Reading through the second one below shows that the copy received a record.
    source->PathRecord().pathPosition = 0.5f;
    source->AddReal("lane", 2.0, MEMBER_ATTRIBUTES_DEFAULT);
    CInstance* copy = MakeInstance(0, 100002);
    copy->CopyFrom(*source, true);
    copy->m_id = 100002; // as instance_copy restores it
    EXPECT_EQ(copy->m_x, 3.0f);
    EXPECT_EQ(copy->m_vspeed, source->m_vspeed);
    EXPECT_EQ(copy->GetAlarm(5), 8);
    EXPECT_EQ(copy->PathRecordIfAny()->pathPosition, 0.5f);
    ASSERT_NE(copy->FindValueByName("lane"), nullptr);
    // Writing through the copy's slot must leave the source at 2.0, which proves that the two do
    // not share their member storage.
    copy->FindValueByName("lane")->val = 9.0;
    EXPECT_EQ(source->FindValueByName("lane")->val, 2.0);
    // Both instances were already on the object's list. A count of 2 shows that copying did not
    // enter the copy a second time.
    EXPECT_EQ(Object_Find(0)->m_ownInstances.Count(), 2);
}

TEST_F(Instances, ChangeOfObjectMovesListsWhenAppliedAndSortsAfterEqualDepths)
{
    g_GeneralInfo.formatVersion = 15; // layers: depth stays on a change of object
    AddObject(0);
    CObject& other = AddObject(1);
    other.m_flags |= OBJECT_SOLID;
    // Differs from the instance's depth of 0, so the check below can tell whether the change of
    // object took the new depth over.
    other.m_depth = 50;
    CInstance* changed = MakeInstance(0, 100001);
    CInstance* later = MakeInstance(0, 100002);
    changed->SetSpeed(4);
    changed->SetAlarm(2, 9);
    // The change comes in two steps. The object index and the solid flag switch at once; the
    // object lists and the place in the room's order wait for Instance_ApplyObjectChanges.
    changed->ChangeObject(1);
    EXPECT_EQ(changed->m_objectIndex, 1);
    EXPECT_NE(changed->m_instanceFlags & INSTANCE_SOLID, 0u);
    EXPECT_EQ(changed->m_depth, 0.0f);
    EXPECT_TRUE(Object_Find(0)->m_ownInstances.Contains(changed)); // not applied yet
    Instance_ApplyObjectChanges();
    EXPECT_FALSE(Object_Find(0)->m_ownInstances.Contains(changed));
    EXPECT_TRUE(other.m_ownInstances.Contains(changed));
    // The flag marks a change that is still pending, so applying the change has to clear it.
    EXPECT_EQ(changed->m_instanceFlags & INSTANCE_OBJECT_CHANGED, 0u);
    EXPECT_EQ(changed->m_speed, 4.0f);
    EXPECT_EQ(changed->GetAlarm(2), 9);
    // Both instances have depth 0 and changed was made first. Applying the change puts it back
    // behind its equals, so the order is now later, changed.
    EXPECT_EQ(m_room.m_activeFirst, later);
    EXPECT_EQ(m_room.m_activeLast, changed);
}

TEST_F(Instances, ActivationQueuesOnceAndMarksTheLists)
{
    AddObject(0);
    CInstance* instance = MakeInstance(0, 100001);
    // These are globals that earlier work may have set, so they are reset for the checks to see
    // what Deactivate does.
    g_InstanceListsChanged[0] = g_InstanceListsChanged[1] = false;
    instance->Deactivate();
    // The second call finds the instance already deactivated and must not queue it again, hence
    // the size of 1 below.
    instance->Deactivate();
    EXPECT_EQ(Instance_ActivationChanges().size(), 1u);
    EXPECT_TRUE(g_InstanceListsChanged[0] && g_InstanceListsChanged[1]);
    EXPECT_FALSE(Instance_IsActive(instance));
    instance->Activate();
    EXPECT_TRUE(Instance_IsActive(instance));
}

TEST_F(Instances, IdIndexAndTheCoreSeeTheWorld)
{
    AddObject(0);
    AddObject(1, 0);
    // Runs after the objects have their parents and before the family lookups, which depend on the
    // resolved inheritance.
    Object_ResolveInheritance();
    CInstance* a = MakeInstance(1, 100000);
    // An empty index has 512 buckets and these ids differ by 512. Finding both shows that a lookup
    // compares ids within a bucket and does not stop at the first entry.
    CInstance* b = MakeInstance(0, 100512); // same bucket as 100000
    EXPECT_EQ(FindInstanceById(100000), a);
    EXPECT_EQ(FindInstanceById(100512), b);
    EXPECT_EQ(FindInstanceById(-1), nullptr);
    EXPECT_EQ(FindInstanceById(100001), nullptr);
    EXPECT_EQ(Instance_IdOf(b), 100512);
    // One target number can mean several things: an object index, a special value such as
    // TARGET_ALL, or an instance id such as 100512.
    EXPECT_EQ(GetFirstInstanceOf(nullptr, nullptr, 0), a); // an object's family, descendants included
    EXPECT_EQ(GetFirstInstanceOf(nullptr, nullptr, 1), a);
    EXPECT_EQ(GetFirstInstanceOf(nullptr, nullptr, TARGET_ALL), a);
    EXPECT_EQ(GetFirstInstanceOf(nullptr, nullptr, 100512), b);
    EXPECT_TRUE(InstanceProvider_Get()->IsOrDescendsFrom(1, 0));
    // Looks at the object's own instances and leaves descendants out: instance a belongs to object
    // 1, so the answer is b, where the family lookup above gave a.
    EXPECT_EQ(Instances_FirstOfObject(0), b);
}

// An instance can belong to a target without being on the object's family list yet. The set-up
// places one instance in each such state, and the expected order shows the stages: family list,
// pending object changes, pending activations, then the deactivated list if asked for.
TEST_F(Instances, TargetIterationWalksItsStages)
{
    AddObject(0);
    AddObject(1, 0);
    AddObject(2);
    Object_ResolveInheritance();
    CInstance* child = MakeInstance(1, 100001);
    CInstance* own = MakeInstance(0, 100002);
    CInstance* changed = MakeInstance(2, 100003); // changes into the family this step
    CInstance* waking = MakeInstance(2, 100004);  // activated this step, still listed as deactivated
    CInstance* asleep = MakeInstance(1, 100005);  // in the room's deactivated list
    // Builds the deactivated state by hand: off the room's active list, alone on its deactivated
    // list, and off the lists of its object. Nothing is queued for it, so the last stage alone can
    // find it.
    m_room.RemoveInstance(asleep);
    m_room.m_deactivatedFirst = m_room.m_deactivatedLast = asleep;
    Object_Find(1)->RemoveInstance(asleep);
    // This change is applied fully, so waking really belongs to object 0 before it is taken off
    // that object's lists. The flags then make it look deactivated, and Activate queues it as
    // waking up.
    waking->ChangeObject(0);
    Instance_ApplyObjectChanges();
    Object_Find(0)->RemoveInstance(waking);
    waking->m_instanceFlags |= INSTANCE_DEACTIVATED | INSTANCE_IN_DEACTIVATED_LIST;
    waking->Activate();
    // The instance must be bound to object 0 while standing on none of its lists; otherwise it
    // would not count as a member of the target.
    waking->m_object = Object_Find(0);
    changed->ChangeObject(1); // not applied: still on object 2's lists
    // Guards the set-up: if changed were already on the family list, the walks below would pass
    // without touching the stage for pending changes.
    ASSERT_FALSE(Object_Find(1)->m_familyInstances.Contains(changed));
    // Collects what the iterator yields, in order. Init already stands on the first match, so Get
    // comes before Next, and null ends the walk.
    auto walk = [](int32_t target, bool includeDeactivated, PTObjectBase* self = nullptr) {
        std::vector<PTObjectBase*> seen;
        InstanceIterator it;
        for (it.Init(target, self, nullptr, includeDeactivated); it.Get() != nullptr; it.Next())
            seen.push_back(it.Get());
        return seen;
    };
    EXPECT_EQ(walk(0, false), (std::vector<PTObjectBase*>{child, own, changed, waking}));
    EXPECT_EQ(walk(0, true), (std::vector<PTObjectBase*>{child, own, changed, waking, asleep}));
    // changed is found here and under object 0 as well, because object 1 descends from 0. waking
    // belongs to object 0 itself and is left out.
    EXPECT_EQ(walk(1, false), (std::vector<PTObjectBase*>{child, changed}));
    EXPECT_EQ(walk(TARGET_SELF, false, own), (std::vector<PTObjectBase*>{own}));
    EXPECT_EQ(walk(100003, false), (std::vector<PTObjectBase*>{changed}));
    // An id or an object index that does not exist gives an empty walk, not an error.
    EXPECT_EQ(walk(100099, false), (std::vector<PTObjectBase*>{}));
    EXPECT_EQ(walk(7, false), (std::vector<PTObjectBase*>{}));
    // Four of the five: asleep was taken off the room's active list.
    EXPECT_EQ(walk(TARGET_ALL, false).size(), 4u);
    // The list was linked by hand, so it is unlinked by hand before the fixture takes the room
    // down.
    m_room.m_deactivatedFirst = m_room.m_deactivatedLast = nullptr;
}

TEST_F(Instances, IdIndexFreeDeletesEveryInstance)
{
    AddObject(0);
    for (int32_t id : {100000, 100512, 100003}) {
        // The index takes ownership: InstanceHash_Free deletes these instances, so the test must
        // not delete them as well.
        auto* instance = new CInstance(0.0f, 0.0f, id, 0, true);
        InstanceHash_Add(instance);
    }
    EXPECT_EQ(InstanceHash_Count(), 3);
    InstanceHash_Free();
    EXPECT_EQ(InstanceHash_Count(), 0);
    EXPECT_EQ(FindInstanceById(100512), nullptr);
    // Deleting an instance also takes it off its object's list.
    EXPECT_EQ(Object_Find(0)->m_ownInstances.Count(), 0);
}

TEST_F(Instances, IdIndexGrowsWithItsCountAndKeepsEachIdsFirstEntry)
{
    AddObject(0);
    constexpr int32_t kCount = 5000;
    // Instances in order of creation. The extra one made at i == 7 shifts the later ones: id
    // 100000 + i is at position i up to 7 and at i + 1 after that, so id 100997 is made[998].
    std::vector<CInstance*> made;
    for (int32_t i = 0; i < kCount; ++i) {
        made.push_back(new CInstance(0.0f, 0.0f, 100000 + i, 0, true));
        InstanceHash_Add(made.back());
        // An id entered twice: the first entry is the one found, before and after every growth.
        if (i == 7) {
            made.push_back(new CInstance(0.0f, 0.0f, 100007, 0, true));
            InstanceHash_Add(made.back());
        }
    }
    EXPECT_EQ(InstanceHash_Count(), kCount + 1);
    // With 5001 entries in at least 2500 buckets, a bucket holds about two on average. Without
    // growth the 512 buckets would hold nearly ten.
    EXPECT_GE(InstanceHash_BucketCount(), uint32_t(kCount) / 2);
    // Samples i = 0, 997, 1994, 2991, 3988 and 4985, so ids from before and after the growth are
    // looked up.
    for (int32_t i = 0; i < kCount; i += 997) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FindInstanceById(100000 + i), made[size_t(i + (i > 7 ? 1 : 0))]);
    }
    EXPECT_EQ(FindInstanceById(100007), made[7]);
    EXPECT_EQ(FindInstanceById(100000 + kCount), nullptr);
    EXPECT_EQ(FindInstanceById(-100000), nullptr);
    // made[7] and made[8] share id 100007. Removal must take out exactly the given instance and
    // uncover the other; adding made[7] again puts it behind made[8], which stays the one found.
    InstanceHash_Remove(made[7]);
    EXPECT_EQ(FindInstanceById(100007), made[8]);
    InstanceHash_Add(made[7]);
    EXPECT_EQ(FindInstanceById(100007), made[8]);
    // Deletes every instance in the index, made[7] included since it was added back. The pointers
    // in made must not be used after this.
    InstanceHash_Free();
    EXPECT_EQ(InstanceHash_Count(), 0);
    EXPECT_EQ(InstanceHash_BucketCount(), 512u);
    EXPECT_EQ(FindInstanceById(100000), nullptr);
    EXPECT_EQ(Object_Find(0)->m_ownInstances.Count(), 0);
}

// The variables through the table, as compiled code reaches them.
// Byte offsets in the saved record: fields 1 to 43 are four bytes each, the path flag is field 44.
constexpr int32_t kRecordBoxLeft = 26 * 4;
// 43 fields of four bytes come first, so the flag starts at byte 172.
constexpr int32_t kRecordPathFlag = 43 * 4;
// Steps over the flag and one more four-byte field, to byte 180. This holds for records that have
// a path part.
constexpr int32_t kRecordPathPosition = kRecordPathFlag + 2 * 4;
// 43 fields, the flag, the layer and the member count make 46 words, or 184 bytes.
constexpr int32_t kRecordWithoutPathBytes = 46 * 4;

float PeekF32(IBuffer& buffer, int32_t offset)
{
    RValue value;
    RValue_MakeUndefined(&value);
    buffer.Peek(offset, BUFFER_F32, &value);
    return float(value.AsReal());
}

// A fresh instance as the room makes one to read a record into: at (0, 0), id 0, in no list.
std::unique_ptr<CInstance> ReadRecord(IBuffer& buffer, int32_t objectIndex, bool join, uint32_t liveFlags = 0)
{
    auto instance = std::make_unique<CInstance>(0.0f, 0.0f, 0, objectIndex, false);
    // Set before the read, so a test can see which flags of a live instance survive it.
    instance->m_instanceFlags |= liveFlags;
    // Writing left the position at the end of the buffer, so the read has to start by going back
    // to the beginning.
    buffer.Seek(0, 0);
    // A failure noted by an earlier read must not carry over into this one.
    Save_ClearReadFailure();
    instance->Deserialise(buffer, join);
    return instance;
}

TEST_F(Instances, TheSavedRecordKeepsEveryFieldAndTheBoxInItsOwnOrder)
{
    CObject& object = AddObject(0);
    CInstance* saved = MakeInstance(0, 100004, 12.0f, 34.0f);
    saved->m_spriteIndex = 3;
    saved->m_imageIndex = 1.5f;
    saved->m_imageAlpha = 0.25f;
    saved->m_imageBlend = 0x123456;
    saved->m_depth = -9.0f;
    // The fields are stored directly and not through the setters, so the record has to carry them
    // as they stand.
    saved->m_hspeed = 2.0f;
    saved->m_gravity = 0.5f;
    // The mark would declare the box stale. With it cleared, the four values set below count as
    // the current box.
    saved->m_instanceFlags &= ~INSTANCE_BBOX_DIRTY;
    saved->m_bbox[0] = 1.0f; // left, top, right, bottom
    saved->m_bbox[1] = 2.0f;
    saved->m_bbox[2] = 3.0f;
    saved->m_bbox[3] = 4.0f;
    saved->SetAlarm(11, 7);
    saved->PathRecord().pathPosition = 0.75f;
    saved->PathRecord().timelineIndex = 2;
    saved->m_layer = 5;
    saved->AddReal("hp", 12.0, MEMBER_ATTRIBUTES_DEFAULT);
    saved->AddString("tag", "boss", MEMBER_ATTRIBUTES_DEFAULT);

    Buffer_Standard buffer;
    saved->Serialise(buffer);
    // The box is written left, right, top, bottom.
    EXPECT_EQ(PeekF32(buffer, kRecordBoxLeft), 1.0f);
    // In memory the box is 1, 2, 3, 4; in the record it is 1, 3, 2, 4. The second word is
    // therefore the right side, 3.
    EXPECT_EQ(PeekF32(buffer, kRecordBoxLeft + 4), 3.0f);
    EXPECT_EQ(PeekF32(buffer, kRecordBoxLeft + 8), 2.0f);
    EXPECT_EQ(PeekF32(buffer, kRecordBoxLeft + 12), 4.0f);

    std::unique_ptr<CInstance> read = ReadRecord(buffer, 0, true);
    EXPECT_EQ(read->m_id, 100004);
    EXPECT_EQ(read->m_spriteIndex, 3);
    EXPECT_EQ(read->m_imageIndex, 1.5f);
    EXPECT_EQ(read->m_imageAlpha, 0.25f);
    EXPECT_EQ(read->m_imageBlend, 0x123456u);
    EXPECT_EQ(read->m_depth, -9.0f);
    EXPECT_EQ(read->m_x, 12.0f);
    EXPECT_EQ(read->m_ystart, 34.0f);
    EXPECT_EQ(read->m_hspeed, 2.0f);
    EXPECT_EQ(read->m_gravity, 0.5f);
    // Compares by memory index, so the reader has to undo the reordering. A straight copy would
    // leave 1, 3, 2, 4 here.
    for (int side = 0; side < 4; ++side) EXPECT_EQ(read->m_bbox[side], saved->m_bbox[side]) << side;
    EXPECT_EQ(read->GetAlarm(11), 7);
    EXPECT_EQ(read->GetAlarm(0), -1);
    ASSERT_NE(read->PathRecordIfAny(), nullptr);
    EXPECT_EQ(read->PathRecordIfAny()->pathPosition, 0.75f);
    EXPECT_EQ(read->PathRecordIfAny()->timelineIndex, 2);
    EXPECT_EQ(read->m_layer, 5);
    EXPECT_EQ(read->m_lastFrameCount, -1.0f);
    EXPECT_EQ(read->m_instanceFlags & INSTANCE_PERSISTENT, saved->m_instanceFlags & INSTANCE_PERSISTENT);
    ASSERT_NE(PTObjectBase_FindMember(read.get(), "hp"), nullptr);
    EXPECT_EQ(PTObjectBase_FindMember(read.get(), "hp")->AsReal(), 12.0);
    ASSERT_NE(PTObjectBase_FindMember(read.get(), "tag"), nullptr);
    EXPECT_EQ(PTObjectBase_FindMember(read.get(), "tag")->Kind(), VALUE_STRING);
    EXPECT_TRUE(object.m_ownInstances.Contains(read.get())) << "joined the object's lists as asked";
}

TEST_F(Instances, TheSavedRecordsEdgeCases)
{
    CObject& object = AddObject(0);
    CInstance* plain = MakeInstance(0, 100005);
    // The instance has no member storage at all, so this also covers writing a record when
    // m_variables is null.
    ASSERT_EQ(plain->m_variables, nullptr);
    Buffer_Standard buffer;
    plain->Serialise(buffer);
    // No path record: the flag 0 and nothing after it but the layer and a member count of 0.
    EXPECT_EQ(buffer.Seek(1, 0), kRecordWithoutPathBytes);
    RValue word;
    RValue_MakeUndefined(&word);
    buffer.Peek(kRecordPathFlag, BUFFER_S32, &word);
    EXPECT_EQ(RValue_ToInt32(&word), 0);
    // The last word of the record is the member count.
    buffer.Peek(kRecordWithoutPathBytes - 4, BUFFER_S32, &word);
    EXPECT_EQ(RValue_ToInt32(&word), 0);
    EXPECT_EQ(ReadRecord(buffer, 0, false)->PathRecordIfAny(), nullptr);

    // A live instance on a layer keeps that flag, whatever the record says.
    EXPECT_NE(ReadRecord(buffer, 0, false, INSTANCE_ON_LAYER)->m_instanceFlags & INSTANCE_ON_LAYER, 0u);

    // A path position above 1 is clamped on reading.
    plain->PathRecord().pathPosition = 0.5f;
    Buffer_Standard withPath;
    plain->Serialise(withPath);
    RValue beyond;
    RValue_MakeReal(&beyond, 1.5);
    // Changes the written record itself, so the value 1.5 reaches the reader without passing
    // through a setter.
    withPath.Poke(kRecordPathPosition, BUFFER_F32, &beyond);
    std::unique_ptr<CInstance> clamped = ReadRecord(withPath, 0, false);
    ASSERT_NE(clamped->PathRecordIfAny(), nullptr);
    EXPECT_EQ(clamped->PathRecordIfAny()->pathPosition, 1.0f);

    // A deactivated instance does not join the object's lists, even when joining is asked.
    plain->m_instanceFlags |= INSTANCE_DEACTIVATED;
    Buffer_Standard deactivated;
    plain->Serialise(deactivated);
    // The flag was needed just while the record was written. It was set directly, with no queued
    // change, so clearing it restores the instance fully.
    plain->m_instanceFlags &= ~INSTANCE_DEACTIVATED;
    std::unique_ptr<CInstance> asleep = ReadRecord(deactivated, 0, true);
    EXPECT_NE(asleep->m_instanceFlags & INSTANCE_DEACTIVATED, 0u);
    EXPECT_FALSE(object.m_ownInstances.Contains(asleep.get()));
}

class InstanceVariables : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        InstanceVariables_Register();
        AddObject(0);
        m_instance = MakeInstance(0, 100001);
        // Stands in for the sprite data: sprite 4 exists, with 6 frames, width 32 and origin (8,
        // 4), and any other index is reported as missing. The size, offset and box values expected
        // below come from these numbers.
        SpriteQuery_Set([](int32_t sprite, SpriteFacts* out) {
            if (sprite != 4) return false;
            *out = SpriteFacts{6, 32, 16, 8, 4};
            return true;
        });
    }
    void TearDown() override
    {
        // The query is global and would otherwise stay in place for tests that run later.
        SpriteQuery_Set(nullptr);
        WorldTest::TearDown();
    }

    // Writes a real through the variable table, by the same route as a generic write. An index of
    // -1 means that none was given.
    bool Set(const char* name, double value, int32_t index = -1)
    {
        RValue v;
        RValue_MakeReal(&v, value);
        return SetBuiltinVariable(m_instance, FindBuiltinVariable(name), index, &v);
    }
    double Get(const char* name, int32_t index = -1)
    {
        RValue v;
        EXPECT_TRUE(GetBuiltinVariable(m_instance, FindBuiltinVariable(name), index, &v)) << name;
        // A result that is not a real becomes NaN, which equals nothing, so a comparison with an
        // expected number fails instead of passing by chance.
        const double real = v.Kind() == VALUE_REAL ? v.val : NAN;
        RValue_Free(&v);
        return real;
    }

    CInstance* m_instance = nullptr;
};

TEST_F(InstanceVariables, TableOrderAndWritability)
{
    const char* const order[] = {"x",
                                 "y",
                                 "xprevious",
                                 "yprevious",
                                 "xstart",
                                 "ystart",
                                 "hspeed",
                                 "vspeed",
                                 "direction",
                                 "speed",
                                 "friction",
                                 "gravity",
                                 "gravity_direction",
                                 "in_collision_tree",
                                 "object_index",
                                 "id",
                                 "alarm",
                                 "solid",
                                 "visible"};
    // The position in the table is part of the contract: x must be 0 and visible 18. Inserting a
    // variable in between moves every later index.
    for (int32_t i = 0; i < int32_t(std::size(order)); ++i) EXPECT_EQ(FindBuiltinVariable(order[i]), i) << order[i];
    // 90 entries take the indexes 0 to 89, so drawn_by_sequence is the last of them.
    EXPECT_EQ(BuiltinVariable_InstanceCount(), 90);
    EXPECT_EQ(FindBuiltinVariable("drawn_by_sequence"), 89);
    EXPECT_EQ(FindBuiltinVariable("phy_col_normal_y"), 82);
    struct Case {
        const char* name;
        bool canSet;
    };
    const Case cases[] = {
        {"x", true},          {"id", false},         {"image_number", false},  {"image_single", true},
        {"bbox_left", false}, {"path_index", false}, {"timeline_index", true}, {"phy_speed", false},
        {"phy_bullet", true}, {"layer", true},       {"managed", false},       {"drawn_by_sequence", true}};
    for (const Case& c : cases)
        EXPECT_EQ(BuiltinVariable_Entry(FindBuiltinVariable(c.name))->canSet != 0, c.canSet) << c.name;
}

TEST_F(InstanceVariables, WritesFollowTheirConversions)
{
    // Writes name[index], then reads readName[readIndex], which may be another variable that the
    // write affects.
    struct Case {
        const char* name;
        int32_t index;
        double written;
        const char* readName;
        int32_t readIndex;
        double read;
    };
    // The rows build on each other and must keep their order. Writing 3 to image_single sets the
    // index to 3 and the speed to 0; writing -1 sets the speed to 1 and leaves the index at 3.
    // Alarm indexes outside the range, 12 and -3, land on slot 0, and alarm values are cut towards
    // zero: 2.9 gives 2 and -2.9 gives -2. Speed 2 reads back as vspeed 2 because the row before
    // turned the instance to 270.
    const Case cases[] = {
        {"image_single", -1, 3, "image_index", -1, 3},
        {"image_single", -1, 3, "image_speed", -1, 0},
        {"image_single", -1, 3, "image_single", -1, 3},
        {"image_single", -1, -1, "image_speed", -1, 1},
        {"image_single", -1, -1, "image_index", -1, 3},
        {"image_single", -1, -1, "image_single", -1, -1},
        {"alarm", 12, 5, "alarm", 0, 5},
        {"alarm", -3, 6, "alarm", 0, 6},
        {"alarm", 3, 2.9, "alarm", 3, 2},
        {"alarm", 3, -2.9, "alarm", 3, -2},
        {"alarm", 3, 1, "alarm", 12, 6},
        {"solid", -1, -1, "solid", -1, 1},
        {"visible", -1, 0.4, "visible", -1, 0},
        {"timeline_running", -1, 0.6, "timeline_running", -1, 1},
        {"timeline_running", -1, 0.4, "timeline_running", -1, 0},
        {"direction", -1, -90, "direction", -1, 270},
        {"speed", -1, 2, "vspeed", -1, 2},
        {"path_position", -1, 1.5, "path_position", -1, 1},
        {"path_speed", -1, 4, "path_index", -1, -1},
        {"mask_index", -1, 2.5, "mask_index", -1, 2},
        {"sprite_index", -1, 4.9, "sprite_index", -1, 4},
        {"image_xscale", -1, -1, "sprite_width", -1, -32},
        {"image_yscale", -1, 2, "sprite_yoffset", -1, 8},
        {"sprite_index", -1, 4, "image_number", -1, 6},
        {"image_blend", -1, 255, "image_blend", -1, 255},
        {"layer", -1, 7, "layer", -1, -1},
        {"mask_index", -1, -1, "mask_index", -1, -1}, // the box follows sprite 4 again
        {"x", -1, 100, "bbox_right", -1, 108},        // origin 8 at x scale -1: the frame spans 76 to 108
        {"image_xscale", -1, 1, "bbox_left", -1, 92},
        {"drawn_by_sequence", -1, 0, "drawn_by_sequence", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << "[" << c.index << "] = " << c.written);
        // A write counts as handled even when the value does not stick, as with layer, which reads
        // -1 after 7 was written.
        EXPECT_TRUE(Set(c.name, c.written, c.index));
        // For the box rows, x is 100 and the origin 8. At scale -1 the frame is mirrored, so its
        // right edge is 100 + 8 = 108; at scale 1 its left edge is 100 - 8 = 92.
        EXPECT_EQ(Get(c.readName, c.readIndex), c.read) << c.readName;
    }
}

TEST_F(InstanceVariables, ReadsWithoutRecordsAndOfIdsAndPhysics)
{
    // Nothing has been written yet, so these reads must give their defaults without a path record.
    EXPECT_EQ(Get("timeline_position"), -1);
    EXPECT_EQ(Get("path_position"), 0);
    EXPECT_EQ(Get("webgl_enabled"), 1);
    RValue v;
    // Read directly and not through Get, because an id is a reference and Get would turn it into
    // NaN.
    ASSERT_TRUE(GetBuiltinVariable(m_instance, FindBuiltinVariable("id"), -1, &v));
    EXPECT_EQ(v.Kind(), VALUE_REF);
    EXPECT_EQ(uint64_t(v.v64), 0x7FF8000000000000ull | 100001u);
    ASSERT_TRUE(GetBuiltinVariable(m_instance, FindBuiltinVariable("phy_speed_x"), -1, &v));
    EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);
    // Physics reads do not all behave alike here: the speed gives undefined, while this one
    // throws.
    EXPECT_THROW(GetBuiltinVariable(m_instance, FindBuiltinVariable("phy_collision_y"), -1, &v), RuntimeError);

    PTObjectBase* plain = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(plain);
    // A plain struct has no instance id, and the answer is the real -1, not a reference.
    ASSERT_TRUE(GetBuiltinVariable(plain, FindBuiltinVariable("id"), -1, &v));
    EXPECT_EQ(v.val, -1.0);
    FreeObject(plain, false);

    // Depth: an unchanged write queues nothing.
    EXPECT_TRUE(Set("depth", 0));
    EXPECT_TRUE(Instance_DepthChanges().empty());
    EXPECT_TRUE(Set("depth", 3));
    EXPECT_EQ(Instance_DepthChanges().size(), 1u);
}

// Names of compiled code, read through the kit's member reads.
const twl::Name kReadX("x");
const twl::Name kReadYStart("ystart");
const twl::Name kReadSpeed("speed");
const twl::Name kReadImageIndex("image_index");
const twl::Name kReadDepth("depth");
const twl::Name kReadBboxRight("bbox_right");
const twl::Name kReadAlarm("alarm");
const twl::Name kReadImageNumber("image_number");
// Not the name of a built-in variable, so reads and writes of it go to a member slot of the
// instance.
const twl::Name kReadHits("instance_test_hits");
const twl::Name kWriteY("y");
const twl::Name kWriteHspeed("hspeed");
const twl::Name kWriteVspeed("vspeed");
const twl::Name kWriteDirection("direction");
const twl::Name kWriteFriction("friction");
const twl::Name kWriteImageXScale("image_xscale");
const twl::Name kWriteImageAngle("image_angle");
// Another name for the same object, so reads and writes of x share one twl::Name.
const twl::Name& kWriteX = kReadX;

// Compiled code reads the variables that are one float field straight from the field, and
// finds there what the getter finds, after every kind of write; the rest still go through
// their getters, and a named member of the instance comes from its slot.
TEST_F(InstanceVariables, CompiledReadsOfFieldVariablesMatchTheirGetters)
{
    // A result of 0 means that the variable is not a plain float field and has to go through its
    // getter.
    for (const char* field : {"x", "ystart", "speed", "image_index", "depth", "image_speed", "gravity_direction"})
        EXPECT_NE(BuiltinVariable_FloatField(FindBuiltinVariable(field)), 0) << field;
    for (const char* other : {"bbox_right", "alarm", "image_number", "id", "object_index", "path_position", "layer"})
        EXPECT_EQ(BuiltinVariable_FloatField(FindBuiltinVariable(other)), 0) << other;
    EXPECT_EQ(BuiltinVariable_FloatField(FindBuiltinVariable("room")), 0) << "a global";
    // Indexes just outside the table, on either side, answer 0 as well.
    EXPECT_EQ(BuiltinVariable_FloatField(-1), 0);
    EXPECT_EQ(BuiltinVariable_FloatField(BUILTIN_VARIABLE_CAPACITY), 0);

    // Mixes both routes: bbox_right, alarm and image_number need their getters, the others are
    // read from the field.
    const twl::Name* const names[] = {&kReadX,     &kReadYStart,    &kReadSpeed, &kReadImageIndex,
                                      &kReadDepth, &kReadBboxRight, &kReadAlarm, &kReadImageNumber};
    // A failing ASSERT inside the lambda leaves the lambda, not the test, so the checks after the
    // call still run.
    const auto readsAgree = [&] {
        for (const twl::Name* name : names) {
            SCOPED_TRACE(name->Text());
            RValue byGetter;
            ASSERT_TRUE(GetBuiltinVariable(m_instance, name->Id(), ARRAY_INDEX_NONE, &byGetter));
            const twl::Value byKit = twl::Get(m_instance, *name);
            // Checks the kind first, so that a value of another kind cannot pass by being
            // converted to a real.
            ASSERT_EQ(byKit.Raw()->Kind(), VALUE_REAL);
            EXPECT_EQ(byKit.ToReal(), byGetter.val);
        }
    };
    readsAgree();
    // The writes take different routes on purpose of coverage: setters, a direct store to a field,
    // and the variable table. The field must agree with the getter after each.
    m_instance->SetPosition(12.5f, -3.0f);
    m_instance->SetSpeed(4.0f);
    m_instance->m_imageIndex = 2.75f;
    EXPECT_TRUE(Set("depth", -7.0));
    EXPECT_TRUE(Set("ystart", 1e30));
    EXPECT_TRUE(Set("alarm", 9.0, 0));
    EXPECT_TRUE(Set("sprite_index", 4.0));
    readsAgree();
    EXPECT_EQ(twl::Get(m_instance, kReadX).ToReal(), 12.5);
    // The field is a float, so 1e30 comes back as the nearest float, which differs from the double
    // 1e30.
    EXPECT_EQ(twl::Get(m_instance, kReadYStart).ToReal(), double(1e30f)) << "single precision, as stored";

    twl::Set(m_instance, kReadHits, twl::Real(3));
    EXPECT_EQ(twl::Get(m_instance, kReadHits).ToReal(), 3.0);
    twl::Set(m_instance, kReadHits, twl::Get(m_instance, kReadHits) + twl::Real(1));
    EXPECT_EQ(twl::Get(m_instance, kReadHits).ToReal(), 4.0);

    // A struct's member of a built-in variable's name is the struct's own.
    PTObjectBase* record = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    twl::Set(record, kReadX, twl::Real(99));
    EXPECT_EQ(twl::Get(record, kReadX).ToReal(), 99.0);
    FreeObject(record, false);
}

// What a write of one variable leaves in an instance: every field a setter of the field
// variables touches.
struct WrittenState {
    float x, y, xprevious, xstart, hspeed, vspeed, speed, direction, friction, imageIndex, imageSpeed, imageXScale,
        imageAngle;
    // Holds the whole flag word, so a box mark set by one route and not by the other counts as a
    // difference.
    uint32_t flags;
    bool operator==(const WrittenState&) const = default;
};

WrittenState StateOf(const CInstance& i)
{
    // The values are matched to the members by position. Two floats swapped here would still
    // compile, so this order has to follow the declaration.
    return {i.m_x,          i.m_y,           i.m_xprevious,  i.m_xstart,       i.m_hspeed,
            i.m_vspeed,     i.m_speed,       i.m_direction,  i.m_friction,     i.m_imageIndex,
            i.m_imageSpeed, i.m_imageXScale, i.m_imageAngle, i.m_instanceFlags};
}

// GoogleTest finds this by its name and argument type and uses it for failure messages. It prints
// a selection: two states that differ in friction or an image field look the same in the text.
void PrintTo(const WrittenState& s, std::ostream* out)
{
    *out << "{x " << s.x << ", y " << s.y << ", hspeed " << s.hspeed << ", vspeed " << s.vspeed << ", speed " << s.speed
         << ", direction " << s.direction << ", flags " << s.flags << "}";
}

// Compiled code writes a real to a field variable through the variable's real setter and leaves
// the instance as the setter leaves it (the motion pair recomputed, the box marked, an unchanged
// value marking nothing); other values, and variables without a real setter, take the setter.
TEST_F(InstanceVariables, CompiledWritesOfFieldVariablesMatchTheirSetters)
{
    for (const char* plain : {"x", "y", "xprevious", "xstart", "hspeed", "vspeed", "speed", "direction", "friction",
                              "image_index", "image_speed", "image_xscale", "image_angle"})
        EXPECT_NE(BuiltinVariable_RealSetter(FindBuiltinVariable(plain)), nullptr) << plain;
    // Null means that there is no real setter, and a write has to take the general route.
    for (const char* other : {"depth", "image_alpha", "alarm", "sprite_index", "bbox_left", "solid"})
        EXPECT_EQ(BuiltinVariable_RealSetter(FindBuiltinVariable(other)), nullptr) << other;
    // As with the fields, an index outside the table gives null.
    EXPECT_EQ(BuiltinVariable_RealSetter(-1), nullptr);
    EXPECT_EQ(BuiltinVariable_RealSetter(BUILTIN_VARIABLE_CAPACITY), nullptr);

    struct Case {
        const twl::Name& variable;
        twl::Value value;
    };
    // The Int64 and String rows are not reals, so they take the general setter even though x and y
    // have a real one.
    const Case cases[] = {
        {kWriteX, twl::Real(12.25)},        {kWriteX, twl::Real(0)}, // unchanged: no box mark
        {kWriteY, twl::Real(-3.5)},         {kWriteHspeed, twl::Real(3)},
        {kWriteVspeed, twl::Real(-4)},      {kReadSpeed, twl::Real(5)},
        {kWriteDirection, twl::Real(90)},   {kWriteFriction, twl::Real(0.5)},
        {kReadImageIndex, twl::Real(2.75)}, {kWriteImageXScale, twl::Real(-1)},
        {kWriteImageAngle, twl::Real(45)},  {kReadYStart, twl::Real(1e30)},
        {kWriteX, twl::Int64(7)},           {kWriteY, twl::String("8")},
        {kReadDepth, twl::Real(-2)},
    };
    // Has the same object as m_instance and receives the same writes by the other route, so any
    // difference comes from the route.
    CInstance* twin = MakeInstance(0, 100002);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable.Text());
        for (CInstance* each : {m_instance, twin}) {
            each->SetPosition(0.0f, 0.0f);
            each->SetHspeed(1.0f);
            // Cleared last, because SetPosition may itself mark the box. After this, a mark can
            // come from nothing but the write under test.
            each->SetFlag(INSTANCE_BBOX_DIRTY, false);
        }
        // SetBuiltinVariable takes a pointer it may write through, so it gets a copy and the table
        // of cases stays unchanged.
        RValue copy = *c.value.Raw();
        ASSERT_TRUE(SetBuiltinVariable(m_instance, c.variable.Id(), ARRAY_INDEX_NONE, &copy));
        twl::Set(twin, c.variable, c.value);
        EXPECT_EQ(StateOf(*twin), StateOf(*m_instance));
        // Depth is not part of WrittenState, so it is compared on its own.
        EXPECT_EQ(twin->m_depth, m_instance->m_depth);
    }
}

TEST_F(InstanceVariables, PhysicsWritesRaiseTheirMessages)
{
    struct Case {
        const char* name;
        bool withRoom;
        const char* message; // null: nothing happens
    };
    const Case cases[] = {
        {"phy_position_x", false, nullptr},
        {"phy_position_x", true, "Can not set any physics properties as physics has not been in this room."},
        {"phy_bullet", false,
         "Can not set the physics property for object \"obj\", as physics have not been "
         "enabled for this object."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whether a room is running decides the outcome for phy_position_x: without one the write
        // is accepted and does nothing, with one it throws. phy_bullet throws even without a room.
        Run_Room = c.withRoom ? &m_room : nullptr;
        if (c.message == nullptr) {
            EXPECT_TRUE(Set(c.name, 1));
            continue;
        }
        try {
            Set(c.name, 1);
            // Reached when Set returns without throwing, which is a failure for these cases.
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    // The last case leaves this global null, so the fixture's room is put back.
    Run_Room = &m_room;
}

} // namespace
