#include "core/GCMark.h"

#include <algorithm>
#include <bit>

#include "core/MemberFetch.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/VariableMap.h"
#include "platform/Clock.h"

// Marking is depth-first, give or take a window: the entry processed next is the oldest of the
// last 16 on the stack (the last one when fewer are there). Objects made together (a chain, a
// struct and its members) usually sit together in memory, and going down one of them before the
// next keeps what it reads in the caches; breadth-first marking of a large heap went from chain
// to chain and missed on almost every block it read (0.3-1 us an entry; a complete collection of
// a million chained structs took five times as long). Going down one chain alone, though, waits
// on memory at every link: object, map, entry array, node and the next object are each read only
// once the one before them is in. The window goes down as many chains side by side, and while an
// entry moves through it each level of what its walk will read is asked for a few pops before
// the next one needs it, so the entry's lines are in when it comes up (a complete collection of
// a million chained structs went from ~185 to ~150 ms). An object's map is asked for as soon as
// the object is queued. Marking a batch of entries side by side with each level of all of them
// fetched before the next (every level waiting for its slowest line) measured slower than plain
// depth-first order.
//
// A forced drain (a complete collection's, run dry in one call with no script code between its
// entries) goes by table index instead. The table gives objects their indices in the order they
// are made, which is mostly the order their blocks lie in memory, and most pointers lead from an
// older object to a younger one. So an object queued above the index being processed only has
// its bit set in a bitmap by index, and the drain takes the waiting objects in rising index
// order, each a few entries after it asked for its object, map, entry array and nodes: their
// addresses come from the table, not from the object processed before them, so nothing waits on
// a chain of misses. An object queued at or below that index goes on the stack, which is emptied
// before the next index is taken. A complete collection of a million chained structs took about
// 140 ms with every entry on the stack, and about 60 ms so.
//
// Forced entries (the roots: remembered sets and script contexts) wait in a list of their own
// and are all processed, in the order they came, before the stack: what a step is given as roots
// is marked in that step as far as its work reaches, before anything below them.
//
// Test builds keep a log of every queued object (processed ones included, until the next reset)
// beside the stack, for tests that compare what was queued and in which order. Other builds do
// without: at a million entries its growth alone cost a millisecond now and then.

namespace {

constexpr int64_t kClockStride = 16;
// A map larger than this is marked a stretch of this many entries at a time: one object's
// members, ten thousand of them, took milliseconds to visit in one go.
constexpr uint32_t kMapStretch = 128;
// What a stretch counts towards the clock's stride and the drain's minimum, in entries.
constexpr int64_t kMapStretchWork = 8;

struct MarkEntry {
    PTObjectBase* object; // null once the object was freed while queued
    bool forced;
    // A large member map marked a stretch at a time: the map and the first entry not visited yet
    // (otherwise null).
    const VariableMap* map = nullptr;
    uint32_t from = 0;
};

// The objects a forced drain has queued above the index it is at, by table index. Empty outside
// a drain: one that ends by a raise puts what still waits on the stack.
struct TableOrder {
    bool active = false;
    int32_t finger = -1;  // the index last taken; an object queued at or below it goes on the stack
    int32_t end = 0;      // the indices the bits cover
    int32_t highest = -1; // no bit is set above it
    std::vector<uint64_t> waiting;

    bool Takes(int32_t slot) const { return active && slot > finger && slot < end; }
    void Set(int32_t slot)
    {
        waiting[size_t(slot) >> 6] |= uint64_t(1) << (slot & 63);
        highest = std::max(highest, slot);
    }
    void Clear(int32_t slot) { waiting[size_t(slot) >> 6] &= ~(uint64_t(1) << (slot & 63)); }
    // The lowest waiting index above the finger, or -1.
    int32_t Next() const
    {
        if (highest <= finger) return -1;
        const int32_t from = finger + 1;
        size_t word = size_t(from) >> 6;
        uint64_t bits = waiting[word] & (~uint64_t(0) << (from & 63));
        const size_t last = size_t(highest) >> 6;
        while (bits == 0) {
            if (++word > last) return -1;
            bits = waiting[word];
        }
        return int32_t(word * 64 + size_t(std::countr_zero(bits)));
    }
};

struct MarkState {
    // Forced entries (the roots) in the order they came, ahead of everything else.
    std::vector<MarkEntry> roots;
    size_t rootCursor = 0;
    std::vector<MarkEntry> stack; // the other unprocessed entries, the next one at the back
    std::vector<PTObjectBase*> log;
    // The maps with a stretch entry queued, for GCMark_BeforeMapChange (a map freed meanwhile
    // may stay listed until its entry comes up).
    std::vector<const VariableMap*> partial;
    const PTObjectBase* stretchQueuedFor = nullptr; // set by GCMark_QueueMembers
    TableOrder order;
};

MarkState& State()
{
    // Never destroyed: objects that die during static destruction still unqueue themselves.
    static MarkState* state = new MarkState;
    return *state;
}

} // namespace

