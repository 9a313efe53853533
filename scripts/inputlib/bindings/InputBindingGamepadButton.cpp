// input_binding_gamepad_button: a new binding of a gamepad button. Where the touchpad's click is
// the select button's (os_type 14 and 22), the touchpad is bound as select. A button that is no
// control code (a whole number of 16 bits) is refused: polling it would read nothing or raise.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_gamepad_button(_button) {
//  2     __input_initialize();
//  3     if (!<_button a whole number from 0 to 65535>) { __input_error("Gamepad control must be a whole number from 0 to 65535 (was ", _button, ")"); return undefined; }
//  4     if (((os_type == 14) || (os_type == 22)) && (_button == gp_touchpad)) _button = gp_select;
//  5     return (new __input_class_binding()).__set_gamepad_button(_button);
//  6 }
TWL_SCRIPT(input_binding_gamepad_button)
{
    Value button = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!IsWholeNumberUpTo(self, other, button, kLastGamepadControl)) {
        ReportError(self, other, kGamepadControlMustBe, button, kCloseBracket);
        return Undefined();
    }
    frame.Line(4);
    if (OsTypeIs(14, 22) && button == Real(gp_touchpad)) button = Real(gp_select);
    frame.Line(5);
    return CallMember(New(twl_Script___input_class_binding, self, other), n___set_gamepad_button, self, button);
}
