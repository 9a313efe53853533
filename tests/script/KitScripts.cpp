// Compiled test scripts written with the kit. Each function has its script source above it;
// the numbers given to frame.line() are the lines of that source.

#include "KitScripts.h"

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/GC.h"

using namespace twl;

namespace {

const Name n_made("made");
const Name n_peek("peek");
const Name n_value("value");
const Name n_bump("bump");
const Name n_message("message");
const Name n_name("name");
const Name n_slots("slots");
const Name n_spare("spare");
const Name n_cleaned("cleaned");
const Name n_steps("steps");
const Name n_lanes("lanes");

const Function f_Counter("twl_Script_Counter");
const Function f_test_lane_width("test_lane_width");
const Function f_test_push_and_raise("test_push_and_raise");

} // namespace

// 3 static peek = function() { return value; };
TWL_SCRIPT(Counter_peek)
{
    frame.line(3);
    return get(self, n_value);
}

// 6 bump = function(by) { value += by; return value; };
TWL_SCRIPT(Counter_bump)
{
    frame.line(6);
    set(self, n_value, get(self, n_value) + frame.arg(0));
    return get(self, n_value);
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
    const Value statics = frame.statics();
    if (frame.FirstRun()) {
        frame.line(2);
        set(statics, n_made, Real(0));
        frame.line(3);
        set(statics, n_peek, Method(twl_Script_Counter_peek));
    }
    frame.line(4);
    set(statics, n_made, get(statics, n_made) + Real(1));
    frame.line(5);
    set(self, n_value, frame.arg(0));
    frame.line(6);
    set(self, n_bump, Method(twl_Script_Counter_bump, self));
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
    frame.line(2);
    const Value a = New(f_Counter, self, other, Real(1));
    frame.line(3);
    const Value b = New(f_Counter, self, other, Real(10));
    frame.line(4);
    const Value bump = get(a, n_bump);
    frame.line(5);
    With(b, self, other, [&] { CallMethod(bump, self, other, Real(5)); });
    frame.line(6);
    const Value peek = get(b, n_peek);
    frame.line(7);
    const Value seen = Array({CallMethod(peek, self, other), CallMember(a, n_peek, self), CallMember(b, n_peek, self)});
    frame.line(8);
    return Array({get(a, n_value), get(b, n_value), seen, get(a, n_made)});
}

// 1 function visit_all(target) {
// 2     var seen = [], others = [], n = 0;
// 3     with (target) {
// 4         if (value < 0) break;
// 5         seen[n] = value;
// 6         others[n] = other;
// 7         n += 1;
// 8     }
// 9     return [seen, others, self];
// 10 }
TWL_SCRIPT(visit_all)
{
    frame.line(2);
    Value seen = Array({});
    Value others = Array({});
    Value n = Real(0);
    frame.line(3);
    With(frame.arg(0), self, other, [&] {
        frame.line(4);
        if (get(self, n_value) < Real(0)) return false;
        frame.line(5);
        seen.setAt(n, get(self, n_value));
        frame.line(6);
        others.setAt(n, Object(other));
        frame.line(7);
        n += Real(1);
        return true;
    });
    frame.line(9);
    return Array({seen, others, Object(self)});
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
    frame.line(2);
    Try(
        [&] {
            frame.line(3);
            With(frame.arg(0), self, other, [&] { Raise("no lane here"); });
        },
        [&](const Value&) {});
    frame.line(6);
    return Array({Object(self), Object(other)});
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
    const Value n = frame.arg(0);
    const Value how = frame.arg(1);
    frame.line(2);
    Value log = Array({});
    Try(
        [&] {
            frame.line(4);
            log.setAt(0, String("try"));
            frame.line(5);
            if (how == String("raise")) Raise("lane %d is out of range", n.ToInt32());
            frame.line(6);
            if (how == String("throw")) Throw(n);
            frame.line(7);
            log.setAt(1, String("done"));
        },
        [&](const Value& e) {
            frame.line(9);
            log.setAt(1, how == String("raise") ? get(e, n_message) : e);
        },
        [&] {
            frame.line(11);
            log.setAt(2, String("finally"));
        });
    frame.line(13);
    return log;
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
    Value caught;
    frame.line(2);
    Try(
        [&] {
            Try(
                [&] {
                    frame.line(3);
                    Throw(String("inner"));
                },
                [&](const Value& e) {
                    frame.line(4);
                    Throw(e + String("!"));
                },
                [&] {
                    frame.line(5);
                    setGlobal(n_cleaned, Bool(true));
                });
        },
        [&](const Value& e) { caught = e; });
    frame.line(7);
    return caught;
}

// 1 function make_lane(name) {
// 2     return { name: name, slots: [1, 2, 3], spare: undefined };
// 3 }
TWL_SCRIPT(make_lane)
{
    frame.line(2);
    return Struct({{n_name, frame.arg(0)},
                   {n_slots, Array({Real(1), Real(2), Real(3)})},
                   {n_spare, Undefined()}});
}

// 1 function lane_inner(n) {
// 2     if (n > 4) raise("lane %d does not exist", n);
// 3     return n;
// 4 }
TWL_SCRIPT(lane_inner)
{
    const Value n = frame.arg(0);
    frame.line(2);
    if (n > Real(4)) Raise("lane %d does not exist", n.ToInt32());
    frame.line(3);
    return n;
}

// 1 function lane_middle(n) {
// 2     var doubled = n * 2;
// 3     return lane_inner(doubled);
// 4 }
TWL_SCRIPT(lane_middle)
{
    frame.line(2);
    const Value doubled = frame.arg(0) * Real(2);
    frame.line(3);
    return Call(twl_Script_lane_inner, self, other, doubled);
}

// 1 function lane_outer(n) {
// 2     return lane_middle(n + 1);
// 3 }
TWL_SCRIPT(lane_outer)
{
    frame.line(2);
    return Call(twl_Script_lane_middle, self, other, frame.arg(0) + Real(1));
}

// 1 function lane_width_of(width) {
// 2     return test_lane_width(width);
// 3 }
TWL_SCRIPT(lane_width_of)
{
    frame.line(2);
    return Call(f_test_lane_width, self, other, frame.arg(0));
}

// 1 function push_and_raise_caught() {
// 2     try { test_push_and_raise(); } catch (e) { return e.message; }
// 3 }
TWL_SCRIPT(push_and_raise_caught)
{
    Value message;
    frame.line(2);
    Try([&] { Call(f_test_push_and_raise, self, other); }, [&](const Value& e) { message = get(e, n_message); });
    return message;
}

// 1 steps += 1;
TWL_OBJECT_EVENT(obj_lane, Step, 0)
{
    frame.line(1);
    set(self, n_steps, get(self, n_steps) + Real(1));
}

// 1 global.lanes = 5;
TWL_GLOBAL_SCRIPT(lane_config)
{
    frame.line(1);
    setGlobal(n_lanes, Real(5));
    return Undefined();
}

void F_TestLaneWidth(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue* args)
{
    RValue_MakeReal(result, PTGetReal(args, 0) * 2);
}

void F_TestPushAndRaise(RValue*, PTObjectBase*, PTObjectBase*, int, RValue*)
{
    PushGCParent(GlobalObject);
    PTError("test_push_and_raise() - raised with the parent pushed");
}
