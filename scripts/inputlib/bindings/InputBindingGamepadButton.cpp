// input_binding_gamepad_button: a new binding of a gamepad button. Where the touchpad's click is
// the select button's (os_type 14 and 22), the touchpad is bound as select.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_gamepad_button(_button) {
//  2     __input_initialize();
//  3     if (((os_type == 14) || (os_type == 22)) && (_button == gp_touchpad)) _button = gp_select;
//  4     return (new __input_class_binding()).__set_gamepad_button(_button);
//  5 }
TWL_SCRIPT(input_binding_gamepad_button)
{
    Value button = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (OsTypeIs(14, 22) && button == Real(gp_touchpad)) button = Real(gp_select);
    frame.Line(4);
    return CallMember(New(twl_Script___input_class_binding, self, other), n___set_gamepad_button, self, button);
}
