#pragma once
// The generational collector: the parent stack and write barrier that value copies use, the
// per-frame step, complete collections, the five generation records, settings and statistics.
//
// Invariants:
// - An old object never points to a young one unless the young one is in the remembered set of
//   its own generation, and the old one is in the remembered sets of every generation strictly
//   between the two. So when G is the deepest generation collected, G's remembered set reaches
//   every object of 0..G that anything older holds.
// - While a traversal runs it covers the table range [lo, hi): no new object gets an index
//   there, so nothing born during the traversal is swept; and an object of 0..G stored into a
//   marked object, or into one outside the range, is queued by the barrier.
// - The sweep frees only objects of 0..G inside [lo, hi) whose bit in the mark bitmap is clear.
// - Everything the runner keeps alive is reachable from the global object, the root container
//   (both of generation 4), the remembered sets or the three script-context roots. Values held
//   only in C++ locals are not roots, so a step runs only where no script code holds one: the
//   frame's collector point, game end and the end of a run.
// Main thread only; the collector thread (core/GCThread.h) meets it through its two counters.

#include <cstdint>
#include <string>

#include "core/Assert.h"
#include "core/GCMark.h"
#include "core/PointerList.h"
#include "core/PointerSet.h"
#include "core/Hook.h"

class PTObjectBase;

// The parent stack: compiled code brackets every store into an object's member with a push of
// the object and a pop, and value copies hand the top to the write barrier.
void PushGCParent(PTObjectBase* object);
// count = max(count - n, 0); answers the new count.
int PopGCParent(int count);
PTObjectBase* TopGCParent();
// Records a store of child into parent (either may be null: nothing happens).
void GCWriteBarrier(PTObjectBase* parent, PTObjectBase* child);

// Pushes an object for the life of a scope; the pop survives an exception.
class GCParentScope {
public:
    explicit GCParentScope(PTObjectBase* object) : m_object(object) { PushGCParent(object); }
    ~GCParentScope()
    {
        TWL_ASSERT(TopGCParent() == m_object, "parent scopes end in the reverse order they began");
        PopGCParent(1);
    }
    GCParentScope(const GCParentScope&) = delete;
    GCParentScope& operator=(const GCParentScope&) = delete;

private:
    PTObjectBase* m_object;
};

// One generation's record. Its slot range lives with the object table
// (ObjectTable_GenerationRange), which widens it as objects are born.
class GCGeneration {
public:
    GCGeneration();
    ~GCGeneration();
    GCGeneration(const GCGeneration&) = delete;
    GCGeneration& operator=(const GCGeneration&) = delete;

    void Forget(PTObjectBase* object);
    // Empties the remembered set (same capacity), the extra roots, the slot range and the
    // statistics.
    void Clear();
    // Unless forced, only an object of this generation is taken.
    void AddRoot(PTObjectBase* object, bool forced);
    void NoteSlot(int32_t index);

    PointerSet m_remembered;
    PointerList m_extraRoots;
    int32_t m_number = 0;
    int32_t m_lastCollection = -1;
    int32_t m_referenceMarked = 0;
    int32_t m_referenceFreed = 0;
    int32_t m_marked = 0;
    int32_t m_freed = 0;
    float m_referenceRatio = 4096.0f;
    int32_t m_deepestSince = 0;
    int64_t m_traversalTime = 0;
};

const GCGeneration& GC_Generation(int32_t generation);

// The generation new objects are born in: 4 while the game data file loads, 0 afterwards.
int32_t GC_AllocGeneration();
void GC_SetAllocGeneration(int32_t generation);

// What the data file's code binding does once the global object exists: numbers the records,
// enters the global object in generation 4's remembered set and, in thread mode, starts the
// collector thread. (The root container is made beside it, ObjectContainer_CreateRoot.)
void GC_Init();

// The per-frame driver: -1 continues or starts the collection the collector chose, within the
// step's budget (gc_target_frame_time), marking, disposing and sweeping a slice at a time; a
// generation (0..4; larger counts as 4) starts a forced, complete collection of 0..that
// generation (a collection already merging remembered sets or sweeping is finished first).
void GCCollectStep(int32_t generation);
// A complete collection of every generation, the thread's work included; nothing when the
// generational switch is off or the run is headless. Run end and shutdown.
void GCCollect();
// One step of the collection of 0..generation; GCCollectStep decides the arguments.
void GCCollectGenerations(int32_t generation, int32_t counter, bool forced);

