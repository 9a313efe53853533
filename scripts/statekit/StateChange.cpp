// State change, history and time: change and the change itself (__change, which triggered
// transitions share), the questions about states, the current state's clock, and the history's
// switches and readers.

#include "statekit/StateKitInternal.h"

using namespace twl;
using namespace statekit;

namespace {

// The microseconds in a second, for the clock in frames.
constexpr double kMicroseconds = 1000000;

// A copy of the array, element for element.
Value CopyOfArray(const Value& array, PTObjectBase* self, PTObjectBase* other)
{
    const Value length = Call(f_array_length, self, other, array);
    const Value copy = Call(f_array_create, self, other, length);
    Call(f_array_copy, self, other, copy, Real(0), array, Real(0), length);
    return copy;
}

// What an array held before a change, for the change to put back should an error leave it: a
// short array's elements are kept as they are (a copy is made only when it is put back), any
// other value is copied as the array copy of the change's script copies it.
class SavedArray {
public:
    SavedArray(const Value& array, PTObjectBase* self, PTObjectBase* other)
    {
        const RValue* raw = array.Raw();
        const RefDynamicArrayOfRValue* items = raw->Kind() == VALUE_ARRAY ? raw->AsArray() : nullptr;
        if (items && items->m_length <= kKept) {
            m_count = items->m_length;
            for (int32_t i = 0; i < m_count; ++i) m_elements[i] = Value::CopyOf(&items->m_items[i]);
        } else {
            m_copy = CopyOfArray(array, self, other);
        }
    }

    // A new array of the elements kept, or the copy made at once.
    Value Copy() const
    {
        if (m_count < 0) return m_copy;
        RValue* pointers[kKept + 1];
        for (int32_t i = 0; i < m_count; ++i) pointers[i] = const_cast<RValue*>(m_elements[i].Raw());
        pointers[m_count] = nullptr;
        return ArrayOf(m_count, pointers);
    }

private:
    // The history holds two names while it is disabled, five at most by default.
    static constexpr int32_t kKept = 8;
    int32_t m_count = -1;
    Value m_elements[kKept];
    Value m_copy;
};

} // namespace

//  1 change = function(state, leave_func, enter_func, data) {
//  2     if (leave_func != undefined && !__is_really_a_method(leave_func)) {
//            __statekit_error("Invalid value for \"leave_func\" in change(). Should be a function."); return undefined; }
//  3     if (enter_func != undefined && !__is_really_a_method(enter_func)) {
//            __statekit_error("Invalid value for \"enter_func\" in change(). Should be a function."); return undefined; }
//  4     var previous = get_current_state();
//  5     __change(state, leave_func, enter_func, data);
//  6     __broadcast_event("state changed", [state, previous]);
//  7     return self;
//  8 };
TWL_SCRIPT(StateKit_change)
{
    const Value state = frame.Arg(0);
    const Value leaveFunc = frame.Arg(1);
    const Value enterFunc = frame.Arg(2);
    frame.Line(2);
    if (!leaveFunc.IsUndefined() && !Call(twl_Script_StateKit___is_really_a_method, self, other, leaveFunc)) {
        ReportError(self, other, kChangeLeaveNotAFunction);
        return Undefined();
    }
    frame.Line(3);
    if (!enterFunc.IsUndefined() && !Call(twl_Script_StateKit___is_really_a_method, self, other, enterFunc)) {
        ReportError(self, other, kChangeEnterNotAFunction);
        return Undefined();
    }
    frame.Line(4);
    Value previous;
    if (!CurrentStateInPlace(self, previous)) previous = Call(twl_Script_StateKit_get_current_state, self, other);
    frame.Line(5);
    Call(twl_Script_StateKit___change, self, other, state, leaveFunc, enterFunc, frame.Arg(3));
    frame.Line(6);
    // Without a callback the broadcast does nothing and cannot fail, so neither it nor its
    // argument array is made; __on_events of any other shape takes the broadcast, which decides.
    const RValue* callbacks = MemberInPlace(self, n___on_events);
    PTObjectBase* callbackStruct = callbacks ? PlainStructOf(callbacks) : nullptr;
    const RValue* callback = callbackStruct ? NamedMemberInPlace(callbackStruct, kStateChanged.Raw()) : nullptr;
    if (!callback || callback->Kind() != VALUE_UNDEFINED)
        Call(twl_Script_StateKit___broadcast_event, self, other, kStateChanged, Array(state, previous));
    frame.Line(7);
    return Object(self);
}

