#pragma once
// VariableMap: an object's members by variable id, an open-addressing table with Robin Hood
// probing.
//
// Invariants: capacity is a power of two (8 when created) and mask = capacity - 1; an entry with
// hash 0 is empty, every other entry holds hash = VariableMap_Hash(id) (never 0) and a node that
// the map owns (the key is not owned). An entry's displacement from its home index
// (hash & mask) never exceeds that of the entry before it along its probe run, so a lookup may
// stop as soon as it has probed further than the entry it looks at. The map grows only when
// count already exceeds the threshold (capacity x 0.6 in single precision, truncated) at an
// insertion; nodes never move, only the entries that point at them.

#include <cstdint>

#include "core/ObjectBase.h"

struct RValue;

struct VariableMapEntry {
    RValue* node;
    uint32_t id;
    uint32_t hash;
};

// Called with (the entry's node field, the entry) when an entry is overwritten.
using VariableMapDeleteHook = void (*)(RValue** valueField, VariableMapEntry* entry);

struct VariableMap {
    uint32_t capacity;
    uint32_t count;
    uint32_t mask;
    uint32_t growThreshold;
    VariableMapEntry* entries;
    VariableMapDeleteHook deleteHook;
};

constexpr uint32_t VARIABLE_MAP_INITIAL_CAPACITY = 8;

// The stored hash of a variable id: Hash_Int with the top bit cleared.
constexpr uint32_t VariableMap_Hash(int32_t id);
uint32_t VariableMap_Threshold(uint32_t capacity);

// A new empty map of capacity 8; VariableMap_Destroy frees the map and its entry array (not the
// nodes: the owner releases them first).
VariableMap* VariableMap_Create();
void VariableMap_Init(VariableMap* map, uint32_t capacity);
void VariableMap_Destroy(VariableMap* map);

// The entry's node field for id, or null. Inline: compiled code's member reads probe here.
inline RValue** VariableMap_Find(const VariableMap* map, int32_t id);
// Enters node under id; an id already present gets the new node (the delete hook sees the old).
void VariableMap_Insert(VariableMap* map, int32_t id, RValue* node);
// How far the entry at index lies from its home index.
inline uint32_t VariableMap_Displacement(const VariableMap* map, uint32_t hash, uint32_t index);

// Visits the occupied entries in table order (the order scripts see members listed in).
template <class F>
void VariableMap_ForEach(const VariableMap* map, F&& visit)
{
    if (!map) return;
    for (uint32_t i = 0; i < map->capacity; ++i) {
        const VariableMapEntry& entry = map->entries[i];
        if (entry.hash != 0) visit(int32_t(entry.id), entry.node);
    }
}

constexpr uint32_t VariableMap_Hash(int32_t id)
{
    // One id (1903481007) hashes to 0, which marks an empty entry: it takes 1 instead, or its
    // member would read as absent.
    const uint32_t hash = Hash_Int(uint32_t(id)) & 0x7FFFFFFFu;
    return hash == 0 ? 1 : hash;
}

inline uint32_t VariableMap_Displacement(const VariableMap* map, uint32_t hash, uint32_t index)
{
    return (map->capacity - (hash & map->mask) + index) & map->mask;
}

inline RValue** VariableMap_Find(const VariableMap* map, int32_t id)
{
    const uint32_t hash = VariableMap_Hash(id);
    uint32_t index = hash & map->mask;
    for (uint32_t distance = 0;; ++distance) {
        VariableMapEntry& entry = map->entries[index];
        if (entry.hash == 0 || distance > VariableMap_Displacement(map, entry.hash, index)) return nullptr;
        if (entry.hash == hash && entry.id == uint32_t(id)) return &entry.node;
        index = (index + 1) & map->mask;
    }
}