// Releases what the collector thread deferred (waiting for it first), then deletes the dead
// arrays and recycles the nodes. A collection that is sweeping is finished first. (The per-frame step does the same a slice at a time.)
void GC_ProcessDecrefLists();
// Takes an object out of the remembered sets of generations 0..its own and out of the running
// traversal; every direct free of an object goes through it.
void GC_ForgetObject(PTObjectBase* object);
// True for an object the running collection has found unreachable and will free: nothing may
// reach it any more, so a weak reference to it reads as dead already.
bool GC_IsCondemned(const PTObjectBase* object);
// Frees an object found dead on the main thread: an array waits in the deferral lists for
// GC_ProcessDecrefLists (dead objects may still release counts on it), anything else goes
// through FreeObject.
void GC_FreeDeadObject(PTObjectBase* object);
// Shutdown: waits for the thread, forgets the global object and clears the global roots.
void GC_ReleaseRoots();
// Shutdown: waits for the thread, abandons a running traversal, clears the five records.
void GC_Reset();

// Settings behind the script library's built-ins.
void GC_SetEnabled(bool enabled); // gc_enable; off in headless runs
bool GC_Enabled();
void GC_SetHeadless(bool headless);               // also turns collection off
void GC_RequestCollect();                         // gc_collect: the next step collects 0..3 completely
void GC_SetTargetFrameTime(int64_t microseconds); // gc_target_frame_time; negative becomes 0
int64_t GC_TargetFrameTime();
void GC_RequestThreadMode(bool on); // "MultithreadGCOn"/"Off": takes effect between collections
bool GC_ThreadMode();
void GC_SetGenerational(bool on); // the master switch; nothing in the runner turns it off

// The runner's part of the roots. Null hooks: no room is current, no context objects, nothing
// else to release.
struct GCRootHooks {
    Required<bool()> roomCurrent;
    // 0 the self of layer scripts, 1 the self of camera scripts, 2 the debugger's watch object.
    Required<PTObjectBase*(int32_t which)> scriptContextObject;
    // Clears the global object's alias, the object and function prototypes and the cached id
    // of "length".
    Required<void()> releaseRunnerRoots;

    TWL_HOOK_FIELDS(roomCurrent, scriptContextObject, releaseRunnerRoots)
};
GCRootHooks& GC_RootHooks();

// gc_get_stats.
struct GCStats {
    int32_t objectsTouched = 0;   // marked by the last collection (0 unless the statistics are valid)
    int32_t objectsCollected = 0; // freed by it
    int64_t traversalTime = 0;
    int32_t collectionTime = 0; // the collector thread's last work time
    int32_t gcFrame = 0;        // completed collections
    int32_t generationCollected = 0;
    int32_t numGenerations = GC_GENERATIONS;
    int32_t objectsInGeneration[GC_GENERATIONS] = {};
};
GCStats GC_GetStats();

// State for the runner's profiler and for tests.
bool GC_TraversalRunning();
int32_t GC_TargetGeneration();
int32_t GC_CollectionCount();
bool GC_IsRemembered(int32_t generation, const PTObjectBase* object);

// Every collection shallower than generation 3 is followed by a generation-3 collection at the
// latest after this many collections: the reclaim bound rests on it (docs/architecture.md).
constexpr int32_t GC_DEEP_COLLECTION_INTERVAL = 8;

#ifdef RUNNER_TEST_BUILD
// The heap check that collector tests run after every step: the table, the slot ranges, the
// remembered-set invariant and the absence of references to freed objects. Empty when sound,
// else the first fault found.
std::string GC_CheckHeap();
// The first entry of the collected generation's remembered-set table not yet queued as a root
// (0 while none is being fed).
uint32_t GC_RootFeedCursor();
// Whether a collection is entering one remembered set into another, a slice a step.
bool GC_MergingRememberedSets();
#endif
