// Compiled test scripts written with the kit. Each function has its script source above it;
// the numbers given to frame.Line() are the lines of that source.

#include "KitScripts.h"

#include "KitNames.h"
#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/GC.h"

using namespace twl;
using namespace kit_tests;

// 3 static peek = function() { return value; };
TWL_SCRIPT(Counter_peek)
{
    frame.Line(3);
    return Get(self, n_value);
}

// 6 bump = function(by) { value += by; return value; };
TWL_SCRIPT(Counter_bump)
{
    frame.Line(6);
    Set(self, n_value, Get(self, n_value) + frame.Arg(0));
    return Get(self, n_value);
}

// 1 function Counter(start) constructor {
// 2     static made = 0;
// 3     static peek = function() { return value; };
// 4     made += 1;
// 5     value = start;
// 6     bump = function(by) { value += by; return value; };
// 7 }
TWL_CONSTRUCTOR(Counter)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n_made, Real(0));
        frame.Line(3);
        Set(statics, n_peek, Method(twl_Script_Counter_peek));
    }
    frame.Line(4);
    Set(statics, n_made, Get(statics, n_made) + Real(1));
    frame.Line(5);
    Set(self, n_value, frame.Arg(0));
    frame.Line(6);
    Set(self, n_bump, Method(twl_Script_Counter_bump, self));
    return Undefined();
}

// 1 function counters_bound_and_unbound() {
// 2     var a = new Counter(1);
// 3     var b = new Counter(10);
// 4     var bump = a.bump;
// 5     with (b) bump(5);
// 6     var peek = b.peek;
// 7     var seen = [peek(), a.peek(), b.peek()];
// 8     return [a.value, b.value, seen, a.made];
// 9 }
TWL_SCRIPT(counters_bound_and_unbound)
{
    frame.Line(2);
    const Value a = New(twl_Script_Counter, self, other, Real(1));
    frame.Line(3);
    const Value b = New(twl_Script_Counter, self, other, Real(10));
    frame.Line(4);
    const Value bump = Get(a, n_bump);
    frame.Line(5);
    With(b, self, other, [&] { CallMethod(bump, self, other, Real(5)); });
    frame.Line(6);
    const Value peek = Get(b, n_peek);
    frame.Line(7);
    const Value seen = Array(CallMethod(peek, self, other), CallMember(a, n_peek, self), CallMember(b, n_peek, self));
    frame.Line(8);
    return Array(Get(a, n_value), Get(b, n_value), seen, Get(a, n_made));
}

// 1 function visit_all(target) {
// 2     var seen = [], others = [], n = 0;
// 3     with (target) {
// 4         if (value < 0) break;
// 5         if (value == 0) continue;
// 6         seen[n] = value;
// 7         others[n] = other;
// 8         n += 1;
// 9     }
// 10    return [seen, others, self, other];
// 11 }
TWL_SCRIPT(visit_all)
{
    frame.Line(2);
    Value seen = Array();
    Value others = Array();
    Value n = Real(0);
    frame.Line(3);
    With(frame.Arg(0), self, other, [&] {
        frame.Line(4);
        if (Get(self, n_value) < Real(0)) return Break();
        frame.Line(5);
        if (Get(self, n_value) == Real(0)) return Continue();
        frame.Line(6);
        seen.SetAt(n, Get(self, n_value));
        frame.Line(7);
        others.SetAt(n, Object(other));
        frame.Line(8);
        n += Real(1);
        return Next();
    });
    frame.Line(10);
    return Array(seen, others, Object(self), Object(other));
}

