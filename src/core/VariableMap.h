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
//
// A map carries room for a few members' values in its own block, right after its header: the
// first members made in it live there, the rest in pooled nodes. A member read then costs the
// object's line and the map block's, instead of the map, its entry array and a node far apart.
// Every map has at least VARIABLE_MAP_DEFAULT_SLOTS slots. A slot whose id is not
// VARIABLE_MAP_DEAD_SLOT holds a live member, and the map's entry of that id points at the slot's
// value; slots not handed out yet are dead, so a slot below the minimum can be tried without
// reading the header. Slots are handed out once per life of the map (a member removed leaves
// its slot dead) and all come back when the owner releases every member.
//
// The id filter has a bit set for every id ever entered in the map (VariableMap_FilterBit), so a
// lookup of an id whose bit is clear ends without a probe; removals leave their bits set, so the
// filter only ever says "maybe" too often, never "no" wrongly.
//
// The shape (VariableMap_Shape) is a stamp that changes whenever a member enters or leaves the
// map, an entry's node is replaced or the entries move, and never when a member's value is
// written: code that holds a member's value pointer, or knows a member absent, while the shape
// it saw stays, holds the same member, or knows it still absent.
//
// A member's hint (the kit's Name keeps them) names a slot of the block, or, with
// VARIABLE_MAP_ENTRY_HINT, an entry of the table: a member in a pooled node is found there while
// its entry stays put. Either is checked against the id before it is believed.

#include <climits>
#include <cstddef>
#include <cstdint>

#include "core/ObjectBase.h"
#include "core/RValue.h"

struct VariableMapEntry {
    RValue* node;
    uint32_t id;
    uint32_t hash;
};

// Called with (the entry's node field, the entry) when an entry is overwritten.
using VariableMapDeleteHook = void (*)(RValue** valueField, VariableMapEntry* entry);

// A member's value in the map's own block, with the id it belongs to.
struct VariableMapSlot {
    RValue value;
    int32_t id;
    uint32_t spare;
};

struct VariableMap {
    uint32_t capacity;
    uint32_t count;
    uint32_t mask;
    uint32_t growThreshold;
    VariableMapEntry* entries;
    VariableMapDeleteHook deleteHook;
    uint32_t slotRoom; // slots in the block
    uint32_t slotUsed; // slots handed out since the map was made or last emptied
    uint64_t idFilter; // a bit for each id entered since the map was made
    uint64_t shape;    // VariableMap_Shape

    // The slots follow the header in the same block.
    VariableMapSlot* Slots() { return reinterpret_cast<VariableMapSlot*>(this + 1); }
    const VariableMapSlot* Slots() const { return reinterpret_cast<const VariableMapSlot*>(this + 1); }
};

constexpr uint32_t VARIABLE_MAP_INITIAL_CAPACITY = 8;
// The slots of a map made by a first member (the members a capacity-8 map holds before it grows),
// and the fewest any map has.
constexpr uint32_t VARIABLE_MAP_DEFAULT_SLOTS = 6;
// The id of a dead slot: no member's (variable ids are never this low).
constexpr int32_t VARIABLE_MAP_DEAD_SLOT = INT32_MIN;
// The mark of a hint that names an entry of the table rather than a slot of the block.
constexpr uint32_t VARIABLE_MAP_ENTRY_HINT = 0x80000000u;

// The map's shape: 0 until its members first change after it was made or emptied (so a map with
// shape 0 holds none), else a stamp from one clock that every change (an insertion, a removal,
// entries moved) takes afresh. Stamps are never reused, so a shape other than 0 seen again, on whatever map, is the same
// map with the same members in the same places. The stamps are taken on the main thread; the
// collector thread only empties the maps of dead objects (to shape 0).
inline uint64_t VariableMap_Shape(const VariableMap* map);
// The shape of the object's member map; 0 for an object without one. (A member of the flat slot
// array, which instances and the global object have, is outside it.)
inline uint64_t VariableMap_ShapeOf(const PTObjectBase* object);
// Takes a new stamp for the map: its members changed.
inline void VariableMap_NewShape(VariableMap* map);
// Removes the entry at index (whose member's value the caller has released), moving the rest of
// its probe run back one entry. A map with a delete hook hands the node to it; otherwise the
// map owned the node: a pooled node goes back to the pool, a slot of the block stays dead for the
// rest of the map's life.
void VariableMap_RemoveAt(VariableMap* map, uint32_t index);

// The stored hash of a variable id: Hash_Int with the top bit cleared.
constexpr uint32_t VariableMap_Hash(int32_t id);
uint32_t VariableMap_Threshold(uint32_t capacity);

// A new empty map of the capacity (a power of two) with room for slotRoom values in its block
// (at least VARIABLE_MAP_DEFAULT_SLOTS);
// VariableMap_Destroy frees the map, its slots and its entry array (not the pooled nodes: the
// owner releases every member and recycles the pooled nodes first).
VariableMap* VariableMap_Create(uint32_t capacity = VARIABLE_MAP_INITIAL_CAPACITY,
                                uint32_t slotRoom = VARIABLE_MAP_DEFAULT_SLOTS);
// Sets up a map header whose block has room for slotRoom slots after it.
void VariableMap_Init(VariableMap* map, uint32_t capacity, uint32_t slotRoom);
void VariableMap_Destroy(VariableMap* map);
// Grows the entry array to at least capacity (a power of two) in place: the entries keep their
// order as a growth by insertion would leave it, and every node stays where it is.
void VariableMap_Reserve(VariableMap* map, uint32_t capacity);

