#pragma once
// The queues of changes to the current room's instance lists that events make during a step
// (activation, change of object, depth), and applying them with the particle systems' own
// depth-change queue:
// what the game step does after each stage and room changes do between theirs.
//
// Invariants: an instance is on each queue at most once; an instance that is detached or freed
// is on none (Run_RemoveFromPendingLists), so applying a queue never touches a dead instance.
// Queues are emptied, not freed, when applied.

#include <cstdint>
#include <vector>
#include "core/Hook.h"

class CInstance;

const std::vector<CInstance*>& Instance_ActivationChanges();
const std::vector<CInstance*>& Instance_ObjectChanges();
const std::vector<CInstance*>& Instance_DepthChanges();
void Instance_QueueActivationChange(CInstance* instance);
void Instance_QueueObjectChange(CInstance* instance);
void Instance_QueueDepthChange(CInstance* instance);

// Applies every queued change of object, clears the instances' flag and empties the queue.
void Instance_ApplyObjectChanges();
// Empties the activation queue without applying it (the end of a room: what the room's last
// events queued belongs to no room).
void Instance_ClearActivationChanges();
// Empties the three queues without applying them (a new game, tests).
void Instance_ClearChangeLists();
// Drops the instance from the activation, depth and object-change queues.
void Run_RemoveFromPendingLists(CInstance* instance);

// Applies the depth queue: moves each instance to its new depth's place and empties the queue.
void Run_ProcessLayerQueue();
// Applies the three queues in order (activation, object change, depth), then the particle
// systems' depth changes.
void ProcessInstanceListChanges();

// What applying the queues calls in subsystems outside the world model; a null hook is skipped
// as described.
struct InstanceListServices {
    // With layers (major version 2 on): moves the instance to the layer of its depth. Null:
    // there are no layers, and the room's active list is re-sorted by depth as for older data.
    Optional<void(CInstance* instance)> moveToDepthLayer;
    // Moves every particle system whose depth changed to its depth's layer, emptying that queue.
    Optional<void()> moveQueuedParticleSystems;
    // Updates the Ogg streams when they run on the main thread.
    Required<void()> updateOggStreams;

    TWL_HOOK_FIELDS(moveToDepthLayer, moveQueuedParticleSystems, updateOggStreams)
};
InstanceListServices& InstanceLists_Services();
