#include "runner/world/EventDispatch.h"

#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "runner/world/Event.h"
#include "runner/world/EventPass.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomRequest.h"
#include "runner/world/Script.h"
#include "runner/world/Timeline.h"

int32_t g_EventType = 0;
int32_t g_EventNumber = 0;
int32_t g_EventObject = -1;
bool g_ArgumentRelative = false;

namespace {

constexpr int32_t kAsyncFirst = 60;
constexpr int32_t kAsyncLast = 75;
constexpr int32_t kAsyncNeverDispatched = 65;
// Create, destroy, alarm, other and pre-create still run while a room change is pending.
constexpr uint32_t kTypesDuringRoomRequest = 0x4087;

int32_t s_depth = 0;

// One nesting level with the event globals of the event it runs; everything is put back
// however the event is left.
class EventGlobalsScope {
public:
    EventGlobalsScope(int32_t type, int32_t number, int32_t object)
        : m_type(g_EventType), m_number(g_EventNumber), m_object(g_EventObject)
    {
        g_EventType = type;
        g_EventNumber = number;
        g_EventObject = object;
    }
    ~EventGlobalsScope()
    {
        g_EventType = m_type;
        g_EventNumber = m_number;
        g_EventObject = m_object;
    }
    EventGlobalsScope(const EventGlobalsScope&) = delete;
    EventGlobalsScope& operator=(const EventGlobalsScope&) = delete;

private:
    int32_t m_type;
    int32_t m_number;
    int32_t m_object;
};

class DispatchScope : public EventGlobalsScope {
public:
    DispatchScope(int32_t type, int32_t number, int32_t object) : EventGlobalsScope(type, number, object) { ++s_depth; }
    ~DispatchScope() { --s_depth; }
};

void Dispatch(PTObjectBase* self, PTObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    const CObject* object = Object_Find(objectIndex);
    if (object == nullptr) return;
    CEvent* event = object->GetEvent(type, subtype);
    if (event == nullptr) return;
    if (s_depth >= EVENT_DISPATCH_DEPTH_LIMIT) {
        PTError("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
        return; // errors are suppressed: the deeper event does not run
    }
    DispatchScope scope(type, subtype, int32_t(event->m_owner));
    event->Execute(self, other);
}

bool RunsDuringRoomRequest(const CInstance* self, int32_t type)
{
    if (type < 0 || type > EVENT_PRECREATE || ((kTypesDuringRoomRequest >> type) & 1) == 0) return false;
    return (self->m_instanceFlags & INSTANCE_PERSISTENT) != 0 || Run_Room->m_persistent;
}

} // namespace

void PerformTimelineMoment(PTObjectBase* self, PTObjectBase* other, int32_t timelineIndex, int32_t momentIndex)
{
    if (g_PendingRoomRequest != ROOM_REQUEST_NONE) return;
    const CTimeline* timeline = Timeline_Find(timelineIndex);
    if (timeline == nullptr || momentIndex < 0 || size_t(momentIndex) >= timeline->moments.size()) return;
    const TimelineMoment& moment = timeline->moments[size_t(momentIndex)];
    if (moment.entry == 0) return;
    EventGlobalsScope scope(EVENT_TIMELINE, moment.time, timelineIndex);
    if ((moment.entry & 1) != 0) {
        OwnedValue result; // not wanted; released however the script ends
        Script_Perform(int32_t(moment.entry >> 1), self, other, 0, result.get(), nullptr);
    } else {
        reinterpret_cast<CEvent*>(moment.entry)->Execute(self, other);
    }
}

int32_t EventDispatch_Depth()
{
    return s_depth;
}

void PerformEvent(PTObjectBase* self, PTObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    const CInstance* instance = Instance_Of(self);
    if (instance == nullptr) {
        PTError("Attempt to dispatch event on non-instance object");
        return;
    }
    if (Run_Room == nullptr) return;
    if (type == EVENT_CLEANUP) {
        if (ErrorSeen) return;
    } else if (g_PendingRoomRequest != ROOM_REQUEST_NONE && !RunsDuringRoomRequest(instance, type)) {
        return;
    }
    Dispatch(self, other, objectIndex, type, subtype);
}

void Instance_PerformEvent(PTObjectBase* self, PTObjectBase* other, int32_t type, int32_t subtype)
{
    CInstance* instance = Instance_Of(self);
    if (self == nullptr) return;
    const int32_t objectIndex = instance != nullptr ? instance->m_objectIndex : -1;
    Script_CatchBoundary([&] { PerformEvent(self, other, objectIndex, type, subtype); });
}

void PerformEventAll(int32_t type, int32_t subtype)
{
    if (g_PendingRoomRequest != ROOM_REQUEST_NONE || Run_Room == nullptr) return;
    for (CInstance* instance = Run_Room->m_activeFirst; instance != nullptr;) {
        // Read first: the event may take the instance off the list.
        CInstance* next = instance->m_roomNext;
        if ((instance->m_instanceFlags & (INSTANCE_GONE | INSTANCE_DEACTIVATED)) == 0)
            PerformEvent(instance, instance, instance->m_objectIndex, type, subtype);
        instance = next;
    }
}

void PerformEventDirect(PTObjectBase* self, PTObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    Dispatch(self, other, objectIndex, type, subtype);
}

void PerformAsyncEvent(int32_t kind)
{
    if (kind < kAsyncFirst || kind > kAsyncLast || kind == kAsyncNeverDispatched) return;
    // Sequences get the event first once they exist.
    EventPass_ForEach(EVENT_OTHER, kind, EventPass_Begin(), [&](CInstance* instance) {
        PerformEventDirect(instance, instance, instance->m_objectIndex, EVENT_OTHER, kind);
    });
}
