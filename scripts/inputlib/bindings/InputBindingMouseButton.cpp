// input_binding_mouse_button: a new binding of a mouse button; mb_none is refused.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_mouse_button(_button) {
//  2     __input_initialize();
//  3     return (new __input_class_binding()).__set_mouse_button(_button);
//  4 }
TWL_SCRIPT(input_binding_mouse_button)
{
    const Value button = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    return CallMember(New(twl_Script___input_class_binding, self, other), n___set_mouse_button, self, button);
}
