/*
 * Holds raised events back while a query depth counter is above zero and hands them to the
 * instance's handler once it falls to zero; the counter, the waiting list and the current map id
 * are shared file-level state.
 */
#include "skeleton/SkeletonEvents.h"

#include <vector>

#include "lib/DsMap.h"
#include "skeleton/SkeletonInstance.h"

namespace {

int32_t s_depth = 0;
int32_t s_eventData = -1;
std::vector<SkeletonEvent> s_waiting;

void Deliver(const SkeletonEvent& event)
{
    const int32_t map = CreateDsMap(0);
    DsMapAddStringString(map, "name", event.name.c_str());
    DsMapAddStringReal(map, "track", event.track);
    DsMapAddStringReal(map, "integer", event.intValue);
    DsMapAddStringReal(map, "float", event.floatValue);
    DsMapAddStringString(map, "string", event.stringValue.c_str());
    // A handler may raise another event and nest a delivery, so the outer map id is put back
    // afterwards.
    const int32_t outer = s_eventData;
    s_eventData = map;
    SkeletonWorld_Hooks().performOther(event.instance, 59, map);
    s_eventData = outer;
    // The script may have destroyed the map itself.
    if (GetDsMapByIndex(map) != nullptr) DsMapDestroyByIndex(map);
}

} // namespace

void SkeletonEvents_Raise(SkeletonEvent event)
{
    if (event.instance == nullptr) return;
    if (s_depth > 0) {
        s_waiting.push_back(std::move(event));
        return;
    }
    Deliver(event);
}

void SkeletonEvents_BeginQuery()
{
    ++s_depth;
}

void SkeletonEvents_EndQuery()
{
    // With depth 2 the first end returns at 1; the second reaches 0 and delivers.
    if (s_depth > 0 && --s_depth > 0) return;
    // Delivering may run scripts that query again: take the list first.
    std::vector<SkeletonEvent> waiting;
    waiting.swap(s_waiting);
    for (const SkeletonEvent& event : waiting) Deliver(event);
}

void SkeletonEvents_Forget(CInstance* instance)
{
    std::erase_if(s_waiting, [instance](const SkeletonEvent& e) { return e.instance == instance; });
}

int32_t SkeletonEvents_EventData()
{
    return s_eventData;
}

void SkeletonEvents_Reset()
{
    s_eventData = -1;
    s_depth = 0;
    s_waiting.clear();
}
