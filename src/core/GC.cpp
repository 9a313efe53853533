#include "core/GC.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <utility>
#include <vector>

#include "core/Assert.h"
#include "core/Console.h"
#include "core/GCThread.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"
#include "core/ValueNodePool.h"
#include "core/VariableMap.h"
#include "core/WeakRef.h"
#include "platform/Clock.h"

// A collection of generations 0..G runs over several frames: the first step starts it (new
// epoch, the slot range [lo, hi) it covers, G's remembered set queued forced), every step drains
// the mark queue until its time budget is spent, and the step that empties the queue finishes
// it: dispose pass, sweep, hand-over to the collector thread, remembered-set shift, promotion
// and compaction, statistics. Objects are marked by epoch (no clearing between collections) and
// by a bitmap over table indices (so the sweep can skip fully marked words).
//
// Decisions worth knowing before changing this file:
//
// - Dispose methods ("@@Dispose@@") do not end the collection. Ending it after the dispose pass
//   and leaving the disposed objects for the next collection was considered: a game that keeps
//   making disposable objects would then never free anything, since every collection finds a
//   fresh one. The traversal resumes instead. The barrier is still on while the methods run, so
//   whatever they store into live objects is queued and marked; what stays unmarked (disposed
//   or not) is garbage and is swept in the same collection. A resurrected object is marked, which
//   clears its disposed flag, so it is disposed again when it dies again.
//
// - A plain struct's "dispose" member (thread mode off) runs in a pass of its own before the
//   sweep frees anything, never from inside the sweep: the method object and whatever the struct
//   refers to are often garbage of the same collection, and the sweep may already have deleted
//   them. Whatever those methods store into live objects is marked before the sweep as well.
//
// - Reclaim latency is bounded. Promotion happens only in collections of depth 2 or more, and
//   the depth choice keeps a small heap at depth 0; garbage that was once promoted, or that an
//   old object once held (it stays in a remembered set), would wait for as long as the heap stays
//   small. So at least one of every GC_DEEP_COLLECTION_INTERVAL collections reaches generation
//   3, which bounds how long an unreachable object made after loading lives
//   (docs/architecture.md states the bound; GCTest checks it).
//
// - A dead object found at an index other than its slot field is reported and freed at that
//   index (its slot field corrected first): freed at its stale slot it would leave the table
//   entry pointing at freed memory.
//
// - A raise from a dispose method does not leave the collector half-way: the pass finishes, and
//   the first exception is thrown again once the step has left the collector's state whole.
//
// - Array deletion waits for every release: a dead struct may hold a count on a dead array, so
//   dead arrays (on either thread) go to the deferral lists and GC_ProcessDecrefLists deletes
//   them after every deferred value is released.

namespace {

constexpr uint32_t kRememberedCapacity = 16;
constexpr int32_t kNoSlot = 0x7FFFFFFF;
constexpr float kGrowthFactor = 3.0f;
constexpr float kGrowthSmoothing = 0.02f;
constexpr int32_t kSmallCollectionMarked = 200;
constexpr int64_t kSmallCollectionTime = 500;
constexpr double kSurvivorGrowth = 2.0;
constexpr double kFreedRatioBound = 4.0;
constexpr double kRatioFall = 0.5;
constexpr float kRatioStep = 1.1f;
constexpr float kTraversalTimeGrowth = 2.0f;
constexpr int32_t kDeepestAutomaticTarget = 3;
constexpr int32_t kOldestGeneration = GC_GENERATIONS - 1;
constexpr int64_t kDefaultTargetFrameTime = 100;
constexpr int32_t kScriptContextRoots = 3;

struct Collector {
    Collector()
    {
        for (int32_t g = 0; g < GC_GENERATIONS; ++g) generations[g].m_number = g;
    }

