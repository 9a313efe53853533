#pragma once
// The state-machine library's configuration: the two names that no state may take.

#include "script/Kit.h"

namespace statekit {

using namespace twl::literals;

// As a source, "from any state"; never a destination, never a state's name.
inline const twl::Value& STATEKIT_WILDCARD_TRANSITION_NAME = "*"_s;
// As a destination, "back into the state the machine is in"; never a source or a state's name.
inline const twl::Value& STATEKIT_REFLEXIVE_TRANSITION_NAME = "="_s;

} // namespace statekit
