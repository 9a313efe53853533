// Transitions and triggers: named transitions from a state (or from any state, or back into the
// current one), the existence queries, and firing a transition by name.

#include "statekit/StateKitInternal.h"

using namespace twl;
using namespace statekit;

namespace {

// What a transition gets for a condition, leave or enter left out: its defaults are resolved
// when it is added, so a record always holds functions.
Value DefaultCondition(const Value& given, PTObjectBase* self)
{
    return given.IsUndefined() ? Method(twl_Script_StateKit_always, self) : given;
}

// 1 when the source has transition_name in its own struct of transitions.
bool HasOwn(const Value& transitions, const Value& source, const Value& name)
{
    return ExistsByName(transitions, source) && ExistsByName(GetByName(transitions, source), name);
}

} // namespace

// 1 __assert_transition_name_valid = function(name, error) {
// 2     if (error == undefined) error = true;
// 3     var report = error ? __statekit_error : __statekit_trace;
// 4     if (is_string(name) && name != "") return true;
// 5     report("Transition name should be a non-empty string.");
// 6     return false;
// 7 };
TWL_SCRIPT(StateKit___assert_transition_name_valid)
{
    const Value name = frame.Arg(0);
    Value error = frame.Arg(1);
    frame.Line(2);
    if (error.IsUndefined()) error = Bool(true);
    frame.Line(3);
    const Value report = error ? Get(self, n___statekit_error) : Get(self, n___statekit_trace);
    frame.Line(4);
    if (IsNonEmptyString(name, self, other)) return Bool(true);
    frame.Line(5);
    CallMethod(report, self, other, kTransitionNameNotANonEmptyString);
    frame.Line(6);
    return Bool(false);
}

//  1 add_transition = function(transition_name, source, destination, condition, leave_func, enter_func) {
//  2     if (condition == undefined) condition = function() { return true; };
//  3     if (leave_func == undefined) leave_func = leave;
//  4     if (enter_func == undefined) enter_func = enter;
//  5     if (!__assert_transition_name_valid(transition_name)) return undefined;
//  6     if (!is_string(destination) || destination == "") { __statekit_error("State name should be a non-empty string."); return undefined; }
//  7     if (destination == STATEKIT_WILDCARD_TRANSITION_NAME) {
//            __statekit_error("Destination state name can not be the same as STATEKIT_WILDCARD_TRANSITION_NAME."); return undefined; }
//  8     if (!__is_really_a_method(condition)) {
//            __statekit_error("Invalid value for \"condition\" in add_transition(). Should be a function."); return undefined; }
//  9     if (!__is_really_a_method(leave_func)) {
//            __statekit_error("Invalid value for \"leave_func\" in add_transition(). Should be a function."); return undefined; }
// 10     if (!__is_really_a_method(enter_func)) {
//            __statekit_error("Invalid value for \"enter_func\" in add_transition(). Should be a function."); return undefined; }
// 11     if (!is_array(source)) source = [source];
// 12     var count = array_length(source);
// 13     for (var i = 0; i < count; i++) {
// 14         var from = source[i];
// 15         if (!is_string(from) || from == "") { __statekit_trace("State name should be a non-empty string. Transition not added."); continue; }
// 16         if (from == STATEKIT_REFLEXIVE_TRANSITION_NAME) {
//                __statekit_trace("Source state name can not be the same as STATEKIT_REFLEXIVE_TRANSITION_NAME. Transition not added."); continue; }
// 17         __add_transition(transition_name, from, destination, condition, leave_func, enter_func);
// 18     }
// 19     return self;
// 20 };
TWL_SCRIPT(StateKit_add_transition)
{
    const Value name = frame.Arg(0);
    Value source = frame.Arg(1);
    const Value destination = frame.Arg(2);
    frame.Line(2);
    const Value condition = DefaultCondition(frame.Arg(3), self);
    frame.Line(3);
    const Value leaveFunc = frame.Arg(4).IsUndefined() ? Get(self, n_leave) : frame.Arg(4);
    frame.Line(4);
    const Value enterFunc = frame.Arg(5).IsUndefined() ? Get(self, n_enter) : frame.Arg(5);
    frame.Line(5);
    if (!Call(twl_Script_StateKit___assert_transition_name_valid, self, other, name)) return Undefined();
    frame.Line(6);
    if (!IsNonEmptyString(destination, self, other)) {
        ReportError(self, other, kStateNameNotANonEmptyString);
        return Undefined();
    }
    frame.Line(7);
    if (destination == STATEKIT_WILDCARD_TRANSITION_NAME) {
        ReportError(self, other, kDestinationIsTheWildcard);
        return Undefined();
    }
    const struct {
        const Value& function;
        const Value& message;
    } functions[] = {{condition, kConditionNotAFunction},
                     {leaveFunc, kTransitionLeaveNotAFunction},
                     {enterFunc, kTransitionEnterNotAFunction}};
    int line = 8;
    for (const auto& check : functions) {
        frame.Line(line++);
        if (!Call(twl_Script_StateKit___is_really_a_method, self, other, check.function)) {
            ReportError(self, other, check.message);
            return Undefined();
        }
    }
    frame.Line(11);
    if (!Call(f_is_array, self, other, source)) source = Array(source);
    frame.Line(12);
    const int32_t count = Call(f_array_length, self, other, source).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(14);
        const Value from = source.At(i);
        frame.Line(15);
        if (!IsNonEmptyString(from, self, other)) {
            ReportTrace(self, other, kSourceNotANonEmptyString);
            continue;
        }
        frame.Line(16);
        if (from == STATEKIT_REFLEXIVE_TRANSITION_NAME) {
            ReportTrace(self, other, kSourceIsTheReflexiveName);
            continue;
        }
        frame.Line(17);
        Call(twl_Script_StateKit___add_transition, self, other, name, from, destination, condition, leaveFunc,
             enterFunc);
    }
    frame.Line(19);
    return Object(self);
}