    GCGeneration generations[GC_GENERATIONS];
    std::vector<PTObjectBase*> parents;
    bool enabled = true;
    bool headless = false;
    bool collectRequested = false;
    bool threadMode = true;
    bool requestedThreadMode = true;
    bool traversalRunning = false;
    int32_t collected = 0;
    int32_t lo = 0;
    int32_t hi = 0;
    int32_t markedCount = 0;
    std::vector<uint32_t> bitmap;
    int32_t target = 0;
    int32_t counter = 0;
    int32_t lastCollected = 0;
    int32_t lastDeepCollection = -1;
    int32_t lastLive = -1;
    float smoothedGrowth = 0.0f;
    int64_t targetFrameTime = kDefaultTargetFrameTime;
    bool statisticsValid = false;
    int64_t stepStart = 0;
    int64_t deadline = 0;
    int32_t liveAtStepStart = 0;
    std::exception_ptr pendingRaise;
    GCRootHooks hooks;
};

Collector& C()
{
    // Never destroyed: objects destroyed during static destruction still forget themselves.
    static Collector* collector = new Collector;
    return *collector;
}

bool Generational()
{
    return ObjectTable_Birth().generational;
}

uint32_t Epoch()
{
    return ObjectTable_Birth().epoch;
}

int32_t ClampGeneration(int32_t generation)
{
    return std::clamp(generation, 0, kOldestGeneration);
}

bool InRange(const Collector& c, int32_t slot)
{
    return slot >= c.lo && slot < c.hi;
}

// What the barrier may queue while a traversal runs: an unmarked object of 0..G in its range.
bool GreyCandidate(const Collector& c, const PTObjectBase* child)
{
    return InRange(c, child->m_objectSlot) && child->m_markEpoch < Epoch() && child->m_generation <= c.collected;
}

bool BitSet(const Collector& c, int32_t index)
{
    const size_t word = size_t(index) >> 5;
    return word < c.bitmap.size() && (c.bitmap[word] & (1u << (index & 31))) != 0;
}

// Calls that run script code keep the first raise for later, so that the pass finishes.
template <class F>
void RunScript(F&& call)
{
    try {
        call();
    } catch (...) {
        if (!C().pendingRaise) C().pendingRaise = std::current_exception();
    }
}

void RethrowPending()
{
    if (std::exception_ptr raise = std::exchange(C().pendingRaise, nullptr)) std::rethrow_exception(raise);
}

void EndTraversal(Collector& c)
{
    c.traversalRunning = false;
    c.lo = c.hi = 0;
    ObjectTable_SetTraversalRange(0, 0);
    GCMark_SetLimit(GC_NO_MARK_LIMIT);
}

void AbandonTraversal(Collector& c)
{
    GCMark_Reset();
    EndTraversal(c);
}

void ResizeBitmap(Collector& c)
{
    const size_t words = (size_t(ObjectTable_Capacity()) + 31) / 32;
    if (c.traversalRunning)
        c.bitmap.resize(words, 0u);
    else
        c.bitmap.assign(words, 0u);
}

// Remembered sets of the generations below the target that grew large and emptied out again.
void ShrinkRememberedSets(Collector& c, int32_t target)
{
    for (int32_t g = 0; g < target && g < GC_GENERATIONS; ++g) {
        PointerSet& set = c.generations[g].m_remembered;
        if (set.capacity <= kRememberedCapacity || set.capacity <= kRememberedCapacity * set.count) continue;
        const uint32_t wanted = std::max(kRememberedCapacity, uint32_t(double(set.count) * 1.6666666));
        const uint32_t capacity = std::bit_ceil(wanted);
        if (capacity <= set.capacity) PointerSet_Rebuild(&set, capacity);
    }
}

void StartTraversal(Collector& c, int32_t generation)
{
    ++ObjectTable_Birth().epoch;
    c.collected = generation;
    c.generations[generation].m_traversalTime = 0;
    int32_t lo = kNoSlot;
    int32_t hi = -1;
    for (int32_t g = 0; g <= generation; ++g) {
        const GenerationSlotRange& range = ObjectTable_GenerationRange(g);
        if (range.lo > range.hi) continue;
        lo = std::min(lo, range.lo);
        hi = std::max(hi, range.hi);
    }
    c.lo = lo <= hi ? lo : 0;
    c.hi = lo <= hi ? hi + 1 : 0;
    ObjectTable_SetTraversalRange(c.lo, c.hi);
    GCMark_Reset();
    c.traversalRunning = true;
    c.markedCount = 0;
    GCMark_SetLimit(generation);
    PointerSet_ForEach(&c.generations[generation].m_remembered,
                       [](void* object) { GC_MarkObject(static_cast<PTObjectBase*>(object), true, nullptr); });
}

void QueueExtraRoots(Collector& c)
{
    GCGeneration& record = c.generations[c.collected];
    record.m_extraRoots.count = 0;
    if (c.hooks.roomCurrent && c.hooks.roomCurrent() && c.hooks.scriptContextObject) {
        for (int32_t which = 0; which < kScriptContextRoots; ++which)
            if (PTObjectBase* object = c.hooks.scriptContextObject(which)) record.AddRoot(object, true);
    }
    for (int32_t i = 0; i < record.m_extraRoots.count; ++i)
        GC_MarkObject(static_cast<PTObjectBase*>(record.m_extraRoots.items[i]), true, nullptr);
}

// How many queue entries this step processes before it looks at the clock: enough to keep up
// with the allocation rate.
int64_t StepBudget(Collector& c)
{
    const int32_t live = ObjectTable_LiveCount();
    int64_t budget = 0;
    if (c.lastLive >= 0) {
        const float growth = float(std::max(0, live - c.lastLive));
        c.smoothedGrowth = growth * kGrowthFactor * kGrowthSmoothing + (1.0f - kGrowthSmoothing) * c.smoothedGrowth;
        budget = int64_t(c.smoothedGrowth);
    }
    c.lastLive = live;
    return budget;
}

bool Unmarked(const Collector& c, int32_t index, PTObjectBase** object)
{
    if (BitSet(c, index)) return false;
    *object = ObjectTable_At(index);
    return *object && (*object)->m_generation <= c.collected;
}

// The dispose pass: "@@Dispose@@" of every unmarked, not yet disposed object. Answers whether
// any method ran.
bool DisposeUnmarked(Collector& c)
{
    bool any = false;
    for (int32_t index = c.lo; index < c.hi; ++index) {
        PTObjectBase* object = nullptr;
        if (!Unmarked(c, index, &object) || (object->m_flags & OBJECT_FLAG_DISPOSED)) continue;
        RValue method = PTObjectBase_GetDisposeMethod(object);
        if (method.Kind() != VALUE_UNSET) {
            // Flagged first: a method that raises is not run a second time.
            object->m_flags |= OBJECT_FLAG_DISPOSED;
            any = true;
            RunScript([&] { ObjectTable_CallMethod(object, &method); });
        }
        RValue_Free(&method);
    }
    return any;
}

// Thread mode off: the plain structs' "dispose" members, while every dead object is still whole.
void CallStructDisposes(Collector& c)
{
    for (int32_t index = c.lo; index < c.hi; ++index) {
        PTObjectBase* object = nullptr;
        if (Unmarked(c, index, &object)) RunScript([&] { ObjectTable_CallStructDispose(object); });
    }
}

void ForgetUpTo(Collector& c, PTObjectBase* object, int32_t generation)
{
    for (int32_t g = 0; g <= generation; ++g) c.generations[g].Forget(object);
}

void SweepOne(Collector& c, PTObjectBase* object, int32_t index)
{
    if (object->m_objectSlot != index) {
        g_DebugConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", index, object->m_objectSlot);
        object->m_objectSlot = index;
    }
    ForgetUpTo(c, object, c.collected);
    if (object->m_kind == OBJECT_KIND_SCRIPTREF || !c.threadMode) {
        // The plain "dispose" members have run already.
        if (object->m_kind == OBJECT_KIND_ARRAY)
            GC_FreeDeadObject(object);
        else
            ObjectTable_FreeWithoutDispose(object, false);
    } else {
        object->DropWeakRefs();
        ReleaseObjectSlot(object);
        GCThread_AddDead(object);
    }
    ++c.generations[c.collected].m_freed;
}

// The in-range bits of a bitmap word.
uint32_t RangeMask(const Collector& c, int32_t word)
{
    const int32_t first = word * 32;
    uint32_t mask = ~0u;
    if (c.lo > first) mask &= ~0u << (c.lo - first);
    if (c.hi < first + 32) mask &= (c.hi - first) <= 0 ? 0u : ~0u >> (32 - (c.hi - first));
    return mask;
}

void Sweep(Collector& c)
{
    c.generations[c.collected].m_freed = 0;
    if (c.lo >= c.hi) return;
    int32_t seen = 0;
    for (int32_t word = c.lo / 32; word <= (c.hi - 1) / 32; ++word) {
        const uint32_t mask = RangeMask(c, word);
        const uint32_t marked = (size_t(word) < c.bitmap.size() ? c.bitmap[size_t(word)] : 0u) & mask;
        seen += std::popcount(marked);
        if (marked != mask) {
            for (int32_t bit = 0; bit < 32; ++bit) {
                if (!(mask & ~marked & (1u << bit))) continue;
                const int32_t index = word * 32 + bit;
                PTObjectBase* object = ObjectTable_At(index);
                if (!object) continue;
                ++seen;
                if (object->m_generation <= c.collected) SweepOne(c, object, index);
            }
        }
        // Every object that existed has been seen: the rest of the range is empty.
        if (seen >= c.liveAtStepStart) break;
    }
}

void ShiftRememberedSets(Collector& c)
{
    for (int32_t g = c.collected - 2; g >= 0; --g) {
        PointerSet& from = c.generations[g].m_remembered;
        PointerSet& into = c.generations[g + 1].m_remembered;
        PointerSet_ForEach(&from, [&into](void* object) { PointerSet_InsertNonNull(&into, object); });
        const uint32_t capacity = from.capacity;
        PointerSet_Destroy(&from);
        PointerSet_Init(&from, capacity);
    }
}

void RecordStatistics(Collector& c, int32_t counter, int64_t spent)
{
    GCGeneration& record = c.generations[c.collected];
    if (record.m_lastCollection < 0) {
        record.m_referenceFreed = record.m_freed;
        record.m_referenceMarked = c.markedCount;
        record.m_deepestSince = c.collected;
    } else if (record.m_lastCollection + 1 < counter) {
        record.m_deepestSince = c.collected;
        for (int32_t k = c.collected + 1; k < GC_GENERATIONS; ++k) {
            if (c.generations[k].m_lastCollection <= record.m_lastCollection) continue;
            record.m_referenceMarked = c.markedCount;
            record.m_referenceRatio =
                c.markedCount > 0 ? float(record.m_freed) / float(c.markedCount) : 4096.0f;
            record.m_deepestSince = k;
        }
    }
    record.m_lastCollection = counter;
    record.m_marked = c.markedCount;
    record.m_traversalTime += spent;
    c.statisticsValid = true;
}

void FinishCollection(Collector& c, int32_t counter)
{
    if (!c.threadMode) {
        CallStructDisposes(c);
        // Whatever those methods stored into live objects is marked before anything is freed.
        GCMark_SetLimit(c.collected);
        c.markedCount += GCMark_Drain(c.bitmap.data(), int32_t(c.bitmap.size() * 32), GCMarkBudget{}).marked;
        GCMark_SetLimit(GC_NO_MARK_LIMIT);
    }
    Sweep(c);
    if (c.threadMode) {
        GCThread_HandOver();
    } else {
        GC_ProcessDecrefLists();
    }
    if (c.collected >= 2) {
        ShiftRememberedSets(c);
        ObjectTable_PromoteAndCompact(c.collected);
    }
    RecordStatistics(c, counter, Clock_Microseconds() - c.stepStart);
    EndTraversal(c);
}

int32_t NextTarget(Collector& c, int32_t target)
{
    GCGeneration& record = c.generations[target];
    const int32_t live = record.m_marked - record.m_freed;
    const int32_t referenceLive = record.m_referenceMarked - record.m_referenceFreed;
    int32_t next = 0;
    if (record.m_referenceMarked == 0 ||
        (record.m_marked <= kSmallCollectionMarked && record.m_traversalTime <= kSmallCollectionTime)) {
        next = 0;
    } else if (referenceLive > 0 && double(live) / double(referenceLive) > kSurvivorGrowth) {
        next = target + 1;
    } else {
        bool decided = false;
        if (target < kDeepestAutomaticTarget && record.m_marked > 0) {
            float& ratio = record.m_referenceRatio;
            if (ratio == 0.0f) {
                next = target + 1;
                decided = true;
            } else if (ratio > 0.0f) {
                const double freedRatio = double(record.m_freed) / double(record.m_marked);
                decided = freedRatio < kFreedRatioBound && freedRatio / double(ratio) < kRatioFall;
                if (decided) next = target + 1;
                ratio *= kRatioStep;
            }
        }
        if (!decided) {
            const int64_t younger = target >= 1 ? c.generations[target - 1].m_traversalTime : 0;
            if ((target == 1 || target == 2) && younger > 0 &&
                float(record.m_traversalTime) / float(younger) > kTraversalTimeGrowth)
                next = target + 1;
        }
    }
    if (next > kDeepestAutomaticTarget) {
        next = kDeepestAutomaticTarget;
        c.generations[kDeepestAutomaticTarget].m_referenceMarked = c.generations[kDeepestAutomaticTarget].m_marked;
    }
    if (target >= kDeepestAutomaticTarget) c.lastDeepCollection = c.counter;
    if (next < kDeepestAutomaticTarget && c.counter + 1 - c.lastDeepCollection >= GC_DEEP_COLLECTION_INTERVAL)
        next = kDeepestAutomaticTarget;
    return next;
}

} // namespace

