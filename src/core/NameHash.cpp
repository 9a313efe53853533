/*
 * Maps borrowed C strings to 32-bit values in one flat table. An insertion sets the table up on
 * first use, doubles it when it is too full, counts the entry and then places it by linear
 * probing. Lookups walk the same probe path using the hash stored in each entry. An insertion can
 * move entries or replace the table, so pointers from earlier lookups must not be kept across it.
 */
#include "core/NameHash.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/Assert.h"
#include "core/MurmurHash3.h"

namespace {

// Truncates: 128 gives 76, so a 128-entry table takes its 77th entry and doubles at the next
// insertion.
uint32_t Threshold(uint32_t capacity)
{
    return uint32_t(double(capacity) * 0.6);
}

void Allocate(NameHashMap* map, uint32_t capacity)
{
    // Zeroed memory makes each entry start out empty, since hash 0 means free.
    map->entries = static_cast<NameHashEntry*>(std::calloc(capacity, sizeof(NameHashEntry)));
    map->capacity = capacity;
    map->mask = capacity - 1;
    map->count = 0;
    map->growThreshold = Threshold(capacity);
}

// Steps from the hash's home to position, across the table's end if needed: with capacity 128,
// home 126 and position 1 give (128 - 126 + 1) & 127 = 3.
uint32_t Distance(const NameHashMap* map, uint32_t hash, uint32_t position)
{
    return (map->capacity - (hash & map->mask) + position) & map->mask;
}

void Place(NameHashMap* map, const char* key, uint32_t value, uint32_t hash);

void Grow(NameHashMap* map)
{
    NameHashEntry* old = map->entries;
    const uint32_t oldCapacity = map->capacity;
    // Overwrites entries and resets count, so the old table must be saved first and the loop
    // counts again.
    Allocate(map, oldCapacity * 2);
    for (uint32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash == 0) continue;
        ++map->count;
        Place(map, old[i].key, old[i].value, old[i].hash);
    }
    std::free(old);
}

// Robin Hood insertion of one counted entry: a carried entry that has come further from home
// than the resident takes its place, and the resident is carried on.
void Place(NameHashMap* map, const char* key, uint32_t value, uint32_t hash)
{
    TWL_ASSERT(hash != 0, "hash 0 marks an empty entry");
    uint32_t position = hash & map->mask;
    uint32_t distance = 0;
    for (;;) {
        TWL_ASSERT(distance < map->capacity, "the growth threshold keeps a free entry");
        NameHashEntry& resident = map->entries[position];
        if (resident.hash == 0) {
            resident = NameHashEntry{value, key, hash};
            return;
        }
        const uint32_t residentDistance = Distance(map, resident.hash, position);
        if (residentDistance < distance) {
            NameHashEntry carried{value, key, hash};
            std::swap(carried, resident);
            key = carried.key;
            value = carried.value;
            hash = carried.hash;
            // The displaced entry resumes from its own distance, which the increment below
            // advances with the position.
            distance = residentDistance;
        } else if (residentDistance == distance && resident.hash == hash && CStringEqual(resident.key, key)) {
            // The hook runs before the overwrite, so it still sees the old key and value.
            if (map->freeHook) map->freeHook(&resident);
            resident.key = key;
            resident.value = value;
            // The caller counted a new entry, but this one only replaced another.
            --map->count;
            return;
        }
        position = (position + 1) & map->mask;
        ++distance;
    }
}

} // namespace

uint32_t NameHash_Hash(const char* key)
{
    const uint32_t hash = HashCString(key) & 0x7FFFFFFFu;
    return hash == 0 ? 1 : hash;
}

bool CStringEqual(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

void NameHash_Init(NameHashMap* map)
{
    NameHash_Free(map);
    Allocate(map, NAME_HASH_INITIAL_CAPACITY);
}

// Leaves the keys alone and doesn't call freeHook, which stays set for later use.
void NameHash_Free(NameHashMap* map)
{
    std::free(map->entries);
    map->entries = nullptr;
    map->capacity = map->mask = map->count = map->growThreshold = 0;
}

void BuiltinVariableHash_Insert(NameHashMap* map, const char* key, uint32_t value)
{
    if (map->entries == nullptr) NameHash_Init(map);
    if (map->count > map->growThreshold) Grow(map);
    ++map->count;
    Place(map, key, value, NameHash_Hash(key));
}

uint32_t* NameHash_Find(const NameHashMap* map, const char* key)
{
    if (map->entries == nullptr || key == nullptr) return nullptr;
    const uint32_t hash = NameHash_Hash(key);
    uint32_t position = hash & map->mask;
    for (uint32_t distance = 0;; ++distance) {
        NameHashEntry& resident = map->entries[position];
        if (resident.hash == 0) return nullptr;
        if (resident.hash == hash && CStringEqual(resident.key, key)) return &resident.value;
        // An insertion would have displaced this nearer-to-home resident, so the key can't lie
        // further on.
        if (distance > Distance(map, resident.hash, position)) return nullptr;
        position = (position + 1) & map->mask;
    }
}

const NameHashEntry* NameHash_FindValue(const NameHashMap* map, uint32_t value)
{
    // The hash test keeps a search for 0 from matching empty entries, whose value is also 0.
    for (uint32_t i = 0; i < map->capacity; ++i)
        if (map->entries[i].hash != 0 && map->entries[i].value == value) return &map->entries[i];
    return nullptr;
}
