// Stand-in of the databases' text test: whether any of the pieces, in its text form, occurs in the
// text.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_string_contains(_string) {
//  2     var _i = 1;
//  3     repeat(argument_count - 1) { if (string_pos(string(argument[_i]), _string) > 0) return true; ++_i; }
//  4     return false;
//  5 }
TWL_SCRIPT(__input_string_contains)
{
    const Value text = frame.Arg(0);
    frame.Line(3);
    for (int i = 1; i < frame.ArgCount(); ++i)
        if (Call(f_string_pos, self, other, Call(f_string, self, other, frame.Arg(i)), text) > Real(0))
            return Bool(true);
    frame.Line(4);
    return Bool(false);
}
