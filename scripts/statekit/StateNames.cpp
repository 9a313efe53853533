// State names, the current state and the history's storage: the checks every method makes of a
// state name, whether a state is defined, which state is current, and how a state is recorded
// in the history and the history kept within its size.

#include "statekit/StateKitInternal.h"

using namespace twl;
using namespace statekit;

// 1 __get_current_state = function() {
// 2     var current = array_length(__history) > 0 ? __history[0] : undefined;
// 3     if (array_length(__childQueue) > 0) current = __childQueue[0];
// 4     return current;
// 5 };
TWL_SCRIPT(StateKit___get_current_state)
{
    frame.Line(2);
    const Value history = ReadMember(self, n___history);
    Value current = ArrayLength(history, self, other) > Real(0) ? history.At(0) : Undefined();
    frame.Line(3);
    const Value queue = ReadMember(self, n___childQueue);
    if (ArrayLength(queue, self, other) > Real(0)) current = queue.At(0);
    frame.Line(4);
    return current;
}

bool statekit::CurrentStateInPlace(PTObjectBase* machine, Value& current)
{
    const RValue* history = MemberInPlace(machine, n___history);
    const RValue* queue = MemberInPlace(machine, n___childQueue);
    if (!history || !queue || history->Kind() != VALUE_ARRAY || !history->AsArray() || queue->Kind() != VALUE_ARRAY ||
        !queue->AsArray())
        return false;
    const RefDynamicArrayOfRValue* from = queue->AsArray()->m_length > 0 ? queue->AsArray() : history->AsArray();
    current = from->m_length > 0 ? Value::CopyOf(&from->m_items[0]) : Undefined();
    return true;
}

// 1 __is_state_defined = function(name) {
// 2     return (is_string(name) && variable_struct_exists(__states, name)) ? 1 : 0;
// 3 };
TWL_SCRIPT(StateKit___is_state_defined)
{
    const Value name = frame.Arg(0);
    frame.Line(2);
    return Real(StateDefined(self, name) ? 1 : 0);
}

bool statekit::StateDefined(PTObjectBase* machine, const Value& name)
{
    if (!IsString(name)) return false;
    // A member found in place exists; anything else is the by-name test's to decide.
    const RValue* states = MemberInPlace(machine, n___states);
    PTObjectBase* statesStruct = states ? PlainStructOf(states) : nullptr;
    if (statesStruct && NamedMemberInPlace(statesStruct, name.Raw())) return true;
    return ExistsByName(Get(machine, n___states), name);
}

// 1 __assert_state_name_valid = function(name, as_error) {
// 2     if (as_error == undefined) as_error = true;
// 3     var report = as_error ? __statekit_error : __statekit_trace;
// 4     if (!is_string(name) || name == "") {
// 5         if (report != undefined) report("State name should be a non-empty string.");
// 6         return false;
// 7     }
// 8     var count = array_length(__invalidStateNames);
// 9     for (var i = 0; i < count; i++) {
// 10        if (name == __invalidStateNames[i]) {
// 11            if (report != undefined) report("State name can not be \"", __invalidStateNames[i], "\".");
// 12            return false;
// 13        }
// 14    }
// 15    return true;
// 16 };
TWL_SCRIPT(StateKit___assert_state_name_valid)
{
    const Value name = frame.Arg(0);
    Value asError = frame.Arg(1);
    frame.Line(2);
    if (asError.IsUndefined()) asError = Bool(true);
    frame.Line(3);
    const Value report = asError ? Get(self, n___statekit_error) : Get(self, n___statekit_trace);
    frame.Line(4);
    if (!IsNonEmptyString(name, self, other)) {
        frame.Line(5);
        if (!report.IsUndefined()) CallMethod(report, self, other, kStateNameNotANonEmptyString);
        frame.Line(6);
        return Bool(false);
    }
    frame.Line(8);
    const Value invalid = Get(self, n___invalidStateNames);
    const int32_t count = Call(f_array_length, self, other, invalid).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(10);
        if (name == invalid.At(i)) {
            frame.Line(11);
            if (!report.IsUndefined()) CallMethod(report, self, other, kStateNameCanNotBe, invalid.At(i), kQuoteStop);
            frame.Line(12);
            return Bool(false);
        }
    }
    frame.Line(15);
    return Bool(true);
}

// 1 __history_add = function(state) {
// 2     if (__historyEnabled) {
// 3         if (__history[1] == undefined) {
// 4             __history[1] = __history[0];
// 5             __history[0] = state;
// 6         } else {
// 7             array_insert(__history, 0, state);
// 8             __history_fit_contents();
// 9         }
// 10    } else {
// 11        __history[1] = __history[0];
// 12        __history[0] = state;
// 13    }
// 14    return self;
// 15 };
TWL_SCRIPT(StateKit___history_add)
{
    const Value state = frame.Arg(0);
    frame.Line(2);
    if (ReadMember(self, n___historyEnabled)) {
        frame.Line(3);
        if (Get(self, n___history, Real(1)).IsUndefined()) {
            frame.Line(4);
            Set(self, n___history, Real(1), Get(self, n___history, Real(0)));
            frame.Line(5);
            Set(self, n___history, Real(0), state);
        } else {
            frame.Line(7);
            Call(f_array_insert, self, other, Get(self, n___history), Real(0), state);
            frame.Line(8);
            Call(twl_Script_StateKit___history_fit_contents, self, other);
        }
    } else {
        frame.Line(11);
        Set(self, n___history, Real(1), Get(self, n___history, Real(0)));
        frame.Line(12);
        Set(self, n___history, Real(0), state);
    }
    frame.Line(14);
    return Object(self);
}

// 1 __history_fit_contents = function() {
// 2     array_resize(__history, max(2, min(__historyMaxSize, array_length(__history))));
// 3     return self;
// 4 };
TWL_SCRIPT(StateKit___history_fit_contents)
{
    frame.Line(2);
    const Value history = Get(self, n___history);
    const Value size = Call(
        f_max, self, other, Real(2),
        Call(f_min, self, other, Get(self, n___historyMaxSize), Call(f_array_length, self, other, history)));
    Call(f_array_resize, self, other, history, size);
    frame.Line(3);
    return Object(self);
}
