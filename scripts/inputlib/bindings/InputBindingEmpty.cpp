// input_binding_empty: a new binding, left empty.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_empty() {
//  2     __input_initialize();
//  3     return new __input_class_binding();
//  4 }
TWL_SCRIPT(input_binding_empty)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    return New(twl_Script___input_class_binding, self, other);
}
