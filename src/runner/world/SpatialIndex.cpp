// The spatial index and the collision-event pass.
//
// The dirty list and the collision queue are intrusive doubly linked lists through the
// instances' own links, both inserting at the front: queuing an instance already linked moves
// it to the front. The pass number stamps each instance that searched for its collisions, so a
// pair is found once per pass (by whichever of the two searched first).
#include "runner/world/SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Assert.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCollision.h"
#include "runner/world/Object.h"
#include "runner/world/Profiler.h"
#include "runner/world/Room.h"
#include "skeleton/SkeletonEvents.h"
#include "skeleton/SkeletonInstance.h"
#include "sprite/SpriteInstanceView.h"
#include "sprite/SpriteQuery.h"

namespace {

// The event type; the sub-event that goes with it is the other instance's object index.
constexpr int32_t kEventCollision = 4;
// Instances with one of these flags are passed over by target preparation and by the rebuild's box
// step. INSTANCE_IN_SPATIAL_INDEX is among them so that an instance is not entered twice.
constexpr uint32_t kDefaultSkipMask = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_IN_SPATIAL_INDEX |
                                      INSTANCE_DESTROY_PENDING;
// Unlike the skip mask this leaves out INSTANCE_IN_SPATIAL_INDEX, since it asks whether an
// instance still takes part at all.
constexpr uint32_t kDead = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_DESTROY_PENDING;
constexpr uint32_t kCollides = OBJECT_IN_COLLISION_EVENTS | OBJECT_COLLISION_TARGET;

// The member pointer picks which of an instance's links the list runs through, so one set of
// functions serves both lists. Two lists over the same link, such as the queue and the local list
// of Collision_ProcessEvents, must not hold an instance at the same time.
struct InstanceList {
    CInstance* first = nullptr;
    InstanceLink CInstance::*link;
};

struct Pair {
    CInstance* first;
    CInstance* second;
};

// The tree is null until something first needs it and again after CollisionTree_Delete, so code
// that reads it directly has to test it.
struct IndexState {
    std::unique_ptr<CollisionTree> tree;
    InstanceList dirty{nullptr, &CInstance::m_dirtyLink};
    InstanceList queue{nullptr, &CInstance::m_eventLink};
    std::vector<Pair> pairs;
    uint32_t pass = 0;
    uint32_t skipMask = kDefaultSkipMask;
    bool rollbackGameRuns = false;
};

} // namespace

bool g_SpatialIndexAllInstances = false;

