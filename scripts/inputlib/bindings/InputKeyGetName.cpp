// __input_key_get_name: a key's display name, the character of its code when it has none.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_key_get_name(_key) {
//  2     if (is_string(_key)) _key = ord(string_upper(_key));
//  3     var _name = variable_struct_get(global.__input_key_name_dict, _key);
//  4     if (_name == undefined) return chr(_key);
//  5     return _name;
//  6 }
TWL_SCRIPT(__input_key_get_name)
{
    Value key = frame.Arg(0);
    frame.Line(2);
    key = KeyCodeOf(key, self, other);
    frame.Line(3);
    const Value name = GetByName(GetGlobal(n___input_key_name_dict), key);
    frame.Line(4);
    if (name.IsUndefined()) return Call(f_chr, self, other, key);
    frame.Line(5);
    return name;
}
