#include "core/GC.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "core/Assert.h"
#include "core/Console.h"
#include "core/GCThread.h"
#include "core/MemberFetch.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/PointerSetCursor.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"
#include "core/ValueNodePool.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "core/WeakRef.h"
#include "platform/Clock.h"

// A collection of generations 0..G runs over several frames: the first step starts it (new
// epoch, the slot range [lo, hi) it covers, G's remembered set to be read from its table and
// queued forced a batch at a time), and every step then works through the phases (Phase below) until its budget
// is spent: marking, the dispose scans, and the sweep, which frees the dead and, from depth 2
// on, promotes and compacts the survivors as it passes them. The step that finishes the sweep
// hands the dead to the collector thread and records the statistics. Objects are marked by
// epoch (no clearing between collections) and by a bitmap over table indices (so the scans can
// skip fully marked words).
//
// The end of a collection used to run whole in the step that emptied the mark queue: with a
// million objects that step took 90 ms (the sweep forgetting each dead object in the remembered
// sets, then promotion and compaction touching every survivor). Spreading it over steps needs
// three things the single step got for free: nothing may reach a dead object between the end of
// marking and its sweep (weak references read condemned targets as dead, GC_IsCondemned);
// objects born meanwhile are told apart by creation epoch (Newborn, SweepBorn), so they are never
// swept and what is born during a compacting sweep is not moved; and the survivors not yet
// promoted count as promoted already (EffectiveGeneration), because the remembered sets move up a
// generation the moment the sweep begins.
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
// How many entries ahead a merge of two remembered sets asks for where the next ones go.
constexpr uint32_t kMergeAhead = 8;
// The largest remembered-set table a step that is not forced rebuilds smaller.
constexpr uint32_t kShrinkInStepCapacity = 4096;
constexpr int32_t kNoSlot = 0x7FFFFFFF;
// A non-forced step does at least this much work before it looks at the clock, then looks every
// kClockStride units. A mark entry and an object the sweep passes count two units, an object a
// dispose scan looks at one. With N objects in the table a collection marks E of them and finds
// D dead (E + D <= N), its two dispose scans look at the D and its sweep at no more than N, so it
// does at most 2E + 2D + 2N <= 4N units: 128 a step keep it within ceil(N / 32) + 1 steps, which
// the reclaim bound of docs/architecture.md rests on.
constexpr int64_t kStepMinimumWork = 128;
constexpr int64_t kMarkEntryWork = 2;
constexpr int64_t kSweepObjectWork = 2;
constexpr int64_t kClockStride = 16;
// Pacing: a collection is to be over before the program has made this share of the live set
// (what the last deep collection marked) in new objects, and not before this many, so each birth
// owes the collection its work estimate divided by that allowance (see StartTraversal). A step
// does what is owed, past the target, up to this many times the target; what it cannot do is
// carried to the next step.
constexpr double kPaceShare = 1.0;
constexpr int64_t kPaceFloorBirths = 8192;
constexpr int64_t kPacedStepFactor = 4;
// The slice of mark entries a step that owes work drains between two looks at its limit.
constexpr int64_t kPacedMarkChunk = 64;
// Entries passed over that let a step end at the deadline without its minimum of work.
constexpr int64_t kStepMinimumPasses = 4096;
// What a deferred release counts towards that minimum: it frees memory (a lock, the block
// registry, the C heap), a microsecond or more where a passed entry costs nanoseconds. Counted
// as one, 4,096 releases ran before the clock was read, and a step took 4 to 17 ms in a game
// that makes and drops state machines every frame; now the clock is read after 128.
constexpr int64_t kReleasePassUnits = 32;
// Pages of the remembered sets' next tables faulted in a step (PrepareRememberedGrowth): a set
// that grows by a hundred entries a frame from half its threshold has its table of twice the
// capacity ready when it reaches it. Where a fault cost 90-200 us, eight pages a step took the
// step past a millisecond.
constexpr uint32_t kPreparedPagesPerStep = 4;
// Dead structs parked for reuse keep an empty map of the first size, which the struct made in
// their place (most often one of the same shape) fills again: two blocks fewer to free and make
// per object.
constexpr bool kKeepSmallMaps = true;
// How far short of the budget a step aims (at most an eighth of it).
constexpr int64_t kDeadlineMargin = 3;
// The remembered roots a traversal queues at a time, and how many entries of their table per root
// it reads at most to find them.
constexpr size_t kRootFeed = 256;
constexpr uint32_t kRootFeedSpread = 16;
// How many entries of the set ahead of its cursor the feed asks for the root.
constexpr uint32_t kRootFeedAhead = 16;
// How far ahead of its cursor the sweep asks for the object it will read: a survivor takes little
// more than reading its generation, so at 8 the read still waited on memory (a fifth of a
// complete collection of a million structs).
constexpr int32_t kSweepAhead = 64;
// The most empty entries the sweep passes between two looks at its budget.
constexpr int32_t kSweepEmptyRun = 512;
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

// Where a collection stands once the traversal has begun. The phases after Mark scan or pass over
// the range a slice at a time; the mutator runs between the slices.
enum class Phase {
    Mark,          // draining the mark queue
    Dispose,       // running "@@Dispose@@" of unmarked objects; any that ran sends it back to Mark
    StructDispose, // thread mode off: the plain structs' "dispose" members, while the dead are whole
    FinalMark,     // marking what those stored into live objects
    Merge,         // depth 2 or more: entering the remembered set below G - 1 into G - 1's
    Sweep,         // freeing the dead; in collections of depth 2 or more promoting and compacting
};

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
    // The epoch the traversal began: objects born before it are the ones it decides on. A
    // compacting sweep moves the epoch on once more, so that what is born while it runs can be
    // told from what was born while the traversal marked.
    uint32_t traversalEpoch = 0;
    int32_t markedCount = 0;
    std::vector<uint32_t> bitmap;
    int32_t target = 0;
    int32_t counter = 0;
    int32_t lastCollected = 0;
    int32_t lastDeepCollection = -1;
    int64_t targetFrameTime = kDefaultTargetFrameTime;
    int32_t liveAtDeep = 0; // what the last collection of depth 3 or more marked
    // The pacing (see StartTraversal): the table's birth count at the last step, the units each
    // birth owes the running collection, and the units owed and not yet done.
    int64_t birthsSeen = 0;
    double paceWork = 0; // the running collection's estimate, in units
    double workPerBirth = 0;
    double owed = 0;
    // G's remembered set is queued as the traversal's roots from its table, a batch at a time:
    // while feedingRoots, the entries before rootCursor have been queued.
    bool feedingRoots = false;
    uint32_t rootCursor = 0;
    bool statisticsValid = false;
    int64_t stepStart = 0;
    int64_t deadline = 0;
    Phase phase = Phase::Mark;
    int32_t scan = 0;         // the dispose scans' and the sweep's next index
    bool disposedAny = false; // a dispose method ran during this scan
    bool compacting = false;  // the sweep promotes and compacts
    // While merging, the entries of the set of collected - 2 before mergeCursor are in the set of
    // collected - 1 too, and the two together hold what either should (see MergeSlice).
    bool merging = false;
    uint32_t mergeCursor = 0;
    // The sweep's range: the traversal's, widened when compacting to every object of 0..G (those
    // born during the traversal are promoted with the survivors, as the sets are).
    int32_t sweepLo = 0;
    int32_t sweepHi = 0;
    std::exception_ptr pendingRaise;
    GCRootHooks hooks;
};

