#pragma once
// The collector's mark stack (a queue drained from a cursor), the mark-limit generation and the
// force-next-mark flag that the objects' Mark operations obey.
//
// Invariants:
// - An object carries flag 16 exactly while it has an unprocessed entry in the queue (at or past
//   the cursor); the entry of an object freed before it was processed is null.
// - Outside a traversal the mark-limit generation is 5, so nothing is refused for its age.
// Main thread only.

#include <cstdint>
#include <vector>

#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"

// Generation count, and the mark limit that refuses nothing.
constexpr int32_t GC_GENERATIONS = 5;
constexpr int32_t GC_NO_MARK_LIMIT = GC_GENERATIONS;

// What every Mark consults; inline, as marking calls it for every member it follows.
struct GCMarkControl {
    int32_t limit = GC_NO_MARK_LIMIT;
    bool forceNext = false;   // the entry being processed was queued forced
    uint32_t partialMaps = 0; // member maps whose marking is under way a stretch at a time
};
extern GCMarkControl g_gcMarkControl;

// Marks what an object's member map holds: a small map at once, a large one a stretch of entries
// per queue entry (the object keeps flag 16 until the last).
void GCMark_QueueMembers(PTObjectBase* object);
// Before a map's entries move (an insertion or a removal): if its marking is under way a stretch
// at a time, the rest is marked now. Inline for the common case of none.
void GCMark_BeforeMapChange(const VariableMap* map);
inline void GCMark_NoteMapChange(const VariableMap* map)
{
    if (g_gcMarkControl.partialMaps != 0) GCMark_BeforeMapChange(map);
}

// The queueing half of GC_MarkObject, for an object that passed its first checks.
void GCMark_Queue(PTObjectBase* object, bool forced);

// Queues an object for marking: skipped when null, queued already (flag 16), marked in the
// current epoch, or (unless forced) older than the mark-limit generation; sets flag 16.
// The parent is accepted for the callers' symmetry with the write barrier; it is not read.
inline void GC_MarkObject(PTObjectBase* object, bool forced, PTObjectBase* /*parent*/)
{
    if (!object || (object->m_flags & OBJECT_FLAG_ON_MARK_STACK) || object->m_markEpoch >= g_objectBirth.epoch) return;
    if (!forced && object->m_generation > g_gcMarkControl.limit) return;
    GCMark_Queue(object, forced);
}

// GC_MarkObject (not forced) of the payload of an object (6), accessor (11) or array (2) value.
inline void GC_MarkValue(const RValue* value, PTObjectBase* parent)
{
    const RValueKind kind = value->Kind();
    if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR || kind == VALUE_ARRAY)
        GC_MarkObject(value->AsCollected(), false, parent);
}
void GC_MarkValueEntry(const RValue* value);

// Step 1 of every Mark: true when the object may be marked now (its generation is within the
// limit, or the entry being processed was queued forced). Clears the force flag either way.
inline bool GCMark_TakePermission(const PTObjectBase* object)
{
    const bool forced = g_gcMarkControl.forceNext;
    g_gcMarkControl.forceNext = false;
    return forced || object->m_generation <= g_gcMarkControl.limit;
}

void GCMark_SetLimit(int32_t generation);
int32_t GCMark_Limit();

// Empties the queue, clearing flag 16 on every entry not yet processed; the cursor returns to 0.
void GCMark_Reset();
// Nulls the object's unprocessed entries (an object freed while queued).
void GCMark_Unqueue(const PTObjectBase* object);
bool GCMark_Empty();

// How long one drain may run. A forced drain runs dry; otherwise it stops once it has processed
// at least `minimum` entries and the clock, read every 16 entries, says that another 32 would
// pass the deadline (judged by how long the last 16 took, counted from `since`).
struct GCMarkBudget {
    bool forced = true;
    int64_t minimum = 0;
    int64_t deadline = 0; // Clock_Microseconds
    int64_t since = 0;    // when the work before this drain was last timed
};

struct GCMarkProgress {
    int32_t marked = 0;    // Mark calls that marked their object
    int64_t processed = 0; // entries processed
    int64_t clock = 0;     // the last clock reading, or the budget's `since` when none was taken
    bool finished = false; // the queue ran dry
};

// Processes queued entries from the cursor: each runs its object's Mark with the bitmap (the
// forced ones with force-next-mark set) and clears flag 16.
GCMarkProgress GCMark_Drain(uint32_t* bitmap, int32_t capacity, const GCMarkBudget& budget);

// The queued objects, oldest first, processed ones included (until the next reset); test builds
// only (empty elsewhere).
std::vector<PTObjectBase*>& GC_MarkQueue();
