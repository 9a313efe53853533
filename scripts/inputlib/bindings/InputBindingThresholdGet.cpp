// input_binding_threshold_get: a snapshot of a binding's axis range, a new struct {mini, maxi}.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_threshold_get(_binding) {
//  2     __input_initialize();
//  3     if (!input_value_is_binding(_binding)) __input_error("Parameter is not a binding (typeof=", typeof(_binding), ")");
//  4     return _binding.__threshold_get();
//  5 }
TWL_SCRIPT(input_binding_threshold_get)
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
    return CallMember(binding, n___threshold_get, self);
}