namespace {

IndexState& State()
{
    // Built at the first call, so it is ready even for code that runs during static
    // initialisation.
    static IndexState state;
    return state;
}

void Unlink(InstanceList& list, CInstance* instance)
{
    InstanceLink& link = instance->*list.link;
    if (!link.linked) return;
    if (link.previous != nullptr)
        (link.previous->*list.link).next = link.next;
    else
        list.first = link.next;
    if (link.next != nullptr) (link.next->*list.link).previous = link.previous;
    // The link goes back to its unlinked state; a second Unlink then does nothing, and the
    // instance can join a list again.
    link = InstanceLink{};
}

void PushFront(InstanceList& list, CInstance* instance)
{
    // Without this an instance already on the list would be linked twice and break the chain. With
    // A, B, C listed, pushing C gives C, A, B.
    Unlink(list, instance);
    InstanceLink& link = instance->*list.link;
    link.linked = true;
    link.previous = nullptr;
    link.next = list.first;
    if (list.first != nullptr) (list.first->*list.link).previous = instance;
    list.first = instance;
}

// Goes one by one because each instance's own link must be reset; clearing only the head would
// leave them marked as linked.
void UnlinkAll(InstanceList& list)
{
    while (list.first != nullptr) Unlink(list, list.first);
}

CollisionTree& Tree()
{
    IndexState& state = State();
    if (!state.tree) state.tree = std::make_unique<CollisionTree>();
    return *state.tree;
}

bool Finite(const float box[4])
{
    return std::isfinite(box[0]) && std::isfinite(box[1]) && std::isfinite(box[2]) && std::isfinite(box[3]);
}

bool ObjectCollides(const CObject* object)
{
    return object != nullptr && (object->m_flags & kCollides) != 0;
}

bool Solid(const CInstance* instance)
{
    return (instance->m_instanceFlags & INSTANCE_SOLID) != 0;
}

bool Managed(const CInstance* instance)
{
    return (instance->m_instanceFlags & INSTANCE_MANAGED) != 0;
}

// Takes the instance's entry out: by the box it was entered with, else by the whole tree's
// cover. Entries are entered only with finite boxes, so the cover reaches every one of them.
void RemoveEntry(CInstance* instance, const float box[4])
{
    CollisionTree& tree = Tree();
    // A box that is not finite was never entered, so the search by box is skipped for it.
    bool removed = Finite(box) && tree.Remove(SpatialIndex_RectOf(box), instance);
    CollisionTree::Rect cover;
    if (!removed && tree.Cover(&cover)) tree.Remove(cover, instance);
    // Cleared whichever way the removal went, so a later update does not look for the entry again.
    instance->m_instanceFlags &= ~INSTANCE_IN_SPATIAL_INDEX;
}

// Puts an instance with a computed box into the tree (not when its box is not finite).
void Enter(CInstance* instance)
{
    // A box with a NaN or infinite side stays out with its flag off, so the flag tells whether an
    // entry exists. A later CollisionTree_Update with a finite box enters the instance.
    if (!Finite(instance->m_bbox)) {
        instance->m_instanceFlags &= ~INSTANCE_IN_SPATIAL_INDEX;
        return;
    }
    Tree().Insert(SpatialIndex_RectOf(instance->m_bbox), instance);
    instance->m_instanceFlags |= INSTANCE_IN_SPATIAL_INDEX;
}

// Enters an instance found by target preparation: its box recomputed first when dirty,
// without telling the index.
void EnterForTarget(CInstance* instance)
{
    if ((instance->m_instanceFlags & State().skipMask) != 0) return;
    // Telling the index here would enter the instance through CollisionTree_Update, and the Enter
    // below would then add a second entry.
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) BoundingBox_Compute(instance, false);
    Enter(instance);
}

bool HasSpriteOrMask(const CInstance* instance)
{
    SpriteFacts facts;
    // A mask index of 0 or more wins over the sprite: mask -1 with sprite 4 asks about 4, mask 0
    // with sprite 4 asks about 0.
    return SpriteQuery_Get(instance->m_maskIndex >= 0 ? instance->m_maskIndex : instance->m_spriteIndex, &facts);
}

bool WantsPair(const CInstance* a, const CInstance* b)
{
    // One side's event is enough. A pair is met only once in a pass, so the searching instance
    // must also speak for a partner that alone has the event.
    return (a->m_object != nullptr && a->m_object->HasEvent(kEventCollision, b->m_objectIndex)) ||
           (b->m_object != nullptr && b->m_object->HasEvent(kEventCollision, a->m_objectIndex));
}

void RestorePrevious(CInstance* instance)
{
    instance->SetPosition(instance->m_xprevious, instance->m_yprevious);
    if (const PathAndTimeline* path = instance->PathRecordIfAny())
        instance->PathRecord().pathPosition = path->pathPositionPrevious;
}

