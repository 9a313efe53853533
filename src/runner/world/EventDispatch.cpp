#include "runner/world/EventDispatch.h"

#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "runner/data/CommandLine.h"
#include "runner/world/Event.h"
#include "runner/world/EventPass.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomRequest.h"
#include "runner/world/RoomWalk.h"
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

// The event globals, the nesting level and the relative-argument flag of one event, held over a
// run of direct calls on one object's instances as a dispatch of each would set and restore
// them; left around anything else that runs (a dispatch of its own, an error's report, which
// must see the globals of whoever ran the pass).
class DirectRun {
public:
    DirectRun(int32_t type, int32_t number, int32_t object)
        : m_type(type), m_number(number), m_object(object), m_savedType(g_EventType), m_savedNumber(g_EventNumber),
          m_savedObject(g_EventObject), m_savedRelative(g_ArgumentRelative)
    {
        Enter();
    }
    ~DirectRun() { Leave(); }
    DirectRun(const DirectRun&) = delete;
    DirectRun& operator=(const DirectRun&) = delete;

    void Enter()
    {
        g_EventType = m_type;
        g_EventNumber = m_number;
        g_EventObject = m_object;
        ++s_depth;
        m_inside = true;
    }
    void Leave()
    {
        if (!m_inside) return;
        g_EventType = m_savedType;
        g_EventNumber = m_savedNumber;
        g_EventObject = m_savedObject;
        g_ArgumentRelative = m_savedRelative;
        --s_depth;
        m_inside = false;
    }

private:
    int32_t m_type, m_number, m_object;
    int32_t m_savedType, m_savedNumber, m_savedObject;
    bool m_savedRelative;
    bool m_inside = false;
};

// Whether the general path would run an event of the pass now exactly as a direct call does: no
// room change is pending (which the general path filters by type and persistence), there is a
// room, code runs, and no event map changed since the run looked its event up.
bool DirectCallHolds(uint32_t generation)
{
    return g_PendingRoomRequest == ROOM_REQUEST_NONE && Run_Room != nullptr && g_Switches.codeExecution &&
           g_ObjectEventsGeneration == generation;
}

// The event on the list's eligible instances from position at, each by one call of its compiled
// function, while the direct call holds; the position where the general path must take over.
size_t RunDirect(const CInstanceList& list, size_t at, int32_t objectIndex, const CEvent& event, EventFunction function,
                 int32_t type, int32_t subtype, int64_t stamp)
{
    const uint32_t generation = g_ObjectEventsGeneration;
    DirectRun run(type, subtype, int32_t(event.m_owner));
    for (; at < list.SlotCount(); ++at) {
        CInstance* instance = list.Slot(at);
        if (instance == nullptr || !EventPass_Eligible(instance, stamp)) continue;
        if (!DirectCallHolds(generation)) break;
        // One changed to another object this step runs that object's event, as dispatch finds it.
        if (instance->m_objectIndex != objectIndex) {
            run.Leave();
            Instance_PerformEvent(instance, instance, type, subtype);
            run.Enter();
            continue;
        }
        g_ArgumentRelative = false;
        try {
            function(instance, instance);
        } catch (const PTTWLException& exception) {
            run.Leave(); // the report sees what a dispatch would have restored
            ReportUnhandledException(exception);
        } catch (const std::exception& exception) {
            run.Leave();
            ReportUnhandledNativeException(exception);
        }
    }
    return at;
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

void PerformEventPass(int32_t type, int32_t subtype)
{
    const int64_t stamp = EventPass_Begin();
    // By position: an event that changes objects' events rebuilds the list in place.
    const std::vector<int32_t>& objects = Event_ObjectList(type, subtype);
    for (size_t i = 0; i < objects.size(); ++i) {
        CObject* object = Object_Find(objects[i]);
        if (object == nullptr) continue;
        const InstanceListWalk walk; // events may take instances off the list
        const CInstanceList& list = object->m_ownInstances;
        size_t at = 0;
        const CEvent* event = object->GetEvent(type, subtype);
        const EventFunction function = event != nullptr ? event->DirectFunction() : nullptr;
        if (function != nullptr && type != EVENT_CLEANUP && s_depth < EVENT_DISPATCH_DEPTH_LIMIT &&
            DirectCallHolds(g_ObjectEventsGeneration))
            at = RunDirect(list, at, object->m_index, *event, function, type, subtype, stamp);
        for (; at < list.SlotCount(); ++at) {
            CInstance* instance = list.Slot(at);
            if (instance != nullptr && EventPass_Eligible(instance, stamp))
                Instance_PerformEvent(instance, instance, type, subtype);
        }
    }
}

void PerformEventAll(int32_t type, int32_t subtype)
{
    if (g_PendingRoomRequest != ROOM_REQUEST_NONE || Run_Room == nullptr) return;
    // The event may take the instance off the list: the walk allows for it.
    Room_ForEachActive(*Run_Room, [type, subtype](CInstance* instance) {
        if ((instance->m_instanceFlags & (INSTANCE_GONE | INSTANCE_DEACTIVATED)) == 0)
            PerformEvent(instance, instance, instance->m_objectIndex, type, subtype);
    });
}

void PerformEventDirect(PTObjectBase* self, PTObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    Dispatch(self, other, objectIndex, type, subtype);
}

AsyncEventHooks& AsyncEvent_Hooks()
{
    static AsyncEventHooks hooks;
    return hooks;
}

void PerformAsyncEvent(int32_t kind)
{
    if (kind < kAsyncFirst || kind > kAsyncLast || kind == kAsyncNeverDispatched) return;
    AsyncEvent_Hooks().sequences(kind);
    EventPass_ForEach(EVENT_OTHER, kind, EventPass_Begin(), [&](CInstance* instance) {
        PerformEventDirect(instance, instance, instance->m_objectIndex, EVENT_OTHER, kind);
    });
}