//  1 __add_transition = function(transition_name, source, destination, condition, leave_func, enter_func) {
//  2     var record = {to: destination, condition: condition, leave: leave_func, enter: enter_func};
//  3     if (source == STATEKIT_WILDCARD_TRANSITION_NAME) {
//  4         if (!variable_struct_exists(__wildTransitions, transition_name)) __wildTransitions[$ transition_name] = [];
//  5         array_push(__wildTransitions[$ transition_name], record);
//  6     } else {
//  7         if (!variable_struct_exists(__transitions, source)) __transitions[$ source] = {};
//  8         if (!variable_struct_exists(__transitions[$ source], transition_name)) __transitions[$ source][$ transition_name] = [];
//  9         array_push(__transitions[$ source][$ transition_name], record);
// 10     }
// 11     return self;
// 12 };
TWL_SCRIPT(StateKit___add_transition)
{
    const Value name = frame.Arg(0);
    const Value source = frame.Arg(1);
    frame.Line(2);
    const Value record = Struct(
        {{n_to, frame.Arg(2)}, {n_condition, frame.Arg(3)}, {n_leave, frame.Arg(4)}, {n_enter, frame.Arg(5)}});
    frame.Line(3);
    Value byName = Get(self, n___wildTransitions);
    if (source != STATEKIT_WILDCARD_TRANSITION_NAME) {
        frame.Line(7);
        const Value transitions = Get(self, n___transitions);
        if (!ExistsByName(transitions, source)) SetByName(transitions, source, Struct({}));
        byName = GetByName(transitions, source);
    }
    frame.Line(4);
    if (!ExistsByName(byName, name)) SetByName(byName, name, Array());
    frame.Line(5);
    Call(f_array_push, self, other, GetByName(byName, name), record);
    frame.Line(11);
    return Object(self);
}

// 1 add_wildcard_transition = function(transition_name, destination, condition, leave_func, enter_func) {
// 2     if (condition == undefined) condition = function() { return true; };
// 3     return add_transition(transition_name, STATEKIT_WILDCARD_TRANSITION_NAME, destination, condition, leave_func, enter_func);
// 4 };
TWL_SCRIPT(StateKit_add_wildcard_transition)
{
    frame.Line(2);
    const Value condition = DefaultCondition(frame.Arg(2), self);
    frame.Line(3);
    return Call(twl_Script_StateKit_add_transition, self, other, frame.Arg(0), STATEKIT_WILDCARD_TRANSITION_NAME,
                frame.Arg(1), condition, frame.Arg(3), frame.Arg(4));
}

