// Whether Steam Input's controllers changed since the previous frame
// (__input_steam_handles_changed): another count, another handle at a position (the same handles
// in another order count), or a gamepad whose handle Steam now shows at another index. The system
// tick stores the new handles itself and then discovers every gamepad again.

#include "inputlib/gamepads/InputGamepadsInternal.h"

#include "inputlib/system/InputPlatform.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_steam_handles_changed() {
//  2     var _handles = steam_input_get_connected_controllers();
//  3     if (array_length(_handles) != array_length(global.__input_steam_handles)) return true;
//  4     for (var _i = 0; _i < array_length(_handles); _i++) if (_handles[_i] != global.__input_steam_handles[_i]) return true;
//  5     for (var _i = 0; _i < array_length(global.__input_gamepads); _i++) {
//  6         var _gamepad = global.__input_gamepads[_i];
//  7         if (!is_struct(_gamepad) || (_gamepad.__steam_handle == undefined)) continue;
//  8         if (steam_input_get_gamepad_index_for_controller(_gamepad.__steam_handle) != _gamepad.__steam_handle_index) return true;
//  9     }
// 10     return false;
// 11 }
TWL_SCRIPT(__input_steam_handles_changed)
{
    frame.Line(2);
    const Value handles = CallSteam(self, other, n_steam_input_get_connected_controllers);
    const Value stored = GetGlobal(n___input_steam_handles);
    frame.Line(3);
    const Value count = Call(f_array_length, self, other, handles);
    if (count != Call(f_array_length, self, other, stored)) return Bool(true);
    frame.Line(4);
    for (int32_t i = 0; Real(i) < count; ++i)
        if (handles.At(i) != stored.At(i)) return Bool(true);
    frame.Line(5);
    const Value gamepads = GetGlobal(n___input_gamepads);
    for (int32_t i = 0; Real(i) < Call(f_array_length, self, other, gamepads); ++i) {
        frame.Line(6);
        const Value gamepad = gamepads.At(i);
        frame.Line(7);
        if (!Call(f_is_struct, self, other, gamepad) || Get(gamepad, n___steam_handle).IsUndefined()) continue;
        frame.Line(8);
        if (CallSteam(self, other, n_steam_input_get_gamepad_index_for_controller, Get(gamepad, n___steam_handle)) !=
            Get(gamepad, n___steam_handle_index))
            return Bool(true);
    }
    frame.Line(10);
    return Bool(false);
}