GCGeneration::GCGeneration()
{
    PointerSet_Init(&m_remembered, kRememberedCapacity);
}

GCGeneration::~GCGeneration()
{
    PointerSet_Destroy(&m_remembered);
    PointerList_Free(&m_extraRoots);
}

void GCGeneration::Forget(PTObjectBase* object)
{
    PointerSet_Remove(&m_remembered, object);
}

void GCGeneration::Clear()
{
    const uint32_t capacity = m_remembered.capacity;
    PointerSet_Destroy(&m_remembered);
    PointerSet_Init(&m_remembered, capacity);
    m_extraRoots.count = 0;
    ObjectTable_GenerationRange(m_number) = GenerationSlotRange{};
    m_referenceMarked = m_referenceFreed = m_marked = m_freed = 0;
    m_referenceRatio = 4096.0f;
    m_deepestSince = 0;
    // The collection counter restarts at 0 with the records: no record may claim a later one.
    m_lastCollection = -1;
    m_traversalTime = 0;
}

void GCGeneration::AddRoot(PTObjectBase* object, bool forced)
{
    if (!object || (!forced && object->m_generation != m_number)) return;
    PointerList_AddUnique(&m_extraRoots, object);
}

void GCGeneration::NoteSlot(int32_t index)
{
    GenerationSlotRange& range = ObjectTable_GenerationRange(m_number);
    range.lo = std::min(range.lo, index);
    range.hi = std::max(range.hi, index);
}

