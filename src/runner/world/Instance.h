#pragma once
// CInstance: one live game instance, a collected object bound to an object definition, with the
// built-in properties scripts read and write, and the change lists the step drains.
//
// Invariants:
// - speed/direction and hspeed/vspeed always describe the same motion: writing either side
//   recomputes the other at once, in single precision.
// - Every write that may change the bounding box sets INSTANCE_BBOX_DIRTY and tells the
//   spatial index; writes of an unchanged value return before marking anything.
// - An instance is on its object's instance lists exactly while it is bound to that object
//   (or, between ChangeObject and ApplyObjectChange, to its previous object).
// - Runner lists are touched on the main thread only: an instance that the collector thread
//   deletes was detached on the main thread before it became garbage.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Convert.h"
#include "core/ObjectBase.h"
#include "runner/world/InstanceListChanges.h"

class CCode;
class CObject;
class IBuffer;

enum InstanceFlags : uint32_t {
    INSTANCE_DESTROYED = 0x1,
    INSTANCE_DEACTIVATED = 0x2,
    INSTANCE_CREATE_DONE = 0x4,
    INSTANCE_BBOX_DIRTY = 0x8,
    INSTANCE_VISIBLE = 0x10,
    INSTANCE_SOLID = 0x20,
    INSTANCE_PERSISTENT = 0x40,
    INSTANCE_DESTROY_STARTED = 0x80,
    INSTANCE_PRECISE = 0x200,
    INSTANCE_ON_LAYER = 0x400,
    INSTANCE_TIMELINE_RUNNING = 0x800,
    INSTANCE_TIMELINE_LOOP = 0x1000,
    INSTANCE_WAS_OUTSIDE = 0x2000,
    INSTANCE_UNTRANSFORMED = 0x4000,
    INSTANCE_IN_SPATIAL_INDEX = 0x8000,
    INSTANCE_SEQUENCE_CREATED = 0x10000,
    INSTANCE_IN_SEQUENCE = 0x20000,
    INSTANCE_OBJECT_CHANGED = 0x40000,
    INSTANCE_IN_DEACTIVATED_LIST = 0x80000,
    INSTANCE_DESTROY_PENDING = 0x100000,
    INSTANCE_MANAGED = 0x200000,
    INSTANCE_DESTROY_EVENT_PENDING = 0x400000,
    INSTANCE_SEQUENCE_CREATED_TOO = 0x800000,
    INSTANCE_DRAWN_BY_SEQUENCE = 0x1000000,
};

constexpr uint32_t INSTANCE_GONE = INSTANCE_DESTROYED | INSTANCE_DESTROY_PENDING;
constexpr int32_t INSTANCE_ALARM_COUNT = 12;

// The path and timeline state of an instance, made on first use. The path origin is kept for
// path following and is not copied between instances.
struct PathAndTimeline {
    int32_t pathIndex = -1;
    float pathPosition = 0.0f;
    float pathPositionPrevious = 0.0f;
    float pathSpeed = 0.0f;
    float pathScale = 0.0f;
    float pathOrientation = 0.0f;
    int32_t pathEndAction = 0;
    float pathXOrigin = 0.0f;
    float pathYOrigin = 0.0f;
    int32_t timelineIndex = -1;
    float timelinePosition = 0.0f;
    float timelinePrevious = 0.0f;
    float timelineSpeed = 1.0f;
};

// A place on one of the spatial index's instance lists (the dirty list, the collision queue).
struct InstanceLink {
    CInstance* previous = nullptr;
    CInstance* next = nullptr;
    bool linked = false;
};

class CPhysicsObject;
class CSkeletonInstance;