// 1 function first_at_least(target, limit) {
// 2     try {
// 3         with (target) {
// 4             if (value >= limit) return value;
// 5         }
// 6     } finally {
// 7         global.cleaned = [self, other];
// 8     }
// 9     return -1;
// 10 }
TWL_SCRIPT(first_at_least)
{
    const Value target = frame.Arg(0);
    const Value limit = frame.Arg(1);
    frame.Line(2);
    if (Flow flow = TryFinally(
            [&] {
                frame.Line(3);
                return With(target, self, other, [&]() -> Flow {
                    frame.Line(4);
                    if (Get(self, n_value) >= limit) return Return(Get(self, n_value));
                    return Next();
                });
            },
            [&] {
                frame.Line(7);
                SetGlobal(n_cleaned, Array(Object(self), Object(other)));
            });
        flow.Returns())
        return flow.Result();
    frame.Line(9);
    return Real(-1);
}

// 1 function count_until_negative(target) {
// 2     var n = 0;
// 3     with (target) {
// 4         try {
// 5             if (value < 0) break;
// 6             n += 1;
// 7         } catch (e) {
// 8         }
// 9     }
// 10    return [n, self, other];
// 11 }
TWL_SCRIPT(count_until_negative)
{
    frame.Line(2);
    Value n = Real(0);
    frame.Line(3);
    With(frame.Arg(0), self, other, [&] {
        return Try(
            [&] {
                frame.Line(5);
                if (Get(self, n_value) < Real(0)) return Break();
                frame.Line(6);
                n += Real(1);
                return Next();
            },
            [&](const Value&) {});
    });
    frame.Line(10);
    return Array(n, Object(self), Object(other));
}

// 1 function with_raises(target) {
// 2     try {
// 3         with (target) raise("no lane here");
// 4     } catch (e) {
// 5     }
// 6     return [self, other];
// 7 }
TWL_SCRIPT(with_raises)
{
    frame.Line(2);
    Try(
        [&] {
            frame.Line(3);
            With(frame.Arg(0), self, other, [&] { Raise("no lane here"); });
        },
        [&](const Value&) {});
    frame.Line(6);
    return Array(Object(self), Object(other));
}

// 1 function guarded(n, how) {
// 2     var log = [];
// 3     try {
// 4         log[0] = "try";
// 5         if (how == "raise") raise("lane %d is out of range", n);
// 6         if (how == "throw") throw n;
// 7         log[1] = "done";
// 8     } catch (e) {
// 9         log[1] = how == "raise" ? e.message : e;
// 10    } finally {
// 11        log[2] = "finally";
// 12    }
// 13    return log;
// 14 }
TWL_SCRIPT(guarded)
{
    const Value n = frame.Arg(0);
    const Value how = frame.Arg(1);
    frame.Line(2);
    Value log = Array();
    Try(
        [&] {
            frame.Line(4);
            log.SetAt(0, "try"_s);
            frame.Line(5);
            if (how == "raise"_s) Raise("lane %d is out of range", n.ToInt32());
            frame.Line(6);
            if (how == "throw"_s) Throw(n);
            frame.Line(7);
            log.SetAt(1, "done"_s);
        },
        [&](const Value& e) {
            frame.Line(9);
            log.SetAt(1, how == "raise"_s ? Get(e, n_message) : e);
        },
        [&] {
            frame.Line(11);
            log.SetAt(2, "finally"_s);
        });
    frame.Line(13);
    return log;
}

// 1 function returns_from_try(n) {
// 2     try {
// 3         if (n > 0) return n * 2;
// 4         raise("lane %d is empty", n);
// 5     } catch (e) {
// 6         return e.message;
// 7     } finally {
// 8         global.cleaned = n;
// 9     }
// 10 }
TWL_SCRIPT(returns_from_try)
{
    const Value n = frame.Arg(0);
    frame.Line(2);
    Flow flow = Try(
        [&]() -> Flow {
            frame.Line(3);
            if (n > Real(0)) return Return(n * Real(2));
            frame.Line(4);
            Raise("lane %d is empty", n.ToInt32());
            return Next();
        },
        [&](const Value& e) {
            frame.Line(6);
            return Return(Get(e, n_message));
        },
        [&] {
            frame.Line(8);
            SetGlobal(n_cleaned, n);
        });
    return flow.Result();
}

