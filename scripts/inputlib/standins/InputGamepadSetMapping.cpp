// Stand-in of the gamepad's mapping builder (__input_gamepad_set_mapping) until the gamepad
// devices are built: the stand-in gamepad keeps the runner's own mapping, so there is nothing to
// build.

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 function __input_gamepad_set_mapping() {
//  2 }
TWL_SCRIPT(__input_gamepad_set_mapping)
{
    return Undefined();
}
