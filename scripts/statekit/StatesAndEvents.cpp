// States and events: a state struct made into the state's events struct, the default event
// records, the machine's method per event name, the names that may be events, default functions,
// the two event queries, and the "state changed" callback.

#include "statekit/StateKitInternal.h"

using namespace twl;
using namespace statekit;

namespace {

// A new event record {exists, func}.
Value EventRecord(const Value& exists, const Value& func)
{
    return Struct({{n_exists, exists}, {n_func, func}});
}

// method(__owner, func): a state's functions always run with the owner as self.
Value BoundToOwner(const Value& func, PTObjectBase* self, PTObjectBase* other)
{
    return Call(f_method, self, other, Get(self, n___owner), func);
}

} // namespace

//  1 add = function(name, state_struct) {
//  2     if (state_struct == undefined) state_struct = {};
//  3     if (!__assert_state_name_valid(name)) return undefined;
//  4     if (!is_struct(state_struct)) { __statekit_error("State struct should be a struct."); return undefined; }
//  5     if (__is_state_defined(name))
//            __statekit_trace("State \"", name, "\" has been defined already. Replacing the previous definition.");
//  6     __add(name, state_struct, false);
//  7     return self;
//  8 };
TWL_SCRIPT(StateKit_add)
{
    const Value name = frame.Arg(0);
    Value stateStruct = frame.Arg(1);
    frame.Line(2);
    if (stateStruct.IsUndefined()) stateStruct = Struct({});
    frame.Line(3);
    if (!Call(twl_Script_StateKit___assert_state_name_valid, self, other, name)) return Undefined();
    frame.Line(4);
    if (!Call(f_is_struct, self, other, stateStruct)) {
        ReportError(self, other, kStateStructNotAStruct);
        return Undefined();
    }
    frame.Line(5);
    if (StateDefined(self, name))
        ReportTrace(self, other, kState, name, kDefinedAlreadyReplacing);
    frame.Line(6);
    Call(twl_Script_StateKit___add, self, other, name, stateStruct, Bool(false));
    frame.Line(7);
    return Object(self);
}

// The initial state's enter runs once: when that state is first defined while it is current. A
// state defined again keeps the clock and runs no enter (the redefinition is traced by the
// caller).
//
//  1 __add = function(name, state_struct, has_parent) {
//  2     var first_definition = !__is_state_defined(name);
//  3     var events = __create_events_struct(state_struct);
//  4     __states[$ name] = events;
//  5     if (has_parent) {
//  6         __update_events_from_parent(name);
//  7         var names = variable_struct_get_names(state_struct);
//  8         for (var i = 0; i < array_length(names); i++)
//                events[$ names[i]] = {exists: EVENT_DEFINED, func: method(__owner, state_struct[$ names[i]])};
//  9     }
// 10     __update_states();
// 11     if (first_definition && name == __initState && __execEnter && __get_current_state() == name) {
// 12         __stateStartTime = get_timer();
// 13         enter();
// 14     }
// 15     return self;
// 16 };
TWL_SCRIPT(StateKit___add)
{
    const Value name = frame.Arg(0);
    const Value stateStruct = frame.Arg(1);
    frame.Line(2);
    const bool firstDefinition = !StateDefined(self, name);
    frame.Line(3);
    const Value events = Call(twl_Script_StateKit___create_events_struct, self, other, stateStruct);
    frame.Line(4);
    SetByName(Get(self, n___states), name, events);
    frame.Line(5);
    if (frame.Arg(2)) {
        frame.Line(6);
        Call(twl_Script_StateKit___update_events_from_parent, self, other, name);
        frame.Line(7);
        const Value names = Call(f_variable_struct_get_names, self, other, stateStruct);
        const int32_t count = Call(f_array_length, self, other, names).ToInt32();
        for (int32_t i = 0; i < count; ++i) {
            frame.Line(8);
            const Value member = names.At(i);
            SetByName(events, member,
                      EventRecord(Int64(EVENT_DEFINED), BoundToOwner(GetByName(stateStruct, member), self, other)));
        }
    }
    frame.Line(10);
    Call(twl_Script_StateKit___update_states, self, other);
    frame.Line(11);
    if (firstDefinition && name == Get(self, n___initState) && Get(self, n___execEnter) &&
        Call(twl_Script_StateKit___get_current_state, self, other) == name) {
        frame.Line(12);
        Set(self, n___stateStartTime, Call(f_get_timer, self, other));
        frame.Line(13);
        CallMember(Object(self), n_enter, self);
    }
    frame.Line(15);
    return Object(self);
}

