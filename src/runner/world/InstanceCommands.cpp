/*
 * Carries out the commands that create, destroy, change, count, find, activate and deactivate
 * instances. Targets are numbers: -1 is the caller, -2 the other instance, -3 all, 100000 and up
 * an instance id, and other values an object with its descendants. Flags change at once while the
 * room and object lists may catch up later, so the functions test flags as they walk and consult
 * the pending change lists where needed. Instances are gathered before events run, since an event
 * may alter the lists.
 */
#include "runner/world/InstanceCommands.h"

#include <cfloat>
#include <vector>

#include "core/Error.h"
#include "core/GC.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"
#include "core/VariableAccess.h"
#include "core/VariableMap.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIterator.h"
#include "runner/world/InstanceListChanges.h"
#include "runner/world/Object.h"
#include "runner/world/RollbackFrame.h"
#include "runner/world/Room.h"

namespace {

// INSTANCE_DESTROY_STARTED is left out, so an instance still counts as live while its own destroy
// and cleanup events run.
constexpr uint32_t kNotLive = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_DESTROY_PENDING;
constexpr int32_t kFirstInstanceId = 100000;

bool Live(const CInstance* instance)
{
    // Null counts as not live, which lets callers pass the result of Instance_Of directly.
    return instance != nullptr && (instance->m_instanceFlags & kNotLive) == 0;
}

// Every instance of the target in the iteration's order (taken first: events may change the
// lists).
std::vector<CInstance*> TargetInstances(PTObjectBase* self, PTObjectBase* other, int32_t target, bool deactivated)
{
    std::vector<CInstance*> found;
    InstanceIterator it;
    for (it.Init(target, self, other, deactivated); it.Get() != nullptr; it.Next())
        if (CInstance* instance = Instance_Of(it.Get())) found.push_back(instance);
    // The flags may change after this copy is taken, for example when one instance's event
    // destroys the next. Callers must therefore test them again for each entry.
    return found;
}

std::vector<CInstance*> Deactivated()
{
    std::vector<CInstance*> found;
    if (Run_Room == nullptr) return found;
    // The list may still hold instances that were reactivated but not yet moved, so the flag
    // decides. Destroyed and pending ones fail the same comparison.
    for (CInstance* i = Run_Room->m_deactivatedFirst; i != nullptr; i = i->m_roomNext)
        if ((i->m_instanceFlags & kNotLive) == INSTANCE_DEACTIVATED) found.push_back(i);
    // Picks up instances that were deactivated but have not reached the room's list yet. Skipping
    // those with INSTANCE_IN_DEACTIVATED_LIST keeps the ones found above from appearing twice.
    for (CInstance* i : Instance_ActivationChanges())
        if ((i->m_instanceFlags & kNotLive) == INSTANCE_DEACTIVATED &&
            (i->m_instanceFlags & INSTANCE_IN_DEACTIVATED_LIST) == 0)
            found.push_back(i);
    return found;
}

bool OutsideRegion(CInstance* instance, float left, float top, float right, float bottom)
{
    MaskSprite mask;
    if (BoundingBox_MaskSprite(instance, &mask)) {
        BoundingBox_Refresh(instance);
        const float* b = instance->m_bbox;
        // Comparisons are strict, so touching counts as being in the region: with bottom and right
        // at 100, a box starting at 100 is not outside. Any partial overlap is enough.
        return b[1] > bottom || top > b[3] || b[0] > right || left > b[2];
    }
    // Without a mask sprite there is no box to use, so the instance's position stands in for it.
    return instance->m_x < left || instance->m_x > right || instance->m_y < top || instance->m_y > bottom;
}

bool InFamily(const CInstance* instance, int32_t target)
{
    // Reads the instance's present binding, not the object's lists, so it is right even while an
    // object change waits to be applied.
    return instance->m_objectIndex == target ||
           (instance->m_object != nullptr && instance->m_object->HasAncestor(target));
}

void ReactivateSelf(PTObjectBase* self)
{
    CInstance* instance = Instance_Of(self);
    // Gone instances stay as they are: activation must not bring back one that is destroyed or
    // waiting for it.
    if (instance != nullptr && (instance->m_instanceFlags & INSTANCE_GONE) == 0) instance->Activate();
}

bool CanCreate(int32_t object)
{
    // No room fails silently, while an unknown object raises an error. A true result also means
    // that Run_Room can be used by the caller.
    if (Run_Room == nullptr) return false;
    if (Object_Exists(object)) return true;
    PTError("Creating instance for non-existing object: %d", object);
    return false;
}

CInstance* RunCreationEvents(CInstance* instance, PTObjectBase* fromStruct, PTObjectBase* sequenceOwner)
{
    if (instance == nullptr) return nullptr;
    // The sequence link is set before any event, so both creation events can already see it. The
    // write barrier tells the collector about the new reference from the instance.
    if (sequenceOwner != nullptr) {
        instance->m_instanceFlags |= INSTANCE_IN_SEQUENCE | INSTANCE_SEQUENCE_CREATED_TOO;
        instance->m_sequenceInstance = sequenceOwner;
        GCWriteBarrier(instance, sequenceOwner);
    }
    Instance_PerformEvent(instance, instance, EVENT_PRECREATE, 0);
    // Struct values come after pre-create and before create: they override the defaults set by the
    // first event and are ready for the second to read.
    if (fromStruct != nullptr) Command_SetInstanceVariablesFromStruct(instance, fromStruct);
    Instance_PerformEvent(instance, instance, EVENT_CREATE, 0);
    instance->m_instanceFlags |= INSTANCE_CREATE_DONE;
    return instance;
}

} // namespace

