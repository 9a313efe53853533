#pragma once
// The names the state-machine tests and their compiled test scripts use beside the library's.

#include "script/Kit.h"
#include "statekit/StateKitInternal.h"

namespace statekit_tests {

TWL_NAME(tag);       // an owner's name in the recorded lines
TWL_NAME(fsm);       // global.fsm (the machine under test) and an owner's machine
TWL_NAME(sk_target); // the state sk_change changes to
TWL_NAME(step);      // the event method of "step"
TWL_NAME(draw);
TWL_NAME(sk_weak); // a weak reference the collection tests keep in a global

TWL_FUNCTION(weak_ref_create);
TWL_FUNCTION(weak_ref_alive);
TWL_FUNCTION(variable_struct_remove);

} // namespace statekit_tests