// A pair's events, after the pair was found touching. The final test recomputes the boxes the
// advance made dirty: with the boxes of before it, a pair would never keep an advance that no
// longer collides.
void RaisePair(CInstance* a, CInstance* b)
{
    // One solid instance sends both back, and this happens before the events, which therefore see
    // the positions from before the overlap.
    if (Solid(a) || Solid(b)) {
        RestorePrevious(a);
        RestorePrevious(b);
    }
    Instance_PerformEvent(a, b, kEventCollision, b->m_objectIndex);
    Instance_PerformEvent(b, a, kEventCollision, a->m_objectIndex);
    // Solidity is read again because the events may have changed it.
    if (!Solid(a) && !Solid(b)) return;
    for (CInstance* instance : {a, b}) {
        if (instance->PathRecordIfAny() != nullptr) instance->AdvancePath();
        // The movement is made again with the speeds the events left. From a previous x of 10 with
        // hspeed 4, an event that sets hspeed to -4 leads to 6; if it leaves 4, the instance gets
        // to 14 and is put back to 10 should the two still collide.
        instance->SetPosition(instance->m_x + instance->m_hspeed, instance->m_y + instance->m_vspeed);
    }
    if (Instance_CollidesWith(a, b, true)) {
        RestorePrevious(a);
        RestorePrevious(b);
    }
}

void HandlePair(CInstance* a, CInstance* b)
{
    // The search compared only boxes, and an earlier pair's events may have moved either instance,
    // so the pair is tested afresh.
    if (!Instance_CollidesWith(a, b, false)) return;
    if (((a->m_instanceFlags | b->m_instanceFlags) & INSTANCE_DEACTIVATED) != 0) return;
    // b goes back on the queue before the events, so the next pass searches around it even if it
    // has not moved, and a lasting overlap can be found again.
    CollisionTree_QueueForEvents(b);
    RaisePair(a, b);
}

// The managed instances of a rollback game are not indexed: their pairs come from the object
// pairs that have collision events.
void WalkManagedPairs()
{
    // Each key packs two object indices, the first in the low half: 0x0000000700000003 is the pair
    // 3 and 7.
    for (uint64_t key : Event_CollisionPairs()) {
        CObject* first = Object_Find(int32_t(uint32_t(key)));
        CObject* second = Object_Find(int32_t(key >> 32));
        if (first == nullptr || second == nullptr) continue;
        if (((first->m_flags | second->m_flags) & OBJECT_MANAGED) == 0) continue;
        const InstanceListWalk walk; // the pairs' events may take instances off the lists
        for (CInstance* a : first->m_ownInstances) {
            for (CInstance* b : second->m_ownInstances) {
                // Read anew for each pair, because an event of an earlier one may have destroyed
                // or deactivated an instance that the loops still hold.
                if (((a->m_instanceFlags | b->m_instanceFlags) & kDead) != 0) continue;
                if (!Instance_CollidesWith(a, b, true)) continue;
                RaisePair(a, b);
            }
        }
    }
}

} // namespace

CollisionTree::Rect SpatialIndex_RectOf(const float box[4])
{
    // The sides are put in order, so a box with swapped sides still gives a proper rectangle: {10,
    // 4, 2, 9} becomes min (2, 4), max (10, 9). Insertion and removal both come through here and
    // so agree on the rectangle.
    CollisionTree::Rect rect;
    rect.min[0] = std::fmin(box[0], box[2]);
    rect.max[0] = std::fmax(box[0], box[2]);
    rect.min[1] = std::fmin(box[1], box[3]);
    rect.max[1] = std::fmax(box[1], box[3]);
    return rect;
}

void SpatialIndex_Touch(CInstance* instance)
{
    // Only marks the instance for later: the box and the tree entry are brought up to date by
    // CollisionTree_RefreshDirty. An instance that is neither solid nor of a colliding object
    // matters only while all instances are indexed.
    const CObject* object = instance->m_object;
    if (object == nullptr) return;
    if (!ObjectCollides(object) && !Solid(instance) && !g_SpatialIndexAllInstances) return;
    Tree(); // the first instance to take part makes the tree, as its insertion would
    PushFront(State().dirty, instance);
    CollisionTree_QueueForEvents(instance);
}