const GCGeneration& GC_Generation(int32_t generation)
{
    return C().generations[ClampGeneration(generation)];
}

void PushGCParent(PTObjectBase* object)
{
    // Pushed whatever the switch says, so that every pop has its push.
    C().parents.push_back(object);
}

int PopGCParent(int count)
{
    std::vector<PTObjectBase*>& parents = C().parents;
    const size_t n = count > 0 ? size_t(count) : 0;
    TWL_ASSERT(n <= parents.size(), "more parents popped than pushed");
    parents.resize(parents.size() > n ? parents.size() - n : 0);
    return int(parents.size());
}

PTObjectBase* TopGCParent()
{
    const std::vector<PTObjectBase*>& parents = C().parents;
    return parents.empty() ? nullptr : parents.back();
}

void GCWriteBarrier(PTObjectBase* parent, PTObjectBase* child)
{
    if (!parent || !child || !Generational()) return;
    Collector& c = C();
    bool queued = false;
    if (c.traversalRunning && GreyCandidate(c, child) &&
        (parent->m_markEpoch == Epoch() || !InRange(c, parent->m_objectSlot))) {
        GC_MarkObject(child, false, parent);
        queued = true;
    }
    const int32_t childGeneration = ClampGeneration(child->m_generation);
    const int32_t parentGeneration = ClampGeneration(parent->m_generation);
    if (parentGeneration <= childGeneration) return;
    PointerSet_InsertNonNull(&c.generations[childGeneration].m_remembered, child);
    if (c.traversalRunning && !queued && GreyCandidate(c, child)) GC_MarkObject(child, false, parent);
    for (int32_t g = childGeneration + 1; g < parentGeneration; ++g)
        PointerSet_InsertNonNull(&c.generations[g].m_remembered, parent);
}

