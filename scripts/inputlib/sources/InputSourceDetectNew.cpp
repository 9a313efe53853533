// input_source_detect_new: the first free source that shows fresh input: the gamepads first, from
// the highest slot down on Windows without Steam Input (and macOS, and Linux with it), from slot 0
// up otherwise; then the keyboard and the mouse. Undefined when none does.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_source_detect_new() {
//  2     var _count = array_length(global.__input_source_gamepad);
//  3     var _start = 0, _step = 1;
//  4     if ((os_type == os_macosx) || ((os_type == os_windows) && !global.__input_using_steamworks)
//  5     ||  ((os_type == os_linux) && global.__input_using_steamworks)) { _start = _count - 1; _step = -1; }
//  6     var _i = _start;
//  7     repeat(_count) {
//  8         if (input_source_detect_input(global.__input_source_gamepad[_i])) return global.__input_source_gamepad[_i];
//  9         _i += _step;
// 10     }
// 11     if (input_source_detect_input(global.__input_source_keyboard)) return global.__input_source_keyboard;
// 12     if (input_source_detect_input(global.__input_source_mouse)) return global.__input_source_mouse;
// 13     return undefined;
// 14 }
TWL_SCRIPT(input_source_detect_new)
{
    frame.Line(2);
    const Value gamepads = GetGlobal(n___input_source_gamepad);
    const int32_t count = Call(f_array_length, self, other, gamepads).ToInt32();
    frame.Line(4);
    const bool steam = bool(GetGlobal(n___input_using_steamworks));
    const bool downwards = OsTypeIs(kOsMacOs) || (OsTypeIs(kOsWindows) && !steam) || (OsTypeIs(kOsLinux) && steam);
    int32_t index = downwards ? count - 1 : 0;
    const int32_t step = downwards ? -1 : 1;
    for (int32_t n = 0; n < count; ++n, index += step) {
        frame.Line(8);
        const Value source = gamepads.At(index);
        if (Call(twl_Script_input_source_detect_input, self, other, source)) return source;
    }
    frame.Line(11);
    const Value keyboard = GetGlobal(n___input_source_keyboard);
    if (Call(twl_Script_input_source_detect_input, self, other, keyboard)) return keyboard;
    frame.Line(12);
    const Value mouse = GetGlobal(n___input_source_mouse);
    if (Call(twl_Script_input_source_detect_input, self, other, mouse)) return mouse;
    frame.Line(13);
    return Undefined();
}