class CInstance : public PTObjectBase {
public:
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool joinObjectLists);
    ~CInstance() override;

    // The base marking, then the sequence instance that drives this one.
    bool Mark(uint32_t* bitmap, int32_t capacity) override;
    void DropWeakRefs() override;
    // Releases the members, then deletes the instance.
    void Free(bool keepSmallMap) override;
    // The same for the collector's batch release, on either thread.
    void FreeVariables(bool keepSmallMap, DeferredFreeLists* deferLists) override;

    void Detach();
    // The saved-game record of the instance (InstanceSerialise.cpp).
    void Serialise(IBuffer& buffer);
    void Deserialise(IBuffer& buffer, bool joinObjectLists);
    void CopyFrom(const CInstance& source, bool joinObjectLists);
    void SetObjectIndex(int32_t objectIndex, bool joinObjectLists);
    void ChangeObject(int32_t objectIndex);
    void ApplyObjectChange();
    // One step of image_index (or of the sequence head that drives the sprite's frames), with
    // the animation-end event on a wrap (Animation.cpp).
    void UpdateAnimation();
    void UpdateSpriteSequence(float head, bool setDirectly);
    // One step along the path; true when an end was reached while the path speed is not 0
    // (InstancePath.cpp).
    bool AdvancePath();
    // A negative path only clears the path index; a missing or empty path, or a negative
    // scale, ends with the path index -1.
    void StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction);
    // What the motion stage has to do for the instance: its own speed, friction or gravity, and
    // a path it follows (the path index set, whether or not the path is usable).
    bool MovesByItself() const
    {
        return m_hspeed != 0.0f || m_vspeed != 0.0f || m_friction != 0.0f || m_gravity != 0.0f;
    }
    bool FollowsPath() const { return m_path != nullptr && m_path->pathIndex >= 0; }

    void SetPosition(float x, float y);
    void SetImageAngle(float value);
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void UpdateUntransformedFlag();
    void SetDirection(float value);
    void SetSpeed(float value);
    void SetHspeed(float value);
    void SetVspeed(float value);
    void UpdateHVSpeed();
    void UpdateDirectionSpeed();
    void ApplyFrictionGravity();
    void AddMotion(float direction, float speed);
    void SetSpriteIndex(int32_t spriteIndex);
    // The skeleton state (InstanceSkeleton.cpp): made on first use while the sprite is a skeleton
    // sprite (null otherwise), freed when the sprite changes or the instance leaves, copied with
    // the instance.
    CSkeletonInstance* GetSkeletonInstance();
    void FreeSkeleton();
    void CopySkeletonFrom(const CInstance& source);
    void SetMaskIndex(int32_t maskIndex);
    float GetImageIndex() const { return m_imageIndex; }
    float GetImageNumber() const;
    // The depth is any float a script gave it.
    int32_t GetDepthInt() const { return Convert_ClampToInt32(m_depth); }
    int32_t GetAlarm(uint32_t index) const { return index < INSTANCE_ALARM_COUNT ? m_alarm[index] : -1; }
    void SetAlarm(uint32_t index, int32_t value)
    {
        if (index < INSTANCE_ALARM_COUNT) m_alarm[index] = value;
    }
    void SetDeactivated(bool deactivated);
    void Activate();
    void Deactivate();

    void SetFlag(uint32_t bit, bool on) { m_instanceFlags = on ? m_instanceFlags | bit : m_instanceFlags & ~bit; }
    // Solid: on or off, with the spatial index told.
    void SetSolid(bool solid);
    // The path and timeline record, made when absent.
    PathAndTimeline& PathRecord();
    // The path position and the previous one, clamped to 0..1, the record made when absent.
    void SetPathPosition(float position);
    void SetPathPositionPrevious(float position);
    const PathAndTimeline* PathRecordIfAny() const { return m_path.get(); }

    int64_t m_creationStamp;
    // What every stage of the step reads, together in the lines after the collected object's
    // own: the walk of the room's list, the pass's tests, animation, the start of the step's
    // position and motion.
    CInstance* m_roomNext = nullptr;
    uint32_t m_instanceFlags = INSTANCE_DRAWN_BY_SEQUENCE;
    int32_t m_objectIndex = 0;
    int32_t m_spriteIndex = -1;
    float m_imageIndex = 0.0f;
    float m_imageSpeed = 1.0f;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_xprevious = 0.0f;
    float m_yprevious = 0.0f;
    float m_hspeed = 0.0f;
    float m_vspeed = 0.0f;
    float m_friction = 0.0f;
    float m_gravity = 0.0f;
    CObject* m_object = nullptr;

private:
    std::unique_ptr<PathAndTimeline> m_path;

public:
    PTObjectBase* m_sequenceInstance = nullptr;
    int32_t m_id = 0;
    std::unique_ptr<CSkeletonInstance> m_skeleton;
    // The physics body and fixtures in its room's world (sim); freed when the instance detaches,
    // on the main thread, through the physics hooks.
    CPhysicsObject* m_physicsObject = nullptr;
    float m_sequenceHead = 0.0f;
    float m_sequenceHeadPrevious = 0.0f;
    // The sequence speed factor: the head's direction, which a ping-pong sequence turns.
    float m_sequenceSpeed = 1.0f;
    float m_imageXScale = 1.0f;
    float m_imageYScale = 1.0f;
    float m_imageAngle = 0.0f;
    float m_imageAlpha = 1.0f;
    uint32_t m_imageBlend = 0xFFFFFF;
    float m_xstart = 0.0f;
    float m_ystart = 0.0f;
    float m_direction = 0.0f;
    float m_speed = 0.0f;
    float m_gravityDirection = 270.0f;
    float m_bbox[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_alarm[INSTANCE_ALARM_COUNT];
    CCode* m_creationCode = nullptr;
    CCode* m_preCreateCode = nullptr;
    CObject* m_previousObject = nullptr;
    int32_t m_layer = -1;
    int32_t m_maskIndex = -1;
    CInstance* m_roomPrevious = nullptr;
    float m_depth = 0.0f;
    float m_sortDepth = 0.0f;
    float m_lastFrameCount = -1.0f;
    int32_t m_collisionStamp = -1;
    InstanceLink m_dirtyLink;
    InstanceLink m_eventLink;
    // The mouse-enter and mouse-leave test's word: bits 0-1 the state at the last test (1 the
    // cursor was over the instance, 2 it was not), bits 2-3 the change from the test before.
    uint16_t m_mouseOver = 2;
    // The rollback frame of a pending destruction (INSTANCE_DESTROY_PENDING).
    int64_t m_destroyFrame = 0;

private:
    void LeaveObjectLists();
    void TakeObjectFlags(const CObject& object);
};

// The instance-id counter: ids made at run time take its value after it is incremented.
extern uint32_t g_InstanceIdCounter;
// Incremented before every event pass; a pass raises its event only on instances whose creation
// stamp is at most the value it took.
extern int64_t g_EventStamp;
// Set whenever an instance's deactivated bit actually changes.
extern bool g_InstanceListsChanged[2];
// The data file's format version below which instances take their object's depth on a change
// of object (files without layers).
constexpr uint8_t INSTANCE_LAYERS_FORMAT = 2;

// The instance behind a value's object, or null for anything that is not an instance.
inline CInstance* Instance_Of(PTObjectBase* object)
{
    return object != nullptr && object->m_kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object) : nullptr;
}
