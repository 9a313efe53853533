// State hierarchy: a state defined as the child of another takes copies of its parent's event
// records, and its functions can run the parent's function for the running event (inherit).

#include "statekit/StateKitInternal.h"

using namespace twl;
using namespace statekit;

// A link that would close a cycle is refused, so that the upward walks of state_is, the
// transition lookup and inherit always end.
//
//  1 add_child = function(parent, child, state_struct) {
//  2     if (state_struct == undefined) state_struct = {};
//  3     if (!__assert_state_name_valid(child)) return undefined;
//  4     if (!__assert_state_name_valid(parent)) return undefined;
//  5     if (!__is_state_defined(parent)) { __statekit_error("State \"", parent, "\" is not defined."); return undefined; }
//  6     if (parent == child) { __statekit_error("Cannot set a state as a parent to itself."); return undefined; }
//  7     if (!is_struct(state_struct)) { __statekit_error("State struct should be a struct."); return undefined; }
//  8     var chain = string(child) + " -> " + string(parent), s = parent;
//  9     while (variable_struct_exists(__parent, s) && s != child) { s = __parent[$ s]; chain += " -> " + string(s); }
// 10     if (s == child) {
//            __statekit_error("Circular inheritance found. Inheritance chain: ", "(-> reads as \"inherits from\")\n", chain);
//            return undefined; }
// 11     if (__is_state_defined(child))
//            __statekit_trace("State \"", child, "\" has been defined already. The previous definition has been replaced.");
// 12     if (variable_struct_exists(__parent, child) && variable_struct_get(__parent, child) == parent)
//            __statekit_trace("State \"", child, "\" is already a child of \"", parent, "\".");
// 13     __parent[$ child] = parent;
// 14     __add(child, state_struct, true);
// 15     return self;
// 16 };
TWL_SCRIPT(StateKit_add_child)
{
    const Value parent = frame.Arg(0);
    const Value child = frame.Arg(1);
    Value stateStruct = frame.Arg(2);
    frame.Line(2);
    if (stateStruct.IsUndefined()) stateStruct = Struct({});
    frame.Line(3);
    if (!Call(twl_Script_StateKit___assert_state_name_valid, self, other, child)) return Undefined();
    frame.Line(4);
    if (!Call(twl_Script_StateKit___assert_state_name_valid, self, other, parent)) return Undefined();
    frame.Line(5);
    if (!StateDefined(self, parent)) {
        ReportError(self, other, kState, parent, kIsNotDefined);
        return Undefined();
    }
    frame.Line(6);
    if (parent == child) {
        ReportError(self, other, kParentOfItself);
        return Undefined();
    }
    frame.Line(7);
    if (!Call(f_is_struct, self, other, stateStruct)) {
        ReportError(self, other, kStateStructNotAStruct);
        return Undefined();
    }
    frame.Line(8);
    const Value parents = Get(self, n___parent);
    Value chain = Call(f_string, self, other, child) + kInheritsFrom + Call(f_string, self, other, parent);
    Value s = parent;
    frame.Line(9);
    while (ExistsByName(parents, s) && s != child) {
        s = GetByName(parents, s);
        chain += kInheritsFrom + Call(f_string, self, other, s);
    }
    frame.Line(10);
    if (s == child) {
        ReportError(self, other, kCircularInheritance, kInheritsFromNote, chain);
        return Undefined();
    }
    frame.Line(11);
    if (StateDefined(self, child))
        ReportTrace(self, other, kState, child, kDefinedAlreadyReplaced);
    frame.Line(12);
    if (ExistsByName(parents, child) && GetByName(parents, child) == parent)
        ReportTrace(self, other, kState, child, kIsAlreadyAChildOf, parent, kQuoteStop);
    frame.Line(13);
    SetByName(parents, child, parent);
    frame.Line(14);
    Call(twl_Script_StateKit___add, self, other, child, stateStruct, Bool(true));
    frame.Line(15);
    return Object(self);
}

