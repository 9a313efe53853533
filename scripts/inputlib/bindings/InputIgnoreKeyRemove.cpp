// input_ignore_key_remove: takes a key out of the set of ignored keys, so that it produces input
// again.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_ignore_key_remove(_key) {
//  2     __input_initialize();
//  3     if (is_string(_key)) _key = ord(string_upper(_key));
//  4     if (variable_struct_exists(global.__input_ignore_key_dict, _key)) {
//  5         variable_struct_remove(global.__input_ignore_key_dict, _key);
//  6     } else {
//  7         __input_trace("Could not un-ignore keycode ", _key, ", it is already permitted");
//  8     }
//  9 }
TWL_SCRIPT(input_ignore_key_remove)
{
    Value key = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    key = KeyCodeOf(key, self, other);
    frame.Line(4);
    const Value ignored = GetGlobal(n___input_ignore_key_dict);
    if (ExistsByName(ignored, key)) {
        frame.Line(5);
        Call(f_variable_struct_remove, self, other, ignored, key);
    } else {
        frame.Line(7);
        ReportTrace(self, other, kCouldNotUnignore, key, kAlreadyPermitted);
    }
    return Undefined();
}

// The file's global script: the function becomes the global of its name, bound to the global
// object.
TWL_GLOBAL_SCRIPT(input_ignore_key_remove)
{
    frame.Line(1);
    SetGlobal(n_input_ignore_key_remove, Method(twl_Script_input_ignore_key_remove, self));
    return Undefined();
}