int32_t GC_AllocGeneration()
{
    return ObjectTable_Birth().generation;
}

void GC_SetAllocGeneration(int32_t generation)
{
    ObjectTable_Birth().generation = ClampGeneration(generation);
}

void GC_Init()
{
    Collector& c = C();
    for (int32_t g = 0; g < GC_GENERATIONS; ++g) c.generations[g].m_number = g;
    if (GlobalObject) PointerSet_InsertNonNull(&c.generations[kOldestGeneration].m_remembered, GlobalObject);
    if (Generational() && c.threadMode) StartGCThread();
}

void GCCollectStep(int32_t generation)
{
    Collector& c = C();
    c.statisticsValid = false;
    if (!Generational() || (!c.enabled && !c.collectRequested)) return;
    const bool forced = c.collectRequested || generation >= 0;
    if (forced && c.traversalRunning) AbandonTraversal(c);
    c.collectRequested = false;
    if (!c.traversalRunning) {
        if (generation >= 0) c.target = ClampGeneration(generation);
        ShrinkRememberedSets(c, c.target);
    }
    const int32_t target = c.target;
    GCCollectGenerations(target, c.counter, forced);
    if (!c.traversalRunning) {
        c.lastCollected = target;
        c.target = NextTarget(c, target);
        ++c.counter;
    }
    RethrowPending();
}

