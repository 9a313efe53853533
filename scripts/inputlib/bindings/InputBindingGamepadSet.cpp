// input_binding_gamepad_set: a binding tied to one connected gamepad (its slot and description);
// a slot without a connected pad leaves the binding as it was.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_gamepad_set(_binding, _gamepad) {
//  2     __input_initialize();
//  3     if (!input_value_is_binding(_binding)) __input_error("Parameter is not a binding (typeof=", typeof(_binding), ")");
//  4     _binding.__gamepad_set(_gamepad);
//  5 }
TWL_SCRIPT(input_binding_gamepad_set)
{
    const Value binding = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!Call(twl_Script_input_value_is_binding, self, other, binding)) {
        ReportError(self, other, kParameterNotABinding, Call(f_typeof, self, other, binding), kCloseBracket);
        return Undefined();
    }
    frame.Line(4);
    CallMember(binding, n___gamepad_set, self, frame.Arg(1));
    return Undefined();
}
