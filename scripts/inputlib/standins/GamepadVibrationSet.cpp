// Stand-in of the gamepad's motor strengths (__vibration_set of __input_class_gamepad): kept, as
// they come, for the gamepad's tick to send.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 static __vibration_set = function(_left, _right) {
//  2     __vibration_left = _left;
//  3     __vibration_right = _right;
//  4     __vibration_received_this_frame = true;
//  5 };
TWL_SCRIPT(__input_class_gamepad___vibration_set)
{
    frame.Line(2);
    Set(self, n___vibration_left, frame.Arg(0));
    frame.Line(3);
    Set(self, n___vibration_right, frame.Arg(1));
    frame.Line(4);
    Set(self, n___vibration_received_this_frame, Bool(true));
    return Undefined();
}
