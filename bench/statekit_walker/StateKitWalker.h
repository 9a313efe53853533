#pragma once
// The state machine of the StateKit benchmarks, written as a game writes it: new StateKit("walk")
// with the states walk, run and rest, whose step adds one to its owner's steps and changes to the
// next state every kChangeEvery steps. The states' scripts are in StateKitWalker.cpp, which each
// program that makes walkers compiles.

#include <cstdint>

#include "script/Kit.h"

namespace walker {

constexpr int32_t kChangeEvery = 60;

TWL_NAME(fsm);
TWL_NAME(steps);
TWL_NAME(step);

// new StateKit("walk") and its three states, made by owner.
twl::Value NewWalker(PTObjectBase* owner);

} // namespace walker
