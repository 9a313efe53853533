// input_binding_mouse_wheel_up: a new binding of the mouse wheel moving up.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_mouse_wheel_up() {
//  2     __input_initialize();
//  3     return (new __input_class_binding()).__set_mouse_wheel_up();
//  4 }
TWL_SCRIPT(input_binding_mouse_wheel_up)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    return CallMember(New(twl_Script___input_class_binding, self, other), n___set_mouse_wheel_up, self);
}
