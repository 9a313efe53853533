// The state machine object: the StateKit constructor with its data and method members, the
// error and trace reporters, the test whether a value can be called, and the library's global
// script.

#include "statekit/StateKitInternal.h"

using namespace twl;
using namespace statekit;

namespace {

// The 53 method members, in the order the constructor sets them.
const MethodMember kMethods[] = {
    {n___add, twl_Script_StateKit___add},
    {n___add_transition, twl_Script_StateKit___add_transition},
    {n___add_event_method, twl_Script_StateKit___add_event_method},
    {n___assert_event_available, twl_Script_StateKit___assert_event_available},
    {n___assert_event_name_valid, twl_Script_StateKit___assert_event_name_valid},
    {n___assert_state_name_valid, twl_Script_StateKit___assert_state_name_valid},
    {n___assert_transition_name_valid, twl_Script_StateKit___assert_transition_name_valid},
    {n___broadcast_event, twl_Script_StateKit___broadcast_event},
    {n___change, twl_Script_StateKit___change},
    {n___create_events_struct, twl_Script_StateKit___create_events_struct},
    {n___execute, twl_Script_StateKit___execute},
    {n___func_exec, twl_Script_StateKit___func_exec},
    {n___get_current_state, twl_Script_StateKit___get_current_state},
    {n___history_add, twl_Script_StateKit___history_add},
    {n___history_fit_contents, twl_Script_StateKit___history_fit_contents},
    {n___is_really_a_method, twl_Script_StateKit___is_really_a_method},
    {n___is_state_defined, twl_Script_StateKit___is_state_defined},
    {n___set_default_event, twl_Script_StateKit___set_default_event},
    {n___statekit_error, twl_Script_StateKit___statekit_error},
    {n___statekit_trace, twl_Script_StateKit___statekit_trace},
    {n___transition_exists, twl_Script_StateKit___transition_exists},
    {n___trigger, twl_Script_StateKit___trigger},
    {n___try_triggers, twl_Script_StateKit___try_triggers},
    {n___update_events_from_parent, twl_Script_StateKit___update_events_from_parent},
    {n___update_states, twl_Script_StateKit___update_states},
    {n_add, twl_Script_StateKit_add},
    {n_change, twl_Script_StateKit_change},
    {n_state_is, twl_Script_StateKit_state_is},
    {n_state_exists, twl_Script_StateKit_state_exists},
    {n_get_states, twl_Script_StateKit_get_states},
    {n_get_current_state, twl_Script_StateKit_get_current_state},
    {n_get_previous_state, twl_Script_StateKit_get_previous_state},
    {n_get_time, twl_Script_StateKit_get_time},
    {n_set_time, twl_Script_StateKit_set_time},
    {n_on, twl_Script_StateKit_on},
    {n_add_child, twl_Script_StateKit_add_child},
    {n_inherit, twl_Script_StateKit_inherit},
    {n_event_set_default_function, twl_Script_StateKit_event_set_default_function},
    {n_event_get_current_function, twl_Script_StateKit_event_get_current_function},
    {n_event_exists, twl_Script_StateKit_event_exists},
    {n_enter, twl_Script_StateKit_enter},
    {n_leave, twl_Script_StateKit_leave},
    {n_add_transition, twl_Script_StateKit_add_transition},
    {n_add_wildcard_transition, twl_Script_StateKit_add_wildcard_transition},
    {n_add_reflexive_transition, twl_Script_StateKit_add_reflexive_transition},
    {n_transition_exists, twl_Script_StateKit_transition_exists},
    {n_trigger, twl_Script_StateKit_trigger},
    {n_history_enable, twl_Script_StateKit_history_enable},
    {n_history_disable, twl_Script_StateKit_history_disable},
    {n_history_is_enabled, twl_Script_StateKit_history_is_enabled},
    {n_history_set_max_size, twl_Script_StateKit_history_set_max_size},
    {n_history_get_max_size, twl_Script_StateKit_history_get_max_size},
    {n_history_get, twl_Script_StateKit_history_get},
};
static_assert(sizeof kMethods / sizeof kMethods[0] == 53);

// The 17 data members, and the event methods of a machine's usual events (step, draw, ...): the
// member map is sized for all of them at once.
constexpr int32_t kMemberRoom = 17 + 53 + 4;

// The one message of a configuration constant that is no single character.
void CheckConfigurationName(const Value& name, const Value& message, PTObjectBase* self, PTObjectBase* other)
{
    if (bool(Call(f_is_string, self, other, name)) && Call(f_string_length, self, other, name) == Real(1)) return;
    Call(f_show_error, self, other, kErrorPrefix + message + kErrorSuffix, Bool(true));
}

} // namespace

