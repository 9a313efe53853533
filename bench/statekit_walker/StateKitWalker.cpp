/*
 * Makes a three-state machine for an owner and supplies the scripts its states run: each step
 * counts on the owner and, at every kChangeEvery-th count, sends the machine on from walk to run
 * to rest and back to walk.
 */
#include "StateKitWalker.h"

using namespace twl;
using namespace walker;

namespace {

TWL_NAME(add);
TWL_NAME(change);

// steps += 1; if (steps % 60 == 0) fsm.change(next);
Value StepAndChange(PTObjectBase* self, const Value& next)
{
    const Value steps = Get(self, n_steps) + Real(1);
    Set(self, n_steps, steps);
    // Looks the machine up on the owner, so whoever calls NewWalker has to store the result in
    // n_fsm before stepping it.
    if (steps % Real(kChangeEvery) == Real(0)) CallMember(Get(self, n_fsm), n_change, self, next);
    return Undefined();
}

} // namespace

TWL_SCRIPT(bench_walk_step)
{
    return StepAndChange(self, "run"_s);
}

TWL_SCRIPT(bench_run_step)
{
    return StepAndChange(self, "rest"_s);
}

TWL_SCRIPT(bench_rest_step)
{
    return StepAndChange(self, "walk"_s);
}

Value walker::NewWalker(PTObjectBase* owner)
{
    const Value machine = New(twl_Script_StateKit, owner, nullptr, "walk"_s);
    CallMember(machine, n_add, owner, "walk"_s, Struct({{n_step, Method(twl_Script_bench_walk_step, owner)}}));
    CallMember(machine, n_add, owner, "run"_s, Struct({{n_step, Method(twl_Script_bench_run_step, owner)}}));
    CallMember(machine, n_add, owner, "rest"_s, Struct({{n_step, Method(twl_Script_bench_rest_step, owner)}}));
    return machine;
}
