// Stand-in of the gamepad's light-bar colour (__color_set of __input_class_gamepad): this runner's
// platform sets no light bar and Steam Input is never in use, so nothing is sent.

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 static __color_set = function(_color) {};
TWL_SCRIPT(__input_class_gamepad___color_set)
{
    return Undefined();
}