// 1 function rethrows() {
// 2     try {
// 3         try { throw "inner"; }
// 4         catch (e) { throw e + "!"; }
// 5         finally { global.cleaned = true; }
// 6     } catch (e) {
// 7         return e;
// 8     }
// 9 }
TWL_SCRIPT(rethrows)
{
    frame.Line(2);
    Flow flow = Try(
        [&] {
            Try(
                [&] {
                    frame.Line(3);
                    Throw("inner"_s);
                },
                [&](const Value& e) {
                    frame.Line(4);
                    Throw(e + "!"_s);
                },
                [&] {
                    frame.Line(5);
                    SetGlobal(n_cleaned, Bool(true));
                });
        },
        [&](const Value& e) {
            frame.Line(7);
            return Return(e);
        });
    return flow.Result();
}

// 1 function finally_keeps(how) {
// 2     try {
// 3         if (how == "raise") test_push_and_raise();
// 4     } finally {
// 5         return "kept";
// 6     }
// 7 }
TWL_SCRIPT(finally_keeps)
{
    const Value how = frame.Arg(0);
    frame.Line(2);
    Flow flow = TryFinally(
        [&] {
            frame.Line(3);
            if (how == "raise"_s) Call(f_test_push_and_raise, self, other);
        },
        [&] {
            frame.Line(5);
            return Return("kept"_s);
        });
    return flow.Result();
}

// 1 function push_and_raise_caught() {
// 2     try { test_push_and_raise(); } catch (e) { return e.message; }
// 3 }
TWL_SCRIPT(push_and_raise_caught)
{
    frame.Line(2);
    Flow flow = Try([&] { Call(f_test_push_and_raise, self, other); },
                    [&](const Value& e) { return Return(Get(e, n_message)); });
    return flow.Result();
}

// 1 function make_lane(name) {
// 2     return { name: name, slots: [1, 2, 3], spare: undefined };
// 3 }
TWL_SCRIPT(make_lane)
{
    frame.Line(2);
    return Struct({{n_name, frame.Arg(0)}, {n_slots, Array(Real(1), Real(2), Real(3))}, {n_spare, Undefined()}});
}

// 1 function lane_outer(n) {
// 2     return lane_middle(n + 1);
// 3 }
TWL_SCRIPT(lane_outer)
{
    frame.Line(2);
    return Call(twl_Script_lane_middle, self, other, frame.Arg(0) + Real(1));
}

// 1 function lane_middle(n) {
// 2     var doubled = n * 2;
// 3     return lane_inner(doubled);
// 4 }
TWL_SCRIPT(lane_middle)
{
    frame.Line(2);
    const Value doubled = frame.Arg(0) * Real(2);
    frame.Line(3);
    return Call(twl_Script_lane_inner, self, other, doubled);
}

// 1 function lane_inner(n) {
// 2     if (n > 4) raise("lane %d does not exist", n);
// 3     return n;
// 4 }
TWL_SCRIPT(lane_inner)
{
    const Value n = frame.Arg(0);
    frame.Line(2);
    if (n > Real(4)) Raise("lane %d does not exist", n.ToInt32());
    frame.Line(3);
    return n;
}

// 1 function lane_width_of(width) {
// 2     return test_lane_width(width);
// 3 }
TWL_SCRIPT(lane_width_of)
{
    frame.Line(2);
    return Call(f_test_lane_width, self, other, frame.Arg(0));
}

// 1 function lane_width_kept(width) {
// 2     static kept = test_lane_width(width);
// 3     return kept + test_lane_width(width);
// 4 }
TWL_SCRIPT(lane_width_kept)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n_kept, Call(f_test_lane_width, self, other, frame.Arg(0)));
    }
    frame.Line(3);
    return Get(statics, n_kept) + Call(f_test_lane_width, self, other, frame.Arg(0));
}