void GCCollectGenerations(int32_t generation, int32_t counter, bool forced)
{
    Collector& c = C();
    if (!Generational()) {
        c.statisticsValid = true;
        return;
    }
    ResizeBitmap(c);
    c.stepStart = Clock_Microseconds();
    c.deadline = c.stepStart + c.targetFrameTime;
    c.liveAtStepStart = ObjectTable_LiveCount();
    if (!c.traversalRunning) {
        if (generation < 0 || generation > kOldestGeneration) return;
        StartTraversal(c, generation);
    }
    QueueExtraRoots(c);
    const GCMarkBudget budget{forced, StepBudget(c), c.deadline};
    GCGeneration& record = c.generations[c.collected];
    for (;;) {
        const GCMarkProgress progress = GCMark_Drain(c.bitmap.data(), int32_t(c.bitmap.size() * 32), budget);
        c.markedCount += progress.marked;
        bool threadBusy = false;
        if (progress.finished && c.threadMode && !GCThread_Idle()) {
            threadBusy = !forced;
            if (forced) GCThread_WaitIdle();
        }
        if (!progress.finished || threadBusy) {
            record.m_traversalTime += Clock_Microseconds() - c.stepStart;
            return;
        }
        if (c.threadMode) GC_ProcessDecrefLists();
        c.threadMode = c.requestedThreadMode;
        GCMark_SetLimit(GC_NO_MARK_LIMIT);
        if (!DisposeUnmarked(c)) break;
        // Resume: what the dispose methods stored into live objects is marked before the sweep.
        GCMark_SetLimit(c.collected);
    }
    FinishCollection(c, counter);
}

void GCCollect()
{
    Collector& c = C();
    if (!Generational() || c.headless) return;
    struct EnabledScope {
        Collector& c;
        bool saved;
        ~EnabledScope() { c.enabled = saved; }
    } scope{c, c.enabled};
    c.enabled = true;
    GCCollectStep(kOldestGeneration);
    if (c.threadMode) GC_ProcessDecrefLists();
}