void SpatialIndex_Remove(CInstance* instance)
{
    IndexState& state = State();
    if (state.tree && (instance->m_instanceFlags & INSTANCE_IN_SPATIAL_INDEX) != 0)
        RemoveEntry(instance, instance->m_bbox);
    instance->m_instanceFlags &= ~INSTANCE_IN_SPATIAL_INDEX;
    // Both links go as well, since the lists run through the instance itself and would otherwise
    // lead to one that is gone.
    Unlink(state.dirty, instance);
    Unlink(state.queue, instance);
#ifdef RUNNER_TEST_BUILD
    if (state.tree)
        state.tree->ForEach([instance](CInstance* item) {
            TWL_ASSERT(item != instance, "a removed instance is still in the spatial index");
        });
#endif
}

bool SpatialIndex_AllInstances()
{
    return g_SpatialIndexAllInstances;
}

void CollisionTree_Insert(CInstance* instance)
{
    Tree();
    // The entry itself is made by this call: with true the box computation tells the index, which
    // enters the instance.
    BoundingBox_Compute(instance, true);
    CollisionTree_QueueForEvents(instance);
}

void CollisionTree_QueueForEvents(CInstance* instance)
{
    // Being a collision target is not enough here: such instances are found in the tree but start
    // no search of their own.
    if (instance->m_object != nullptr && (instance->m_object->m_flags & OBJECT_IN_COLLISION_EVENTS) != 0)
        PushFront(State().queue, instance);
}

void CollisionTree_Update(CInstance* instance, const float oldBox[4])
{
    IndexState& state = State();
    const uint32_t flags = instance->m_instanceFlags;
    // A dead instance is not newly entered, but one that still has an entry goes on, so that the
    // entry keeps matching its box.
    if ((flags & INSTANCE_IN_SPATIAL_INDEX) == 0 && (flags & kDead) != 0) return;
    const CObject* object = instance->m_object;
    if (object == nullptr || (object->m_flags & OBJECT_SPATIAL) == 0) return;
    if (!g_SpatialIndexAllInstances && !ObjectCollides(object) && !Solid(instance)) return;
    if (Managed(instance) && state.rollbackGameRuns) return;
    Tree();
    // The old entry is looked up by the box it was made with, so oldBox must be the box from
    // before the change; m_bbox already holds the new one.
    if ((flags & INSTANCE_IN_SPATIAL_INDEX) != 0) RemoveEntry(instance, oldBox);
    Enter(instance);
}

void CollisionTree_RefreshDirty()
{
    IndexState& state = State();
    // Animation events of the poses below wait until the refresh is over.
    const SkeletonQueryScope query;
    while (CInstance* instance = state.dirty.first) {
        // Taken off before any work, because the continues below would otherwise meet the same
        // instance forever.
        Unlink(state.dirty, instance);
        if ((instance->m_instanceFlags & kDead) != 0) continue;
        CSkeletonInstance* skeleton = instance->GetSkeletonInstance();
        if (skeleton == nullptr) {
            BoundingBox_Compute(instance, true);
            continue;
        }
        float old[4];
        // Saved before the pose overwrites m_bbox; CollisionTree_Update needs it to find the
        // present entry.
        std::copy(std::begin(instance->m_bbox), std::end(instance->m_bbox), old);
        bool posed;
        {
            const CurrentInstanceScope current(instance);
            posed = skeleton->GetBoundingBox(instance->m_bbox, instance->GetImageIndex(), instance->m_x, instance->m_y,
                                             instance->m_imageXScale, instance->m_imageYScale, instance->m_imageAngle);
        }
        if (posed)
            instance->m_instanceFlags &= ~INSTANCE_BBOX_DIRTY;
        else
            BoundingBox_Compute(instance, false);
        // Neither branch above has told the index, so this one call moves the entry for both.
        CollisionTree_Update(instance, old);
    }
}

