// input_binding_gamepad_axis: a new binding of one direction of a gamepad axis.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_gamepad_axis(_axis, _negative) {
//  2     __input_initialize();
//  3     return (new __input_class_binding()).__set_gamepad_axis(_axis, _negative);
//  4 }
TWL_SCRIPT(input_binding_gamepad_axis)
{
    const Value axis = frame.Arg(0);
    const Value negative = frame.Arg(1);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    return CallMember(New(twl_Script___input_class_binding, self, other), n___set_gamepad_axis, self, axis, negative);
}
