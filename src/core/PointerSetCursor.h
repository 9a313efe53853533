#pragma once
// Changes to a PointerSet that is being read in table order from a cursor while it changes (the
// collector feeds a remembered set to its marking, and merges one into another, a slice a step):
// the entries before the cursor have been read, and no entry is to be missed.

#include <algorithm>
#include <cstdint>

#include "core/PointerSet.h"

// Enters p. A table that grows is read again from the start. Otherwise the insertion carries
// entries forward along its probe run, and a run that wraps carries entries from the table's end
// into its start, behind the cursor: they go to behind(). Not only into index 0: a carried entry
// passes over one as far from its home as itself, so it can land further on and leave index 0 as
// it was. Every entry before the cursor in the run at index 0 whose home lies past it has wrapped;
// those that were there already have been read, and behind() must take them again harmlessly.
template <class Behind>
void InsertAheadOfCursor(PointerSet& set, uint32_t& cursor, void* p, Behind&& behind)
{
    const uint32_t capacity = set.capacity;
    PointerSet_InsertNonNull(&set, p);
    if (set.capacity != capacity) {
        cursor = 0;
        return;
    }
    const uint32_t reach = std::min(cursor, capacity);
    for (uint32_t i = 0; i < reach && set.entries[i].hash != 0; ++i) {
        const PointerSetEntry& entry = set.entries[i];
        if ((entry.hash & set.mask) > i && entry.key != p) behind(entry.key);
    }
}

// Takes p out. A removal moves the rest of its probe run back one entry, which can carry the
// entry at the cursor behind it: the cursor follows.
inline void RemoveAheadOfCursor(PointerSet& set, uint32_t& cursor, const void* p)
{
    const uint32_t at = cursor;
    const void* atCursor = at > 0 && at < set.capacity && set.entries[at].hash != 0 ? set.entries[at].key : nullptr;
    if (!PointerSet_Remove(&set, p) || !atCursor) return;
    if (set.entries[at - 1].hash != 0 && set.entries[at - 1].key == atCursor) cursor = at - 1;
}