GCMarkControl g_gcMarkControl;

void GCMark_Queue(PTObjectBase* object, bool forced)
{
    MarkState& state = State();
    object->m_flags |= OBJECT_FLAG_ON_MARK_STACK;
#ifdef RUNNER_TEST_BUILD
    state.log.push_back(object);
#endif
    if (!forced && state.order.Takes(object->m_objectSlot)) {
        state.order.Set(object->m_objectSlot);
        return;
    }
    if (forced) {
        if (state.rootCursor == state.roots.size()) {
            state.roots.clear();
            state.rootCursor = 0;
        }
        state.roots.push_back({object, forced});
    } else {
        state.stack.push_back({object, forced});
    }
    // The flags just read lie beside the map pointer, near the object's start.
    __builtin_prefetch(object);
    if (object->m_variables) __builtin_prefetch(object->m_variables);
}

void GC_MarkValueEntry(const RValue* value)
{
    GC_MarkValue(value, nullptr);
}

void GCMark_SetLimit(int32_t generation)
{
    g_gcMarkControl.limit = generation;
}

int32_t GCMark_Limit()
{
    return g_gcMarkControl.limit;
}

void GCMark_Reset()
{
    MarkState& state = State();
    for (size_t i = state.rootCursor; i < state.roots.size(); ++i)
        if (PTObjectBase* object = state.roots[i].object) object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
    for (const MarkEntry& entry : state.stack)
        if (entry.object) entry.object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
    state.roots.clear();
    state.rootCursor = 0;
    state.stack.clear();
    state.log.clear();
    state.partial.clear();
    g_gcMarkControl.partialMaps = 0;
    g_gcMarkControl.forceNext = false;
}

void GCMark_Unqueue(const PTObjectBase* object)
{
    MarkState& state = State();
    if (const int32_t slot = object->m_objectSlot; slot >= 0 && slot < state.order.end) state.order.Clear(slot);
    for (size_t i = state.rootCursor; i < state.roots.size(); ++i)
        if (state.roots[i].object == object) state.roots[i].object = nullptr;
    for (MarkEntry& entry : state.stack)
        if (entry.object == object) entry.object = nullptr;
}

bool GCMark_Empty()
{
    const MarkState& state = State();
    return state.rootCursor == state.roots.size() && state.stack.empty();
}

namespace {

// Below the nodes, marking reads the objects they hold.
[[gnu::always_inline]] inline void FetchChildren(const VariableMap* map)
{
    for (uint32_t e = 0; e < map->capacity; ++e) {
        if (map->entries[e].hash == 0) continue;
        const RValue* value = map->entries[e].node;
        const RValueKind kind = value->Kind();
        if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR || kind == VALUE_ARRAY)
            __builtin_prefetch(value->AsCollected());
    }
}

// Asks for, level by level, what marking the object will read.
[[gnu::always_inline]] inline void FetchMembers(const PTObjectBase* object)
{
    const VariableMap* map = MemberFetch_SmallMap(object);
    if (!map) return;
    MemberFetch_Entries(map);
    MemberFetch_Nodes(map);
}

// The stack's entry at `index`, when it is a plain object with a small map.
const VariableMap* StackMap(const std::vector<MarkEntry>& stack, size_t index)
{
    if (index >= stack.size() || stack[index].map) return nullptr;
    return MemberFetch_SmallMap(stack[index].object);
}

// The entry popped is the oldest of the top kWindow ones, so each entry spends kWindow pops in the
// window; every kStage pops the next level of what it will read is asked for (8 and 2, and 24
// or 32 and 6 or 8, measured slower).
constexpr size_t kWindow = 16;
constexpr size_t kStage = 4;