void GC_ProcessDecrefLists()
{
    GCThread_WaitIdle();
    GCDeferralLists& lists = GCThread_Deferral();
    ObjectTable_SplicePendingLists();

    std::vector<DeferredRelease>& releases = lists.members.releases;
    for (size_t i = releases.size(); i-- > 0;) {
        RValue* value = releases[i].node;
        switch (value->Kind()) {
        case VALUE_ARRAY:
            if (RefDynamicArrayOfRValue* array = value->AsArray()) --array->m_refCount;
            break;
        case VALUE_STRING:
            RValue_Free(value);
            break;
        default:
            g_DebugConsole->Output("Invalid rval found in decref list\n");
            break;
        }
        RValue_MakeUnset(value);
        if (releases[i].flags & 1) lists.members.nodes.push_back(value);
    }
    releases.clear();
    for (size_t i = lists.blocks.size(); i-- > 0;) {
        const GCValueBlock& block = lists.blocks[i];
        for (int32_t v = 0; v < block.count; ++v) RValue_Free(&block.values[v]);
        MemoryManager::Free(block.values);
    }
    lists.blocks.clear();
    for (size_t i = lists.arrays.size(); i-- > 0;) {
        if (RefDynamicArrayOfRValue* array = lists.arrays[i])
            delete array;
        else
            g_DebugConsole->Output("NULL array found in free list\n");
    }
    lists.arrays.clear();
    for (RValue* node : lists.members.nodes) ValueNodePool_Recycle(node);
    lists.members.nodes.clear();
    GCThread_ClearBatch();
}

void GC_ForgetObject(PTObjectBase* object)
{
    if (!object) return;
    Collector& c = C();
    ForgetUpTo(c, object, ClampGeneration(object->m_generation));
    if (object->m_flags & OBJECT_FLAG_ON_MARK_STACK) {
        GCMark_Unqueue(object);
        object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
    }
    // A marked bit whose object is gone would make the sweep think it has seen everything early.
    const int32_t slot = object->m_objectSlot;
    if (c.traversalRunning && InRange(c, slot) && size_t(slot >> 5) < c.bitmap.size())
        c.bitmap[size_t(slot >> 5)] &= ~(1u << (slot & 31));
}

void GC_FreeDeadObject(PTObjectBase* object)
{
    if (object->m_kind != OBJECT_KIND_ARRAY) return FreeObject(object, false);
    GC_ForgetObject(object);
    object->DropWeakRefs();
    ReleaseObjectSlot(object);
    FreeBatchObject(object, false, &GCThread_Deferral());
}

void GC_ReleaseRoots()
{
    GC_ProcessDecrefLists();
    Collector& c = C();
    if (GlobalObject) ForgetUpTo(c, GlobalObject, ClampGeneration(GlobalObject->m_generation));
    if (c.hooks.releaseRunnerRoots) c.hooks.releaseRunnerRoots();
    GlobalObject = nullptr;
    ObjectContainer_ClearRoot();
}

void GC_Reset()
{
    GC_ProcessDecrefLists();
    Collector& c = C();
    AbandonTraversal(c);
    c.target = 0;
    c.counter = 0;
    c.lastDeepCollection = -1;
    for (GCGeneration& record : c.generations) record.Clear();
    // Objects that outlive the reset (the roots, in tests the shared prototypes) stay inside
    // their generation's range, so that a later collection still sees them.
    ObjectTable_RebuildGenerationRanges();
}

void GC_SetEnabled(bool enabled)
{
    C().enabled = enabled;
}

bool GC_Enabled()
{
    return C().enabled;
}

void GC_SetHeadless(bool headless)
{
    C().headless = headless;
    if (headless) C().enabled = false;
}

void GC_RequestCollect()
{
    C().collectRequested = true;
    C().target = kDeepestAutomaticTarget;
}

void GC_SetTargetFrameTime(int64_t microseconds)
{
    C().targetFrameTime = std::max<int64_t>(microseconds, 0);
}

int64_t GC_TargetFrameTime()
{
    return C().targetFrameTime;
}

void GC_RequestThreadMode(bool on)
{
    C().requestedThreadMode = on;
    // Between collections the switch is immediate; during one it waits for the traversal's end.
    if (!C().traversalRunning && GCThread_Idle()) {
        if (C().threadMode) GC_ProcessDecrefLists();
        C().threadMode = on;
    }
}

bool GC_ThreadMode()
{
    return C().threadMode;
}

void GC_SetGenerational(bool on)
{
    ObjectTable_Birth().generational = on;
}

GCRootHooks& GC_RootHooks()
{
    return C().hooks;
}