//  1 __create_events_struct = function(state_struct) {
//  2     var events = {};
//  3     var names = variable_struct_get_names(state_struct);
//  4     for (var i = 0; i < array_length(names); i++) {
//  5         __assert_event_name_valid(names[i]);
//  6         __assert_event_available(names[i]);
//  7         events[$ names[i]] = {exists: EVENT_DEFINED, func: method(__owner, state_struct[$ names[i]])};
//  8     }
//  9     var defaults = variable_struct_get_names(__defaultEvents);
// 10     for (var i = 0; i < array_length(defaults); i++) {
// 11         var default_event = __defaultEvents[$ defaults[i]];
// 12         if (!variable_struct_exists(state_struct, defaults[i]))
//                events[$ defaults[i]] = {exists: default_event.exists, func: method(__owner, default_event.func)};
// 13     }
// 14     return events;
// 15 };
TWL_SCRIPT(StateKit___create_events_struct)
{
    const Value stateStruct = frame.Arg(0);
    frame.Line(2);
    const Value events = Struct({});
    frame.Line(3);
    const Value names = Call(f_variable_struct_get_names, self, other, stateStruct);
    const int32_t count = Call(f_array_length, self, other, names).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        const Value member = names.At(i);
        frame.Line(5);
        Call(twl_Script_StateKit___assert_event_name_valid, self, other, member);
        frame.Line(6);
        Call(twl_Script_StateKit___assert_event_available, self, other, member);
        frame.Line(7);
        SetByName(events, member,
                  EventRecord(Int64(EVENT_DEFINED), BoundToOwner(GetByName(stateStruct, member), self, other)));
    }
    frame.Line(9);
    const Value defaults = Get(self, n___defaultEvents);
    const Value defaultNames = Call(f_variable_struct_get_names, self, other, defaults);
    const int32_t defaultCount = Call(f_array_length, self, other, defaultNames).ToInt32();
    for (int32_t i = 0; i < defaultCount; ++i) {
        const Value name = defaultNames.At(i);
        frame.Line(11);
        const Value defaultEvent = GetByName(defaults, name);
        frame.Line(12);
        if (!ExistsByName(stateStruct, name))
            SetByName(events, name,
                      EventRecord(Get(defaultEvent, n_exists), BoundToOwner(Get(defaultEvent, n_func), self, other)));
    }
    frame.Line(14);
    return events;
}

// 1 __assert_event_name_valid = function(event) {
// 2     if (variable_struct_exists(__defaultEvents, event)) return true;
// 3     if (variable_struct_exists(self, event)) { __statekit_error("Can not use \"", event, "\" as an event."); return false; }
// 4     return true;
// 5 };
TWL_SCRIPT(StateKit___assert_event_name_valid)
{
    const Value event = frame.Arg(0);
    frame.Line(2);
    if (ExistsByName(Get(self, n___defaultEvents), event)) return Bool(true);
    frame.Line(3);
    if (ExistsByName(self, event)) {
        ReportError(self, other, kCanNotUse, event, kAsAnEvent);
        return Bool(false);
    }
    frame.Line(4);
    return Bool(true);
}

// 1 __assert_event_available = function(event) {
// 2     if (!variable_struct_exists(__defaultEvents, event)) __set_default_event(event, function() {}, EVENT_NOT_DEFINED);
// 3     return self;
// 4 };
TWL_SCRIPT(StateKit___assert_event_available)
{
    const Value event = frame.Arg(0);
    frame.Line(2);
    if (!ExistsByName(Get(self, n___defaultEvents), event))
        Call(twl_Script_StateKit___set_default_event, self, other, event, Method(twl_Script_StateKit_nothing, self),
             Int64(EVENT_NOT_DEFINED));
    frame.Line(3);
    return Object(self);
}

// 1 __set_default_event = function(event, func, exists) {
// 2     __defaultEvents[$ event] = {exists: exists, func: func};
// 3     __add_event_method(event);
// 4     return self;
// 5 };
TWL_SCRIPT(StateKit___set_default_event)
{
    const Value event = frame.Arg(0);
    frame.Line(2);
    SetByName(Get(self, n___defaultEvents), event, EventRecord(frame.Arg(2), frame.Arg(1)));
    frame.Line(3);
    Call(twl_Script_StateKit___add_event_method, self, other, event);
    frame.Line(4);
    return Object(self);
}

