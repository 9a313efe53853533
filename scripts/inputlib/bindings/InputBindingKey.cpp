// input_binding_key: a new binding of a key, with the platform's key-code corrections. A key code
// outside the keyboard's 256 (NaN, -1, 1e20) is refused: no key would ever answer it.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_key(_key) {
//  2     __input_initialize();
//  3     var _code = is_string(_key)? ord(string_upper(_key)) : _key;
//  4     if (is_numeric(_code) && !<_code a whole number from 0 to 255>) { __input_error("Key code must be a whole number from 0 to 255 (was ", _key, ")"); return undefined; }
//  5     return (new __input_class_binding()).__set_key(_key, false);
//  6 }
TWL_SCRIPT(input_binding_key)
{
    const Value key = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    const Value code = KeyCodeOf(key, self, other);
    frame.Line(4);
    if (Call(f_is_numeric, self, other, code) && !IsWholeNumberUpTo(self, other, code, kLastKeyCode)) {
        ReportError(self, other, kKeyCodeMustBe, key, kCloseBracket);
        return Undefined();
    }
    frame.Line(5);
    return CallMember(New(twl_Script___input_class_binding, self, other), n___set_key, self, key, Bool(false));
}
