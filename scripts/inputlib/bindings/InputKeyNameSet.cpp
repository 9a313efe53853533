// __input_key_name_set: the display name of one key code, stored as text under the code's text.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_key_name_set(_key, _name) {
//  2     global.__input_key_name_dict[$ string(_key)] = string(_name);
//  3 }
TWL_SCRIPT(__input_key_name_set)
{
    const Value key = frame.Arg(0);
    const Value name = frame.Arg(1);
    frame.Line(2);
    SetByName(GetGlobal(n___input_key_name_dict), Call(f_string, self, other, key), Call(f_string, self, other, name));
    return Undefined();
}

// The file's global script: the function becomes the global of its name, bound to the global
// object.
TWL_GLOBAL_SCRIPT(__input_key_name_set)
{
    frame.Line(1);
    SetGlobal(n___input_key_name_set, Method(twl_Script___input_key_name_set, self));
    return Undefined();
}
