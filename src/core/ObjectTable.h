#pragma once
// The object table (every live collected object by slot index), the making and freeing of
// struct-like objects, and the per-kind free lists of freed objects.
//
// Invariants:
// - entries[i] is either null or an object whose m_objectSlot is i; live counts the non-null
//   entries. The free stack holds candidate indices; an index on it may since have been taken
//   through the cursor scan, so every pop is checked.
// - A new object may take any free entry, inside a running collection's range too; the
//   collector tells it apart by its creation epoch (see GC.cpp), not by where it sits.
// - An object on a per-kind free list has no table slot, flags 1, no prototype and no class
//   name; its members are gone, though a small empty map may be kept for reuse. The lists are
//   doubly linked through m_next/m_previous, with a null previous link on the head.
// - Every object of generation g sits at an index inside g's slot range.
// - Only the main thread parks objects (FreeObject): the collector thread deletes the structs it
//   frees (core/GCThread.cpp says why).
// All of it is main-thread state without a lock.

#include <algorithm>
#include <cstddef>
#include <cstdint>

class PTObjectBase;
struct RValue;

// Indices are 32-bit: address space for this many entries (16 GB of it, reserved, not used) holds
// every table there can be.
constexpr size_t kObjectTableMostEntries = size_t(1) << 31;

// Enter and leave the table. Register returns the index.
int32_t RegisterObjectSlot(PTObjectBase* object);
void ReleaseObjectSlot(PTObjectBase* object);

// The common way to make a struct-like object (kinds 0, 2, 3, 4 and the runner's statistics
// and global objects): reuses a parked object of the kind when there is one; registered, born
// in the collector's allocation generation and epoch.
PTObjectBase* AllocObject(int32_t slotCount, uint32_t defaultKind, int32_t objectKind, bool makeSlots);

// Frees a dead object on the main thread: method objects are deleted, kinds 0, 2, 3 and 4 are
// parked on their free list, the derived classes delete themselves through Free. The collector
// forgets the object first.
void FreeObject(PTObjectBase* object, bool keepSmallMap);

// FreeObject without the plain struct's "dispose" call, for a collector that has run it
// already; and that call alone (plain structs without a slot array only).
void ObjectTable_FreeWithoutDispose(PTObjectBase* object, bool keepSmallMap);
void ObjectTable_CallStructDispose(PTObjectBase* object);

// Calls a method value with the object as self (and other): through the installed
// CallMethodIfFunction, else a compiled entry directly. Anything else is not called.
void ObjectTable_CallMethod(PTObjectBase* self, const RValue* method);
// At game end: deletes every parked object.
void FreeObjectPools();

// The frame's spare-time deletion of parked objects: deletes list heads in kind order while
// keepGoing (asked before the first deletion and after every 8th) answers true. Returns the
// number deleted.
int32_t ProcessDeferredDeletes(bool (*keepGoing)(void* context), void* context);

// Read access for the collector.
int32_t ObjectTable_Capacity();
int32_t ObjectTable_LiveCount();
// Objects entered into the table since the process began: the collector paces itself by it.
int64_t ObjectTable_Births();
// The table's entries for the inline reader below; the table republishes them whenever its block
// changes (it grows only when an object registers).
struct ObjectTableView {
    PTObjectBase** entries = nullptr;
    int32_t capacity = 0;
};
extern ObjectTableView g_objectTableView;
// Null for an empty entry or an index outside the table.
inline PTObjectBase* ObjectTable_At(int32_t index)
{
    return index >= 0 && index < g_objectTableView.capacity ? g_objectTableView.entries[index] : nullptr;
}
// The first index in [from, limit) whose entry holds an object, or limit when none does (indices
// outside the table count as empty).
inline int32_t ObjectTable_NextOccupied(int32_t from, int32_t limit)
{
    const int32_t end = std::min(limit, g_objectTableView.capacity);
    PTObjectBase* const* entries = g_objectTableView.entries;
    int32_t index = std::max(from, 0);
    // A table that churns is mostly holes: eight entries are tested at once, with one branch,
    // before the one that is set is looked for.
    constexpr int32_t kGroup = 8;
    for (; index + kGroup <= end; index += kGroup) {
        uintptr_t any = 0;
        for (int32_t i = 0; i < kGroup; ++i) any |= reinterpret_cast<uintptr_t>(entries[index + i]);
        if (any != 0) break;
    }
    for (; index < end; ++index)
        if (entries[index]) return index;
    return std::max(from, limit);
}
PTObjectBase* ObjectTable_FreeListHead(int32_t kind);

// The collector's pass over its range [lo, hi) at the end of a collection of 0..collected, run a
// slice at a time between frames: the collector sweeps the dead and settles every survivor in
// ascending index order. When compact (collections of depth 2 or more) a settled survivor below
// generation collected - 1 goes up one generation and moves down to the lowest free index the
// pass has left behind. The end rebuilds the ranges of 0..collected from where their objects now
// sit (survivors and objects born during the pass; a moved object of an older generation widens
// its own); a compacting pass covers the whole of those ranges and empties the free stack
// (allocation then scans from the first hole), any other keeps what the ranges held outside
// [lo, hi). Objects born during the pass may take any free entry; the collector tells them apart
// (core/GC.cpp) and settles only those it should.
void ObjectTable_PassBegin(int32_t lo, int32_t hi, int32_t collected, bool compact);
void ObjectTable_PassSettle(PTObjectBase* object, int32_t index);
// A pass that moves nothing: survivors in [lo, hi) that the collector did not read (a word of
// marked objects), counted as of any generation up to collected.
void ObjectTable_PassSettleSpan(int32_t lo, int32_t hi);
void ObjectTable_PassEnd();
bool ObjectTable_PassRunning();

// What new objects take from the collector (core/GC.h): the epoch, the allocation generation
// and the generational switch, which the collector and the object table both read.
struct ObjectBirth {
    uint32_t epoch = 1;
    int32_t generation = 0;   // 4 while the game data file loads, 0 afterwards
    bool generational = true; // when on, each generation's slot range is widened to its objects
};
// Read on every mark and every birth, so it is a plain global rather than behind a call.
extern ObjectBirth g_objectBirth;
inline ObjectBirth& ObjectTable_Birth()
{
    return g_objectBirth;
}
// The lowest and highest (inclusive) slot index of each generation's objects; lo > hi when none.
struct GenerationSlotRange {
    int32_t lo = INT32_MAX;
    int32_t hi = -1;
};
GenerationSlotRange& ObjectTable_GenerationRange(int32_t generation);

// Every generation's range made exactly the span of its objects (after the collector's records
// were cleared).
void ObjectTable_RebuildGenerationRanges();

// Gives a constructed object its table slot, generation and creation epoch, as every derived
// class's constructor does after its own set-up.
void ObjectTable_Enter(PTObjectBase* object);

// Tests only: gives the table the layout of a process that has made only the objects registered
// now: they move down to the lowest indices in their order, the free stack empties, new objects
// take the entries after them in order, the capacity is the first step of the table's growth that
// holds them, and the generations' ranges are rebuilt. Not while a collection's pass runs.
void ObjectTable_PackForTests();