// Out of line, so that the first-use check is all that C() adds to its callers: inlined, the
// construction made every caller of C() (the parent stack's push on each member store among
// them) save and restore six registers.
[[gnu::noinline, gnu::cold]] Collector* MakeCollector()
{
    return new Collector;
}

Collector& C()
{
    // Never destroyed: objects destroyed during static destruction still forget themselves.
    static Collector* collector = MakeCollector();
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

// Born during the traversal under way. Such an object may take a free entry inside the range
// (see StartTraversal) and counts as reached, as one born outside it does.
bool Newborn(const Collector& c, const PTObjectBase* object)
{
    return object->m_creationEpoch >= c.traversalEpoch;
}

// Born while a compacting sweep runs: the sweep neither promotes nor moves it, as the sets it
// enters have already moved up.
bool SweepBorn(const Collector& c, const PTObjectBase* object)
{
    return c.compacting && object->m_creationEpoch > c.traversalEpoch;
}

// Whether the traversal under way decides the object's fate.
bool Covered(const Collector& c, const PTObjectBase* object)
{
    return InRange(c, object->m_objectSlot) && !Newborn(c, object);
}

// An object of 0..G that the traversal covers: the ones it may find dead.
bool Decides(const Collector& c, const PTObjectBase* object)
{
    return object->m_generation <= c.collected && Covered(c, object);
}

// What the barrier may queue while a traversal marks: an unmarked object of 0..G it covers.
bool GreyCandidate(const Collector& c, const PTObjectBase* child)
{
    // The epoch lies on the object's second cache line: asked last, once the first line's fields
    // have not already excluded the child.
    return InRange(c, child->m_objectSlot) && child->m_markEpoch < Epoch() && child->m_generation <= c.collected &&
           !Newborn(c, child);
}

// The generation an object counts as: a survivor that a compacting sweep has yet to settle is
// already of the generation it is about to be promoted to (the remembered sets moved up at the
// sweep's start), so the barrier and the sets treat it as that.
int32_t EffectiveGeneration(const Collector& c, const PTObjectBase* object)
{
    const int32_t generation = object->m_generation;
    if (c.compacting && object->m_objectSlot >= c.scan && object->m_objectSlot < c.sweepHi &&
        generation < c.collected - 1 && !SweepBorn(c, object))
        return generation + 1;
    return generation;
}

void RememberRoot(Collector& c, PTObjectBase* object);
void ForgetRoot(Collector& c, PTObjectBase* object);
void RememberMerging(Collector& c, PTObjectBase* object);
void ForgetMerging(Collector& c, PTObjectBase* object);

// The set a merge reads from (generation collected - 2) and the one it enters into.
bool MergesFrom(const Collector& c, int32_t generation)
{
    return c.merging && generation == c.collected - 2;
}

void Remember(Collector& c, int32_t generation, PTObjectBase* object)
{
    if (c.feedingRoots && generation == c.collected)
        RememberRoot(c, object);
    else if (MergesFrom(c, generation))
        RememberMerging(c, object);
    else
        PointerSet_InsertNonNull(&c.generations[generation].m_remembered, object);
    object->m_flags |= OBJECT_FLAG_REMEMBERED;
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
    c.feedingRoots = false;
    c.merging = false;
    c.phase = Phase::Mark;
    c.compacting = false;
    c.lo = c.hi = 0;
    GCMark_SetLimit(GC_NO_MARK_LIMIT);
}

// A collection that merges remembered sets or sweeps is finished, not abandoned: the merge leaves
// objects of the younger set in the older one, where only the sweep's shift makes them belong.
bool Finishing(const Collector& c)
{
    return c.phase == Phase::Merge || c.phase == Phase::Sweep;
}

// Only while nothing has been swept or merged: such a traversal is finished instead (see
// CompleteCollection).
void AbandonTraversal(Collector& c)
{
    TWL_ASSERT(!c.traversalRunning || !Finishing(c), "a sweep under way is finished, not abandoned");
    c.feedingRoots = false;
    c.rootCursor = 0;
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

// The next tables of the remembered sets that are about to grow, a few pages a step, inside the
// step's budget: a set of 40,000 entries that the shift at a sweep's start carried past its
// threshold spent 5 ms in that step faulting in its new 3 MB table.
void PrepareRememberedGrowth(Collector& c)
{
    uint32_t pages = kPreparedPagesPerStep;
    for (GCGeneration& generation : c.generations) {
        if (pages == 0) return;
        pages -= PointerSet_PrepareGrowth(&generation.m_remembered, pages);
    }
}

// Remembered sets of the generations below the target that grew large and emptied out again.
// Outside a forced step only small tables are rebuilt: a rebuild reads the whole old table and
// gives its block back, and one of 32,768 entries took 0.3 to 1 ms of a step. A larger table
// waits for the next complete collection (it is mostly refilled long before: the young sets
// swing between a few hundred and tens of thousands of entries as collections come and go).
void ShrinkRememberedSets(Collector& c, int32_t target, bool forced)
{
    for (int32_t g = 0; g < target && g < GC_GENERATIONS; ++g) {
        PointerSet& set = c.generations[g].m_remembered;
        if (set.capacity <= kRememberedCapacity || set.capacity <= kRememberedCapacity * set.count) continue;
        if (!forced && set.capacity > kShrinkInStepCapacity) continue;
        const uint32_t wanted = std::max(kRememberedCapacity, uint32_t(double(set.count) * 1.6666666));
        const uint32_t capacity = std::bit_ceil(wanted);
        if (capacity <= set.capacity) PointerSet_Rebuild(&set, capacity);
    }
}

// What each birth from now on owes the collection that begins: its work (what this depth marked
// last time, or everything in the table, and the objects its sweep passes) spread over the births
// it may take. The steps' target alone let reclamation fall behind allocation: a collection took
// as many frames as its marking needed at 100 us a step, the table grew by a frame's births for
// each, and the next collection had that much more to sweep, until the table held 14 to 45 times
// the live set. Paced so, the table stays within about twice what the collections leave alive,
// and a program that makes few objects still has steps of the target's length.
void PaceTraversal(Collector& c)
{
    const GCGeneration& record = c.generations[c.collected];
    const int64_t live = ObjectTable_LiveCount();
    const int64_t marked = record.m_lastCollection >= 0 ? std::min<int64_t>(record.m_marked, live) : live;
    const int64_t swept = c.collected >= 2 ? live : std::min<int64_t>(live, c.hi - c.lo);
    const int64_t reference = c.liveAtDeep > 0 ? c.liveAtDeep : live;
    const double allowance = std::max(double(kPaceFloorBirths), kPaceShare * double(reference));
    c.paceWork = double(kMarkEntryWork * marked + kSweepObjectWork * swept);
    c.workPerBirth = c.paceWork / allowance;
    c.owed = 0;
}

void StartTraversal(Collector& c, int32_t generation)
{
    ++ObjectTable_Birth().epoch;
    c.traversalEpoch = Epoch();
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
    // Births may take any free entry, inside the range too: their creation epoch keeps them out
    // of this traversal's decisions. Kept out of the range, they went above it; the next
    // collection's range reached up to them and its births went higher still, so that with
    // collections spanning steps the young generation climbed the table and grew it with
    // everything ever made (1.4 million entries for ten thousand objects alive at most).
    GCMark_Reset();
    c.traversalRunning = true;
    c.phase = Phase::Mark;
    c.compacting = false;
    c.markedCount = 0;
    GCMark_SetLimit(generation);
    // G's remembered set is queued a batch at a time as marking goes on (see FeedRoots), read
    // straight from its table. A copy of it made here, reading nothing but the set, still took a
    // millisecond at a hundred thousand objects, and handing the table over to refill the set
    // cost as much again in page faults. The table changes meanwhile, which RememberRoot and
    // ForgetRoot keep the cursor right through.
    c.rootCursor = 0;
    c.feedingRoots = c.generations[generation].m_remembered.count > 0;
    PaceTraversal(c);
}

PointerSet& FedSet(Collector& c)
{
    return c.generations[c.collected].m_remembered;
}

// Enters an object into the set being fed; one carried behind the cursor is queued at once.
void RememberRoot(Collector& c, PTObjectBase* object)
{
    InsertAheadOfCursor(FedSet(c), c.rootCursor, object,
                        [](void* landed) { GC_MarkObject(static_cast<PTObjectBase*>(landed), true, nullptr); });
}

void ForgetRoot(Collector& c, PTObjectBase* object)
{
    RemoveAheadOfCursor(FedSet(c), c.rootCursor, object);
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

// The work of one step: at least kStepMinimumWork units unless the collection ends first, then
// what the pacing says is owed as long as the limit allows, then up to the deadline; the clock is
// read every kClockStride units. A forced step runs to the end.
struct StepWork {
    bool forced = true;
    int64_t deadline = 0;
    int64_t owed = 0;       // units the pacing asks of this step
    int64_t limit = 0;      // the latest a step that owes work may end
    int64_t done = 0;       // units that count towards the minimum
    int64_t sinceClock = 0; // units of any kind since the clock was last read

    // Entries passed over take the step's time as work does (both count towards the clock's
    // stride), so they pay what is owed too: counted as nothing, a step that owed a few units and
    // met only a sparse stretch (a remembered set's empty entries, words of marked objects) ran to
    // four times the target looking for them.
    bool Owes() const { return done + passed < owed; }
    // The end this step aims at now.
    int64_t End() const { return Owes() ? std::max(limit, deadline) : deadline; }

    void Count(int64_t units)
    {
        done += units;
        sinceClock += units;
    }
    // Entries passed over (empty, or objects the collection does not cover): they have a minimum
    // of their own, so that a long stretch of them still ends at the deadline.
    void Pass(int64_t units)
    {
        passed += units;
        sinceClock += units;
    }
    int64_t passed = 0;
    // Whether to stop: once the minimum is done, when the clock says that two more strides of work
    // as long as the last one would pass the deadline (strides vary; the step should end inside
    // its budget, not just after it).
    bool Over()
    {
        if (forced || (done < kStepMinimumWork && passed < kStepMinimumPasses) || sinceClock < kClockStride)
            return false;
        sinceClock = 0;
        const int64_t now = Clock_Microseconds();
        const int64_t stride = now - clock;
        clock = now;
        return now + 2 * stride > End();
    }
    int64_t clock = 0; // the last clock reading
};

// Queues the next batch of the remembered roots; false when they have all been queued.
bool FeedRoots(Collector& c, StepWork& work)
{
    if (!c.feedingRoots) return false;
    const PointerSet& set = FedSet(c);
    const uint32_t start = c.rootCursor;
    const uint32_t end = uint32_t(std::min<uint64_t>(set.capacity, uint64_t(start) + kRootFeed * kRootFeedSpread));
    size_t queued = 0;
    for (; c.rootCursor < end && queued < kRootFeed; ++c.rootCursor) {
        // Queueing reads each root, and the set holds them in hash order, from all over the heap.
        if (c.rootCursor + kRootFeedAhead < set.capacity) {
            const PointerSetEntry& ahead = set.entries[c.rootCursor + kRootFeedAhead];
            if (ahead.hash != 0) __builtin_prefetch(ahead.key);
        }
        const PointerSetEntry& entry = set.entries[c.rootCursor];
        if (entry.hash == 0) continue;
        GC_MarkObject(static_cast<PTObjectBase*>(entry.key), true, nullptr);
        ++queued;
    }
    work.Pass((c.rootCursor - start) / kRootFeedSpread);
    if (c.rootCursor >= set.capacity) c.feedingRoots = false;
    return true;
}

// Drains the mark queue within the step's work; true once it ran dry.
bool DrainSlice(Collector& c, StepWork& work)
{
    for (;;) {
        if (GCMark_Empty() && !FeedRoots(c, work)) return true;
        // Work that is owed goes a slice at a time, each followed by a look at the step's limit
        // (a drain stops at its minimum once the deadline it is given has passed); then the
        // drain runs to the deadline on its own.
        const bool paced = !work.forced && work.Owes() && work.done >= kStepMinimumWork;
        const int64_t wanted = paced ? std::min(work.owed - work.done, kPacedMarkChunk * kMarkEntryWork)
                                     : std::max<int64_t>(0, kStepMinimumWork - work.done);
        const int64_t minimum = (wanted + kMarkEntryWork - 1) / kMarkEntryWork;
        const GCMarkBudget budget{work.forced, minimum, paced ? 0 : work.deadline, work.clock};
        const GCMarkProgress progress = GCMark_Drain(c.bitmap.data(), int32_t(c.bitmap.size() * 32), budget);
        work.clock = progress.clock;
        c.markedCount += progress.marked;
        work.Count(progress.processed * kMarkEntryWork);
        // A drain that stopped at the deadline ends the step unless work is still owed.
        if ((!progress.finished && !work.Owes()) || work.Over()) return false;
    }
}

// Visits the unmarked objects of 0..collected from c.scan on, a marked word at a time past the
// live ones, until the step's work is spent; true when the scan reached the end of the range.
template <class Visit>
bool ScanUnmarked(Collector& c, StepWork& work, Visit&& visit)
{
    while (c.scan < c.hi) {
        const int32_t word = c.scan >> 5;
        const uint32_t marked = size_t(word) < c.bitmap.size() ? c.bitmap[size_t(word)] : 0u;
        const uint32_t unmarked = ~marked & (~0u << (c.scan & 31));
        if (!unmarked) {
            work.Pass(1);
            c.scan = (word + 1) * 32;
        } else {
            const int32_t index = word * 32 + std::countr_zero(unmarked);
            if (index >= c.hi) {
                c.scan = c.hi;
                break;
            }
            c.scan = index + 1;
            PTObjectBase* object = ObjectTable_At(index);
            if (object && Decides(c, object)) {
                work.Count(1);
                visit(object);
            } else {
                work.Pass(1);
            }
        }
        if (work.Over()) return c.scan >= c.hi;
    }
    return true;
}

// Whether any object can have a dispose method or member now: not before the game runs (see
// PTObjectBase::GetDisposeMethod), and not while no member of that name has ever been made (the
// name has no variable id then). Otherwise the scans are skipped.
bool DisposeMethodsPossible()
{
    const ObjectModelHooks& hooks = ObjectModel_Hooks();
    return hooks.gameRunning && hooks.gameRunning() && Code_Variable_Find(nullptr, DISPOSE_MEMBER_NAME) >= 0;
}

bool StructDisposesPossible()
{
    return Code_Variable_Find(nullptr, "dispose") >= 0;
}

// The dispose scan: "@@Dispose@@" of every unmarked, not yet disposed object.
bool DisposeSlice(Collector& c, StepWork& work)
{
    return ScanUnmarked(c, work, [&](PTObjectBase* object) {
        if (object->m_flags & OBJECT_FLAG_DISPOSED) return;
        RValue method = PTObjectBase_GetDisposeMethod(object);
        if (method.Kind() != VALUE_UNSET) {
            // Flagged first: a method that raises is not run a second time.
            object->m_flags |= OBJECT_FLAG_DISPOSED;
            c.disposedAny = true;
            RunScript([&] { ObjectTable_CallMethod(object, &method); });
        }
        RValue_Free(&method);
    });
}

// Thread mode off: the plain structs' "dispose" members, while every dead object is still whole.
bool StructDisposeSlice(Collector& c, StepWork& work)
{
    return ScanUnmarked(c, work,
                        [](PTObjectBase* object) { RunScript([&] { ObjectTable_CallStructDispose(object); }); });
}

void ForgetUpTo(Collector& c, PTObjectBase* object, int32_t generation)
{
    if (!(object->m_flags & OBJECT_FLAG_REMEMBERED)) return;
    for (int32_t g = 0; g <= generation; ++g) {
        if (c.feedingRoots && g == c.collected)
            ForgetRoot(c, object);
        else if (MergesFrom(c, g))
            ForgetMerging(c, object);
        else
            c.generations[g].Forget(object);
    }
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
            ObjectTable_FreeWithoutDispose(object, kKeepSmallMaps);
    } else {
        object->DropWeakRefs();
        ReleaseObjectSlot(object);
        GCThread_AddDead(object);
    }
    ++c.generations[c.collected].m_freed;
}

// Every set below collected - 1 moves up one generation, and the one that lands on collected - 1
// merges with what that set holds. The merge runs first, a slice a step (MergeSlice), as the
// entries of the set below are entered into the set of collected - 1; here the set below is
// emptied, and moving the sets is a swap of their records.
//
// Entered in one go at the sweep's start, the merge took 6 ms of one step at a million objects:
// the young set had gathered a hundred thousand entries while the deep collection before marked.
// While it runs the set below is read from a cursor, as the fed roots are: what the barrier enters
// into it goes into both sets, and what is forgotten (only ever an object being freed) leaves both.
// The larger of the two is the one entered into (their records are swapped if need be), so until
// the merge is complete each may hold entries of the other's generation.
void ShiftRememberedSets(Collector& c)
{
    const int32_t top = c.collected - 1;
    if (top < 1) return;
    c.merging = false;
    PointerSet* from = &c.generations[top - 1].m_remembered;
    // Emptied in place, at its capacity: giving the table back and making a fresh one took 2 to
    // 5 ms of the step for tables of a few megabytes (the old pages unmapped, the new ones
    // faulted in as they were cleared), where clearing pages already in takes a tenth of that.
    std::memset(static_cast<void*>(from->entries), 0, size_t(from->capacity) * sizeof(PointerSetEntry));
    from->count = 0;
    // The emptied set sinks to generation 0 as the others rise.
    for (int32_t g = top - 1; g >= 1; --g) std::swap(c.generations[g].m_remembered, c.generations[g - 1].m_remembered);
}

PointerSet& MergeInto(Collector& c)
{
    return c.generations[c.collected - 1].m_remembered;
}

PointerSet& MergeFrom(Collector& c)
{
    return c.generations[c.collected - 2].m_remembered;
}

void RememberMerging(Collector& c, PTObjectBase* object)
{
    PointerSet& into = MergeInto(c);
    InsertAheadOfCursor(MergeFrom(c), c.mergeCursor, object,
                        [&](void* landed) { PointerSet_InsertNonNull(&into, landed); });
    PointerSet_InsertNonNull(&into, object);
}

void ForgetMerging(Collector& c, PTObjectBase* object)
{
    RemoveAheadOfCursor(MergeFrom(c), c.mergeCursor, object);
    PointerSet_Remove(&MergeInto(c), object);
}

// Collections of depth 2 or more, before the sweep: the next slice of the merge of the set of
// collected - 2 into that of collected - 1 (see ShiftRememberedSets); true when it is complete.
bool MergeSlice(Collector& c, StepWork& work)
{
    if (c.collected < 2) return true;
    if (!c.merging) {
        // The smaller set is entered into the larger, which then needs no growth (the young set
        // had gathered 140,000 entries at a million objects, and growing the other set to take
        // them re-placed its entries three times, up to 10 ms a step; clearing its new table and
        // giving back the old one cost as much again).
        if (MergeFrom(c).count > MergeInto(c).count) std::swap(MergeFrom(c), MergeInto(c));
        c.merging = true;
        c.mergeCursor = 0;
    }
    const PointerSet& from = MergeFrom(c);
    PointerSet& into = MergeInto(c);
    while (c.mergeCursor < from.capacity) {
        // Each entry's object is read, and each insertion misses on its entry of the other set:
        // both are asked for a few entries ahead.
        if (c.mergeCursor + 2 * kMergeAhead < from.capacity) {
            const PointerSetEntry& ahead = from.entries[c.mergeCursor + 2 * kMergeAhead];
            if (ahead.hash != 0) __builtin_prefetch(ahead.key);
        }
        if (c.mergeCursor + kMergeAhead < from.capacity) {
            const PointerSetEntry& ahead = from.entries[c.mergeCursor + kMergeAhead];
            if (ahead.hash != 0) PointerSet_Prefetch(&into, ahead.key);
        }
        const PointerSetEntry& entry = from.entries[c.mergeCursor++];
        // What the sweep will free need not be entered: it leaves every set as it goes. The young
        // set is mostly such objects, stored into old ones and replaced since.
        if (entry.hash != 0 && !GC_IsCondemned(static_cast<const PTObjectBase*>(entry.key))) {
            PointerSet_InsertNonNull(&into, entry.key);
            work.Count(1);
        } else {
            work.Pass(1);
        }
        if (work.Over()) return c.mergeCursor >= from.capacity;
    }
    return true;
}

// The sweep starts: in collections of depth 2 or more the remembered sets move up a generation
// at once, and the survivors follow them one by one as the sweep settles them.
void BeginSweep(Collector& c)
{
    c.phase = Phase::Sweep;
    c.sweepLo = c.lo;
    c.sweepHi = c.hi;
    c.generations[c.collected].m_freed = 0;
    GCMark_SetLimit(GC_NO_MARK_LIMIT);
    // The dead are at most what is in the table beside what was marked.
    if (c.threadMode) GCThread_ReserveBatch(size_t(std::max(0, ObjectTable_LiveCount() - c.markedCount)));
    if (c.collected >= 2) {
        for (int32_t g = 0; g <= c.collected; ++g) {
            const GenerationSlotRange& range = ObjectTable_GenerationRange(g);
            if (range.lo > range.hi) continue;
            c.sweepLo = std::min(c.sweepLo, range.lo);
            c.sweepHi = std::max(c.sweepHi, range.hi + 1);
        }
        c.sweepHi = std::min(c.sweepHi, ObjectTable_Capacity());
        c.sweepLo = std::min(c.sweepLo, c.sweepHi);
        // Objects born from now on are neither promoted nor moved, as the sets they enter are not
        // shifted again; their epoch tells them apart (SweepBorn). Nothing marks any more, so
        // moving the epoch on unmarks nothing that matters: the sweep reads the bitmap.
        ++ObjectTable_Birth().epoch;
        ShiftRememberedSets(c);
        c.compacting = true;
    }
    // A sweep that does not compact still narrows the ranges of 0..G to their survivors, or the
    // young generation's range would only ever widen: every collection of it would pass over the
    // whole span its objects ever reached, and allocation would be kept out of all of it.
    ObjectTable_PassBegin(c.sweepLo, c.sweepHi, c.collected, c.compacting);
    c.scan = c.sweepLo;
}

// Asks for what the sweep will read of the objects ahead of index, a level at a time as for a
// member walk (core/MemberFetch.h): every object's first line, and a dead one's second; then the
// entries of the remembered sets that a dead remembered object is removed from, each a miss of
// its own in a large set (a quarter of a complete collection's time with garbage of twice the
// heap); with thread mode off, the member blocks that freeing it walks. Inlined by force: a call
// that only reads and asks for lines counts as free of effects, and the compiler drops it.
[[gnu::always_inline]] inline void SweepFetchAhead(const Collector& c, int32_t index)
{
    if (const PTObjectBase* ahead = ObjectTable_At(index + kSweepAhead)) {
        __builtin_prefetch(&ahead->m_generation);
        // Freeing a dead one reads its weak-reference count too, from the second line.
        if (!BitSet(c, index + kSweepAhead)) __builtin_prefetch(&ahead->m_weakRefCount);
    }
    const auto unmarked = [&](int32_t distance) {
        const int32_t at = index + distance;
        return at < c.sweepHi && !BitSet(c, at) ? ObjectTable_At(at) : nullptr;
    };
    if (const PTObjectBase* object = unmarked(kSweepAhead / 2)) {
        if (object->m_flags & OBJECT_FLAG_REMEMBERED)
            for (int32_t g = 0; g <= c.collected; ++g) PointerSet_Prefetch(&c.generations[g].m_remembered, object);
        if (!c.threadMode) MemberFetch<1>(object, MemberLevel::Map);
    }
    if (c.threadMode) return;
    MemberFetch<1>(unmarked(kSweepAhead / 4), MemberLevel::Entries);
    MemberFetch(unmarked(kSweepAhead / 8), MemberLevel::Nodes);
}

// Frees the dead of the range and settles the survivors, until the step's work is spent; true
// when the sweep reached the end of the range.
bool SweepSlice(Collector& c, StepWork& work)
{
    while (c.scan < c.sweepHi) {
        const int32_t index = c.scan;
        if (!c.compacting && (index & 31) == 0 && index + 32 <= c.sweepHi && size_t(index >> 5) < c.bitmap.size() &&
            c.bitmap[size_t(index >> 5)] == ~0u) {
            // A word of marked objects: nothing to free there, and no survivor to read.
            ObjectTable_PassSettleSpan(index, index + 32);
            c.scan += 32;
            work.Pass(1);
        } else {
            c.scan = index + 1;
            SweepFetchAhead(c, index);
            PTObjectBase* object = ObjectTable_At(index);
            if (!object) {
                // A run of empty entries in one go. Right after a compacting pass the young range
                // reaches from the low holes that births refill to the top, where the objects
                // born during the pass sit; passed an entry at a time, the empty stretch between
                // took a step per hundred thousand entries, and the births of those steps had to
                // go above it and grow the table.
                c.scan = ObjectTable_NextOccupied(index + 1, std::min(c.sweepHi, index + kSweepEmptyRun));
                work.Pass(c.scan - index);
            } else {
                work.Count(kSweepObjectWork);
                // Only what the traversal covered can be dead; the rest was born during it. What
                // was born during the sweep has had its range widened at birth already. A marked
                // entry still holds the object that marking found (a freed one loses its bit, see
                // GC_ForgetObject), so a survivor is settled without reading its epoch, which lies
                // on a cache line the sweep would otherwise not touch. The range is asked of the
                // entry, not of the object's own slot: one found in the wrong entry is freed where
                // it was found (SweepOne reports it).
                if (BitSet(c, index))
                    ObjectTable_PassSettle(object, index);
                else if (InRange(c, index) && object->m_generation <= c.collected && !Newborn(c, object))
                    SweepOne(c, object, index);
                else if (!SweepBorn(c, object))
                    ObjectTable_PassSettle(object, index);
            }
        }
        if (work.Over()) return c.scan >= c.sweepHi;
    }
    return true;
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
            record.m_referenceRatio = c.markedCount > 0 ? float(record.m_freed) / float(c.markedCount) : 4096.0f;
            record.m_deepestSince = k;
        }
    }
    record.m_lastCollection = counter;
    record.m_marked = c.markedCount;
    record.m_traversalTime += spent;
    c.statisticsValid = true;
}