// 1 function lanes_of_both(a, b) {
// 2     global.lane_factor = 10;
// 3     return lanes_total(a, b);
// 4 }
TWL_SCRIPT(lanes_of_both)
{
    frame.Line(2);
    SetGlobal(n_lane_factor, Real(10));
    frame.Line(3);
    return Call(twl_Script_lanes_total, self, other, frame.Arg(0), frame.Arg(1));
}

// 1 steps += 1;
TWL_OBJECT_EVENT(obj_lane, Step, 0)
{
    frame.Line(1);
    Set(self, n_steps, Get(self, n_steps) + Real(1));
}

// 1 with (other) {
// 2     if (value < 0) return;
// 3 }
// 4 steps += 1;
TWL_OBJECT_EVENT(obj_lane, Alarm, 0)
{
    frame.Line(1);
    if (With(Object(other), self, other, [&]() -> Flow {
            frame.Line(2);
            if (Get(self, n_value) < Real(0)) return Return();
            return Next();
        }).Returns())
        return;
    frame.Line(4);
    Set(self, n_steps, Get(self, n_steps) + Real(1));
}

// 1 global.lanes = 5;
TWL_GLOBAL_SCRIPT(lane_config)
{
    frame.Line(1);
    SetGlobal(n_lanes, Real(5));
    return Undefined();
}

TWL_BUILTIN(F_TestLaneWidth)
{
    RValue_MakeReal(result, PTGetReal(args, 0) * 2);
}

TWL_BUILTIN(F_TestPushAndRaise)
{
    PushGCParent(GlobalObject);
    PTError("test_push_and_raise() - raised with the parent pushed");
}

// What a library's constructor and methods need of the kit: method members from one table, the
// call's own arguments as an array, a call taking its arguments from an array, a member whose
// name a value holds, a body that runs under many names, and recursion without end.

// 1 function Gauge(start) constructor {
// 2     level = start;
// 3     read = function() { return level; };  fill = function(by) { ... };  drain = function(by) { ... };
// 4 }
TWL_SCRIPT(Gauge_read)
{
    frame.Line(1);
    return Get(self, n_level);
}

TWL_SCRIPT(Gauge_fill)
{
    frame.Line(1);
    Set(self, n_level, Get(self, n_level) + frame.Arg(0));
    return Object(self);
}

TWL_SCRIPT(Gauge_drain)
{
    frame.Line(1);
    Set(self, n_level, Get(self, n_level) - frame.Arg(0));
    return Object(self);
}

namespace {

const MethodMember kGaugeMethods[] = {
    {n_read, twl_Script_Gauge_read},
    {n_fill, twl_Script_Gauge_fill},
    {n_drain, twl_Script_Gauge_drain},
};

} // namespace

TWL_CONSTRUCTOR(Gauge)
{
    frame.Line(2);
    Set(self, n_level, frame.Arg(0));
    frame.Line(3);
    SetMethods(self, kGaugeMethods);
    return Undefined();
}

// 1 function arguments_of() {
// 2     var args = array_create(argument_count);
// 3     for (var i = 0; i < argument_count; i++) args[i] = argument[i];
// 4     return args;
// 5 }
TWL_SCRIPT(arguments_of)
{
    frame.Line(2);
    return frame.Arguments();
}

// 1 function apply(callee, args) { return callee(args[0], args[1], ...); }
TWL_SCRIPT(apply)
{
    frame.Line(1);
    return CallMethodApply(frame.Arg(0), self, other, frame.Arg(1));
}

// 1 function named(name) {   (a body shared by many names: its frame takes the one it runs for)
// 2     raise("named " + name);
// 3 }
TWL_SCRIPT(named)
{
    frame.NameAfter("kit_", frame.Arg(0));
    frame.Line(2);
    Raise("named %s", frame.Arg(0).ToText().c_str());
    return Undefined();
}

// 1 function recurse(n) { return recurse(n + 1); }
TWL_SCRIPT(recurse)
{
    frame.Line(1);
    return Call(twl_Script_recurse, self, other, frame.Arg(0) + Real(1));
}