// 1 __add_event_method = function(event) {
// 2     var data = {exec: __execute, event: event};
// 3     self[$ event] = method(data, function() { ... });   (the event method below)
// 4     return self;
// 5 };
TWL_SCRIPT(StateKit___add_event_method)
{
    const Value event = frame.Arg(0);
    frame.Line(2);
    const Value data = Struct({{n_exec, Get(self, n___execute)}, {n_event, event}});
    frame.Line(3);
    SetByName(self, event, Method(twl_Script_StateKit_event_method, data));
    frame.Line(4);
    return Object(self);
}

// The method the machine has for each event name (step, draw, ...): one body for every name, so
// its frame takes the name of the event it runs for ("twl_Script_StateKit_step").
//
// 1 function() {
// 2     var args = undefined;
// 3     if (argument_count > 0) {
// 4         args = array_create(argument_count);
// 5         for (var i = 0; i < argument_count; i++) args[i] = argument[i];
// 6     }
// 7     exec(event, undefined, args);
// 8 }
TWL_SCRIPT(StateKit_event_method)
{
    // data's two members are read where they lie (the kit's Get decides anything else).
    const Value event = ReadMember(self, n_event);
    frame.NameAfter("StateKit_", event);
    frame.Line(2);
    Value args = Undefined();
    frame.Line(3);
    if (frame.ArgCount() > 0) {
        frame.Line(4);
        args = frame.Arguments();
    }
    frame.Line(7);
    CallMethod(ReadMember(self, n_exec), self, other, event, Undefined(), args);
    return Undefined();
}

//  1 event_set_default_function = function(event, func) {
//  2     if (variable_struct_names_count(__states) > 0)
//            __statekit_trace("event_set_default_function() should be called before defining any state.");
//  3     if (!is_string(event) || event == "") { __statekit_error("Event should be a non-empty string."); return undefined; }
//  4     if (!__is_really_a_method(func)) { __statekit_error("Default function should be a function."); return undefined; }
//  5     __assert_event_name_valid(event);
//  6     __set_default_event(event, method(__owner, func), EVENT_DEFAULT);
//  7     __update_states();
//  8     return self;
//  9 };
TWL_SCRIPT(StateKit_event_set_default_function)
{
    const Value event = frame.Arg(0);
    const Value func = frame.Arg(1);
    frame.Line(2);
    if (Call(f_variable_struct_names_count, self, other, Get(self, n___states)) > Real(0))
        ReportTrace(self, other, kDefaultAfterStates);
    frame.Line(3);
    if (!IsNonEmptyString(event, self, other)) {
        ReportError(self, other, kEventNotANonEmptyString);
        return Undefined();
    }
    frame.Line(4);
    if (!Call(twl_Script_StateKit___is_really_a_method, self, other, func)) {
        ReportError(self, other, kDefaultNotAFunction);
        return Undefined();
    }
    frame.Line(5);
    Call(twl_Script_StateKit___assert_event_name_valid, self, other, event);
    frame.Line(6);
    Call(twl_Script_StateKit___set_default_event, self, other, event, BoundToOwner(func, self, other),
         Int64(EVENT_DEFAULT));
    frame.Line(7);
    Call(twl_Script_StateKit___update_states, self, other);
    frame.Line(8);
    return Object(self);
}

// 1 event_get_current_function = function() {
// 2     return __tempEvent;
// 3 };
TWL_SCRIPT(StateKit_event_get_current_function)
{
    frame.Line(2);
    return Get(self, n___tempEvent);
}

// 1 event_exists = function(event) {
// 2     if (!is_string(event) || event == "") { __statekit_trace("Event should be a non-empty string."); return EVENT_NOT_DEFINED; }
// 3     var state = __get_current_state();
// 4     if (!variable_struct_exists(__states[$ state], event)) return EVENT_NOT_DEFINED;
// 5     return __states[$ state][$ event].exists;
// 6 };
TWL_SCRIPT(StateKit_event_exists)
{
    const Value event = frame.Arg(0);
    frame.Line(2);
    if (!IsNonEmptyString(event, self, other)) {
        ReportTrace(self, other, kEventNotANonEmptyString);
        return Int64(EVENT_NOT_DEFINED);
    }
    frame.Line(3);
    const Value state = Call(twl_Script_StateKit___get_current_state, self, other);
    frame.Line(4);
    const Value events = GetByName(Get(self, n___states), state);
    if (!ExistsByName(events, event)) return Int64(EVENT_NOT_DEFINED);
    frame.Line(5);
    return Get(GetByName(events, event), n_exists);
}

