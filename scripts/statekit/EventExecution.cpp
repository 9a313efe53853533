// Event execution: the current state's function for an event, run with the owner as self and the
// machine as other, its argument value spread into at most 16 arguments.

#include "statekit/StateKitInternal.h"

using namespace twl;
using namespace statekit;

namespace {

// The most arguments __func_exec spreads from an array.
constexpr int32_t kMaxSpreadArguments = 16;

} // namespace

// __func_exec's own link, which its frame names (its declaration below makes it).
extern LinkEntry twl_OwnLink_twl_Script_StateKit___func_exec;

//  1 __execute = function(event, state, args) {
//  2     if (state == undefined) state = __history[0];
//  3     if (!__is_state_defined(state)) { __statekit_error("State \"", state, "\" is not defined."); return undefined; }
//  4     __currEvent = event;
//  5     var func = variable_struct_get(variable_struct_get(__states, state), event).func;
//  6     with (__owner) other.__func_exec(func, args);
//  7     return self;
//  8 };
TWL_SCRIPT(StateKit___execute)
{
    const Value event = frame.Arg(0);
    Value state = frame.Arg(1);
    frame.Line(2);
    if (state.IsUndefined()) state = Get(self, n___history, Real(0));
    frame.Line(3);
    // The state's events struct is read once, for the test and for line 5: a member that holds a
    // struct exists, and writing __currEvent, a plain member, changes neither __states nor its
    // members. Where __states and the record are plain members they are read in place; anything
    // else takes the kit's reads, and only a member holding no struct is asked whether it exists.
    PTObjectBase* events = nullptr;
    if (IsString(state))
        if (const RValue* states = MemberInPlace(self, n___states))
            if (PTObjectBase* statesStruct = PlainStructOf(states))
                if (const RValue* record = NamedMemberInPlace(statesStruct, state.Raw()))
                    events = PlainStructOf(record);
    Value record = Undefined();
    if (events) {
        record = Object(events);
    } else {
        const Value states = Get(self, n___states);
        if (IsString(state)) record = GetByName(states, state);
        if (!IsStruct(record) && !(IsString(state) && ExistsByName(states, state))) {
            ReportError(self, other, kState, state, kIsNotDefined);
            return Undefined();
        }
    }
    frame.Line(4);
    Set(self, n___currEvent, event);
    frame.Line(5);
    // The event's record and its func, in place where they are plain members.
    const RValue* func = nullptr;
    if (events)
        if (const RValue* eventRecord = NamedMemberInPlace(events, event.Raw()))
            if (PTObjectBase* recordStruct = PlainStructOf(eventRecord)) func = MemberInPlace(recordStruct, n_func);
    const Value function = func ? Value::CopyOf(func) : Get(GetByName(record, event), n_func);
    frame.Line(6);
    PTObjectBase* machine = self;
    const Value owner = ReadMember(self, n___owner);
    const Value args = frame.Arg(2);
    With(owner, self, other, [&] {
        if (!args.IsUndefined()) {
            Call(twl_Script_StateKit___func_exec, machine, other, function, args);
            return;
        }
        // With no argument value __func_exec makes one call (its line 2): it runs here, inside
        // the frame that __func_exec's call would open, named, numbered and counted as that
        // call opens it, so a report from the state's function shows the same call stack.
        RValue* arguments[] = {const_cast<RValue*>(function.Raw()), const_cast<RValue*>(args.Raw()), nullptr};
        ScriptFrame innerFrame{ScriptFrameHead, "twl_Script_StateKit___func_exec", 0};
        const detail::FrameLink innerLink(innerFrame, machine);
        Frame inner(innerFrame, twl_OwnLink_twl_Script_StateKit___func_exec, 2, arguments);
        if (innerLink.Refused()) return;
        inner.Line(2);
        CallMethod(function, machine, other);
    });
    frame.Line(7);
    return Object(self);
}

//  1 __func_exec = function(func, args) {
//  2     if (args == undefined) return func();
//  3     if (!is_array(args)) return func(args);
//  4     var n = array_length(args);
//  5     if (n <= 16) return func(args[0], ..., args[n - 1]);   (one call form per count, 0 to 16)
//  6     __statekit_error("Can't use more than 16 arguments.");
//  7     return undefined;
//  8 };
TWL_SCRIPT(StateKit___func_exec)
{
    const Value func = frame.Arg(0);
    const Value args = frame.Arg(1);
    frame.Line(2);
    if (args.IsUndefined()) return CallMethod(func, self, other);
    frame.Line(3);
    if (!IsArray(args)) return CallMethod(func, self, other, args);
    frame.Line(4);
    const Value count = Call(f_array_length, self, other, args);
    frame.Line(5);
    if (count <= Real(kMaxSpreadArguments)) return CallMethodApply(func, self, other, args);
    frame.Line(6);
    ReportError(self, other, kMoreThan16Arguments);
    frame.Line(7);
    return Undefined();
}

// 1 enter = function(args) {
// 2     __execute("enter", undefined, args);
// 3     return self;
// 4 };
TWL_SCRIPT(StateKit_enter)
{
    frame.Line(2);
    Call(twl_Script_StateKit___execute, self, other, kEnter, Undefined(), frame.Arg(0));
    frame.Line(3);
    return Object(self);
}

// 1 leave = function(args) {
// 2     __execute("leave", undefined, args);
// 3     return self;
// 4 };
TWL_SCRIPT(StateKit_leave)
{
    frame.Line(2);
    Call(twl_Script_StateKit___execute, self, other, kLeave, Undefined(), frame.Arg(0));
    frame.Line(3);
    return Object(self);
}
