// input_keyboard_check: whether a key is held, false whenever the keyboard is not allowed on the
// platform. A code that no 32-bit key code can stand for (NaN, an infinity, a number past 32
// bits) is never held and never converted: the runner's test truncates what it is given.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The codes whose truncation toward zero is a 32-bit integer lie strictly between these.
constexpr double kBelowInt32 = -2147483649.0;
constexpr double kAboveInt32 = 2147483648.0;

} // namespace

//  1 function input_keyboard_check(_key) {
//  2     __input_initialize();
//  3     if (!global.__input_keyboard_allowed) return false;
//  4     var _code = real(_key);
//  5     if (is_nan(_code) || is_infinity(_code) || (_code <= -2147483649) || (_code >= 2147483648)) return 0;
//  6     return keyboard_check(_code);
//  7 }
TWL_SCRIPT(input_keyboard_check)
{
    const Value key = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!GetGlobal(n___input_keyboard_allowed)) return Bool(false);
    frame.Line(4);
    const Value code = Call(f_real, self, other, key);
    frame.Line(5);
    if (Call(f_is_nan, self, other, code) || Call(f_is_infinity, self, other, code) || code <= Real(kBelowInt32) ||
        code >= Real(kAboveInt32))
        return Real(0);
    frame.Line(6);
    return Real(KeyboardCheck_Fast(code.ToInt32()));
}

// The file's global script: the function becomes the global of its name, bound to the global
// object.
TWL_GLOBAL_SCRIPT(input_keyboard_check)
{
    frame.Line(1);
    SetGlobal(n_input_keyboard_check, Method(twl_Script_input_keyboard_check, self));
    return Undefined();
}
