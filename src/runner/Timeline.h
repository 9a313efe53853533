#pragma once
// Timelines as event dispatch sees them: numbered moments, each running an event or a script.
// Only what dispatch needs exists so far; the timeline chunk and built-ins arrive with
// timelines themselves and fill the same table.

#include <cstdint>
#include <vector>

class CEvent;

// A moment's entry: an event, or (lowest bit set) a script reference, script index << 1 | 1.
struct TimelineMoment {
    int32_t time = 0;
    uintptr_t entry = 0; // 0: the moment has no entry
};

struct CTimeline {
    std::vector<TimelineMoment> moments;
};

// Null when there is no such timeline.
CTimeline* Timeline_Find(int32_t index);
// Enters a timeline under the next index and answers it; the table keeps it until
// Timeline_FreeAll.
int32_t Timeline_Add(const CTimeline& timeline);
void Timeline_FreeAll();

void RegisterTimelineFunctions();