// The change checks its destination before anything moves when the machine's own enter is to run
// (that enter would report an undefined state only after the leave, the clock and the history).
// However it ends, leave and enter get their own methods back; when an error leaves it, every
// member the change had touched is as it was before the change, and the error goes on.
//
//  1 __change = function(state, leave_func, enter_func, data) {
//  2     if ((enter_func == undefined || enter_func == enter) && !__is_state_defined(state)) {
//            __statekit_error("State \"", state, "\" is not defined."); return undefined; }
//  3     var saved_leave = leave, saved_enter = enter;
//  4     var saved_temp = __tempEvent, saved_event = __currEvent, saved_start = __stateStartTime;
//        var saved_history = array_copy_of(__history), saved_queue = __childQueue, done = false;
//  5     try {
//  6         leave = leave_func; enter = enter_func;
//  7         if (leave == undefined) leave = saved_leave; else __tempEvent = saved_leave;
//  8         leave(data);
//  9         if (array_length(__childQueue) >= 1) { __history[0] = __childQueue[0]; __childQueue = []; }
// 10         __stateStartTime = get_timer();
// 11         __history_add(state);
// 12         if (enter == undefined) enter = saved_enter; else __tempEvent = saved_enter;
// 13         enter(data);
// 14         done = true;
// 15     } finally {
// 16         if (!done) { __tempEvent = saved_temp; __currEvent = saved_event; __stateStartTime = saved_start;
//                       __history = saved_history; __childQueue = saved_queue; }
// 17         else __tempEvent = undefined;
// 18         leave = saved_leave; enter = saved_enter;
// 19     }
// 20     return self;
// 21 };
TWL_SCRIPT(StateKit___change)
{
    const Value state = frame.Arg(0);
    const Value leaveFunc = frame.Arg(1);
    const Value enterFunc = frame.Arg(2);
    const Value data = frame.Arg(3);
    frame.Line(2);
    if ((enterFunc.IsUndefined() || enterFunc == ReadMember(self, n_enter)) && !StateDefined(self, state)) {
        ReportError(self, other, kState, state, kIsNotDefined);
        return Undefined();
    }
    frame.Line(3);
    const Value savedLeave = ReadMember(self, n_leave);
    const Value savedEnter = ReadMember(self, n_enter);
    frame.Line(4);
    const Value savedTemp = ReadMember(self, n___tempEvent);
    const Value savedEvent = ReadMember(self, n___currEvent);
    const Value savedStart = ReadMember(self, n___stateStartTime);
    const SavedArray savedHistory(ReadMember(self, n___history), self, other);
    const Value savedQueue = ReadMember(self, n___childQueue);
    bool done = false;
    frame.Line(5);
    TryFinally(
        [&] {
            frame.Line(6);
            Set(self, n_leave, leaveFunc);
            Set(self, n_enter, enterFunc);
            frame.Line(7);
            if (ReadMember(self, n_leave).IsUndefined())
                Set(self, n_leave, savedLeave);
            else
                Set(self, n___tempEvent, savedLeave);
            frame.Line(8);
            CallMethod(ReadMember(self, n_leave), self, other, data);
            frame.Line(9);
            const Value queue = ReadMember(self, n___childQueue);
            if (ArrayLength(queue, self, other) >= Real(1)) {
                Set(self, n___history, Real(0), queue.At(0));
                Set(self, n___childQueue, Array());
            }
            frame.Line(10);
            Set(self, n___stateStartTime, Call(f_get_timer, self, other));
            frame.Line(11);
            Call(twl_Script_StateKit___history_add, self, other, state);
            frame.Line(12);
            if (ReadMember(self, n_enter).IsUndefined())
                Set(self, n_enter, savedEnter);
            else
                Set(self, n___tempEvent, savedEnter);
            frame.Line(13);
            CallMethod(ReadMember(self, n_enter), self, other, data);
            frame.Line(14);
            done = true;
        },
        [&] {
            frame.Line(16);
            if (!done) {
                Set(self, n___tempEvent, savedTemp);
                Set(self, n___currEvent, savedEvent);
                Set(self, n___stateStartTime, savedStart);
                Set(self, n___history, savedHistory.Copy());
                Set(self, n___childQueue, savedQueue);
            } else {
                frame.Line(17);
                Set(self, n___tempEvent, Undefined());
            }
            frame.Line(18);
            Set(self, n_leave, savedLeave);
            Set(self, n_enter, savedEnter);
        });
    frame.Line(20);
    return Object(self);
}

