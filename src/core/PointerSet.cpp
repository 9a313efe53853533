#include "core/PointerSet.h"

#include <bit>
#include <utility>

#include "core/Assert.h"
#include "core/MemoryManager.h"
#include "core/VariableMap.h"

namespace {

uint32_t Displacement(const PointerSet* set, uint32_t hash, uint32_t index)
{
    return (set->capacity - (hash & set->mask) + index) & set->mask;
}

int64_t FindIndex(const PointerSet* set, const void* p)
{
    if (!p || set->count == 0) return -1;
    const uint32_t hash = PointerSet_Hash(p);
    uint32_t index = hash & set->mask;
    for (uint32_t distance = 0;; ++distance) {
        const PointerSetEntry& entry = set->entries[index];
        if (entry.hash == 0 || distance > Displacement(set, entry.hash, index)) return -1;
        if (entry.hash == hash && entry.key == p) return index;
        index = (index + 1) & set->mask;
    }
}

void Place(PointerSet* set, PointerSetEntry carried)
{
    TWL_ASSERT(carried.hash != 0, "hash 0 marks an empty entry");
    uint32_t index = carried.hash & set->mask;
    uint32_t distance = 0;
    for (;;) {
        TWL_ASSERT(distance < set->capacity, "the growth threshold keeps a free entry");
        PointerSetEntry& entry = set->entries[index];
        if (entry.hash == 0) {
            entry = carried;
            return;
        }
        const uint32_t existing = Displacement(set, entry.hash, index);
        if (existing < distance) {
            std::swap(entry, carried);
            distance = existing;
        }
        index = (index + 1) & set->mask;
        ++distance;
    }
}

PointerSetEntry* AllocEntries(uint32_t capacity)
{
    // Small pages: the collector's sets are grown and faulted in inside its steps (see
    // PointerSet_PrepareGrowth).
    return static_cast<PointerSetEntry*>(
        MemoryManager::AllocSmallPages(size_t(capacity) * sizeof(PointerSetEntry), __FILE__, __LINE__));
}

// Growth to a table this size or larger is prepared ahead: the first touch of a fresh table of a
// few megabytes took 5 ms inside one collector step, a page fault at a time.
constexpr uint32_t kPreparedCapacity = 65536;
// Prepared from half the way to the threshold, which a set that only grows reaches at its last
// growth: the earlier it starts, the fewer pages a step must fault in to be ready in time.
constexpr uint32_t kPrepareShare = 2;
constexpr size_t kPageBytes = 4096;

void FreeSpare(PointerSet* set)
{
    MemoryManager::Free(set->spare);
    set->spare = nullptr;
    set->spareTouchedPages = 0;
}

} // namespace

void PointerSet_Init(PointerSet* set, uint32_t capacity)
{
    TWL_ASSERT(std::has_single_bit(capacity), "a set's capacity is a power of two");
    set->capacity = capacity;
    set->count = 0;
    set->mask = capacity - 1;
    set->growThreshold = VariableMap_Threshold(capacity);
    set->entries = AllocEntries(capacity);
    set->deleteHook = nullptr;
    set->spare = nullptr;
    set->spareTouchedPages = 0;
}

void PointerSet_Destroy(PointerSet* set)
{
    FreeSpare(set);
    MemoryManager::Free(set->entries);
    set->entries = nullptr;
    set->capacity = set->count = set->mask = set->growThreshold = 0;
}

bool PointerSet_Contains(const PointerSet* set, const void* p)
{
    return FindIndex(set, p) >= 0;
}

void PointerSet_InsertNonNull(PointerSet* set, void* p)
{
    // A pointer present already stays one entry: entered twice it would outlive one removal.
    if (!p || PointerSet_Contains(set, p)) return;
    if (set->count > set->growThreshold) PointerSet_Rebuild(set, set->capacity * 2);
    ++set->count;
    Place(set, PointerSetEntry{p, p, PointerSet_Hash(p)});
}

bool PointerSet_Remove(PointerSet* set, const void* p)
{
    int64_t found = FindIndex(set, p);
    if (found < 0) return false;
    uint32_t index = uint32_t(found);
    if (set->deleteHook) set->deleteHook(&set->entries[index]);
    for (;;) {
        const uint32_t next = (index + 1) & set->mask;
        PointerSetEntry& follower = set->entries[next];
        if (follower.hash == 0 || Displacement(set, follower.hash, next) == 0) break;
        set->entries[index] = follower;
        index = next;
    }
    set->entries[index] = PointerSetEntry{};
    --set->count;
    return true;
}

void PointerSet_Reserve(PointerSet* set, uint32_t more)
{
    if (more == 0) return;
    // An insertion grows the table when the count before it exceeds the threshold.
    const uint64_t lastCountBefore = uint64_t(set->count) + more - 1;
    uint32_t capacity = set->capacity;
    while (VariableMap_Threshold(capacity) < lastCountBefore) {
        if (capacity > UINT32_MAX / 2) return;
        capacity *= 2;
    }
    if (capacity != set->capacity) PointerSet_Rebuild(set, capacity);
}

void PointerSet_Rebuild(PointerSet* set, uint32_t newCapacity)
{
    TWL_ASSERT(std::has_single_bit(newCapacity) && newCapacity > set->count, "a set's capacity is a power of two");
    PointerSetEntry* old = set->entries;
    const uint32_t oldCapacity = set->capacity;
    PointerSetEntry* prepared = newCapacity == oldCapacity * 2 ? std::exchange(set->spare, nullptr) : nullptr;
    FreeSpare(set); // what is left was made for another capacity
    set->capacity = newCapacity;
    set->mask = newCapacity - 1;
    set->growThreshold = VariableMap_Threshold(newCapacity);
    set->entries = prepared ? prepared : AllocEntries(newCapacity);
    for (uint32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash != 0) Place(set, old[i]);
    MemoryManager::Free(old);
}

uint32_t PointerSet_PrepareGrowth(PointerSet* set, uint32_t pages)
{
    if (set->capacity < kPreparedCapacity / 2 || set->capacity > UINT32_MAX / 2) return 0;
    if (set->count < set->growThreshold - set->growThreshold / kPrepareShare) return 0;
    const uint32_t capacity = set->capacity * 2;
    if (!set->spare) set->spare = AllocEntries(capacity);
    if (!set->spare) return 0;
    const size_t bytes = size_t(capacity) * sizeof(PointerSetEntry);
    const uint32_t total = uint32_t((bytes + kPageBytes - 1) / kPageBytes);
    auto* base = reinterpret_cast<volatile unsigned char*>(set->spare);
    uint32_t touched = 0;
    // The table is zero already: writing a zero byte a page faults the page in and changes
    // nothing.
    for (; touched < pages && set->spareTouchedPages < total; ++touched, ++set->spareTouchedPages)
        base[size_t(set->spareTouchedPages) * kPageBytes] = 0;
    return touched;
}
