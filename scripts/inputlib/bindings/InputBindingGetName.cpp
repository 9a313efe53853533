// input_binding_get_name: a binding's label, or "not a binding" for any other value.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_get_name(_binding) {
//  2     return input_value_is_binding(_binding) ? _binding.__label : "not a binding";
//  3 }
TWL_SCRIPT(input_binding_get_name)
{
    const Value binding = frame.Arg(0);
    frame.Line(2);
    return Call(twl_Script_input_value_is_binding, self, other, binding) ? Get(binding, n___label) : kNotABindingName;
}
