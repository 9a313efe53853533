// input_binding_get_source_type: the source that produces a binding (the keyboard-and-mouse
// source, or the array of gamepad sources); undefined, without a message, for a value that is no
// binding.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_get_source_type(_binding) {
//  2     if (!input_value_is_binding(_binding)) return undefined;
//  3     return _binding.__source_type_get(_binding);
//  4 }
TWL_SCRIPT(input_binding_get_source_type)
{
    const Value binding = frame.Arg(0);
    frame.Line(2);
    if (!Call(twl_Script_input_value_is_binding, self, other, binding)) return Undefined();
    frame.Line(3);
    return CallMember(binding, n___source_type_get, self, binding);
}
