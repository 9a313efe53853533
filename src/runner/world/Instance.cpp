/*
 * Builds, copies, moves and takes down the instances of the game world. Several facts are held
 * twice and kept in step here: direction and speed against hspeed and vspeed, and an instance's
 * fields against its dirty box, the spatial index and its object's instance list. Setters
 * therefore compare, store, then update the other copy. Changes of object or activation set the
 * fields at once and queue the list work, which for an object change ApplyObjectChange finishes
 * later. Teardown goes through Detach on the main thread, while the collector thread may do the
 * final delete.
 */
#include "runner/world/Instance.h"

#include <algorithm>
#include <cmath>

#include "core/GCMark.h"
#include "core/GCThread.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/VariableMap.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Object.h"
#include "runner/world/PhysicsHooks.h"
#include "runner/world/Room.h"
#include "runner/world/SpatialIndex.h"
#include "skeleton/SkeletonInstance.h"
#include "sprite/SpriteQuery.h"

uint32_t g_InstanceIdCounter = 0;
// Each new instance copies this counter, and a pass takes its value and then raises it. With the
// counter at 7, a pass gets stamp 7 and an instance made during it gets 8, so that pass skips it.
int64_t g_EventStamp = 0;
// Both entries are raised together, and just when an instance's deactivated flag really flips.
bool g_InstanceListsChanged[2] = {false, false};

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kSnap = 0.0001f;

// A value this close to an integer is the integer: it removes the residue of cos 90 and the
// like, so motion that should be axis-aligned stays exactly so.
float Snap(float value)
{
    const float nearest = std::nearbyint(value);
    return std::fabs(value - nearest) < kSnap ? nearest : value;
}

// The shared prototype of every instance. It lives for the process and outside the object
// table, so no collection or test teardown can free it under the instances that point at it.
PTObjectBase* InstancePrototype()
{
    // The local static is built on the first call and the same pointer is handed out from then on.
    static PTObjectBase* prototype = [] {
        auto* made = new PTObjectBase(0, VALUE_UNSET);
        made->m_className = "[[Instance]]";
        made->m_generation = 4;
        return made;
    }();
    return prototype;
}

void MarkBoxDirty(CInstance* instance)
{
    instance->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
    SpatialIndex_Touch(instance);
}

} // namespace

// The object comes first because it supplies the mask, depth, sprite and flags; the assignments
// after it set the per-instance start values. The stamp is taken in the initialiser list, so it is
// fixed before the instance can join a list that a running pass is walking.
CInstance::CInstance(float x, float y, int32_t id, int32_t objectIndex, bool joinObjectLists)
    : PTObjectBase(0, VALUE_UNSET), m_creationStamp(g_EventStamp)
{
    SetObjectIndex(objectIndex, joinObjectLists);
    m_x = x;
    m_y = y;
    m_xstart = m_xprevious = x;
    m_ystart = m_yprevious = y;
    m_id = id;
    m_imageIndex = 0.0f;
    m_imageSpeed = 1.0f;
    m_imageXScale = m_imageYScale = 1.0f;
    m_imageAngle = 0.0f;
    m_imageAlpha = 1.0f;
    m_imageBlend = 0xFFFFFF;
    m_gravityDirection = 270.0f;
    std::fill(std::begin(m_alarm), std::end(m_alarm), -1);
    m_layer = -1;
    ObjectTable_Enter(this);
    m_kind = OBJECT_KIND_INSTANCE;
    m_prototype = InstancePrototype();
    m_className = "instance";
}

CInstance::~CInstance()
{
    // The collector thread may delete a dead instance; it must not touch the main thread's lists,
    // which DropWeakRefs already left on the main thread.
    if (!GCThread_IsCurrent()) Detach();
    // The path record belongs to this instance and is freed here. The sequence instance is merely
    // let go: Mark keeps it alive for the collector, so it must not be deleted here.
    m_path.reset();
    m_sequenceInstance = nullptr;
}

// A false from the base ends the marking here too, so the sequence instance is reached just when
// the base marking went through.
bool CInstance::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!PTObjectBase::Mark(bitmap, capacity)) return false;
    GC_MarkObject(m_sequenceInstance, false, this);
    return true;
}

// The instance is gone when this returns, so a caller must not touch it afterwards. The base runs
// first because it still needs the members.
void CInstance::Free(bool keepSmallMap)
{
    PTObjectBase::Free(keepSmallMap);
    delete this;
}

void CInstance::FreeVariables(bool keepSmallMap, DeferredFreeLists* deferLists)
{
    PTObjectBase::FreeVariables(keepSmallMap, deferLists);
    delete this;
}