// The value of a new member of id: a slot of the map's block while one is free, else null (the
// caller takes a pooled node). The content is not set.
inline RValue* VariableMap_TakeSlot(VariableMap* map, int32_t id);
// Whether the node is a slot of the map's block (not a pooled node).
inline bool VariableMap_OwnsNode(const VariableMap* map, const RValue* node);
// The slot index of a node of the block, or -1 for a pooled node.
inline int32_t VariableMap_SlotOf(const VariableMap* map, const RValue* node);
// The member of id when it lies in slot hint, else null (then the map must be asked).
inline RValue* VariableMap_FindInSlot(VariableMap* map, int32_t id, uint32_t hint);
// The member of id where hint (a slot, or an entry with VARIABLE_MAP_ENTRY_HINT) says it lies,
// else null (then the map must be asked).
inline RValue* VariableMap_FindAtHint(VariableMap* map, int32_t id, uint32_t hint);
// The hint that finds again the member whose entry's node field VariableMap_Find returned: its
// slot when it lies in the block, else its entry.
inline uint32_t VariableMap_HintOf(const VariableMap* map, RValue* const* nodeField);
// The id filter's bit of id.
constexpr uint64_t VariableMap_FilterBit(int32_t id);
// A member leaves the map: its slot (if it had one) is not handed out again in this life.
inline void VariableMap_ForgetNode(VariableMap* map, RValue* node);
// Every member was released: all slots are free again.
inline void VariableMap_ResetSlots(VariableMap* map);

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

// The last stamp VariableMap_NewShape handed out.
inline uint64_t VariableMapShapeClock = 0;

inline uint64_t VariableMap_Shape(const VariableMap* map)
{
    return map->shape;
}

inline uint64_t VariableMap_ShapeOf(const PTObjectBase* object)
{
    return object->m_variables ? object->m_variables->shape : 0;
}

inline void VariableMap_NewShape(VariableMap* map)
{
    map->shape = ++VariableMapShapeClock;
}

inline uint32_t VariableMap_Displacement(const VariableMap* map, uint32_t hash, uint32_t index)
{
    return (map->capacity - (hash & map->mask) + index) & map->mask;
}

inline RValue* VariableMap_TakeSlot(VariableMap* map, int32_t id)
{
    if (map->slotUsed >= map->slotRoom) return nullptr;
    VariableMapSlot& slot = map->Slots()[map->slotUsed++];
    slot.id = id;
    return &slot.value;
}

inline bool VariableMap_OwnsNode(const VariableMap* map, const RValue* node)
{
    const auto* slot = reinterpret_cast<const VariableMapSlot*>(node);
    return slot >= map->Slots() && slot < map->Slots() + map->slotRoom;
}

inline int32_t VariableMap_SlotOf(const VariableMap* map, const RValue* node)
{
    return VariableMap_OwnsNode(map, node) ? int32_t(reinterpret_cast<const VariableMapSlot*>(node) - map->Slots())
                                           : -1;
}

inline RValue* VariableMap_FindInSlot(VariableMap* map, int32_t id, uint32_t hint)
{
    if (hint >= VARIABLE_MAP_DEFAULT_SLOTS && hint >= map->slotRoom) return nullptr;
    VariableMapSlot& slot = map->Slots()[hint];
    return slot.id == id ? &slot.value : nullptr;
}

inline RValue* VariableMap_FindAtHint(VariableMap* map, int32_t id, uint32_t hint)
{
    if (hint & VARIABLE_MAP_ENTRY_HINT) {
        // Any entry index masked into the table may be read: the id decides.
        const VariableMapEntry& entry = map->entries[hint & map->mask];
        return entry.hash != 0 && entry.id == uint32_t(id) ? entry.node : nullptr;
    }
    return VariableMap_FindInSlot(map, id, hint);
}

inline uint32_t VariableMap_HintOf(const VariableMap* map, RValue* const* nodeField)
{
    static_assert(offsetof(VariableMapEntry, node) == 0, "an entry starts with its node field");
    if (const int32_t slot = VariableMap_SlotOf(map, *nodeField); slot >= 0) return uint32_t(slot);
    const auto* entry = reinterpret_cast<const VariableMapEntry*>(nodeField);
    return VARIABLE_MAP_ENTRY_HINT | uint32_t(entry - map->entries);
}

constexpr uint64_t VariableMap_FilterBit(int32_t id)
{
    // The hash's top six bits: the home index takes its low bits.
    return uint64_t(1) << (VariableMap_Hash(id) >> 25);
}

inline void VariableMap_ForgetNode(VariableMap* map, RValue* node)
{
    if (VariableMap_OwnsNode(map, node)) reinterpret_cast<VariableMapSlot*>(node)->id = VARIABLE_MAP_DEAD_SLOT;
}

inline void VariableMap_ResetSlots(VariableMap* map)
{
    for (uint32_t k = 0; k < map->slotUsed; ++k) map->Slots()[k].id = VARIABLE_MAP_DEAD_SLOT;
    map->slotUsed = 0;
    map->shape = 0;
}

inline RValue** VariableMap_Find(const VariableMap* map, int32_t id)
{
    const uint32_t hash = VariableMap_Hash(id);
    if (!(map->idFilter & (uint64_t(1) << (hash >> 25)))) return nullptr;
    uint32_t index = hash & map->mask;
    for (uint32_t distance = 0;; ++distance) {
        VariableMapEntry& entry = map->entries[index];
        if (entry.hash == 0 || distance > VariableMap_Displacement(map, entry.hash, index)) return nullptr;
        if (entry.hash == hash && entry.id == uint32_t(id)) return &entry.node;
        index = (index + 1) & map->mask;
    }
}
