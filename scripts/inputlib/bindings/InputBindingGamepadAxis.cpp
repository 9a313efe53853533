// input_binding_gamepad_axis: a new binding of one direction of a gamepad axis. An axis that is no
// control code (a whole number of 16 bits) is refused: polling it would read nothing or raise.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_gamepad_axis(_axis, _negative) {
//  2     __input_initialize();
//  3     if (!<_axis a whole number from 0 to 65535>) { __input_error("Gamepad control must be a whole number from 0 to 65535 (was ", _axis, ")"); return undefined; }
//  4     return (new __input_class_binding()).__set_gamepad_axis(_axis, _negative);
//  5 }
TWL_SCRIPT(input_binding_gamepad_axis)
{
    const Value axis = frame.Arg(0);
    const Value negative = frame.Arg(1);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!IsWholeNumberUpTo(self, other, axis, kLastGamepadControl)) {
        ReportError(self, other, kGamepadControlMustBe, axis, kCloseBracket);
        return Undefined();
    }
    frame.Line(4);
    return CallMember(New(twl_Script___input_class_binding, self, other), n___set_gamepad_axis, self, axis, negative);
}
