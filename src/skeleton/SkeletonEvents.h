#pragma once
// Animation events on their way to scripts. An event raised while a collision test or the
// spatial index's refresh poses a skeleton waits until the outermost such query returns (no
// script may run inside an index search, whose query state is global); otherwise it is
// delivered at once: a map {name, track, integer, float, string} in event_data while the
// instance's animation event runs.

#include <cstdint>
#include <string>

class CInstance;

struct SkeletonEvent {
    CInstance* instance = nullptr;
    std::string name;
    int32_t track = 0;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

void SkeletonEvents_Raise(SkeletonEvent event);

// Brackets a query; the outermost end delivers what waited.
void SkeletonEvents_BeginQuery();
void SkeletonEvents_EndQuery();

class SkeletonQueryScope {
public:
    SkeletonQueryScope() { SkeletonEvents_BeginQuery(); }
    ~SkeletonQueryScope() { SkeletonEvents_EndQuery(); }
    SkeletonQueryScope(const SkeletonQueryScope&) = delete;
    SkeletonQueryScope& operator=(const SkeletonQueryScope&) = delete;
};

// Forgets waiting events of an instance that goes away.
void SkeletonEvents_Forget(CInstance* instance);
// The map of the animation event being delivered (event_data), -1 otherwise.
int32_t SkeletonEvents_EventData();
void SkeletonEvents_Reset();