bool ReleaseDeferred(StepWork* work);

// Past the first half of what the step may take, after work of other kinds: a sweep is begun in
// the next step instead (which begins it first, whatever the clock says, so that it is begun).
bool LateInStep(const Collector& c, const StepWork& work)
{
    return !work.forced && work.done + work.passed > 0 &&
           Clock_Microseconds() > c.stepStart + (work.End() - c.stepStart) / 2;
}

void FinishCollection(Collector& c, int32_t counter, bool forced)
{
    ObjectTable_PassEnd();
    c.compacting = false;
    if (c.threadMode) GCThread_HandOver();
    RecordStatistics(c, counter, Clock_Microseconds() - c.stepStart);
    if (c.collected >= kDeepestAutomaticTarget) c.liveAtDeep = c.markedCount;
    c.owed = 0;
    EndTraversal(c);
    // Thread mode off, the dead arrays wait on the lists; a forced step deletes them now, other
    // steps a slice at a time.
    if (!c.threadMode && forced) ReleaseDeferred(nullptr);
}

// Releases what the collector thread (or a sweep with thread mode off) deferred, from the back of
// each list, values before the blocks that hold them and both before the arrays; only while the
// thread is idle. With work, stops once that is spent; true when everything is released.
bool ReleaseDeferred(StepWork* work)
{
    GCDeferralLists& lists = GCThread_Deferral();
    // Releases count with the entries passed over: they have a minimum of their own, and they do
    // not take the collection's share of the step.
    auto over = [work](int64_t units) {
        if (!work) return false;
        work->Pass(units * kReleasePassUnits);
        return work->Over();
    };
    // A release changes the count of a string or array the collector thread found dead, all
    // over the heap: each was a miss. What a value points to is asked for a few releases ahead,
    // read from the value (a node, itself asked for twice as far ahead).
    constexpr size_t kReleaseAhead = 8;
    std::vector<DeferredRelease>& releases = lists.members.releases;
    while (!releases.empty()) {
        const size_t left = releases.size();
        if (left > 2 * kReleaseAhead) __builtin_prefetch(releases[left - 1 - 2 * kReleaseAhead].node);
        if (left > kReleaseAhead) MemberFetch_Target<1>(*releases[left - 1 - kReleaseAhead].node);
        const DeferredRelease release = releases.back();
        releases.pop_back();
        RValue* value = release.node;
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
        if (release.flags & 1) lists.members.nodes.push_back(value);
        if (over(1)) return false;
    }
    // Values of map slots, moved out when their object was freed: released as the nodes' are.
    std::vector<RValue>& moved = lists.members.values;
    while (!moved.empty()) {
        RValue value = moved.back();
        moved.pop_back();
        if (value.Kind() == VALUE_ARRAY) {
            if (RefDynamicArrayOfRValue* array = value.AsArray()) --array->m_refCount;
        } else
            RValue_Free(&value);
        if (over(1)) return false;
    }
    while (!lists.blocks.empty()) {
        const GCValueBlock block = lists.blocks.back();
        lists.blocks.pop_back();
        // Blocks are often a few values each: the values of the block after next are asked for,
        // and what the first values of the next block point to, whose values came in meanwhile.
        const size_t left = lists.blocks.size();
        if (left >= 2) __builtin_prefetch(lists.blocks[left - 2].values);
        if (left >= 1) {
            const GCValueBlock& next = lists.blocks[left - 1];
            for (int32_t v = 0; v < std::min(next.count, int32_t(kReleaseAhead)); ++v)
                MemberFetch_Target<1>(next.values[v]);
        }
        for (int32_t v = 0; v < block.count; ++v) {
            if (v + int32_t(kReleaseAhead) < block.count)
                MemberFetch_Target<1>(block.values[v + int32_t(kReleaseAhead)]);
            RValue_Free(&block.values[v]);
        }
        MemoryManager::Free(block.values);
        if (over(1 + block.count / 8)) return false;
    }
    while (!lists.arrays.empty()) {
        RefDynamicArrayOfRValue* array = lists.arrays.back();
        lists.arrays.pop_back();
        if (array)
            delete array;
        else
            g_DebugConsole->Output("NULL array found in free list\n");
        if (over(1)) return false;
    }
    // A node's recycling is a store: it counts as an entry passed over, not as a release (at 32
    // units each the clock was read for every node, and the nodes of a batch took a step).
    while (!lists.members.nodes.empty()) {
        ValueNodePool_Recycle(lists.members.nodes.back());
        lists.members.nodes.pop_back();
        if (work && (work->Pass(1), work->Over())) return false;
    }
    GCThread_ClearBatch();
    return true;
}

