// Stand-in of a gamepad's motion reader (__input_class_gamepad_motion) until the haptics and
// motion are built: discovery makes one only with motion support, which needs Steam Input or a
// console, so on this runner none is made; the stand-in keeps its slot.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_class_gamepad_motion(_gamepad_index) constructor {
//  2     __gamepad_index = _gamepad_index;
//  3 }
TWL_CONSTRUCTOR(__input_class_gamepad_motion)
{
    frame.Line(2);
    Set(self, n___gamepad_index, frame.Arg(0));
    return Undefined();
}