// The library's empty function: the default enter and leave, and the default of every event
// that a state is the first to use.
TWL_SCRIPT(StateKit_nothing)
{
    return Undefined();
}

// The condition a transition gets when it is given none.
TWL_SCRIPT(StateKit_always)
{
    return Bool(true);
}

//  1 function StateKit(initial_state, execute_enter) constructor {
//  2     if (execute_enter == undefined) execute_enter = true;
//  3     __owner = other;
//  4     __states = {}; __transitions = {}; __wildTransitions = {}; __on_events = {};
//  5     __initState = initial_state; __execEnter = execute_enter;
//        __currEvent = undefined; __tempEvent = undefined;
//  6     __parent = {}; __childQueue = [];
//  7     __stateStartTime = get_timer();
//  8     __history = array_create(2, undefined); __historyMaxSize = max(0, 5); __historyEnabled = false;
//  9     __defaultEvents = {enter: {exists: 0, func: function() {}}, leave: {exists: 0, func: function() {}}};
// 10     __invalidStateNames = [STATEKIT_WILDCARD_TRANSITION_NAME, STATEKIT_REFLEXIVE_TRANSITION_NAME];
// 11     __on_events[$ "state changed"] = undefined;
// 12     __add = function(name, state_struct, has_parent) { ... };   (and the other 52 methods)
// 13     __assert_state_name_valid(initial_state);
// 14     __history_add(initial_state);
// 15 }
TWL_CONSTRUCTOR(StateKit)
{
    ReserveMembers(self, kMemberRoom);
    Value executeEnter = frame.Arg(1);
    frame.Line(2);
    if (executeEnter.IsUndefined()) executeEnter = Bool(true);
    frame.Line(3);
    Set(self, n___owner, other ? Object(other) : Undefined());
    frame.Line(4);
    Set(self, n___states, Struct({}));
    Set(self, n___transitions, Struct({}));
    Set(self, n___wildTransitions, Struct({}));
    Set(self, n___on_events, Struct({}));
    frame.Line(5);
    Set(self, n___initState, frame.Arg(0));
    Set(self, n___execEnter, executeEnter);
    Set(self, n___currEvent, Undefined());
    Set(self, n___tempEvent, Undefined());
    frame.Line(6);
    Set(self, n___parent, Struct({}));
    Set(self, n___childQueue, Array());
    frame.Line(7);
    Set(self, n___stateStartTime, Call(f_get_timer, self, other));
    frame.Line(8);
    Set(self, n___history, Call(f_array_create, self, other, Real(2), Undefined()));
    Set(self, n___historyMaxSize, Call(f_max, self, other, Real(0), Real(5)));
    Set(self, n___historyEnabled, Bool(false));
    frame.Line(9);
    const Value enterRecord = Struct(
        {{n_exists, Int64(EVENT_NOT_DEFINED)}, {n_func, Method(twl_Script_StateKit_nothing, self)}});
    const Value leaveRecord = Struct(
        {{n_exists, Int64(EVENT_NOT_DEFINED)}, {n_func, Method(twl_Script_StateKit_nothing, self)}});
    Set(self, n___defaultEvents, Struct({{n_enter, enterRecord}, {n_leave, leaveRecord}}));
    frame.Line(10);
    Set(self, n___invalidStateNames, Array(STATEKIT_WILDCARD_TRANSITION_NAME, STATEKIT_REFLEXIVE_TRANSITION_NAME));
    frame.Line(11);
    SetByName(Get(self, n___on_events), kStateChanged, Undefined());
    frame.Line(12);
    SetMethods(self, kMethods);
    frame.Line(13);
    Call(twl_Script_StateKit___assert_state_name_valid, self, other, frame.Arg(0));
    frame.Line(14);
    Call(twl_Script_StateKit___history_add, self, other, frame.Arg(0));
    return Undefined();
}