// Takes the next stack entry, asking for the next level of each entry in the window.
MarkEntry PopStack(std::vector<MarkEntry>& stack)
{
    const size_t next = stack.size() > kWindow ? stack.size() - kWindow : 0;
    if (const VariableMap* map = StackMap(stack, next + 3 * kStage)) MemberFetch_Entries(map);
    if (const VariableMap* map = StackMap(stack, next + 2 * kStage)) MemberFetch_Nodes(map);
    if (const VariableMap* map = StackMap(stack, next + kStage)) FetchChildren(map);
    const MarkEntry entry = stack[next];
    // An entry that did not pass through a full window has had no level asked for yet.
    if (stack.size() <= kWindow) FetchMembers(entry.object);
    stack.erase(stack.begin() + std::ptrdiff_t(next));
    return entry;
}

// The roots are read in the order they came, often from a remembered set in hash order, so
// from all over the heap: the levels of what the next ones will read are asked for a few roots
// ahead (the queueing read each root's object).
constexpr int32_t kRootsAhead = 4;

[[gnu::always_inline]] inline void FetchRootsAhead(const MarkState& state)
{
    MemberFetch_Ahead(
        [&](int32_t ahead) -> const PTObjectBase* {
            const size_t at = state.rootCursor + size_t(ahead);
            return at < state.roots.size() ? state.roots[at].object : nullptr;
        },
        kRootsAhead);
}

void DropPartial(MarkState& state, const VariableMap* map)
{
    for (size_t i = state.partial.size(); i-- > 0;) {
        if (state.partial[i] != map) continue;
        state.partial[i] = state.partial.back();
        state.partial.pop_back();
        break;
    }
    g_gcMarkControl.partialMaps = uint32_t(state.partial.size());
}

// Visits the map's entries from `from` up to `end`; answers where it stopped.
uint32_t VisitStretch(PTObjectBase* object, const VariableMap* map, uint32_t from, uint32_t end)
{
    end = std::min(end, map->capacity);
    const VariableMapEntry* entries = map->entries;
    for (uint32_t e = from; e < end; ++e) {
        if (e + 8 < end && entries[e + 8].hash != 0) __builtin_prefetch(entries[e + 8].node);
        if (entries[e].hash != 0) GC_MarkValue(entries[e].node, object);
    }
    return end;
}

// The object's own entry in the queue carries it until its last stretch has been visited.
void QueueStretch(MarkState& state, PTObjectBase* object, const VariableMap* map, uint32_t from)
{
    state.stack.push_back({object, false, map, from});
}

} // namespace

void GCMark_QueueMembers(PTObjectBase* object)
{
    const VariableMap* map = object->m_variables;
    if (!map) return;
    MarkState& state = State();
    // A drain in table order runs dry in one call, with no script code between: a large map
    // needs no marking a stretch at a time.
    if (map->capacity <= kMapStretch || state.order.active) {
        VisitStretch(object, map, 0, map->capacity);
        return;
    }
    state.partial.push_back(map);
    g_gcMarkControl.partialMaps = uint32_t(state.partial.size());
    object->m_flags |= OBJECT_FLAG_ON_MARK_STACK;
    state.stretchQueuedFor = object;
    QueueStretch(state, object, map, 0);
}

void GCMark_BeforeMapChange(const VariableMap* map)
{
    MarkState& state = State();
    if (std::find(state.partial.begin(), state.partial.end(), map) == state.partial.end()) return;
    // Its entries are about to move: what is left of it is visited now, and its entry in the
    // queue is dropped. (An entry whose object has another map now is left for the drain.)
    // (Visiting queues more entries: the stack is indexed, not iterated.)
    for (size_t i = 0; i < state.stack.size(); ++i) {
        const MarkEntry entry = state.stack[i];
        if (entry.map != map || !entry.object || entry.object->m_variables != map) continue;
        state.stack[i].object = nullptr;
        state.stack[i].map = nullptr;
        VisitStretch(entry.object, map, entry.from, map->capacity);
        entry.object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
        DropPartial(state, map);
    }
}

