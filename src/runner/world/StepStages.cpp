#include "runner/world/StepStages.h"

#include "runner/world/EventDispatch.h"
#include "runner/world/EventPass.h"
#include "runner/world/Profiler.h"
#include "runner/world/Room.h"
#include "runner/world/RoomWalk.h"
#include "runner/world/Timeline.h"

// The boundary, async-request and legacy-joystick stages live in BoundaryEvents.cpp,
// AsyncRequests.cpp and LegacyJoystick.cpp.

namespace {

constexpr int kProfilerKindStage = 6;
constexpr int kProfilerStepStages = 4;
constexpr int kProfilerAlarms = 8;

// The moments one instance passes this step, as [first, end) walked upwards or downwards.
struct MomentRange {
    int32_t first;
    int32_t end;
    int32_t direction;
};

MomentRange MomentsPassed(const CTimeline& timeline, float position, float previous, float speed, float next)
{
    if (speed > 0.0f) return {timeline.FirstMomentAtOrAfter(position), timeline.FirstMomentAtOrAfter(next), 1};
    if (speed == 0.0f) return {timeline.FirstMomentAtOrAfter(previous), timeline.FirstMomentAtOrAfter(position), 1};
    // Downwards the window is (next, position], the mirror of [position, next) upwards, so a
    // moment that a step lands on exactly runs once, on that step.
    return {timeline.LastMomentAtOrBefore(position), timeline.LastMomentAtOrBefore(next), -1};
}

void AdvanceTimeline(CInstance* instance, const PathAndTimeline& record)
{
    const int32_t index = record.timelineIndex;
    const CTimeline* timeline = Timeline_Find(index);
    if (timeline == nullptr || timeline->moments.empty()) return;
    const float position = record.timelinePosition;
    const float speed = record.timelineSpeed;
    const float next = position + speed;
    const MomentRange range = MomentsPassed(*timeline, position, record.timelinePrevious, speed, next);
    // The moments may delete the timeline or change the record: both are looked up again.
    for (int32_t i = range.first; range.direction > 0 ? i < range.end : i > range.end; i += range.direction)
        PerformTimelineMoment(instance, instance, index, i);

    PathAndTimeline& after = instance->PathRecord();
    if (after.timelinePosition == position) after.timelinePosition = next;
    after.timelinePrevious = position;
    if ((instance->m_instanceFlags & INSTANCE_TIMELINE_LOOP) == 0) return;
    const CTimeline* looped = Timeline_Find(index);
    if (looped == nullptr || looped->moments.empty()) return;
    const float lastTime = float(looped->moments.back().time);
    if (speed >= 0.0f) {
        if (after.timelinePosition > lastTime) after.timelinePosition = 0.0f;
    } else if (after.timelinePosition < 0.0f) {
        after.timelinePosition = lastTime;
    }
}

} // namespace

void ProcessTimelines()
{
    if (Run_Room == nullptr) return;
    const int64_t stamp = EventPass_Begin();
    // A moment may take the instance off the list: the walk allows for it.
    Room_ForEachActive(*Run_Room, [stamp](CInstance* instance) {
        const PathAndTimeline* record = instance->PathRecordIfAny();
        if (EventPass_Eligible(instance, stamp) && (instance->m_instanceFlags & INSTANCE_TIMELINE_RUNNING) != 0 &&
            record != nullptr && record->timelineIndex >= 0)
            AdvanceTimeline(instance, *record);
    });
}

void ProcessAlarms()
{
    ProfilerScope scope(kProfilerKindStage, kProfilerAlarms);
    const int64_t stamp = EventPass_Begin();
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; ++alarm) {
        EventPass_ForEach(EVENT_ALARM, alarm, stamp, [&](CInstance* instance) {
            int32_t& counter = instance->m_alarm[alarm];
            if (counter >= 0) --counter;
            if (counter == 0) Instance_PerformEvent(instance, instance, EVENT_ALARM, alarm);
        });
    }
}

void ProcessStepEvents(int subtype)
{
    ProfilerScope scope(kProfilerKindStage, kProfilerStepStages);
    EventPass_Perform(EVENT_STEP, subtype);
}
