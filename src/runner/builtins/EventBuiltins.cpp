#include "runner/builtins/EventBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "net/HttpRequestList.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Object.h"

namespace {

constexpr int32_t kEventOther = 7;
constexpr int32_t kFirstUserEvent = 10;

// The running event as the running object's parent defines it; nothing without a parent.
TWL_BUILTIN(F_EventInherited)
{
    const CObject* object = Object_Exists(g_EventObject) ? Object_Find(g_EventObject) : nullptr;
    if (object == nullptr || !Object_Exists(object->m_parentIndex)) return;
    PerformEvent(self, other, object->m_parentIndex, g_EventType, g_EventNumber);
}

TWL_BUILTIN(F_EventPerform)
{
    Instance_PerformEvent(self, other, PTGetInt32(args, 0), PTGetInt32(args, 1));
}

// The map becomes async_load of an asynchronous event of that kind in a later step.
TWL_BUILTIN(F_EventPerformAsync)
{
    Async_CreateEventRequest(PTGetInt32(args, 1), PTGetInt32(args, 0));
}

TWL_BUILTIN(F_EventUser)
{
    Instance_PerformEvent(self, other, kEventOther, PTGetInt32(args, 0) + kFirstUserEvent);
}

TWL_BUILTIN(F_EventPerformObject)
{
    PerformEvent(self, other, PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2));
}

const BuiltinFunctionRow kEventFunctions[] = {
    {"event_inherited", F_EventInherited, 0, 0},          {"event_perform", F_EventPerform, 2, 0},
    {"event_perform_async", F_EventPerformAsync, 2, 0},   {"event_user", F_EventUser, 1, 0},
    {"event_perform_object", F_EventPerformObject, 3, 0},
};

} // namespace

void RegisterEventFunctions()
{
    Function_AddTable(kEventFunctions);
}