namespace {

GCMarkProgress DrainStack(MarkState& state, uint32_t* bitmap, int32_t capacity, const GCMarkBudget& budget)
{
    GCMarkProgress progress;
    progress.clock = budget.since;
    int64_t processed = 0;
    int64_t sinceClock = 0;
    while (!GCMark_Empty()) {
        MarkEntry entry;
        if (state.rootCursor < state.roots.size()) {
            FetchRootsAhead(state);
            entry = state.roots[state.rootCursor++];
        } else {
            entry = PopStack(state.stack);
        }
        PTObjectBase* object = entry.object;
        if (entry.map) {
            // A stretch of a large map: the object was marked when its first one was queued.
            if (object && object->m_variables == entry.map) {
                const uint32_t next = VisitStretch(object, entry.map, entry.from, entry.from + kMapStretch);
                if (next < entry.map->capacity) {
                    QueueStretch(state, object, entry.map, next);
                } else {
                    object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
                    DropPartial(state, entry.map);
                }
            } else {
                // Freed, or given a new map (ReserveMembers): a new map is read from its start.
                if (object && object->m_variables) {
                    state.partial.push_back(object->m_variables);
                    QueueStretch(state, object, object->m_variables, 0);
                } else if (object) {
                    object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
                }
                DropPartial(state, entry.map);
            }
            processed += kMapStretchWork;
            sinceClock += kMapStretchWork;
        } else {
            if (!object) continue;
            g_gcMarkControl.forceNext = entry.forced;
            state.stretchQueuedFor = nullptr;
            if (object->Mark(bitmap, capacity)) ++progress.marked;
            g_gcMarkControl.forceNext = false;
            // Unless Mark queued the first stretch of its map, which keeps the flag.
            if (state.stretchQueuedFor != object) object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
            ++processed;
            ++sinceClock;
        }
        if (!budget.forced && processed >= budget.minimum && sinceClock >= kClockStride) {
            sinceClock = 0;
            const int64_t now = Clock_Microseconds();
            const int64_t stride = now - progress.clock;
            progress.clock = now;
            if (now + 2 * stride > budget.deadline) {
                progress.processed = processed;
                return progress;
            }
        }
    }
    progress.processed = processed;
    progress.finished = true;
    return progress;
}

// How many indices apart the levels of what marking an object reads are asked for, in table
// order (8 and 16 measured the same as 12 on a million chained structs, within noise).
constexpr int32_t kTableAhead = 12;

// The object at index unless it is marked already: what a drain in table order will not mark is
// not asked for.
const PTObjectBase* UnmarkedAt(const uint32_t* bitmap, int32_t capacity, int32_t index)
{
    const PTObjectBase* object = ObjectTable_At(index);
    return object && !(index < capacity && (bitmap[index >> 5] >> (index & 31)) & 1) ? object : nullptr;
}

// Objects queued from here on go by index until the drain ends, however it ends.
struct TableOrderScope {
    explicit TableOrderScope(TableOrder& order) : order(order)
    {
        order.active = true;
        order.finger = -1;
        order.highest = -1;
        order.end = ObjectTable_Capacity();
        const size_t words = (size_t(order.end) + 63) / 64;
        if (order.waiting.size() < words) order.waiting.resize(words, 0);
    }
    ~TableOrderScope()
    {
        // A drain left by a raise still has waiting objects: they go on the stack.
        for (int32_t index = order.Next(); index >= 0; index = order.Next()) {
            order.Clear(index);
            order.finger = index;
            if (PTObjectBase* object = ObjectTable_At(index)) State().stack.push_back({object, false});
        }
        order.active = false;
        order.finger = -1;
        order.highest = -1;
    }
    TableOrder& order;
};

GCMarkProgress DrainInTableOrder(MarkState& state, uint32_t* bitmap, int32_t capacity, const GCMarkBudget& budget)
{
    TableOrderScope scope(state.order);
    TableOrder& order = state.order;
    GCMarkProgress total;
    for (;;) {
        if (!GCMark_Empty()) {
            const GCMarkProgress part = DrainStack(state, bitmap, capacity, budget);
            total.marked += part.marked;
            total.processed += part.processed;
        }
        const int32_t index = order.Next();
        if (index < 0) break;
        order.finger = index;
        order.Clear(index);
        MemberFetch_Ahead([&](int32_t ahead) { return UnmarkedAt(bitmap, capacity, index + ahead); }, kTableAhead);
        PTObjectBase* object = ObjectTable_At(index);
        if (!object || !(object->m_flags & OBJECT_FLAG_ON_MARK_STACK)) continue;
        if (object->Mark(bitmap, capacity)) ++total.marked;
        object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
        ++total.processed;
    }
    total.clock = budget.since;
    total.finished = true;
    return total;
}

} // namespace

GCMarkProgress GCMark_Drain(uint32_t* bitmap, int32_t capacity, const GCMarkBudget& budget)
{
    MarkState& state = State();
    return budget.forced ? DrainInTableOrder(state, bitmap, capacity, budget)
                         : DrainStack(state, bitmap, capacity, budget);
}

std::vector<PTObjectBase*>& GC_MarkQueue()
{
    return State().log;
}