void CollisionTree_Rebuild(bool resetTargets)
{
    IndexState& state = State();
    // All entries vanish with the old tree, so the loops below must also clear the flag on the
    // room's instances, active and deactivated. A flag left on would claim an entry that no longer
    // exists.
    state.tree = std::make_unique<CollisionTree>();
    if (Run_Room == nullptr) return;
    if (resetTargets) {
        for (int32_t i = 0; i < Object_Count(); ++i)
            if (CObject* object = Object_Find(i)) object->m_flags &= ~OBJECT_COLLISION_TARGET;
    }
    for (CInstance* instance = Run_Room->m_activeFirst; instance != nullptr; instance = instance->m_roomNext) {
        // Has to come before the skip-mask test below: the mask contains
        // INSTANCE_IN_SPATIAL_INDEX, and an instance still carrying it would be left out of the
        // new tree.
        instance->m_instanceFlags = (instance->m_instanceFlags & ~INSTANCE_IN_SPATIAL_INDEX) | INSTANCE_BBOX_DIRTY;
        const CObject* object = instance->m_object;
        if (ObjectCollides(object) || Solid(instance)) {
            PushFront(state.dirty, instance);
            CollisionTree_QueueForEvents(instance);
        }
        if ((instance->m_instanceFlags & state.skipMask) == 0 && object != nullptr &&
            (object->m_flags & OBJECT_SPATIAL) != 0)
            BoundingBox_Compute(instance, true);
    }
    for (CInstance* instance = Run_Room->m_deactivatedFirst; instance != nullptr; instance = instance->m_roomNext)
        instance->m_instanceFlags &= ~INSTANCE_IN_SPATIAL_INDEX;
}

void SpatialIndex_RoomCleared()
{
    // Earlier target preparations are forgotten along with the all-instances mode, so the next
    // query of a target prepares it again.
    CollisionTree_Rebuild(true);
    g_SpatialIndexAllInstances = false;
}

void CollisionTree_Reset()
{
    IndexState& state = State();
    state.tree = std::make_unique<CollisionTree>();
    // The lists are emptied too, unlike in a rebuild. The pass number, the skip mask and the
    // rollback setting stay as they are.
    UnlinkAll(state.dirty);
    UnlinkAll(state.queue);
    state.pairs.clear();
    g_SpatialIndexAllInstances = false;
}

void CollisionTree_Delete()
{
    // The next call that needs a tree makes an empty one; until then the root level reads as 0 and
    // the event pass searches nothing.
    State().tree.reset();
}

void Collision_ExcludeManaged()
{
    // The mask is changed first, because the rebuild reads it to decide which instances go into
    // the new tree.
    State().skipMask |= INSTANCE_MANAGED;
    CollisionTree_Rebuild(true);
}

void Collision_IncludeManaged()
{
    State().skipMask &= ~INSTANCE_MANAGED;
    CollisionTree_Rebuild(true);
}

// Makes sure the tree holds the target's instances before a query. 1 means the index covers the
// target, 2 that nothing was prepared for it, and -1 that the object is absent or has no
// instances. out is written only past the first two tests, so it stays untouched for -3 and for
// the early 2.
int32_t Collision_PrepareTarget(int32_t target, CObject** out)
{
    IndexState& state = State();
    CObject* object = Object_Find(target);
    if ((state.rollbackGameRuns && object != nullptr && (object->m_flags & OBJECT_MANAGED) != 0) || target >= 100000)
        return 2;
    if (target == -3) {
        // The mode stays on until the room is cleared or the index reset, so only the first such
        // query pays for the loop.
        if (g_SpatialIndexAllInstances) return 1;
        g_SpatialIndexAllInstances = true;
        for (int32_t i = 0; i < Object_Count(); ++i) {
            CObject* each = Object_Find(i);
            if (each == nullptr || ObjectCollides(each)) continue;
            each->m_flags |= OBJECT_COLLISION_TARGET;
            if (each->m_familyInstances.Count() <= 0 || each->m_ownInstances.Count() <= 0) continue;
            // Own instances suffice, because each object gets its own turn in the outer loop.
            for (CInstance* instance : each->m_ownInstances)
                if (HasSpriteOrMask(instance)) EnterForTarget(instance);
        }
        return 1;
    }
    *out = object;
    if (object == nullptr || object->m_familyInstances.Count() == 0) return -1;
    // With a root level of 4, a family of 3 is answered with 2 and not entered, while one of 4
    // goes on. Without a tree the level is 0 and no family is too small.
    if (object->m_familyInstances.Count() < SpatialIndex_RootLevel()) return 2;
    if (ObjectCollides(object) || g_SpatialIndexAllInstances) return 1;
    object->MarkCollisionTarget();
    // Instances already in the tree are passed over by the skip mask, so none gets a second entry.
    for (CInstance* instance : object->m_familyInstances) EnterForTarget(instance);
    return 1;
}

