#pragma once
// The body of an event, shared by every chunk that holds events (objects, timelines): a u32
// count of action records and their offsets. The first action record names the event's code.

#include "runner/data/format/Layout.h"

// A body has at least its count.
constexpr size_t EVENT_BODY_MIN_SIZE = 4;

struct ActionRecord {
    uint32_t codeIndex = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit.Skip(32); // what the action editor kept
        visit(r.codeIndex);
    }
};

constexpr size_t ACTION_RECORD_SIZE = Layout_Size<ActionRecord>();
static_assert(ACTION_RECORD_SIZE == 36);
