#include "core/GCMark.h"

#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "platform/Clock.h"

// The queue keeps its processed entries behind the cursor instead of popping them: marking is
// breadth-first, which keeps the order of a traversal independent of how the steps cut it, and
// the whole queue is dropped in one go when the next collection starts.
//
// A forced entry is remembered in a byte array beside the queue rather than in the entry, so
// the queue stays a plain list of objects that tests can compare.

namespace {

constexpr int64_t kClockStride = 32;

struct MarkState {
    std::vector<PTObjectBase*> queue;
    std::vector<uint8_t> forced; // parallel to queue
    size_t cursor = 0;
    int32_t limit = GC_NO_MARK_LIMIT;
    bool forceNext = false;
};

MarkState& State()
{
    // Never destroyed: objects that die during static destruction still unqueue themselves.
    static MarkState* state = new MarkState;
    return *state;
}

} // namespace

void GC_MarkObject(PTObjectBase* object, bool forced, PTObjectBase* /*parent*/)
{
    if (!object || (object->m_flags & OBJECT_FLAG_ON_MARK_STACK)) return;
    if (object->m_markEpoch >= ObjectTable_Birth().epoch) return;
    MarkState& state = State();
    if (!forced && object->m_generation > state.limit) return;
    object->m_flags |= OBJECT_FLAG_ON_MARK_STACK;
    // A queue emptied from outside (tests compare and clear it) must not leave the cursor past
    // the new entries.
    if (state.cursor > state.queue.size()) state.cursor = state.queue.size();
    state.queue.push_back(object);
    state.forced.resize(state.queue.size() - 1, 0);
    state.forced.push_back(forced ? 1 : 0);
}

void GC_MarkValue(const RValue* value, PTObjectBase* parent)
{
    switch (value->Kind()) {
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
    case VALUE_ARRAY:
        GC_MarkObject(value->AsCollected(), false, parent);
        break;
    default:
        break;
    }
}

void GC_MarkValueEntry(const RValue* value)
{
    GC_MarkValue(value, nullptr);
}

bool GCMark_TakePermission(const PTObjectBase* object)
{
    MarkState& state = State();
    const bool forced = state.forceNext;
    state.forceNext = false;
    return forced || object->m_generation <= state.limit;
}

void GCMark_SetLimit(int32_t generation)
{
    State().limit = generation;
}

int32_t GCMark_Limit()
{
    return State().limit;
}

void GCMark_Reset()
{
    MarkState& state = State();
    for (size_t i = state.cursor; i < state.queue.size(); ++i)
        if (PTObjectBase* object = state.queue[i]) object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
    state.queue.clear();
    state.forced.clear();
    state.cursor = 0;
    state.forceNext = false;
}

void GCMark_Unqueue(const PTObjectBase* object)
{
    MarkState& state = State();
    for (size_t i = state.cursor; i < state.queue.size(); ++i)
        if (state.queue[i] == object) state.queue[i] = nullptr;
}

bool GCMark_Empty()
{
    const MarkState& state = State();
    return state.cursor >= state.queue.size();
}

GCMarkProgress GCMark_Drain(uint32_t* bitmap, int32_t capacity, const GCMarkBudget& budget)
{
    MarkState& state = State();
    GCMarkProgress progress;
    int64_t processed = 0;
    // The queue grows while it is drained: index it afresh on every turn.
    while (state.cursor < state.queue.size()) {
        const size_t at = state.cursor++;
        PTObjectBase* object = state.queue[at];
        if (!object) continue;
        state.forceNext = at < state.forced.size() && state.forced[at] != 0;
        if (object->Mark(bitmap, capacity)) ++progress.marked;
        state.forceNext = false;
        object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
        ++processed;
        if (!budget.forced && processed >= budget.minimum && processed % kClockStride == 0 &&
            Clock_Microseconds() > budget.deadline)
            return progress;
    }
    progress.finished = true;
    return progress;
}

std::vector<PTObjectBase*>& GC_MarkQueue()
{
    return State().queue;
}
