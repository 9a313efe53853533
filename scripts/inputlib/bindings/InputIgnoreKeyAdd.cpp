// input_ignore_key_add: a key that never counts as input for the binding scan, hot-swap, source
// detection and binding validation.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_ignore_key_add(_key) {
//  2     __input_initialize();
//  3     if (is_string(_key)) _key = ord(string_upper(_key));
//  4     if (_key == vk_anykey) __input_error("Cannot ignore vk_anykey (=", vk_anykey, ")");
//  5     if (variable_struct_exists(global.__input_ignore_key_dict, _key)) {
//  6         __input_trace("Could not ignore keycode ", _key, ", it is already ignored");
//  7     } else {
//  8         global.__input_ignore_key_dict[$ _key] = true;
//  9     }
// 10 }
TWL_SCRIPT(input_ignore_key_add)
{
    Value key = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    key = KeyCodeOf(key, self, other);
    frame.Line(4);
    if (QuietEqual(key, Real(vk_anykey))) {
        ReportError(self, other, kCannotIgnoreAnyKey, Real(vk_anykey), kCloseBracket);
        return Undefined();
    }
    frame.Line(5);
    const Value ignored = GetGlobal(n___input_ignore_key_dict);
    if (ExistsByName(ignored, key)) {
        frame.Line(6);
        ReportTrace(self, other, kCouldNotIgnore, key, kAlreadyIgnored);
    } else {
        frame.Line(8);
        SetByName(ignored, key, Bool(true));
    }
    return Undefined();
}