CInstance* Command_InstanceCreateDepth(int32_t object, float x, float y, int32_t depth, PTObjectBase* fromStruct,
                                       PTObjectBase* sequenceOwner)
{
    if (!CanCreate(object)) return nullptr;
    return RunCreationEvents(Run_Room->CreateInstanceAtDepth(x, y, depth, object), fromStruct, sequenceOwner);
}

CInstance* Command_InstanceCreateLayer(int32_t object, float x, float y, CLayer* layer, int32_t depth,
                                       PTObjectBase* fromStruct, PTObjectBase* sequenceOwner)
{
    if (!CanCreate(object)) return nullptr;
    return RunCreationEvents(Run_Room->CreateInstanceOnLayer(x, y, layer, depth, object), fromStruct, sequenceOwner);
}

void Command_SetInstanceVariablesFromStruct(CInstance* instance, PTObjectBase* fromStruct)
{
    // A struct that never got a variable has no map, and there is nothing to copy.
    if (fromStruct->m_variables == nullptr) return;
    VariableMap_ForEach(fromStruct->m_variables, [instance, fromStruct](int32_t id, RValue* value) {
        RValue* slot = instance->GetOrCreateSlot(id);
        // The slot may already hold a value, for example one set by the pre-create event, so it is
        // released before being overwritten.
        RValue_Free(slot);
        RValue_CopyWithBarrier(slot, value);
        // A method bound to the struct is bound to the new instance instead, in both places.
        PTObjectBase* object = value->Kind() == VALUE_OBJECT ? value->AsObject() : nullptr;
        if (object == nullptr || object->m_kind != OBJECT_KIND_SCRIPTREF) return;
        auto* method = static_cast<CScriptRef*>(object);
        // Methods bound to something other than the struct, or to nothing, keep the plain copy
        // made above.
        if (method->m_boundSelf.Kind() != VALUE_OBJECT || method->m_boundSelf.AsObject() != fromStruct) return;
        RValue rebound;
        RValue_MakeObject(&rebound, ScriptRef_Rebind(method, instance));
        RValue_Free(slot);
        RValue_CopyWithBarrier(slot, &rebound);
        RValue_Free(value);
        RValue_CopyWithBarrier(value, &rebound);
    });
}

