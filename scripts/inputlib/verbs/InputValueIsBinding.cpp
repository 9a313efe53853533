// input_value_is_binding: 1 when the value is a binding, a struct made by the binding's
// constructor; 0 for anything else (a look-alike struct included). It reports nothing.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_value_is_binding(_value) {
//  2     if (!is_struct(_value)) return 0;
//  3     return (instanceof(_value) == "__input_class_binding");
//  4 }
TWL_SCRIPT(input_value_is_binding)
{
    const Value value = frame.Arg(0);
    frame.Line(2);
    if (!Call(f_is_struct, self, other, value)) return Real(0);
    frame.Line(3);
    return Real(QuietEqual(Call(f_instanceof, self, other, value), kBindingConstructor) ? 1 : 0);
}