// 1 __statekit_error = function() {
// 2     var message = "[StateKit]\n";
// 3     for (var i = 0; i < argument_count; i++) message += string(argument[i]);
// 4     message += "\n\n\n";
// 5     show_error(message, true);
// 6     return self;
// 7 };
TWL_SCRIPT(StateKit___statekit_error)
{
    frame.Line(2);
    Value message = kErrorPrefix;
    frame.Line(3);
    for (int i = 0; i < frame.ArgCount(); ++i) message += Call(f_string, self, other, frame.Arg(i));
    frame.Line(4);
    message += kErrorSuffix;
    frame.Line(5);
    Call(f_show_error, self, other, message, Bool(true));
    frame.Line(6);
    return Object(self);
}

// 1 __statekit_trace = function() {
// 2     var message = "[StateKit] ";
// 3     for (var i = 0; i < argument_count; i++) message += string(argument[i]);
// 4     show_debug_message(message);
// 5     return self;
// 6 };
TWL_SCRIPT(StateKit___statekit_trace)
{
    frame.Line(2);
    Value message = kTracePrefix;
    frame.Line(3);
    for (int i = 0; i < frame.ArgCount(); ++i) message += Call(f_string, self, other, frame.Arg(i));
    frame.Line(4);
    ShowDebugMessage_Fast(message);
    frame.Line(5);
    return Object(self);
}

// 1 __is_really_a_method = function(value) {
// 2     try {
// 3         return is_method(method(undefined, value));
// 4     } catch (e) {
// 5         return false;
// 6     }
// 7 };
TWL_SCRIPT(StateKit___is_really_a_method)
{
    frame.Line(2);
    Flow flow = Try(
        [&] {
            frame.Line(3);
            return Return(Call(f_is_method, self, other, Call(f_method, self, other, Undefined(), frame.Arg(0))));
        },
        [&](const Value&) {
            frame.Line(5);
            return Return(Bool(false));
        });
    return flow.Result();
}

// 1 StateKit (the constructor above, as a global function)
// 2 if (!is_string(STATEKIT_WILDCARD_TRANSITION_NAME) || string_length(STATEKIT_WILDCARD_TRANSITION_NAME) != 1)
//       show_error("[StateKit]\n" + "STATEKIT_WILDCARD_TRANSITION_NAME should be a string of length 1." + "\n\n\n", true);
// 3 (the same for STATEKIT_REFLEXIVE_TRANSITION_NAME)
// 4 show_debug_message("[StateKit] Using StateKit v3.1.4 (26-10-2022).");
TWL_GLOBAL_SCRIPT(StateKit)
{
    frame.Line(1);
    SetGlobal(n_StateKit, Method(twl_Script_StateKit));
    frame.Line(2);
    CheckConfigurationName(STATEKIT_WILDCARD_TRANSITION_NAME, kWildcardNameIsNoCharacter, self, other);
    frame.Line(3);
    CheckConfigurationName(STATEKIT_REFLEXIVE_TRANSITION_NAME, kReflexiveNameIsNoCharacter, self, other);
    frame.Line(4);
    ShowDebugMessage_Fast(kVersionLine);
    return Undefined();
}