GCStats GC_GetStats()
{
    const Collector& c = C();
    GCStats stats;
    const GCGeneration& last = c.generations[c.lastCollected];
    if (c.statisticsValid) {
        stats.objectsTouched = last.m_marked;
        stats.objectsCollected = last.m_freed;
    }
    stats.traversalTime = last.m_traversalTime;
    stats.collectionTime = GCThread_WorkTime();
    stats.gcFrame = c.counter;
    stats.generationCollected = c.lastCollected;
    for (int32_t i = 0; i < ObjectTable_Capacity(); ++i)
        if (const PTObjectBase* object = ObjectTable_At(i))
            ++stats.objectsInGeneration[ClampGeneration(object->m_generation)];
    return stats;
}

bool GC_TraversalRunning()
{
    return C().traversalRunning;
}

int32_t GC_TargetGeneration()
{
    return C().target;
}

int32_t GC_CollectionCount()
{
    return C().counter;
}

bool GC_IsRemembered(int32_t generation, const PTObjectBase* object)
{
    if (generation < 0 || generation >= GC_GENERATIONS) return false;
    return PointerSet_Contains(&C().generations[generation].m_remembered, object);
}

#ifdef RUNNER_TEST_BUILD
namespace {

// Every object reference an object holds, as the collector's Mark operations see them (plus
// the container's set, which only the container's Mark reads).
template <class Visit>
void ForEachReference(PTObjectBase* object, Visit&& visit)
{
    auto value = [&](const RValue* v) {
        const RValueKind kind = v->Kind();
        if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR || kind == VALUE_ARRAY) visit(v->AsCollected());
    };
    visit(object->m_prototype);
    VariableMap_ForEach(object->m_variables, [&](int32_t, RValue* node) { value(node); });
    for (int32_t i = 0; object->m_slots && i < object->m_slotCount; ++i) value(&object->m_slots[i]);
    for (uint32_t i = 0; i < object->m_weakRefCount; ++i) visit(object->m_weakRefs[i]);
    switch (object->m_kind) {
    case OBJECT_KIND_SCRIPTREF: {
        auto* method = static_cast<CScriptRef*>(object);
        value(&method->m_enclosingScope);
        value(&method->m_boundSelf);
        visit(method->m_static);
        break;
    }
    case OBJECT_KIND_ARRAY: {
        auto* array = static_cast<RefDynamicArrayOfRValue*>(object);
        for (int32_t i = 0; i < array->m_length; ++i) value(&array->m_items[i]);
        break;
    }
    case OBJECT_KIND_CONTAINER:
        PointerSet_ForEach(&static_cast<GCObjectContainer*>(object)->m_set,
                           [&](void* member) { visit(static_cast<PTObjectBase*>(member)); });
        break;
    default:
        break;
    }
}

std::string Fault(const char* what, int32_t index, const PTObjectBase* other = nullptr)
{
    std::string text = std::string(what) + " (object at index " + std::to_string(index);
    if (other) text += ", other at index " + std::to_string(other->m_objectSlot);
    return text + ")";
}

} // namespace

std::string GC_CheckHeap()
{
    const Collector& c = C();
    for (int32_t index = 0; index < ObjectTable_Capacity(); ++index) {
        PTObjectBase* object = ObjectTable_At(index);
        if (!object) continue;
        if (object->m_objectSlot != index) return Fault("slot field differs from the table index", index);
        const int32_t generation = object->m_generation;
        if (generation < 0 || generation >= GC_GENERATIONS) return Fault("generation out of range", index);
        const GenerationSlotRange& range = ObjectTable_GenerationRange(generation);
        if (index < range.lo || index > range.hi) return Fault("index outside its generation's slot range", index);
        std::string fault;
        ForEachReference(object, [&](PTObjectBase* child) {
            if (!child || !fault.empty()) return;
            if (child->m_objectSlot < 0 || ObjectTable_At(child->m_objectSlot) != child) {
                fault = Fault("refers to an object that is not in the table", index);
                return;
            }
            if (generation <= child->m_generation) return;
            if (!GC_IsRemembered(child->m_generation, child)) {
                fault = Fault("younger object it holds is not remembered", index, child);
                return;
            }
            for (int32_t g = child->m_generation + 1; g < generation; ++g)
                if (!GC_IsRemembered(g, object)) fault = Fault("not remembered between the generations", index, child);
        });
        if (!fault.empty()) return fault;
    }
    if (!c.traversalRunning && !GCMark_Empty()) return "mark queue not empty outside a traversal";
    return {};
}
#endif
