// The guide's state machines (docs/guide/state-machines.md): a guard with a StateKit machine of
// three states. It rests until its rest is over, then patrols; a transition "alarm" takes it from
// patrolling to chasing once it has patrolled 20 steps, and chasing tires it back to rest after
// 15 steps (a change from the state's own step). Every change is logged by the machine's "state
// changed" callback, with the step it falls in and the machine's history; the game ends at step
// 100. Decisions count the guard's own steps, so the changes come in the same steps whatever the
// clock does.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_states {

TWL_NAME(ticks);
TWL_NAME(since);
TWL_NAME(fsm);
// The machine's methods the guard calls, and the members of a state.
TWL_NAME(add);
TWL_NAME(add_transition);
TWL_NAME(change);
TWL_NAME(trigger);
TWL_NAME(step);
TWL_NAME(on);
TWL_NAME(history_enable);
TWL_NAME(history_get);
TWL_NAME(get_current_state);
TWL_NAME(enter);

TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(game_end);

Value Machine(PTObjectBase* self)
{
    return Get(self, n_fsm);
}

} // namespace guide_states

using namespace guide_states;

// 1 function() { since = ticks; }    (every state's enter)
TWL_SCRIPT(guide_states_enter)
{
    frame.Line(1);
    Set(self, n_since, Get(self, n_ticks));
    return Undefined();
}

// 1 function() { if (ticks - since >= 10) fsm.change("patrol"); }
TWL_SCRIPT(guide_states_rest_step)
{
    frame.Line(1);
    if (Get(self, n_ticks) - Get(self, n_since) >= Real(10)) CallMember(Machine(self), n_change, self, "patrol"_s);
    return Undefined();
}

// 1 function() { if (ticks - since >= 15) fsm.change("rest"); }
TWL_SCRIPT(guide_states_chase_step)
{
    frame.Line(1);
    if (Get(self, n_ticks) - Get(self, n_since) >= Real(15)) CallMember(Machine(self), n_change, self, "rest"_s);
    return Undefined();
}

// 1 function() { return ticks - since >= 20; }    (the alarm's condition)
TWL_SCRIPT(guide_states_alarm)
{
    frame.Line(1);
    return Bool(Get(self, n_ticks) - Get(self, n_since) >= Real(20));
}

// 1 function(to, from, transition) {
// 2     show_debug_message("states: step " + string(ticks) + ": " + string(from) + " -> " + string(to) + " by " + (transition == undefined ? "change" : transition) + ", history " + string(fsm.history_get()));
// 3 }
TWL_SCRIPT(guide_states_changed)
{
    const Value to = frame.Arg(0), from = frame.Arg(1), transition = frame.Arg(2);
    frame.Line(2);
    Call(f_show_debug_message, self, other,
         "states: step "_s + Call(f_string, self, other, Get(self, n_ticks)) + ": "_s +
             Call(f_string, self, other, from) + " -> "_s + Call(f_string, self, other, to) + " by "_s +
             (transition.IsUndefined() ? "change"_s : transition) + ", history "_s +
             Call(f_string, self, other, CallMember(Machine(self), n_history_get, self)));
    return Undefined();
}

// 1 ticks = 0; since = 0;
// 2 fsm = new StateKit("rest");
// 3 fsm.history_enable();
// 4 fsm.add("rest", {enter: <enter>, step: <rest's step>});
// 5 fsm.add("patrol", {enter: <enter>});
// 6 fsm.add("chase", {enter: <enter>, step: <chase's step>});
// 7 fsm.add_transition("alarm", "patrol", "chase", <the alarm's condition>);
// 8 fsm.on("state changed", <the logger>);
TWL_OBJECT_EVENT(obj_states_guard, Create, 0)
{
    frame.Line(1);
    Set(self, n_ticks, Real(0));
    Set(self, n_since, Real(0));
    frame.Line(2);
    const Value machine = New(twl_Script_StateKit, self, other, "rest"_s);
    Set(self, n_fsm, machine);
    frame.Line(3);
    CallMember(machine, n_history_enable, self);
    const Value enter = Method(twl_Script_guide_states_enter, self);
    frame.Line(4);
    CallMember(machine, n_add, self, "rest"_s,
               Struct({{n_enter, enter}, {n_step, Method(twl_Script_guide_states_rest_step, self)}}));
    frame.Line(5);
    CallMember(machine, n_add, self, "patrol"_s, Struct({{n_enter, enter}}));
    frame.Line(6);
    CallMember(machine, n_add, self, "chase"_s,
               Struct({{n_enter, enter}, {n_step, Method(twl_Script_guide_states_chase_step, self)}}));
    frame.Line(7);
    CallMember(machine, n_add_transition, self, "alarm"_s, "patrol"_s, "chase"_s,
               Method(twl_Script_guide_states_alarm, self));
    frame.Line(8);
    CallMember(machine, n_on, self, "state changed"_s, Method(twl_Script_guide_states_changed, self));
}

// 1 ticks += 1;
// 2 fsm.step();
// 3 fsm.trigger("alarm");
// 4 if (ticks == 100) { show_debug_message("states: step 100 ends in " + fsm.get_current_state()); game_end(); }
TWL_OBJECT_EVENT(obj_states_guard, Step, 0)
{
    frame.Line(1);
    Set(self, n_ticks, Get(self, n_ticks) + Real(1));
    const Value machine = Machine(self);
    frame.Line(2);
    CallMember(machine, n_step, self);
    frame.Line(3);
    CallMember(machine, n_trigger, self, "alarm"_s);
    frame.Line(4);
    if (Get(self, n_ticks) == Real(100)) {
        Call(f_show_debug_message, self, other,
             "states: step 100 ends in "_s + CallMember(machine, n_get_current_state, self));
        Call(f_game_end, self, other);
    }
}
