// input_binding_threshold_set: a binding's own axis range, stored as given (an argument left out
// is undefined, and then the player's thresholds apply to the binding).

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_threshold_set(_binding, _min, _max) {
//  2     __input_initialize();
//  3     if (!input_value_is_binding(_binding)) __input_error("Parameter is not a binding (typeof=", typeof(_binding), ")");
//  4     _binding.__threshold_set(_min, _max);
//  5 }
TWL_SCRIPT(input_binding_threshold_set)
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
    CallMember(binding, n___threshold_set, self, frame.Arg(1), frame.Arg(2));
    return Undefined();
}
