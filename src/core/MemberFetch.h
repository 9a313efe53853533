#pragma once
// Asking ahead for what walking an object's members reads. The object, its member map, the map's
// entry array and the members' nodes are separate blocks, each found only once the one before it
// is in, so code that walks many objects asks for them a level at a time, a few objects ahead of
// the one it works on, and their misses overlap with its work.
//
// Every helper is inlined by force: a call to a function that only reads and asks for lines counts
// as free of effects, and the compiler dropped such calls.

#include <cstdint>

#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "core/VariableMap.h"

// Maps larger than this are not fetched ahead: a large map is a small share of the objects, and
// its entries would crowd out everyone else's lines.
constexpr uint32_t MEMBER_FETCH_MAX_CAPACITY = 16;

// The levels, in the order they can be asked for.
enum class MemberLevel { Object, Map, Entries, Nodes };

// The object's member map when it is small enough to be fetched ahead, else null.
inline const VariableMap* MemberFetch_SmallMap(const PTObjectBase* object)
{
    const VariableMap* map = object ? object->m_variables : nullptr;
    return map && map->capacity <= MEMBER_FETCH_MAX_CAPACITY ? map : nullptr;
}

// Write is 1 for lines the caller is about to write (they are asked for to own).
template <int Write = 0>
[[gnu::always_inline]] inline void MemberFetch_Entries(const VariableMap* map)
{
    for (uint32_t offset = 0; offset < map->capacity * sizeof(VariableMapEntry); offset += 64)
        __builtin_prefetch(reinterpret_cast<const char*>(map->entries) + offset, Write);
}

[[gnu::always_inline]] inline void MemberFetch_Nodes(const VariableMap* map)
{
    for (uint32_t e = 0; e < map->capacity; ++e)
        if (map->entries[e].hash != 0) __builtin_prefetch(map->entries[e].node);
}

// One level of what walking the object's members reads; the levels above it should be in (asked
// for a few objects earlier). The object level covers its first two lines.
template <int Write = 0>
[[gnu::always_inline]] inline void MemberFetch(const PTObjectBase* object, MemberLevel level)
{
    if (!object) return;
    if (level == MemberLevel::Object) {
        __builtin_prefetch(object, Write);
        __builtin_prefetch(reinterpret_cast<const char*>(object) + 64, Write);
        return;
    }
    if (level == MemberLevel::Map) {
        if (object->m_variables) __builtin_prefetch(object->m_variables, Write);
        return;
    }
    const VariableMap* map = MemberFetch_SmallMap(object);
    if (!map) return;
    if (level == MemberLevel::Entries)
        MemberFetch_Entries<Write>(map);
    else
        MemberFetch_Nodes(map);
}

// Asks for the levels of the objects that next(i) yields, i objects ahead of the one at hand: the
// object at four times distance, the map at three, the entries at two, the nodes at one.
template <int Write = 0, class Next>
[[gnu::always_inline]] inline void MemberFetch_Ahead(Next&& next, int32_t distance)
{
    MemberFetch<Write>(next(4 * distance), MemberLevel::Object);
    MemberFetch<Write>(next(3 * distance), MemberLevel::Map);
    MemberFetch<Write>(next(2 * distance), MemberLevel::Entries);
    MemberFetch<Write>(next(distance), MemberLevel::Nodes);
}

// What a value counts a reference on and whose text or items are read through it: a string's
// holder (a short text lies inside it), or the line of an array that holds its count, items
// pointer and length (the third: the collected object's fields come first).
template <int Write = 0>
[[gnu::always_inline]] inline void MemberFetch_Target(const RValue& value)
{
    if (value.Kind() == VALUE_STRING) {
        if (const RefString* holder = value.AsRefString()) __builtin_prefetch(holder, Write);
    } else if (value.Kind() == VALUE_ARRAY) {
        if (const RefDynamicArrayOfRValue* array = value.AsArray()) __builtin_prefetch(&array->m_refCount, Write);
    }
}
