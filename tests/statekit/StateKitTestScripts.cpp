// The compiled test scripts that stand as state functions, conditions and callbacks. Each writes
// one line on the debug console (between the library's traces) naming itself, its arguments, its
// self and other, and the machine's current state and time; the tests read the lines back.

#include "StateKitTestNames.h"

using namespace twl;
using namespace statekit;
using namespace statekit_tests;

namespace {

// "fsm" for the machine under test, the tag of an owner, "?" for anything else.
Value Who(PTObjectBase* object)
{
    if (!object) return "none"_s;
    const Value value = Object(object);
    if (value == GetGlobal(n_fsm)) return "fsm"_s;
    if (ExistsByName(value, "tag"_s)) return Get(value, n_tag);
    return "?"_s;
}

// label(arguments) self=... other=... state=... time=...
void Record(const Frame& frame, const char* label, PTObjectBase* self, PTObjectBase* other)
{
    Value line = String(label) + "("_s;
    for (int i = 0; i < frame.ArgCount(); ++i) {
        if (i > 0) line += ","_s;
        line += Call(f_string, self, other, frame.Arg(i));
    }
    line += ") self="_s + Who(self) + " other="_s + Who(other);
    const Value machine = GetGlobal(n_fsm);
    line += " state="_s + Call(f_string, self, other, CallMember(machine, n_get_current_state, self));
    line += " time="_s + Call(f_string, self, other, CallMember(machine, n_get_time, self));
    ShowDebugMessage_Fast(line);
}

} // namespace

// 1 function sk_a() { record("a"); }   (and b to f the same)
TWL_SCRIPT(sk_a)
{
    frame.Line(1);
    Record(frame, "a", self, other);
    return Undefined();
}

TWL_SCRIPT(sk_b)
{
    frame.Line(1);
    Record(frame, "b", self, other);
    return Undefined();
}

TWL_SCRIPT(sk_c)
{
    frame.Line(1);
    Record(frame, "c", self, other);
    return Undefined();
}

TWL_SCRIPT(sk_d)
{
    frame.Line(1);
    Record(frame, "d", self, other);
    return Undefined();
}

// 1 function sk_true(data) { record("true"); return true; }
TWL_SCRIPT(sk_true)
{
    frame.Line(1);
    Record(frame, "true", self, other);
    return Bool(true);
}

// 1 function sk_false(data) { record("false"); return false; }
TWL_SCRIPT(sk_false)
{
    frame.Line(1);
    Record(frame, "false", self, other);
    return Bool(false);
}

// 1 function sk_raise() {
// 2     record("raise");
// 3     show_error("state function failed", true);
// 4 }
TWL_SCRIPT(sk_raise)
{
    frame.Line(2);
    Record(frame, "raise", self, other);
    frame.Line(3);
    Raise("state function failed");
    return Undefined();
}

// 1 function sk_leave_own() {
// 2     record("leave_own");
// 3     global.fsm.leave();
// 4 }
TWL_SCRIPT(sk_leave_own)
{
    frame.Line(2);
    Record(frame, "leave_own", self, other);
    frame.Line(3);
    CallMember(GetGlobal(n_fsm), n_leave, self);
    return Undefined();
}

// 1 function sk_inherit() {
// 2     record("inherit");
// 3     global.fsm.inherit();
// 4 }
TWL_SCRIPT(sk_inherit)
{
    frame.Line(2);
    Record(frame, "inherit", self, other);
    frame.Line(3);
    CallMember(GetGlobal(n_fsm), n_inherit, self);
    return Undefined();
}

// 1 function sk_change() {
// 2     record("change");
// 3     global.fsm.change(global.sk_target);
// 4 }
TWL_SCRIPT(sk_change)
{
    frame.Line(2);
    Record(frame, "change", self, other);
    frame.Line(3);
    CallMember(GetGlobal(n_fsm), n_change, self, GetGlobal(n_sk_target));
    return Undefined();
}

// 1 function sk_change_to_itself() {
// 2     global.fsm.change(global.fsm.get_current_state());
// 3 }
TWL_SCRIPT(sk_change_to_itself)
{
    frame.Line(2);
    const Value machine = GetGlobal(n_fsm);
    CallMember(machine, n_change, self, CallMember(machine, n_get_current_state, self));
    return Undefined();
}

// 1 function sk_run_own(data) {
// 2     record("run_own");
// 3     global.fsm.event_get_current_function()(data);
// 4 }
TWL_SCRIPT(sk_run_own)
{
    frame.Line(2);
    Record(frame, "run_own", self, other);
    frame.Line(3);
    CallMethod(CallMember(GetGlobal(n_fsm), n_event_get_current_function, self), self, other, frame.Arg(0));
    return Undefined();
}

// 1 function sk_peek() {
// 2     show_debug_message("peek() history=" + string(global.fsm.__history[0]) + " queue=" + string(global.fsm.__childQueue)
//           + " state=" + string(global.fsm.get_current_state()));
// 3 }
TWL_SCRIPT(sk_peek)
{
    frame.Line(2);
    const Value machine = GetGlobal(n_fsm);
    ShowDebugMessage_Fast("peek() history="_s + Call(f_string, self, other, Get(machine, n___history, Real(0))) +
                          " queue="_s + Call(f_string, self, other, Get(machine, n___childQueue)) + " state="_s +
                          Call(f_string, self, other, CallMember(machine, n_get_current_state, self)));
    return Undefined();
}

// An owner's Step event, as the game's objects write it:
// 1 fsm.step();
TWL_OBJECT_EVENT(obj_sk_owner, Step, 0)
{
    frame.Line(1);
    CallMember(Get(self, n_fsm), n_step, self);
}

// 1 function sk_record() constructor { static func = sk_b; }   (an event record whose func its
//                                                                prototype holds)
TWL_CONSTRUCTOR(sk_record)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) Set(statics, n_func, Method(twl_Script_sk_b));
    return Undefined();
}
