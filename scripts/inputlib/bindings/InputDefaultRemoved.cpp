// The retired default-binding helpers (input_default_key and its seven siblings): default
// bindings are declared in the profile configuration script now, and each helper only says so.
// None of them starts the library.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

//  1 function input_default_<kind>() {
//  2     __input_error("This function has been removed\nPlease use __input_config_profiles_and_default_bindings() to set up default bindings");
//  3 }
Value Removed(Frame& frame, PTObjectBase* self, PTObjectBase* other)
{
    frame.Line(2);
    ReportError(self, other, kRemoved);
    return Undefined();
}

} // namespace

TWL_SCRIPT(input_default_key)
{
    return Removed(frame, self, other);
}

TWL_SCRIPT(input_default_gamepad_button)
{
    return Removed(frame, self, other);
}

TWL_SCRIPT(input_default_mouse_button)
{
    return Removed(frame, self, other);
}

TWL_SCRIPT(input_default_mouse_wheel_up)
{
    return Removed(frame, self, other);
}

TWL_SCRIPT(input_default_mouse_wheel_down)
{
    return Removed(frame, self, other);
}

TWL_SCRIPT(input_default_gamepad_axis)
{
    return Removed(frame, self, other);
}

TWL_SCRIPT(input_default_joycon_button)
{
    return Removed(frame, self, other);
}

TWL_SCRIPT(input_default_joycon_axis)
{
    return Removed(frame, self, other);
}
