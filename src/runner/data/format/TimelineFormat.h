#pragma once
// The timelines chunk (TMLN): an offset table of timeline records.
//
// A timeline record is a TimelineRecord and its momentCount TimelineMomentRecords, in ascending
// step order (no two at one step); each moment names its event's body (EventFormat.h).

#include "runner/data/format/Layout.h"

struct TimelineRecord {
    const char* name = nullptr;
    int32_t momentCount = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.momentCount);
    }
};

struct TimelineMomentRecord {
    int32_t time = 0; // the step
    FileOffset event; // none: an empty moment

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.time);
        visit(r.event);
    }
};