// 1 add_reflexive_transition = function(transition_name, source, condition, leave_func, enter_func) {
// 2     if (condition == undefined) condition = function() { return true; };
// 3     return add_transition(transition_name, source, STATEKIT_REFLEXIVE_TRANSITION_NAME, condition, leave_func, enter_func);
// 4 };
TWL_SCRIPT(StateKit_add_reflexive_transition)
{
    frame.Line(2);
    const Value condition = DefaultCondition(frame.Arg(2), self);
    frame.Line(3);
    return Call(twl_Script_StateKit_add_transition, self, other, frame.Arg(0), frame.Arg(1),
                STATEKIT_REFLEXIVE_TRANSITION_NAME, condition, frame.Arg(3), frame.Arg(4));
}

//  1 __transition_exists = function(transition_name, source) {
//  2     if (source == STATEKIT_WILDCARD_TRANSITION_NAME) return variable_struct_exists(__wildTransitions, transition_name) ? 1 : 0;
//  3     if (variable_struct_exists(__transitions, source) && variable_struct_exists(__transitions[$ source], transition_name)) return 1;
//  4     while (variable_struct_exists(__parent, source)) {
//  5         source = __parent[$ source];
//  6         if (variable_struct_exists(__transitions, source) && variable_struct_exists(__transitions[$ source], transition_name)) return 2;
//  7     }
//  8     return 0;
//  9 };
TWL_SCRIPT(StateKit___transition_exists)
{
    const Value name = frame.Arg(0);
    Value source = frame.Arg(1);
    frame.Line(2);
    if (source == STATEKIT_WILDCARD_TRANSITION_NAME)
        return Int64(ExistsByName(Get(self, n___wildTransitions), name) ? 1 : 0);
    frame.Line(3);
    const Value transitions = Get(self, n___transitions);
    if (HasOwn(transitions, source, name)) return Int64(1);
    frame.Line(4);
    const Value parents = Get(self, n___parent);
    while (ExistsByName(parents, source)) {
        frame.Line(5);
        source = GetByName(parents, source);
        frame.Line(6);
        if (HasOwn(transitions, source, name)) return Int64(2);
    }
    frame.Line(8);
    return Int64(0);
}

// 1 transition_exists = function(transition_name, source) {
// 2     if (!is_string(transition_name)) return false;
// 3     if (!is_string(source)) return false;
// 4     if (source == STATEKIT_WILDCARD_TRANSITION_NAME) return true;
// 5     if (!__assert_transition_name_valid(transition_name, false)) return false;
// 6     return __transition_exists(transition_name, source);
// 7 };
TWL_SCRIPT(StateKit_transition_exists)
{
    const Value name = frame.Arg(0);
    const Value source = frame.Arg(1);
    frame.Line(2);
    if (!Call(f_is_string, self, other, name)) return Bool(false);
    frame.Line(3);
    if (!Call(f_is_string, self, other, source)) return Bool(false);
    frame.Line(4);
    if (source == STATEKIT_WILDCARD_TRANSITION_NAME) return Bool(true);
    frame.Line(5);
    if (!Call(twl_Script_StateKit___assert_transition_name_valid, self, other, name, Bool(false))) return Bool(false);
    frame.Line(6);
    return Call(twl_Script_StateKit___transition_exists, self, other, name, source);
}

//  1 trigger = function(transition_name, data) {
//  2     if (is_array(transition_name)) {
//  3         var count = array_length(transition_name);
//  4         for (var i = 0; i < count; i++) if (__trigger(transition_name[i], data)) return true;
//  5         return false;
//  6     }
//  7     return __trigger(transition_name, data);
//  8 };
TWL_SCRIPT(StateKit_trigger)
{
    const Value name = frame.Arg(0);
    const Value data = frame.Arg(1);
    frame.Line(2);
    if (Call(f_is_array, self, other, name)) {
        frame.Line(3);
        const int32_t count = Call(f_array_length, self, other, name).ToInt32();
        for (int32_t i = 0; i < count; ++i) {
            frame.Line(4);
            if (Call(twl_Script_StateKit___trigger, self, other, name.At(i), data)) return Bool(true);
        }
        frame.Line(5);
        return Bool(false);
    }
    frame.Line(7);
    return Call(twl_Script_StateKit___trigger, self, other, name, data);
}

