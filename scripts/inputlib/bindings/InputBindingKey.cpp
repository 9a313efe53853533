// input_binding_key: a new binding of a key, with the platform's key-code corrections.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_key(_key) {
//  2     __input_initialize();
//  3     return (new __input_class_binding()).__set_key(_key, false);
//  4 }
TWL_SCRIPT(input_binding_key)
{
    const Value key = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    return CallMember(New(twl_Script___input_class_binding, self, other), n___set_key, self, key, Bool(false));
}
