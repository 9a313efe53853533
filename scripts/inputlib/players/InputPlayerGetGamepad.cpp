// input_player_get_gamepad: the gamepad a binding names, else the first connected gamepad of the
// player's sources (-1 without one); the multidevice mode ignores the binding argument.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_player_get_gamepad(_player_index = 0, _binding = undefined) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     if (global.__input_source_mode == INPUT_SOURCE_MODE.MULTIDEVICE) _binding = undefined;
//  5     if (_binding != undefined) {
//  6         if (!input_value_is_binding(_binding)) { __input_error("Parameter is not a binding (typeof=", typeof(_binding), ")"); return undefined; }
//  7         var _gamepad = _binding.__gamepad_get();
//  8         if (_gamepad != undefined) return _gamepad;
//  9     }
// 10     return global.__input_players[_player_index].__source_get_gamepad();
// 11 }
TWL_SCRIPT(input_player_get_gamepad)
{
    Value binding = frame.Arg(1);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(0));
    frame.Line(4);
    if (QuietEqual(GetGlobal(n___input_source_mode), Int64(kSourceModeMultidevice))) binding = Undefined();
    frame.Line(5);
    if (!binding.IsUndefined()) {
        frame.Line(6);
        if (!Call(twl_Script_input_value_is_binding, self, other, binding)) {
            ReportError(self, other, kParameterNotABinding, Call(f_typeof, self, other, binding), kCloseBracket);
            return Undefined();
        }
        frame.Line(7);
        const Value gamepad = CallMember(binding, n___gamepad_get, self);
        frame.Line(8);
        if (!gamepad.IsUndefined()) return gamepad;
    }
    frame.Line(10);
    return CallMember(player, n___source_get_gamepad, self);
}
