// Stand-in of the Steam virtual pad's recognition (__input_gamepad_set_virtual) until the Steam
// Input handles are built: it does what the recognition does without Steamworks, which this
// runner never has: nothing.

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 function __input_gamepad_set_virtual() {
//  2 }
TWL_SCRIPT(__input_gamepad_set_virtual)
{
    return Undefined();
}