//  1 __update_events_from_parent = function(state) {
//  2     var parent_events = variable_struct_get(__states, variable_struct_get(__parent, state));
//  3     var child_events = variable_struct_get(__states, state);
//  4     var names = variable_struct_get_names(parent_events);
//  5     var count = array_length(names);
//  6     for (var i = 0; i < count; i++) {
//  7         var record = variable_struct_get(parent_events, names[i]);
//  8         var exists = EVENT_NOT_DEFINED;
//  9         if (record.exists == EVENT_DEFINED || record.exists == EVENT_INHERITED) exists = EVENT_INHERITED;
// 10         else if (record.exists == EVENT_DEFAULT) exists = EVENT_DEFAULT;
// 11         child_events[$ names[i]] = {exists: exists, func: record.func};
// 12     }
// 13     return self;
// 14 };
TWL_SCRIPT(StateKit___update_events_from_parent)
{
    const Value state = frame.Arg(0);
    frame.Line(2);
    const Value states = Get(self, n___states);
    const Value parentEvents = GetByName(states, GetByName(Get(self, n___parent), state));
    frame.Line(3);
    const Value childEvents = GetByName(states, state);
    frame.Line(4);
    const Value names = Call(f_variable_struct_get_names, self, other, parentEvents);
    frame.Line(5);
    const int32_t count = Call(f_array_length, self, other, names).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(7);
        const Value record = GetByName(parentEvents, names.At(i));
        const Value origin = Get(record, n_exists);
        frame.Line(8);
        Value exists = Int64(EVENT_NOT_DEFINED);
        frame.Line(9);
        if (origin == Int64(EVENT_DEFINED) || origin == Int64(EVENT_INHERITED))
            exists = Int64(EVENT_INHERITED);
        else if (origin == Int64(EVENT_DEFAULT))
            exists = Int64(EVENT_DEFAULT);
        frame.Line(11);
        SetByName(childEvents, names.At(i), Struct({{n_exists, exists}, {n_func, Get(record, n_func)}}));
    }
    frame.Line(13);
    return Object(self);
}

// The state and the queue are put back however the parent's function ends, an error included.
//
//  1 inherit = function() {
//  2     var state = __history[0];
//  3     if (!variable_struct_exists(__parent, state)) { __statekit_trace("State \"", state, "\" has no parent state."); return self; }
//  4     var count = array_length(__childQueue), chain = "", i = 0;
//  5     repeat (count) { if (__childQueue[i] == state) break; i++; }
//  6     if (i < count) {
//  7         chain += string(state);
//  8         repeat (count - i - 1) { i++; chain += " -> " + string(__childQueue[i]); }
//  9         chain += " -> " + string(state);
// 10         __statekit_error("Circular inheritance found. Inheritance chain: ", "(-> reads as \"inherits from\")\n", chain);
// 11         return undefined;
// 12     }
// 13     array_push(__childQueue, state);
// 14     state = variable_struct_get(__parent, state);
// 15     __history[0] = state;
// 16     try {
// 17         __execute(__currEvent);
// 18     } finally {
// 19         if (array_length(__childQueue) > 0) __history[0] = array_pop(__childQueue);
// 20     }
// 21     return self;
// 22 };
TWL_SCRIPT(StateKit_inherit)
{
    frame.Line(2);
    Value state = Get(self, n___history, Real(0));
    frame.Line(3);
    const Value parents = Get(self, n___parent);
    if (!ExistsByName(parents, state)) {
        ReportTrace(self, other, kState, state, kHasNoParent);
        return Object(self);
    }
    frame.Line(4);
    const Value queue = Get(self, n___childQueue);
    const int32_t count = Call(f_array_length, self, other, queue).ToInt32();
    int32_t i = 0;
    frame.Line(5);
    while (i < count && queue.At(i) != state) ++i;
    frame.Line(6);
    if (i < count) {
        frame.Line(7);
        Value chain = Call(f_string, self, other, state);
        frame.Line(8);
        for (int32_t k = i + 1; k < count; ++k) chain += kInheritsFrom + Call(f_string, self, other, queue.At(k));
        frame.Line(9);
        chain += kInheritsFrom + Call(f_string, self, other, state);
        frame.Line(10);
        ReportError(self, other, kCircularInheritance, kInheritsFromNote, chain);
        frame.Line(11);
        return Undefined();
    }
    frame.Line(13);
    Call(f_array_push, self, other, queue, state);
    frame.Line(14);
    state = GetByName(parents, state);
    frame.Line(15);
    Set(self, n___history, Real(0), state);
    frame.Line(16);
    TryFinally(
        [&] {
            frame.Line(17);
            Call(twl_Script_StateKit___execute, self, other, Get(self, n___currEvent));
        },
        [&] {
            frame.Line(19);
            const Value current = Get(self, n___childQueue);
            if (Call(f_array_length, self, other, current) > Real(0))
                Set(self, n___history, Real(0), Call(f_array_pop, self, other, current));
        });
    frame.Line(21);
    return Object(self);
}