void Command_InstanceDestroy(PTObjectBase* object)
{
    CInstance* instance = Instance_Of(object);
    if (instance == nullptr) {
        PTError("not an instance");
        return;
    }
    if ((instance->m_instanceFlags & INSTANCE_DESTROY_STARTED) != 0) return;
    // Set before the events run, so a destroy event that destroys its own instance returns at the
    // check above and does not recurse.
    instance->m_instanceFlags |= INSTANCE_DESTROY_STARTED;
    Instance_PerformEvent(instance, instance, EVENT_DESTROY, 0);
    Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
    Room_MarkDestroyed(instance);
    // The flags are read again here because the events may have changed them. Entry 1 stands for
    // deactivated instances and entry 0 for active ones.
    g_InstanceListsChanged[(instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0 ? 1 : 0] = true;
}

bool Instance_ManagedLocked(const CInstance* instance)
{
    const VariableAccessHooks& hooks = VariableAccess_Hooks();
    // Hooks are optional: without the counter installed, nothing is locked. Objects that are not
    // managed are never locked.
    return instance->m_object != nullptr && (instance->m_object->m_flags & OBJECT_MANAGED) != 0 &&
           hooks.managedReadOnlyCount && hooks.managedReadOnlyCount() > 0;
}

const char* Instance_ManagedLockReason()
{
    const VariableAccessHooks& hooks = VariableAccess_Hooks();
    const char* reason = hooks.managedReason ? hooks.managedReason() : nullptr;
    // The result is never null, so it can go straight into a message.
    return reason != nullptr ? reason : "No error";
}

void Instance_Destroy(PTObjectBase* self, PTObjectBase* other, int32_t target, bool executeEvent, bool force)
{
    for (CInstance* instance : TargetInstances(self, other, target, false)) {
        if (Instance_ManagedLocked(instance))
            PTError("Unable to destroy managed object during draw or destroy event and before the rollback start "
                    "event.");
        // An event raised for an earlier instance in this loop may have destroyed or deactivated
        // this one since the list was made.
        if ((instance->m_instanceFlags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED)) != 0) continue;
        if (!force && Run_RollbackActive() && (instance->m_instanceFlags & INSTANCE_MANAGED) != 0) {
            // A second destroy while pending is ignored, which keeps the first frame number and
            // adds one pending count per instance, not two.
            if ((instance->m_instanceFlags & INSTANCE_DESTROY_PENDING) != 0) continue;
            // A rollback may still bring it back: it only leaves the game until its frame is confirmed.
            instance->m_instanceFlags |= INSTANCE_DESTROY_PENDING;
            // Remembers whether the destroy event is wanted, since executeEvent is lost by the
            // time the destruction is confirmed.
            instance->SetFlag(INSTANCE_DESTROY_EVENT_PENDING, executeEvent);
            instance->m_destroyFrame = Run_GetRollbackFrame();
            Run_AddRollbackPending(1);
            continue;
        }
        if (executeEvent) {
            Command_InstanceDestroy(instance);
        } else {
            // Cleanup runs even when the caller declines the destroy event, so resources tied to
            // it are still released.
            Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
            Room_MarkDestroyed(instance);
        }
    }
}

void Command_InstanceChange(PTObjectBase* object, int32_t objectIndex, bool performEvents)
{
    CInstance* instance = Instance_Of(object);
    if (!Object_Exists(objectIndex)) {
        PTError("Asking to change into non-existing object: %d", objectIndex);
        return;
    }
    // Changing to the same object does nothing and raises no events. It comes after the existence
    // check, so an unknown object is reported first.
    if (instance != nullptr && instance->m_objectIndex == objectIndex) return;
    if (instance == nullptr) {
        PTError("not an instance");
        return;
    }
    // An instance already being destroyed has begun these events, so they are not raised a second
    // time.
    if (performEvents && (instance->m_instanceFlags & INSTANCE_DESTROY_STARTED) == 0) {
        Instance_PerformEvent(instance, instance, EVENT_DESTROY, 0);
        Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
    }
    // Its place matters: the events above run as the old object and the two below as the new one.
    // The object lists are updated later, by ApplyObjectChange.
    instance->ChangeObject(objectIndex);
    if (!performEvents) return;
    Instance_PerformEvent(instance, instance, EVENT_PRECREATE, 0);
    Instance_PerformEvent(instance, instance, EVENT_CREATE, 0);
}

bool Instance_Exists(PTObjectBase* self, PTObjectBase* other, int32_t target)
{
    for (CInstance* instance : TargetInstances(self, other, target, false))
        if (Live(instance)) return true;
    return false;
}

int32_t Command_InstanceNumber(PTObjectBase* self, PTObjectBase* other, int32_t target)
{
    if (target == -1) return Live(Instance_Of(self)) ? 1 : 0;
    if (target == -2) return Live(Instance_Of(other)) ? 1 : 0;
    if (Run_Room == nullptr) return 0;
    int32_t count = 0;
    if (target == -3) {
        for (CInstance* i = Run_Room->m_activeFirst; i != nullptr; i = i->m_roomNext) count += Live(i) ? 1 : 0;
        return count;
    }
    // An id names at most one instance, so the count is 1 or 0.
    if (target >= kFirstInstanceId) return Instance_Exists(self, other, target) ? 1 : 0;
    CObject* object = Object_Find(target);
    if (object == nullptr) return 0;
    // Until a change is applied, a changed instance is listed under its previous object, so it is
    // skipped here.
    for (CInstance* i : object->m_familyInstances)
        if (Live(i) && (i->m_instanceFlags & INSTANCE_OBJECT_CHANGED) == 0) ++count;
    // Adds the changed instances by their new object. One that went from object 3 to object 5 is
    // counted for 5 and not for 3, even before the lists are updated.
    for (CInstance* i : Instance_ObjectChanges())
        if (Live(i) && InFamily(i, target)) ++count;
    // Covers instances that are active again by their flags but still sit in the room's
    // deactivated list.
    for (CInstance* i : Instance_ActivationChanges())
        if (Live(i) && (i->m_instanceFlags & INSTANCE_IN_DEACTIVATED_LIST) != 0 && InFamily(i, target)) ++count;
    return count;
}

