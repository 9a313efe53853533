// Whether a text holds any of several substrings (__input_string_contains), each in its text form.

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_string_contains(_string) {
//  2     var _i = 1;
//  3     repeat(argument_count - 1) {
//  4         if (string_pos(string(argument[_i]), _string) > 0) return true;
//  5         ++_i;
//  6     }
//  7     return false;
//  8 }
TWL_SCRIPT(__input_string_contains)
{
    const Value text = frame.Arg(0);
    frame.Line(3);
    for (int i = 1; i < frame.ArgCount(); ++i) {
        frame.Line(4);
        if (Call(f_string_pos, self, other, Call(f_string, self, other, frame.Arg(i)), text) > Real(0))
            return Bool(true);
    }
    frame.Line(7);
    return Bool(false);
}