//  1 __trigger = function(transition_name, data) {
//  2     if (!__assert_transition_name_valid(transition_name)) return false;
//  3     var current = __get_current_state(), source = current;
//  4     if (__transition_exists(transition_name, source) == 1
//            && __try_triggers(__transitions[$ source][$ transition_name], current, transition_name, data)) return true;
//  5     if (__transition_exists(transition_name, STATEKIT_WILDCARD_TRANSITION_NAME) == 1
//            && __try_triggers(__wildTransitions[$ transition_name], current, transition_name, data)) return true;
//  6     while (variable_struct_exists(__parent, source)) {
//  7         source = __parent[$ source];
//  8         if (__transition_exists(transition_name, source) == 1
//                && __try_triggers(__transitions[$ source][$ transition_name], current, transition_name, data)) return true;
//  9     }
// 10     return false;
// 11 };
TWL_SCRIPT(StateKit___trigger)
{
    const Value name = frame.Arg(0);
    const Value data = frame.Arg(1);
    frame.Line(2);
    if (!Call(twl_Script_StateKit___assert_transition_name_valid, self, other, name)) return Bool(false);
    frame.Line(3);
    const Value current = Call(twl_Script_StateKit___get_current_state, self, other);
    Value source = current;
    // The source's own transitions of that name fire when one of their conditions holds.
    const auto tryOwn = [&](const Value& from) {
        if (Call(twl_Script_StateKit___transition_exists, self, other, name, from) != Int64(1)) return false;
        const Value candidates = GetByName(GetByName(Get(self, n___transitions), from), name);
        return bool(Call(twl_Script_StateKit___try_triggers, self, other, candidates, current, name, data));
    };
    frame.Line(4);
    if (tryOwn(source)) return Bool(true);
    frame.Line(5);
    if (Call(twl_Script_StateKit___transition_exists, self, other, name, STATEKIT_WILDCARD_TRANSITION_NAME) ==
            Int64(1) &&
        Call(twl_Script_StateKit___try_triggers, self, other, GetByName(Get(self, n___wildTransitions), name), current,
             name, data))
        return Bool(true);
    frame.Line(6);
    const Value parents = Get(self, n___parent);
    while (ExistsByName(parents, source)) {
        frame.Line(7);
        source = GetByName(parents, source);
        frame.Line(8);
        if (tryOwn(source)) return Bool(true);
    }
    frame.Line(10);
    return Bool(false);
}

//  1 __try_triggers = function(candidates, current_state, transition_name, data) {
//  2     var count = array_length(candidates);
//  3     for (var i = 0; i < count; i++) {
//  4         var record = candidates[i];
//  5         var destination = record.to;
//  6         if (destination == STATEKIT_REFLEXIVE_TRANSITION_NAME) destination = current_state;
//  7         if (record.condition(data)) {
//  8             __change(destination, record.leave, record.enter, data);
//  9             __broadcast_event("state changed", [destination, current_state, transition_name]);
// 10             return true;
// 11         }
// 12     }
// 13     return false;
// 14 };
TWL_SCRIPT(StateKit___try_triggers)
{
    const Value candidates = frame.Arg(0);
    const Value current = frame.Arg(1);
    const Value name = frame.Arg(2);
    const Value data = frame.Arg(3);
    frame.Line(2);
    const int32_t count = Call(f_array_length, self, other, candidates).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(4);
        const Value record = candidates.At(i);
        frame.Line(5);
        Value destination = Get(record, n_to);
        frame.Line(6);
        if (destination == STATEKIT_REFLEXIVE_TRANSITION_NAME) destination = current;
        frame.Line(7);
        if (CallMember(record, n_condition, self, data)) {
            frame.Line(8);
            Call(twl_Script_StateKit___change, self, other, destination, Get(record, n_leave), Get(record, n_enter),
                 data);
            frame.Line(9);
            Call(twl_Script_StateKit___broadcast_event, self, other, kStateChanged, Array(destination, current, name));
            frame.Line(10);
            return Bool(true);
        }
    }
    frame.Line(13);
    return Bool(false);
}