//  1 on = function(event, callback, bind) {
//  2     if (bind == undefined) bind = noone;
//  3     if (!is_string(event)) { __statekit_error("Event name should be a string."); return undefined; }
//  4     if (!__is_really_a_method(callback)) { __statekit_error("Callback should be a function."); return undefined; }
//  5     if (variable_struct_exists(__on_events, event)) {
//  6         if (bind != noone) callback = method(bind, callback);
//  7         __on_events[$ event] = callback;
//  8     } else {
//  9         __statekit_trace("Event \"", event, "\" does not exist.");
// 10     }
// 11     return self;
// 12 };
TWL_SCRIPT(StateKit_on)
{
    const Value event = frame.Arg(0);
    Value callback = frame.Arg(1);
    Value bind = frame.Arg(2);
    frame.Line(2);
    if (bind.IsUndefined()) bind = Real(-4);
    frame.Line(3);
    if (!Call(f_is_string, self, other, event)) {
        ReportError(self, other, kEventNameNotAString);
        return Undefined();
    }
    frame.Line(4);
    if (!Call(twl_Script_StateKit___is_really_a_method, self, other, callback)) {
        ReportError(self, other, kCallbackNotAFunction);
        return Undefined();
    }
    frame.Line(5);
    const Value callbacks = Get(self, n___on_events);
    if (ExistsByName(callbacks, event)) {
        frame.Line(6);
        if (bind != Real(-4)) callback = Call(f_method, self, other, bind, callback);
        frame.Line(7);
        SetByName(callbacks, event, callback);
    } else {
        frame.Line(9);
        ReportTrace(self, other, kEvent, event, kDoesNotExist);
    }
    frame.Line(11);
    return Object(self);
}

// 1 __broadcast_event = function(event, args) {
// 2     var callback = variable_struct_get(__on_events, event);
// 3     if (callback != undefined) __func_exec(callback, args);
// 4     return self;
// 5 };
TWL_SCRIPT(StateKit___broadcast_event)
{
    frame.Line(2);
    const Value callback = GetByName(Get(self, n___on_events), frame.Arg(0));
    frame.Line(3);
    if (!callback.IsUndefined()) Call(twl_Script_StateKit___func_exec, self, other, callback, frame.Arg(1));
    frame.Line(4);
    return Object(self);
}

//  1 __update_states = function() {
//  2     var state_names = variable_struct_get_names(__states);
//  3     var default_names = variable_struct_get_names(__defaultEvents);
//  4     for (var i = 0; i < array_length(state_names); i++) {
//  5         var events = variable_struct_get(__states, state_names[i]);
//  6         for (var j = 0; j < array_length(default_names); j++) {
//  7             if (!variable_struct_exists(events, default_names[j])) {
//  8                 var default_event = variable_struct_get(__defaultEvents, default_names[j]);
//  9                 events[$ default_names[j]] = {exists: default_event.exists, func: method(__owner, default_event.func)};
// 10             }
// 11         }
// 12     }
// 13     return self;
// 14 };
TWL_SCRIPT(StateKit___update_states)
{
    frame.Line(2);
    const Value states = Get(self, n___states);
    const Value stateNames = Call(f_variable_struct_get_names, self, other, states);
    frame.Line(3);
    const Value defaults = Get(self, n___defaultEvents);
    const Value defaultNames = Call(f_variable_struct_get_names, self, other, defaults);
    const int32_t stateCount = Call(f_array_length, self, other, stateNames).ToInt32();
    const int32_t defaultCount = Call(f_array_length, self, other, defaultNames).ToInt32();
    for (int32_t i = 0; i < stateCount; ++i) {
        frame.Line(5);
        const Value events = GetByName(states, stateNames.At(i));
        for (int32_t j = 0; j < defaultCount; ++j) {
            const Value name = defaultNames.At(j);
            frame.Line(7);
            if (ExistsByName(events, name)) continue;
            frame.Line(8);
            const Value defaultEvent = GetByName(defaults, name);
            frame.Line(9);
            SetByName(events, name,
                      EventRecord(Get(defaultEvent, n_exists), BoundToOwner(Get(defaultEvent, n_func), self, other)));
        }
    }
    frame.Line(13);
    return Object(self);
}
