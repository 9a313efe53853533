#include "core/VariableMap.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "core/Assert.h"
#include "core/GCMark.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ValueNodePool.h"

namespace {

VariableMapEntry* AllocEntries(uint32_t capacity)
{
    return static_cast<VariableMapEntry*>(MemoryManager_Alloc(size_t(capacity) * sizeof(VariableMapEntry)));
}

// Robin Hood placement of a carried entry; the count is the caller's.
// Returns false when an entry with the same id was overwritten in place.
bool Place(VariableMap* map, VariableMapEntry carried)
{
    TWL_ASSERT(carried.hash != 0, "hash 0 marks an empty entry");
    uint32_t index = carried.hash & map->mask;
    uint32_t distance = 0;
    for (;;) {
        TWL_ASSERT(distance < map->capacity, "the growth threshold keeps a free entry");
        VariableMapEntry& entry = map->entries[index];
        if (entry.hash == 0) {
            entry = carried;
            return true;
        }
        uint32_t existing = VariableMap_Displacement(map, entry.hash, index);
        if (existing < distance) {
            std::swap(entry, carried);
            distance = existing;
        } else if (existing == distance && entry.hash == carried.hash && entry.id == carried.id) {
            if (map->deleteHook) map->deleteHook(&entry.node, &entry);
            entry = carried;
            return false;
        }
        index = (index + 1) & map->mask;
        ++distance;
    }
}

// Moves the entries into a new array of the capacity, in table order as growth always has.
void Regrow(VariableMap* map, uint32_t capacity)
{
    VariableMapEntry* old = map->entries;
    const uint32_t oldCapacity = map->capacity;
    map->capacity = capacity;
    map->mask = map->capacity - 1;
    map->entries = AllocEntries(map->capacity);
    for (uint32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash != 0) Place(map, old[i]);
    MemoryManager::Free(old);
    map->growThreshold = VariableMap_Threshold(map->capacity);
    VariableMap_NewShape(map);
}

} // namespace

uint32_t VariableMap_Threshold(uint32_t capacity)
{
    // Single precision on purpose: the thresholds must match the ones the game was tuned with.
    return uint32_t(float(capacity) * 0.6f);
}

VariableMap* VariableMap_Create(uint32_t capacity, uint32_t slotRoom)
{
    slotRoom = std::max(slotRoom, VARIABLE_MAP_DEFAULT_SLOTS);
    // Not cleared: Init sets every header field and slot id, and a slot's value is set when it is
    // handed out.
    auto* map = static_cast<VariableMap*>(
        MemoryManager_AllocNoClear(sizeof(VariableMap) + size_t(slotRoom) * sizeof(VariableMapSlot)));
    VariableMap_Init(map, capacity, slotRoom);
    return map;
}

void VariableMap_Init(VariableMap* map, uint32_t capacity, uint32_t slotRoom)
{
    TWL_ASSERT(std::has_single_bit(capacity), "a map's capacity is a power of two");
    map->capacity = capacity;
    map->count = 0;
    map->mask = capacity - 1;
    map->growThreshold = VariableMap_Threshold(capacity);
    map->entries = AllocEntries(capacity);
    map->deleteHook = nullptr;
    map->slotRoom = slotRoom;
    map->slotUsed = 0;
    map->idFilter = 0;
    map->shape = 0;
    for (uint32_t k = 0; k < slotRoom; ++k) map->Slots()[k].id = VARIABLE_MAP_DEAD_SLOT;
}

void VariableMap_Reserve(VariableMap* map, uint32_t capacity)
{
    TWL_ASSERT(std::has_single_bit(capacity), "a map's capacity is a power of two");
    if (map->capacity >= capacity) return;
    // Its entries move: a map being marked a stretch at a time is finished first.
    GCMark_NoteMapChange(map);
    Regrow(map, capacity);
}

void VariableMap_Destroy(VariableMap* map)
{
    if (!map) return;
    MemoryManager::Free(map->entries);
    MemoryManager::Free(map);
}

void VariableMap_Insert(VariableMap* map, int32_t id, RValue* node)
{
    TWL_ASSERT(node != nullptr, "every entry points at its member's node");
    GCMark_NoteMapChange(map);
    if (map->count > map->growThreshold) Regrow(map, map->capacity * 2);
    ++map->count;
    map->idFilter |= VariableMap_FilterBit(id);
    // A new member or a member's new node: either way what a holder of the old shape holds is gone.
    VariableMap_NewShape(map);
    if (!Place(map, VariableMapEntry{node, uint32_t(id), VariableMap_Hash(id)})) --map->count;
}

void VariableMap_RemoveAt(VariableMap* map, uint32_t index)
{
    // Its followers move back: a map being marked a stretch at a time is finished first.
    GCMark_NoteMapChange(map);
    VariableMapEntry* entries = map->entries;
    RValue* node = entries[index].node;
    if (map->deleteHook) map->deleteHook(&entries[index].node, &entries[index]);
    for (uint32_t next = (index + 1) & map->mask;
         entries[next].hash != 0 && VariableMap_Displacement(map, entries[next].hash, next) != 0;
         next = (next + 1) & map->mask) {
        entries[index] = entries[next];
        index = next;
    }
    entries[index] = VariableMapEntry{nullptr, 0, 0};
    --map->count;
    VariableMap_NewShape(map);
    VariableMap_ForgetNode(map, node);
    if (!map->deleteHook && !VariableMap_OwnsNode(map, node)) ValueNodePool_Recycle(node);
}
