#pragma once
// The spatial index over the current room's instances: an R-tree of their bounding boxes that
// follows moving instances lazily, the collision queue of instances that look for collisions in
// the next pass, and that pass itself.
//
// Invariants:
// - An instance with INSTANCE_IN_SPATIAL_INDEX has exactly one entry in the tree; no entry names
//   an instance without the flag or a freed instance (test builds check the latter on removal).
// - An entry is correct only once the dirty list is refreshed: every read of the tree refreshes
//   it first.
// - An instance whose box is not finite has no entry: such a box cannot be found again by its
//   rectangle, so it stays out of the index (colliding with nothing) until its box is finite.
// Main thread only.

#include <cstdint>

#include "runner/world/RTree.h"

class CInstance;
class CObject;

using CollisionTree = RTree<CInstance*, float, float, 6, 2>;

// The switch below (SpatialIndex_AllInstances), for tests made without a call.
extern bool g_SpatialIndexAllInstances;

// The box may have changed: the instance goes to the front of the dirty list and is queued
// for the next pass, when its object takes part in collisions or it is solid (or every
// instance is indexed).
void SpatialIndex_Touch(CInstance* instance);
// The instance leaves the tree, the dirty list and the collision queue.
void SpatialIndex_Remove(CInstance* instance);
// The switch that keeps every instance in the index, solid or not (target -3 turns it on).
bool SpatialIndex_AllInstances();
// A room's instances were cleared: a new tree over the current room, the switch above off.
void SpatialIndex_RoomCleared();

// An instance made or added to a room: its box computed into the index, then queued.
void CollisionTree_Insert(CInstance* instance);
void CollisionTree_QueueForEvents(CInstance* instance);
// After a box computation with notify: the entry moved from the old box to the current one.
void CollisionTree_Update(CInstance* instance, const float oldBox[4]);
// Recomputes the boxes of the dirty list, moving their entries.
void CollisionTree_RefreshDirty();
// A new empty tree with the room's eligible instances entered again; resetTargets clears every
// object's target mark first.
void CollisionTree_Rebuild(bool resetTargets);
// A new empty tree; both lists emptied.
void CollisionTree_Reset();
// No tree until the next rebuild or use: removals meanwhile find nothing to update (the removal
// pass of many instances, which rebuilds it after them).
void CollisionTree_Delete();
// The rollback layer's managed instances leave (or join) the index.
void Collision_ExcludeManaged();
void Collision_IncludeManaged();

// Prepares a query against target: -1 nothing can be found, 1 search the index, 2 walk the
// candidates directly. *object is the target's object, when it names one.
int32_t Collision_PrepareTarget(int32_t target, CObject** object);

// The tree (made when absent); callers refresh the dirty list before reading it.
const CollisionTree& SpatialIndex_Tree();
// The level of the tree's root (0 when absent).
int32_t SpatialIndex_RootLevel();
// The normalised rectangle of a box.
CollisionTree::Rect SpatialIndex_RectOf(const float box[4]);

// The collision-event pass of the step (rooms without a physics world).
void Collision_ProcessEvents();

// Whether a rollback game runs; false until networking sets it.
bool Collision_RollbackGameRuns();
void Collision_SetRollbackGameRuns(bool runs);