// 1 get_current_state = function() {
// 2     return __get_current_state();
// 3 };
TWL_SCRIPT(StateKit_get_current_state)
{
    frame.Line(2);
    return Call(twl_Script_StateKit___get_current_state, self, other);
}

// 1 get_previous_state = function() {
// 2     return array_length(__history) > 1 ? __history[1] : undefined;
// 3 };
TWL_SCRIPT(StateKit_get_previous_state)
{
    frame.Line(2);
    const Value history = Get(self, n___history);
    return Call(f_array_length, self, other, history) > Real(1) ? history.At(1) : Undefined();
}

//  1 state_is = function(name, state) {
//  2     if (state == undefined) state = get_current_state();
//  3     if (!__assert_state_name_valid(name)) return false;
//  4     if (!__assert_state_name_valid(state)) return false;
//  5     var s = state;
//  6     while (s != undefined) {
//  7         if (s == name) return true;
//  8         s = variable_struct_exists(__parent, s) ? variable_struct_get(__parent, s) : undefined;
//  9     }
// 10     return false;
// 11 };
TWL_SCRIPT(StateKit_state_is)
{
    const Value name = frame.Arg(0);
    Value state = frame.Arg(1);
    frame.Line(2);
    if (state.IsUndefined()) state = Call(twl_Script_StateKit_get_current_state, self, other);
    frame.Line(3);
    if (!Call(twl_Script_StateKit___assert_state_name_valid, self, other, name)) return Bool(false);
    frame.Line(4);
    if (!Call(twl_Script_StateKit___assert_state_name_valid, self, other, state)) return Bool(false);
    frame.Line(5);
    const Value parents = Get(self, n___parent);
    Value s = state;
    while (!s.IsUndefined()) {
        frame.Line(7);
        if (s == name) return Bool(true);
        frame.Line(8);
        s = ExistsByName(parents, s) ? GetByName(parents, s) : Undefined();
    }
    frame.Line(10);
    return Bool(false);
}

// 1 state_exists = function(name) {
// 2     return variable_struct_exists(__states, name);
// 3 };
TWL_SCRIPT(StateKit_state_exists)
{
    frame.Line(2);
    return Bool(ExistsByName(Get(self, n___states), frame.Arg(0)));
}

// 1 get_states = function() {
// 2     return variable_struct_get_names(__states);
// 3 };
TWL_SCRIPT(StateKit_get_states)
{
    frame.Line(2);
    return Call(f_variable_struct_get_names, self, other, Get(self, n___states));
}

// 1 get_time = function(microseconds) {
// 2     if (microseconds == undefined) microseconds = true;
// 3     var elapsed = get_timer() - __stateStartTime;
// 4     return microseconds ? elapsed : elapsed * game_get_speed(0) / 1000000;
// 5 };
TWL_SCRIPT(StateKit_get_time)
{
    Value microseconds = frame.Arg(0);
    frame.Line(2);
    if (microseconds.IsUndefined()) microseconds = Bool(true);
    frame.Line(3);
    const Value elapsed = Call(f_get_timer, self, other) - Get(self, n___stateStartTime);
    frame.Line(4);
    if (microseconds) return elapsed;
    return elapsed * Call(f_game_get_speed, self, other, Real(0)) / Real(kMicroseconds);
}

// 1 set_time = function(time, microseconds) {
// 2     if (microseconds == undefined) microseconds = true;
// 3     if (!is_real(time)) { __statekit_error("Time should be a number"); return undefined; }
// 4     var offset = microseconds ? time : time / game_get_speed(0) * 1000000;
// 5     __stateStartTime = get_timer() - offset;
// 6     return self;
// 7 };
TWL_SCRIPT(StateKit_set_time)
{
    const Value time = frame.Arg(0);
    Value microseconds = frame.Arg(1);
    frame.Line(2);
    if (microseconds.IsUndefined()) microseconds = Bool(true);
    frame.Line(3);
    if (!Call(f_is_real, self, other, time)) {
        ReportError(self, other, kTimeNotANumber);
        return Undefined();
    }
    frame.Line(4);
    const Value offset = microseconds ? time
                                      : time / Call(f_game_get_speed, self, other, Real(0)) * Real(kMicroseconds);
    frame.Line(5);
    Set(self, n___stateStartTime, Call(f_get_timer, self, other) - offset);
    frame.Line(6);
    return Object(self);
}