const CollisionTree& SpatialIndex_Tree()
{
    return Tree();
}

int32_t SpatialIndex_RootLevel()
{
    // Asks without making the tree, unlike SpatialIndex_Tree.
    return State().tree ? State().tree->RootLevel() : 0;
}

void Collision_ProcessEvents()
{
    ProfilerScope scope(PROFILER_KIND_RUNNER, PROFILER_HandleCollision);
    IndexState& state = State();
    state.pairs.clear();
    InstanceList local{nullptr, &CInstance::m_eventLink};
    if (state.tree) {
        // No animation event may run before every search of the pass is done.
        const SkeletonQueryScope query;
        // Boxes and entries must be current before the first search, or pairs would be judged by
        // old positions.
        CollisionTree_RefreshDirty();
        const int32_t pass = int32_t(state.pass);
        while (CInstance* a = state.queue.first) {
            Unlink(state.queue, a);
            if ((a->m_instanceFlags & kDead) != 0) continue;
            if (Finite(a->m_bbox)) {
                state.tree->Search(SpatialIndex_RectOf(a->m_bbox), [&](CInstance* b) {
                    // A stamped b has made its own search and recorded the pair if it was wanted.
                    // When A finds B, the pair is stored and A stamped; B's search then skips A.
                    if (b == a || b->m_collisionStamp == pass) return true;
                    if (WantsPair(a, b)) {
                        // Room grows by doubling from 64 pairs: 64, 128, 256.
                        if (state.pairs.size() == state.pairs.capacity())
                            state.pairs.reserve(2 * std::max<size_t>(state.pairs.capacity(), 32));
                        state.pairs.push_back(Pair{a, b});
                    }
                    return true;
                });
            }
            MaskSprite mask;
            // A precise mask with several frames can change shape while the instance stands still,
            // so it is searched again next pass. It waits on the local list, since putting it back
            // on the queue here would keep this loop from ending.
            if ((a->m_instanceFlags & INSTANCE_PRECISE) != 0 && BoundingBox_MaskSprite(a, &mask) && mask.frameCount > 1)
                PushFront(local, a);
            a->m_collisionStamp = pass;
        }
    }
    // Raised before the events run, so stamps of this pass do not match in the next.
    ++state.pass;
    // The loop above has already drained the queue when there is a tree; without one, this drops
    // what was waiting.
    UnlinkAll(state.queue);
    // The local list runs front to back, each moved to the queue's front.
    while (CInstance* instance = local.first) {
        // Both lists use the event link, so the instance leaves one before it joins the other. The
        // two reversals cancel out: searched A then B, the local list is B, A and the queue
        // becomes A, B again.
        Unlink(local, instance);
        PushFront(state.queue, instance);
    }
    // Events may create, move or destroy instances; the pairs were collected before any ran,
    // and each handled pair tests its two instances again.
    for (size_t i = 0; i < state.pairs.size(); ++i) {
        // Copied, and the size is read on each turn, so the loop holds up if an event leads to
        // CollisionTree_Reset, which empties the vector.
        const Pair pair = state.pairs[i];
        HandlePair(pair.first, pair.second);
    }
    if (state.rollbackGameRuns) WalkManagedPairs();
}

bool Collision_RollbackGameRuns()
{
    return State().rollbackGameRuns;
}

void Collision_SetRollbackGameRuns(bool runs)
{
    // Only sets the switch; entries already in the tree stay until Collision_ExcludeManaged or
    // another rebuild drops them.
    State().rollbackGameRuns = runs;
}