// Only while the thread is idle: it fills these lists while it frees a batch.
bool HasDeferred()
{
    const GCDeferralLists& lists = GCThread_Deferral();
    return !lists.members.releases.empty() || !lists.blocks.empty() || !lists.arrays.empty() ||
           !lists.members.nodes.empty() || !lists.members.values.empty();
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
    // Back to the first size: a large table kept empty is read whole at every merge.
    PointerSet_Destroy(&m_remembered);
    PointerSet_Init(&m_remembered, kRememberedCapacity);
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

[[gnu::noinline, gnu::cold]] void PushGCParentGrowing(std::vector<PTObjectBase*>& parents, PTObjectBase* object)
{
    parents.push_back(object);
}

void PushGCParent(PTObjectBase* object)
{
    // Pushed whatever the switch says, so that every pop has its push. The growth is out of line:
    // this runs on every member store.
    std::vector<PTObjectBase*>& parents = C().parents;
    if (parents.size() == parents.capacity()) [[unlikely]]
        return PushGCParentGrowing(parents, object);
    parents.push_back(object);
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
    // Once the sweep has begun nothing unmarked in the range can be reached, so nothing is queued.
    const bool marking = c.traversalRunning && c.phase != Phase::Sweep;
    bool queued = false;
    if (marking && GreyCandidate(c, child) && (parent->m_markEpoch == Epoch() || !Covered(c, parent))) {
        GC_MarkObject(child, false, parent);
        queued = true;
    }
    const int32_t childGeneration = ClampGeneration(EffectiveGeneration(c, child));
    const int32_t parentGeneration = ClampGeneration(EffectiveGeneration(c, parent));
    if (parentGeneration <= childGeneration) return;
    Remember(c, childGeneration, child);
    if (marking && !queued && GreyCandidate(c, child)) GC_MarkObject(child, false, parent);
    for (int32_t g = childGeneration + 1; g < parentGeneration; ++g) Remember(c, g, parent);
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
    if (GlobalObject) Remember(c, kOldestGeneration, GlobalObject);
    // The root container is a root of its own, as the global object is: held only through the
    // global object's "ObjectContainer" member, which a script may assign, it went with the next
    // deep collection, and everything the runner keeps in it with it.
    if (GCObjectContainer* root = ObjectContainer_Root()) Remember(c, kOldestGeneration, root);
    if (Generational() && c.threadMode) StartGCThread();
}

namespace {

// After a step of the collection of 0..target: a finished collection counts, and the next one's
// depth is chosen.
void AfterStep(Collector& c, int32_t target)
{
    if (c.traversalRunning) return;
    c.lastCollected = target;
    c.target = NextTarget(c, target);
    ++c.counter;
}

// Runs a collection that is merging or sweeping to its end at once, and counts it.
void CompleteCollection(Collector& c)
{
    if (!c.traversalRunning || !Finishing(c)) return;
    const int32_t target = c.target;
    GCCollectGenerations(target, c.counter, true);
    AfterStep(c, target);
}

} // namespace

void GCCollectStep(int32_t generation)
{
    Collector& c = C();
    c.statisticsValid = false;
    if (!Generational() || (!c.enabled && !c.collectRequested)) return;
    const bool forced = c.collectRequested || generation >= 0;
    if (forced && c.traversalRunning) {
        // What the sweep has begun to free it finishes; a traversal that has freed nothing yet is
        // dropped.
        if (Finishing(c))
            CompleteCollection(c);
        else
            AbandonTraversal(c);
    }
    c.collectRequested = false;
    if (!c.traversalRunning) {
        if (generation >= 0) c.target = ClampGeneration(generation);
        ShrinkRememberedSets(c, c.target, forced);
    }
    const int32_t target = c.target;
    GCCollectGenerations(target, c.counter, forced);
    AfterStep(c, target);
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
    const int64_t budget = c.targetFrameTime;
    // Aimed a little short: the call around the timed part and the clock's microsecond grain
    // come on top of it.
    c.deadline = c.stepStart + budget - std::min(budget / 8, kDeadlineMargin);
    StepWork work;
    work.forced = forced;
    work.deadline = c.deadline;
    work.clock = c.stepStart;
    const int64_t limit = budget * kPacedStepFactor;
    work.limit = c.stepStart + limit - std::min(limit / 8, kDeadlineMargin);
    if (!forced) PrepareRememberedGrowth(c);
    // What the collector thread left, a slice a step, while no sweep is filling the lists.
    if ((!c.traversalRunning || c.phase == Phase::Mark) && GCThread_Idle() && HasDeferred()) ReleaseDeferred(&work);
    if (!c.traversalRunning) {
        if (generation < 0 || generation > kOldestGeneration) return;
        StartTraversal(c, generation);
    }
    // The births since the last step, this collection's or made between it and the last one, add
    // to what is owed; what the step does is taken off when it yields.
    const int64_t births = ObjectTable_Births();
    // (Never more than the collection's whole estimate: the births before the first step, or
    // while collection was off, are not all this one's.)
    c.owed = std::min(c.paceWork, c.owed + c.workPerBirth * double(births - c.birthsSeen));
    c.birthsSeen = births;
    work.owed = int64_t(c.owed);
    if (c.phase == Phase::Mark || c.phase == Phase::FinalMark) QueueExtraRoots(c);
    GCGeneration& record = c.generations[c.collected];
    auto yield = [&] {
        record.m_traversalTime += Clock_Microseconds() - c.stepStart;
        c.owed = std::max(0.0, c.owed - double(work.done));
    };
    for (;;) {
        switch (c.phase) {
        case Phase::Mark: {
            if (!DrainSlice(c, work)) return yield();
            if (c.threadMode && !GCThread_Idle()) {
                // The sweep may not start while the thread frees the previous batch. Waiting for
                // it while the budget lasts, rather than giving the step up at once, keeps a
                // collection from spanning frames only because the thread was a little behind:
                // the garbage of those frames joined the next batch, which took longer still,
                // until allocation outran collection.
                if (forced)
                    GCThread_WaitIdle();
                else if (!GCThread_WaitIdleUntil(work.End()))
                    return yield();
            }
            // The lists the thread filled are emptied, and its last batch cleared, before the
            // next batch is made.
            if (!ReleaseDeferred(&work)) return yield();
            c.threadMode = c.requestedThreadMode;
            GCMark_SetLimit(GC_NO_MARK_LIMIT);
            c.phase = Phase::Dispose;
            c.scan = DisposeMethodsPossible() ? c.lo : c.hi;
            c.disposedAny = false;
            break;
        }
        case Phase::Dispose:
            if (!DisposeSlice(c, work)) return yield();
            if (c.disposedAny) {
                // Resume: what the dispose methods stored into live objects is marked before the
                // sweep.
                GCMark_SetLimit(c.collected);
                c.phase = Phase::Mark;
            } else if (!c.threadMode) {
                c.phase = Phase::StructDispose;
                c.scan = StructDisposesPossible() ? c.lo : c.hi;
            } else {
                c.phase = Phase::Merge;
            }
            break;
        case Phase::StructDispose:
            if (!StructDisposeSlice(c, work)) return yield();
            // Whatever those methods stored into live objects is marked before anything is freed.
            GCMark_SetLimit(c.collected);
            c.phase = Phase::FinalMark;
            break;
        case Phase::FinalMark:
            if (!DrainSlice(c, work)) return yield();
            c.phase = Phase::Merge;
            break;
        case Phase::Merge:
            if (!MergeSlice(c, work)) return yield();
            // The sweep's start empties the merged set and makes room for the dead (a tenth of
            // a millisecond at a hundred thousand objects): begun late in a step that had used
            // its time on other work, it took the step past its limit.
            if (LateInStep(c, work)) return yield();
            BeginSweep(c);
            break;
        case Phase::Sweep:
            if (!SweepSlice(c, work)) return yield();
            FinishCollection(c, counter, forced);
            return;
        }
    }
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
    // A sweep under way may still release values of what it has put on the lists.
    CompleteCollection(C());
    GCThread_WaitIdle();
    ReleaseDeferred(nullptr);
}

void GC_ForgetObject(PTObjectBase* object)
{
    if (!object) return;
    Collector& c = C();
    ForgetUpTo(c, object, ClampGeneration(EffectiveGeneration(c, object)));
    if (object->m_flags & OBJECT_FLAG_ON_MARK_STACK) {
        GCMark_Unqueue(object);
        object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
    }
    // A marked bit whose object is gone would make the sweep think it has seen everything early,
    // or take an object born into the entry for the one marked there.
    const int32_t slot = object->m_objectSlot;
    if (c.traversalRunning && slot >= 0 && size_t(slot >> 5) < c.bitmap.size())
        c.bitmap[size_t(slot >> 5)] &= ~(1u << (slot & 31));
}

bool GC_IsCondemned(const PTObjectBase* object)
{
    const Collector& c = C();
    if (!object || !c.traversalRunning || c.phase == Phase::Mark) return false;
    const int32_t slot = object->m_objectSlot;
    if (!Decides(c, object)) return false;
    // Below the sweep's cursor every object still in the table has been settled as a survivor.
    if (c.phase == Phase::Sweep && slot < c.scan) return false;
    return !BitSet(c, slot) && !(object->m_flags & OBJECT_FLAG_ON_MARK_STACK);
}

void GC_FreeDeadObject(PTObjectBase* object)
{
    if (object->m_kind != OBJECT_KIND_ARRAY) return FreeObject(object, false);
    GC_ForgetObject(object);
    object->DropWeakRefs();
    ReleaseObjectSlot(object);
    FreeBatchObject(object, &GCThread_Deferral());
}

void GC_ReleaseRoots()
{
    GC_ProcessDecrefLists();
    Collector& c = C();
    if (GlobalObject) ForgetUpTo(c, GlobalObject, ClampGeneration(GlobalObject->m_generation));
    if (GCObjectContainer* root = ObjectContainer_Root()) ForgetUpTo(c, root, ClampGeneration(root->m_generation));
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
    c.liveAtDeep = 0;
    c.owed = 0;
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
    Collector& c = C();
    // While two sets merge, either may hold what the merged one will (see MergeSlice).
    if (c.merging && (MergesFrom(c, generation) || generation == c.collected - 1))
        return PointerSet_Contains(&MergeFrom(c), object) || PointerSet_Contains(&MergeInto(c), object);
    return PointerSet_Contains(&c.generations[generation].m_remembered, object);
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
        // Kind 7 is also every subsystem's collector proxy (data structures, cameras, time
        // sources), whose references only their own Mark knows.
        if (auto* container = dynamic_cast<GCObjectContainer*>(object))
            PointerSet_ForEach(&container->m_set, [&](void* member) { visit(static_cast<PTObjectBase*>(member)); });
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

uint32_t GC_RootFeedCursor()
{
    return C().feedingRoots ? C().rootCursor : 0;
}

bool GC_MergingRememberedSets()
{
    return C().merging;
}

std::string GC_CheckHeap()
{
    const Collector& c = C();
    for (int32_t index = 0; index < ObjectTable_Capacity(); ++index) {
        PTObjectBase* object = ObjectTable_At(index);
        if (!object) continue;
        if (object->m_objectSlot != index) return Fault("slot field differs from the table index", index);
        if (object->m_generation < 0 || object->m_generation >= GC_GENERATIONS)
            return Fault("generation out of range", index);
        const GenerationSlotRange& range = ObjectTable_GenerationRange(object->m_generation);
        if (index < range.lo || index > range.hi) return Fault("index outside its generation's slot range", index);
        // The sets follow the generations survivors are about to be promoted to (see
        // EffectiveGeneration); what a sweep under way has condemned is garbage already.
        if (GC_IsCondemned(object)) continue;
        const int32_t generation = EffectiveGeneration(c, object);
        std::string fault;
        ForEachReference(object, [&](PTObjectBase* child) {
            if (!child || !fault.empty()) return;
            if (child->m_objectSlot < 0 || ObjectTable_At(child->m_objectSlot) != child) {
                fault = Fault("refers to an object that is not in the table", index);
                return;
            }
            const int32_t childGeneration = EffectiveGeneration(c, child);
            if (generation <= childGeneration) return;
            if (!GC_IsRemembered(childGeneration, child)) {
                fault = Fault("younger object it holds is not remembered", index, child);
                return;
            }
            if (!(child->m_flags & OBJECT_FLAG_REMEMBERED)) {
                fault = Fault("remembered object without its flag", index, child);
                return;
            }
            for (int32_t g = childGeneration + 1; g < generation; ++g)
                if (!GC_IsRemembered(g, object)) fault = Fault("not remembered between the generations", index, child);
        });
        if (!fault.empty()) return fault;
    }
    if (!c.traversalRunning && !GCMark_Empty()) return "mark queue not empty outside a traversal";
    return {};
}
#endif
