#pragma once
// The instance commands behind the instance built-ins: creation with its events, change of
// object, destruction, counting, finding, the nearest and furthest instance, activation.
// Instances are destroyed in place (flagged, events run); the room removes them after the step.

#include <cstdint>

class CInstance;
class CLayer;
class PTObjectBase;

// Null without a current room; a missing object raises "Creating instance for non-existing
// object: <index>". The pre-create event, the struct's members (when given), then the create
// event run before it returns. An owning sequence instance marks the new instance as in and made
// by a sequence and becomes its controller before any event runs.
CInstance* Command_InstanceCreateDepth(int32_t object, float x, float y, int32_t depth, PTObjectBase* fromStruct,
                                       PTObjectBase* sequenceOwner = nullptr);
// As above on a layer of the current room at its depth; null (nothing made) without a layer.
CInstance* Command_InstanceCreateLayer(int32_t object, float x, float y, CLayer* layer, int32_t depth,
                                       PTObjectBase* fromStruct, PTObjectBase* sequenceOwner = nullptr);
void Command_SetInstanceVariablesFromStruct(CInstance* instance, PTObjectBase* fromStruct);
// Raises "not an instance" for a non-instance; a second call does nothing.
void Command_InstanceDestroy(PTObjectBase* instance);
// Every instance of the target; without the event only the clean-up event runs. While a rollback
// game is active, a managed instance is only marked pending destruction with the current rollback
// frame (the events run when the removal pass carries it out), unless force asks for it now.
void Instance_Destroy(PTObjectBase* self, PTObjectBase* other, int32_t target, bool executeEvent, bool force = false);
void Command_InstanceChange(PTObjectBase* instance, int32_t object, bool performEvents);
// The rollback layer's managed-object lock (its read-only count above 0, through the variable
// access hooks): an instance of a managed object may not change or be destroyed while it is up.
bool Instance_ManagedLocked(const CInstance* instance);
// The lock's reason text ("No error" until the layer writes one).
const char* Instance_ManagedLockReason();
bool Instance_Exists(PTObjectBase* self, PTObjectBase* other, int32_t target);
int32_t Command_InstanceNumber(PTObjectBase* self, PTObjectBase* other, int32_t target);
// The n-th live instance of the target (from 0), or null.
CInstance* Command_InstanceFind(PTObjectBase* self, PTObjectBase* other, int32_t target, int32_t n);
// By squared distance of the position; ties go to the first in list order. Self is included.
CInstance* Command_InstanceNearest(float x, float y, int32_t target, bool furthest);
// Activation of every deactivated instance, of a target, or of those in or out of a region.
void Command_ActivateAll();
void Command_ActivateObject(PTObjectBase* self, PTObjectBase* other, int32_t target);
void Command_ActivateRegion(float left, float top, float width, float height, bool inside);
void Command_DeactivateAll(PTObjectBase* self, bool notMe);
void Command_DeactivateObject(PTObjectBase* self, PTObjectBase* other, int32_t target);
void Command_DeactivateRegion(PTObjectBase* self, float left, float top, float width, float height, bool inside,
                              bool notMe);
