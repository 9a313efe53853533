#pragma once
// PointerSet: a set of pointers, an open-addressing table with Robin Hood insertion and
// backward-shift deletion (the root object container and the collector's remembered sets).
//
// Invariants: capacity is a power of two (8 at creation), mask = capacity - 1; an entry with
// hash 0 is empty; a pointer is entered at most once, as both key and value. Along a probe run
// an entry is never further from its home index than the entry before it plus one, so lookups
// stop as soon as they have probed further than the entry they look at, and a deletion closes
// the gap by shifting the displaced followers back.

#include <cstdint>

struct PointerSetEntry {
    void* value;
    void* key;
    uint32_t hash;
};

using PointerSetDeleteHook = void (*)(PointerSetEntry* entry);

struct PointerSet {
    uint32_t capacity;
    uint32_t count;
    uint32_t mask;
    uint32_t growThreshold;
    PointerSetEntry* entries;
    PointerSetDeleteHook deleteHook;
    // The zeroed table of twice the capacity that the next growth takes, made ahead of it by
    // PointerSet_PrepareGrowth; null when none is, and its pages touched so far.
    PointerSetEntry* spare;
    uint32_t spareTouchedPages;
};

inline uint32_t PointerSet_Hash(const void* p)
{
    // 0 marks an empty entry; the few pointers that hash to it take 1 instead.
    const uint32_t hash = uint32_t((uint64_t(reinterpret_cast<uintptr_t>(p)) >> 6) * 7 + 1) & 0x7FFFFFFFu;
    return hash == 0 ? 1 : hash;
}

// Asks for the entry where a lookup or removal of p starts, for callers that know a few pointers
// ahead which ones they will look up. Inlined by force: a call that only reads and asks for a
// line counts as free of effects, and the compiler drops it.
[[gnu::always_inline]] inline void PointerSet_Prefetch(const PointerSet* set, const void* p)
{
    if (set->count != 0) __builtin_prefetch(&set->entries[PointerSet_Hash(p) & set->mask], 1);
}

void PointerSet_Init(PointerSet* set, uint32_t capacity);
void PointerSet_Destroy(PointerSet* set);
bool PointerSet_Contains(const PointerSet* set, const void* p);
// Ignores null; a pointer already present is not entered twice.
void PointerSet_InsertNonNull(PointerSet* set, void* p);
// True when p was present.
bool PointerSet_Remove(PointerSet* set, const void* p);
// Rebuilds the table at newCapacity (a power of two that holds every entry).
void PointerSet_Rebuild(PointerSet* set, uint32_t newCapacity);
// Grows the table at once to the capacity that inserting more new pointers would reach, so that
// a known batch is entered without a rebuild at each doubling.
void PointerSet_Reserve(PointerSet* set, uint32_t more);
// For a large set that has come near its growth: makes the next table ahead of time and faults
// in up to pages more of its pages, so that the growth itself, which may come inside a collector
// step, finds its memory ready. Answers the pages touched by this call.
uint32_t PointerSet_PrepareGrowth(PointerSet* set, uint32_t pages);

template <class F>
void PointerSet_ForEach(const PointerSet* set, F&& visit)
{
    for (uint32_t i = 0; i < set->capacity; ++i)
        if (set->entries[i].hash != 0) visit(set->entries[i].key);
}