// 1 history_enable = function() {
// 2     if (!__historyEnabled) { __historyEnabled = true; __history_fit_contents(); }
// 3     return self;
// 4 };
TWL_SCRIPT(StateKit_history_enable)
{
    frame.Line(2);
    if (!Get(self, n___historyEnabled)) {
        Set(self, n___historyEnabled, Bool(true));
        Call(twl_Script_StateKit___history_fit_contents, self, other);
    }
    frame.Line(3);
    return Object(self);
}

// 1 history_disable = function() {
// 2     if (__historyEnabled) { __historyEnabled = false; array_resize(__history, 2); }
// 3     return self;
// 4 };
TWL_SCRIPT(StateKit_history_disable)
{
    frame.Line(2);
    if (Get(self, n___historyEnabled)) {
        Set(self, n___historyEnabled, Bool(false));
        Call(f_array_resize, self, other, Get(self, n___history), Real(2));
    }
    frame.Line(3);
    return Object(self);
}

// 1 history_is_enabled = function() {
// 2     return __historyEnabled;
// 3 };
TWL_SCRIPT(StateKit_history_is_enabled)
{
    frame.Line(2);
    return Get(self, n___historyEnabled);
}

// 1 history_set_max_size = function(size) {
// 2     if (!is_real(size)) { __statekit_error("Size should be a number."); return undefined; }
// 3     if (size < 0) {
// 4         __statekit_trace("History size should non-negative. Setting the size to 0 instead of ", size, ".");
// 5         size = 0;
// 6     }
// 7     __historyMaxSize = size;
// 8     __history_fit_contents();
// 9     return self;
// 10 };
TWL_SCRIPT(StateKit_history_set_max_size)
{
    Value size = frame.Arg(0);
    frame.Line(2);
    if (!Call(f_is_real, self, other, size)) {
        ReportError(self, other, kSizeNotANumber);
        return Undefined();
    }
    frame.Line(3);
    if (size < Real(0)) {
        frame.Line(4);
        ReportTrace(self, other, kHistorySizeNegative, size, kStop);
        frame.Line(5);
        size = Real(0);
    }
    frame.Line(7);
    Set(self, n___historyMaxSize, size);
    frame.Line(8);
    Call(twl_Script_StateKit___history_fit_contents, self, other);
    frame.Line(9);
    return Object(self);
}

// 1 history_get_max_size = function() {
// 2     return __historyMaxSize;
// 3 };
TWL_SCRIPT(StateKit_history_get_max_size)
{
    frame.Line(2);
    return Get(self, n___historyMaxSize);
}

//  1 history_get = function() {
//  2     if (!__historyEnabled) { __statekit_trace("History is disabled, can not get_history()."); return []; }
//  3     if (get_previous_state() == undefined) return [__get_current_state()];
//  4     var count = min(array_length(__history), __historyMaxSize);
//  5     var result = array_create(count);
//  6     array_copy(result, 0, __history, 0, count);
//  7     result[0] = __get_current_state();
//  8     return result;
//  9 };
TWL_SCRIPT(StateKit_history_get)
{
    frame.Line(2);
    if (!Get(self, n___historyEnabled)) {
        ReportTrace(self, other, kHistoryDisabled);
        return Array();
    }
    frame.Line(3);
    if (Call(twl_Script_StateKit_get_previous_state, self, other).IsUndefined())
        return Array(Call(twl_Script_StateKit___get_current_state, self, other));
    frame.Line(4);
    const Value history = Get(self, n___history);
    const Value count = Call(f_min, self, other, Call(f_array_length, self, other, history),
                             Get(self, n___historyMaxSize));
    frame.Line(5);
    Value result = Call(f_array_create, self, other, count);
    frame.Line(6);
    Call(f_array_copy, self, other, result, Real(0), history, Real(0), count);
    frame.Line(7);
    result.SetAt(0, Call(twl_Script_StateKit___get_current_state, self, other));
    frame.Line(8);
    return result;
}