void CInstance::DropWeakRefs()
{
    if (!GCThread_IsCurrent()) Detach();
    PTObjectBase::DropWeakRefs();
}

// May run twice for one instance, from DropWeakRefs and again from the destructor, so each step
// has to tolerate a repeat. The virtual-machine side of the instance is left alone; this cuts its
// ties to the world.
void CInstance::Detach()
{
    FreeSkeleton();
    if (m_physicsObject != nullptr) Physics_Services().destroyBody(this);
    Run_RemoveFromPendingLists(this);
    SpatialIndex_Remove(this);
    LeaveObjectLists();
    if (Run_Room != nullptr) Run_Room->RemoveInstance(this);
}

void CInstance::LeaveObjectLists()
{
    // Between a change of object and its application the lists are the previous object's.
    CObject* listed = m_previousObject != nullptr ? m_previousObject : m_object;
    if (listed != nullptr) listed->RemoveInstance(this);
    // Clearing both pointers makes a second call find no list to leave.
    m_previousObject = nullptr;
    m_object = nullptr;
}

// m_object must already be the new object, because SetSolid reads its collision flags to decide
// whether the instance stays in the spatial index.
void CInstance::TakeObjectFlags(const CObject& object)
{
    SetSolid((object.m_flags & OBJECT_SOLID) != 0);
    SetFlag(INSTANCE_VISIBLE, (object.m_flags & OBJECT_VISIBLE) != 0);
    SetFlag(INSTANCE_PERSISTENT, (object.m_flags & OBJECT_PERSISTENT) != 0);
}

void CInstance::SetSolid(bool solid)
{
    if (solid) {
        m_instanceFlags |= INSTANCE_SOLID;
        MarkBoxDirty(this);
        return;
    }
    m_instanceFlags &= ~INSTANCE_SOLID;
    const bool collides = m_object != nullptr &&
                          (m_object->m_flags & (OBJECT_IN_COLLISION_EVENTS | OBJECT_COLLISION_TARGET)) != 0;
    // Losing solidity takes the instance out of the index unless something else needs it there: an
    // object that takes part in collision events, or an index that follows every instance.
    if (!SpatialIndex_AllInstances() && !collides) SpatialIndex_Remove(this);
}

void CInstance::SetObjectIndex(int32_t objectIndex, bool joinObjectLists)
{
    m_objectIndex = objectIndex == -1 ? 0 : objectIndex;
    // Must come before m_object is replaced, since it finds the list to leave through the old
    // pointers. If the lookup then fails, the instance is left with no object and in no object
    // list.
    LeaveObjectLists();
    CObject* object = Object_Find(objectIndex);
    if (object == nullptr) return;
    m_object = object;
    if (joinObjectLists) object->AddInstance(this);
    m_maskIndex = object->m_maskIndex;
    m_depth = float(object->m_depth);
    TakeObjectFlags(*object);
    SetSpriteIndex(object->m_spriteIndex);
    SetFlag(INSTANCE_MANAGED, (object->m_flags & OBJECT_MANAGED) != 0);
    // Needed even after SetSpriteIndex, which returns early when the sprite is the same although
    // the mask may have changed.
    MarkBoxDirty(this);
}

