#pragma once
// Event dispatch: runs one event of an object on an instance with the current event globals set,
// under the nesting limit, for every part of the runner that raises events.
//
// Invariants: the depth counter and the three event globals are restored on every exit from a
// dispatch, a raise included, so an error caught further out never leaves the counter raised
// and the next frame's events still run.

#include <cstdint>

#include "core/Hook.h"

class PTObjectBase;

constexpr int32_t EVENT_DISPATCH_DEPTH_LIMIT = 32;

// The running event as scripts see it (`event_type`, `event_number`, `event_object`).
extern int32_t g_EventType;
extern int32_t g_EventNumber;
extern int32_t g_EventObject;
// The relative-argument flag (`argument_relative`): set by the code that calls a script with
// relative arguments; an event runs with it cleared and gets the caller's value back afterwards.
extern bool g_ArgumentRelative;

int32_t EventDispatch_Depth();

void PerformEvent(PTObjectBase* self, PTObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype);
// The usual entry; a script error inside goes to the unhandled-exception report.
void Instance_PerformEvent(PTObjectBase* self, PTObjectBase* other, int32_t type, int32_t subtype);
void PerformEventAll(int32_t type, int32_t subtype);
// One event pass (EventPass.h): the event on every eligible instance of each object listed for
// it. An object's bound compiled event runs on its instances by one call each, with the event
// globals set once for them, as long as that is what dispatching each would do.
void PerformEventPass(int32_t type, int32_t subtype);
void PerformEventDirect(PTObjectBase* self, PTObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype);
void PerformAsyncEvent(int32_t kind);
// The sequences' side of the asynchronous events: playing sequences get each kind first.
struct AsyncEventHooks {
    Optional<void(int32_t kind)> sequences;

    TWL_HOOK_FIELDS(sequences)
};
AsyncEventHooks& AsyncEvent_Hooks();
// Runs one moment of a timeline; moments do not count toward the nesting limit.
void PerformTimelineMoment(PTObjectBase* self, PTObjectBase* other, int32_t timelineIndex, int32_t momentIndex);
