// The game's three utility script files: screenshake, round_func and native_cursor_extras (the
// native_cursor constructor, the native cursor family's handle). Each file's global script
// declares its function under its name as a global: an unbound method, so a call through the
// global runs on the caller's self, as a call of the script does.

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

namespace {

// A script file's declaration of its function, line 1 of its global script.
Value Declare(Frame& frame, const Name& global, CompiledFunction function)
{
    frame.Line(1);
    SetGlobal(global, Method(function));
    return Undefined();
}

} // namespace

// 1 function screenshake(_time, _magnitude, _fade) {
// 2     with (obj_camera) {
// 3         shake = true;
// 4         shake_time = _time;
// 5         shake_magnitude = _magnitude;
// 6         shake_fade = _fade;
// 7     }
// 8 }
TWL_SCRIPT(screenshake)
{
    const Value time = frame.Arg(0);
    const Value magnitude = frame.Arg(1);
    const Value fade = frame.Arg(2);
    frame.Line(2);
    With(Real(kObjCamera), self, other, [&] {
        frame.Line(3);
        Set(self, n_shake, Bool(true));
        frame.Line(4);
        Set(self, n_shake_time, time);
        frame.Line(5);
        Set(self, n_shake_magnitude, magnitude);
        frame.Line(6);
        Set(self, n_shake_fade, fade);
    });
    return Undefined();
}

// 1 screenshake = function screenshake(...)   (the file's declaration)
TWL_GLOBAL_SCRIPT(screenshake)
{
    return Declare(frame, n_screenshake, twl_Script_screenshake);
}

// 1 function round_func(_value) {
// 2     if (frac(_value) >= 0.5) _output = ceil(_value);
// 3     else _output = floor(_value);
// 4     return _output;
// 5 }
TWL_SCRIPT(round_func)
{
    const Value value = frame.Arg(0);
    frame.Line(2);
    if (Call(f_frac, self, other, value) >= Real(0.5)) {
        Set(self, n__output, Call(f_ceil, self, other, value));
    } else {
        frame.Line(3);
        Set(self, n__output, Call(f_floor, self, other, value));
    }
    frame.Line(4);
    return Get(self, n__output);
}

// 1 round_func = function round_func(...)   (the file's declaration)
TWL_GLOBAL_SCRIPT(round_func)
{
    return Declare(frame, n_round_func, twl_Script_round_func);
}

// 1 function native_cursor(_ptr) constructor {
// 2     __ptr__ = _ptr;
// 3 }
TWL_CONSTRUCTOR(native_cursor)
{
    const Value pointer = frame.Arg(0);
    frame.Line(2);
    Set(self, n___ptr__, pointer);
    return Undefined();
}

// 1 native_cursor = function native_cursor(...) constructor   (the file's declaration)
TWL_GLOBAL_SCRIPT(native_cursor_extras)
{
    return Declare(frame, n_native_cursor, twl_Script_native_cursor);
}