CInstance* Command_InstanceFind(PTObjectBase* self, PTObjectBase* other, int32_t target, int32_t n)
{
    int32_t count = 0;
    for (CInstance* instance : TargetInstances(self, other, target, false)) {
        if (!Live(instance)) continue;
        // Counts from 0 and over live instances only: with a destroyed one followed by A and B, n
        // = 1 gives B. A negative or too large n ends in null.
        if (count++ == n) return instance;
    }
    return nullptr;
}

CInstance* Command_InstanceNearest(float x, float y, int32_t target, bool furthest)
{
    // Instance ids are not accepted here, only all instances or an object family.
    if (Run_Room == nullptr || target >= kFirstInstanceId) return nullptr;
    std::vector<CInstance*> candidates;
    if (target == -3) {
        for (CInstance* i = Run_Room->m_activeFirst; i != nullptr; i = i->m_roomNext) candidates.push_back(i);
    } else if (CObject* object = Object_Find(target)) {
        candidates.assign(object->m_familyInstances.begin(), object->m_familyInstances.end());
    }
    CInstance* best = nullptr;
    // Starting at -1 lets the furthest search accept an instance at distance 0.
    float bestDistance = furthest ? -1.0f : FLT_MAX;
    for (CInstance* instance : candidates) {
        if (!Live(instance)) continue;
        const float dx = instance->m_x - x, dy = instance->m_y - y;
        // The squared distance gives the same order without a square root: offsets 3 and 4 give
        // 25. Comparisons are strict, so the first of several equal candidates wins.
        const float distance = dx * dx + dy * dy;
        if (furthest ? distance > bestDistance : distance < bestDistance) {
            bestDistance = distance;
            best = instance;
        }
    }
    return best;
}

void Command_ActivateAll()
{
    for (CInstance* instance : Deactivated()) instance->Activate();
}

void Command_ActivateObject(PTObjectBase* self, PTObjectBase* other, int32_t target)
{
    if (target == -1 || target == -2) {
        // Self and other are reached directly, with no need to search the deactivated instances.
        CInstance* instance = Instance_Of(target == -1 ? self : other);
        if (instance != nullptr && (instance->m_instanceFlags & INSTANCE_GONE) == 0) instance->Activate();
        return;
    }
    for (CInstance* instance : Deactivated()) {
        const bool match = target == -3 ||
                           (target >= kFirstInstanceId ? instance->m_id == target : InFamily(instance, target));
        if (match) instance->Activate();
    }
}

void Command_ActivateRegion(float left, float top, float width, float height, bool inside)
{
    for (CInstance* instance : Deactivated()) {
        const bool outside = OutsideRegion(instance, left, top, left + width, top + height);
        // With inside true, instances not outside the region are activated; with inside false,
        // those outside it are.
        if (outside != inside && (instance->m_instanceFlags & INSTANCE_GONE) == 0) instance->Activate();
    }
}

void Command_DeactivateAll(PTObjectBase* self, bool notMe)
{
    if (Run_Room != nullptr) {
        std::vector<CInstance*> active;
        for (CInstance* i = Run_Room->m_activeFirst; i != nullptr; i = i->m_roomNext)
            if (Live(i)) active.push_back(i);
        // Walking a copy means that the loop does not depend on the room's links while Deactivate
        // works on the instances.
        for (CInstance* instance : active) instance->Deactivate();
    }
    // The caller is deactivated along with the rest and then brought back, so there is no
    // exception for it in the loop.
    if (notMe) ReactivateSelf(self);
}

void Command_DeactivateObject(PTObjectBase* self, PTObjectBase* other, int32_t target)
{
    // Live is tested just before each call, so an instance that is already deactivated is not
    // deactivated twice.
    for (CInstance* instance : TargetInstances(self, other, target, false))
        if (Live(instance)) instance->Deactivate();
}

void Command_DeactivateRegion(PTObjectBase* self, float left, float top, float width, float height, bool inside,
                              bool notMe)
{
    if (Run_Room == nullptr) return;
    std::vector<CInstance*> candidates;
    for (CInstance* i = Run_Room->m_activeFirst; i != nullptr; i = i->m_roomNext)
        if (Live(i)) candidates.push_back(i);
    for (CInstance* instance : candidates) {
        const bool outside = OutsideRegion(instance, left, top, left + width, top + height);
        // The same rule as in Command_ActivateRegion: inside true takes the instances that touch
        // the region, inside false the others.
        if (outside != inside) instance->Deactivate();
    }
    if (notMe) {
        CInstance* me = Instance_Of(self);
        // The caller is brought back only if it is deactivated now; when the region left it alone,
        // no activation is requested.
        if (me != nullptr && (me->m_instanceFlags & INSTANCE_DEACTIVATED) != 0) ReactivateSelf(self);
    }
}