// Takes over the source's state, its id included. The old object list is left first, while
// m_object still names it, and the source's object list is joined just when asked.
void CInstance::CopyFrom(const CInstance& source, bool joinObjectLists)
{
    LeaveObjectLists();
    m_lastFrameCount = -1.0f;
    m_id = source.m_id;
    m_spriteIndex = source.m_spriteIndex;
    CopySkeletonFrom(source);
    m_sequenceHead = source.m_sequenceHead;
    m_sequenceHeadPrevious = source.m_sequenceHeadPrevious;
    m_sequenceSpeed = source.m_sequenceSpeed;
    m_imageIndex = source.m_imageIndex;
    m_imageSpeed = source.m_imageSpeed;
    m_imageXScale = source.m_imageXScale;
    m_imageYScale = source.m_imageYScale;
    m_imageAngle = source.m_imageAngle;
    m_imageAlpha = source.m_imageAlpha;
    m_imageBlend = source.m_imageBlend;
    m_maskIndex = source.m_maskIndex;
    m_depth = source.m_depth;
    m_x = source.m_x;
    m_y = source.m_y;
    m_xstart = source.m_xstart;
    m_ystart = source.m_ystart;
    m_xprevious = source.m_xprevious;
    m_yprevious = source.m_yprevious;
    m_direction = source.m_direction;
    m_speed = source.m_speed;
    m_friction = source.m_friction;
    m_gravityDirection = source.m_gravityDirection;
    m_gravity = source.m_gravity;
    m_hspeed = source.m_hspeed;
    m_vspeed = source.m_vspeed;
    // The box copied below is as fresh or stale as the source's, so the dirty state goes with it.
    // Position and scales are already copied by this point.
    if ((source.m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0)
        MarkBoxDirty(this);
    else
        m_instanceFlags &= ~INSTANCE_BBOX_DIRTY;
    std::copy(std::begin(source.m_bbox), std::end(source.m_bbox), std::begin(m_bbox));
    m_objectIndex = source.m_objectIndex;
    m_object = source.m_object;
    if (joinObjectLists && m_object != nullptr) m_object->AddInstance(this);
    std::copy(std::begin(source.m_alarm), std::end(source.m_alarm), std::begin(m_alarm));
    // A new member map with a copy of every member of the source: a member the source lacks is
    // not kept, since the instance takes the source's state whole.
    FreeVariableStorage(false, nullptr);
    if (source.m_variables != nullptr) {
        VariableMap_ForEach(source.m_variables,
                            [this](int32_t id, RValue* value) { RValue_CopyWithBarrier(GetOrCreateSlot(id), value); });
    }
    // Replaces the whole flag word, including what the box handling above set.
    m_instanceFlags = source.m_instanceFlags;
    // A copy of an instance that waits for the removal pass waits for it too.
    if ((m_instanceFlags & INSTANCE_DESTROYED) != 0) Room_NoteDestroyed();
    // Copied field by field into this instance's own record, so the two instances do not share
    // one.
    if (source.m_path) {
        PathAndTimeline& path = PathRecord();
        const PathAndTimeline& from = *source.m_path;
        path.pathIndex = from.pathIndex;
        path.pathPosition = std::clamp(from.pathPosition, 0.0f, 1.0f);
        path.pathSpeed = from.pathSpeed;
        path.pathScale = from.pathScale;
        path.pathOrientation = from.pathOrientation;
        path.pathEndAction = from.pathEndAction;
        path.pathPositionPrevious = from.pathPositionPrevious;
        path.timelineIndex = from.timelineIndex;
        path.timelinePosition = from.timelinePosition;
        path.timelinePrevious = from.timelinePrevious;
        path.timelineSpeed = from.timelineSpeed;
    }
    m_creationCode = source.m_creationCode;
    m_preCreateCode = source.m_preCreateCode;
    m_layer = source.m_layer;
}

// Fields, sprite and physics body switch to the new object at once, but the object lists wait for
// ApplyObjectChange, so a walk in progress is not disturbed.
void CInstance::ChangeObject(int32_t objectIndex)
{
    Instance_QueueObjectChange(this);
    m_instanceFlags |= INSTANCE_OBJECT_CHANGED;
    m_objectIndex = objectIndex;
    // Kept from the first change alone. For A to B to C before the lists are updated, this stays
    // A, the list the instance is still in.
    if (m_previousObject == nullptr) m_previousObject = m_object;
    CObject* object = Object_Find(objectIndex);
    m_object = object;
    if (object == nullptr) return;
    m_maskIndex = object->m_maskIndex;
    // With layers the instance keeps its own depth, so the new object's depth is neither taken nor
    // queued for resorting.
    const bool layered = g_GeneralInfo.formatVersion >= INSTANCE_LAYERS_FORMAT;
    if (!layered) m_depth = float(object->m_depth);
    TakeObjectFlags(*object);
    SetSpriteIndex(object->m_spriteIndex);
    // The body had the old object's shape: it goes, and the new object's, if it has one, is made.
    if (m_physicsObject != nullptr) Physics_Services().destroyBody(this);
    if (object->m_usesPhysics && Run_Room != nullptr) Physics_Services().createBody(this, Run_Room);
    if (!layered) Instance_QueueDepthChange(this);
    MarkBoxDirty(this);
}

// After a queued A to B to C this leaves A's list and joins C's; B's list never held the instance.
// A deactivated instance is not resorted in the room.
void CInstance::ApplyObjectChange()
{
    if (m_previousObject != nullptr) m_previousObject->RemoveInstance(this);
    m_previousObject = nullptr;
    if (m_object != nullptr) m_object->AddInstance(this);
    if ((m_instanceFlags & INSTANCE_DEACTIVATED) != 0 || Run_Room == nullptr) return;
    Run_Room->ResortInstance(this);
}

void CInstance::SetPosition(float x, float y)
{
    // Standing still leaves the box valid and costs no index work, which matters because the
    // motion stage calls this for each instance it moves.
    if (x == m_x && y == m_y) return;
    m_instanceFlags |= INSTANCE_BBOX_DIRTY;
    m_x = x;
    m_y = y;
    // The index's own first test, without the call for the many instances it does not follow.
    if (m_object == nullptr) return;
    // The same three reasons that keep an instance in the index in SetSolid; change them together.
    if ((m_object->m_flags & (OBJECT_IN_COLLISION_EVENTS | OBJECT_COLLISION_TARGET)) != 0 ||
        (m_instanceFlags & INSTANCE_SOLID) != 0 || g_SpatialIndexAllInstances)
        SpatialIndex_Touch(this);
}

namespace {

void SetTransform(CInstance* instance, float* field, float value)
{
    if (*field == value) return;
    *field = value;
    // Has to follow the store, since the flag is worked out from the fields' new values.
    instance->UpdateUntransformedFlag();
    MarkBoxDirty(instance);
}

} // namespace

void CInstance::SetImageAngle(float value)
{
    SetTransform(this, &m_imageAngle, value);
}

void CInstance::SetImageXScale(float value)
{
    SetTransform(this, &m_imageXScale, value);
}

void CInstance::SetImageYScale(float value)
{
    SetTransform(this, &m_imageYScale, value);
}

void CInstance::UpdateUntransformedFlag()
{
    // Blend and alpha count as well, though SetTransform covers just angle and scales; code that
    // writes those two has to call this itself.
    const bool plain = m_imageXScale == 1.0f && m_imageYScale == 1.0f && m_imageAngle == 0.0f &&
                       m_imageBlend == 0xFFFFFF && m_imageAlpha == 1.0f;
    SetFlag(INSTANCE_UNTRANSFORMED, plain);
}

void CInstance::SetDirection(float value)
{
    // fmod keeps the sign, hence the correction: 450 gives 90, and -90 stays -90 and then becomes
    // 270.
    float direction = std::fmod(value, 360.0f);
    if (direction < 0.0f) direction += 360.0f;
    m_direction = direction;
    UpdateHVSpeed();
}

void CInstance::SetSpeed(float value)
{
    if (value == m_speed) return;
    // A negative speed is kept and moves the instance backwards: direction 0 with speed -4 gives
    // hspeed -4. Speed 0 leaves the direction as it was.
    m_speed = value;
    UpdateHVSpeed();
}

void CInstance::SetHspeed(float value)
{
    if (value == m_hspeed) return;
    m_hspeed = value;
    UpdateDirectionSpeed();
}

void CInstance::SetVspeed(float value)
{
    if (value == m_vspeed) return;
    m_vspeed = value;
    UpdateDirectionSpeed();
}

void CInstance::UpdateHVSpeed()
{
    const float radians = m_direction * kPi / 180.0f;
    m_hspeed = Snap(std::cos(radians) * m_speed);
    // The sine is negated because y grows downwards: direction 90 at speed 4 gives vspeed -4, and
    // Snap turns the cosine's residue into hspeed 0.
    m_vspeed = Snap(std::sin(radians) * -m_speed);
    MarkBoxDirty(this);
}

void CInstance::UpdateDirectionSpeed()
{
    const float h = m_hspeed;
    const float v = m_vspeed;
    float direction;
    if (h == 0.0f) {
        // Vertical motion gets its exact angle without atan2. With both components 0 the direction
        // becomes 0, so stopping through hspeed and vspeed forgets the old heading.
        direction = v > 0.0f ? 270.0f : (v < 0.0f ? 90.0f : 0.0f);
    } else {
        const float angle = std::atan2(v, h) * 180.0f / kPi;
        // Flips the downward y into anticlockwise degrees: h 3, v -3 gives angle -45 and direction
        // 45, while h 3, v 3 gives 45 and direction 315.
        direction = angle <= 0.0f ? -angle : 360.0f - angle;
    }
    // The fmod follows the Snap because a direction just under 360 can snap to 360, which must
    // read as 0.
    m_direction = std::fmod(Snap(direction), 360.0f);
    m_speed = Snap(std::sqrt(h * h + v * v));
    MarkBoxDirty(this);
}

void CInstance::ApplyFrictionGravity()
{
    if (m_friction != 0.0f) {
        const float next = m_speed > 0.0f ? m_speed - m_friction : m_speed + m_friction;
        // Friction stops the instance instead of reversing it: speed 0.3 with friction 0.5 would
        // give -0.2, so the speed becomes 0. Speed -3 with friction 1 gives -2.
        if ((m_speed > 0.0f && next < 0.0f) || (m_speed < 0.0f && next > 0.0f)) {
            m_speed = 0.0f;
            // The instance at rest is skipped below, since friction would otherwise set it moving.
            UpdateHVSpeed();
        } else if (m_speed != 0.0f && m_speed != next) {
            m_speed = next;
            UpdateHVSpeed();
        }
    }
    // Comes after friction, so this step's pull is not slowed by it. At the default direction 270
    // the sine is -1, so a gravity of 0.5 adds 0.5 to vspeed, which is downwards.
    if (m_gravity != 0.0f) {
        const float radians = m_gravityDirection * kPi / 180.0f;
        m_hspeed += std::cos(radians) * m_gravity;
        m_vspeed -= std::sin(radians) * m_gravity;
        UpdateDirectionSpeed();
    }
}

void CInstance::AddMotion(float direction, float speed)
{
    // Adds a vector to the present motion: hspeed 3 plus speed 4 in direction 90 gives vspeed -4
    // and a total speed of 5.
    const float radians = direction * kPi / 180.0f;
    m_hspeed += std::cos(radians) * speed;
    m_vspeed -= std::sin(radians) * speed;
    UpdateDirectionSpeed();
}

void CInstance::SetSpriteIndex(int32_t spriteIndex)
{
    if (spriteIndex == m_spriteIndex) return;
    // The skeleton belongs to the old sprite, so it goes before the new index is stored.
    FreeSkeleton();
    m_lastFrameCount = -1.0f;
    m_spriteIndex = spriteIndex;
    SpriteFacts facts;
    SpriteQuery_Get(spriteIndex, &facts);
    // Compares whole frames: on a four-frame sprite an image index of 3.9 is kept, while 5.7
    // starts again at 0.
    if (std::trunc(m_imageIndex) >= float(facts.frameCount)) m_imageIndex = 0.0f;
    MarkBoxDirty(this);
}

void CInstance::SetMaskIndex(int32_t maskIndex)
{
    if (maskIndex == m_maskIndex) return;
    m_instanceFlags |= INSTANCE_BBOX_DIRTY;
    m_maskIndex = maskIndex;
    SpatialIndex_Touch(this);
}

float CInstance::GetImageNumber() const
{
    SpriteFacts facts;
    SpriteQuery_Get(m_spriteIndex, &facts);
    return float(facts.frameCount);
}

// Sets the flag without queueing a list move, unlike Deactivate and Activate.
void CInstance::SetDeactivated(bool deactivated)
{
    const bool was = (m_instanceFlags & INSTANCE_DEACTIVATED) != 0;
    if (was && !deactivated) SpatialIndex_Touch(this);
    SetFlag(INSTANCE_DEACTIVATED, deactivated);
    if (was != deactivated) g_InstanceListsChanged[0] = g_InstanceListsChanged[1] = true;
}

void CInstance::Deactivate()
{
    // Tests the list the instance is in, not its flag. If Activate follows before the move is
    // applied, it finds the instance still outside the deactivated list and queues nothing more.
    if ((m_instanceFlags & INSTANCE_IN_DEACTIVATED_LIST) == 0) Instance_QueueActivationChange(this);
    const bool was = (m_instanceFlags & INSTANCE_DEACTIVATED) != 0;
    m_instanceFlags |= INSTANCE_DEACTIVATED;
    if (!was) g_InstanceListsChanged[0] = g_InstanceListsChanged[1] = true;
}

void CInstance::Activate()
{
    if ((m_instanceFlags & INSTANCE_IN_DEACTIVATED_LIST) != 0) Instance_QueueActivationChange(this);
    const bool was = (m_instanceFlags & INSTANCE_DEACTIVATED) != 0;
    if (was) SpatialIndex_Touch(this);
    m_instanceFlags &= ~INSTANCE_DEACTIVATED;
    if (was) g_InstanceListsChanged[0] = g_InstanceListsChanged[1] = true;
}

PathAndTimeline& CInstance::PathRecord()
{
    // Made on first use, so even a read through here allocates; PathRecordIfAny serves readers
    // that can do without a record.
    if (!m_path) m_path = std::make_unique<PathAndTimeline>();
    return *m_path;
}

// Positions are fractions of the path, held in 0 to 1: 1.2 is stored as 1.
void CInstance::SetPathPosition(float position) { PathRecord().pathPosition = std::clamp(position, 0.0f, 1.0f); }

void CInstance::SetPathPositionPrevious(float position)
{
    PathRecord().pathPositionPrevious = std::clamp(position, 0.0f, 1.0f);
}
