// input_binding_is_valid: whether one of the player's sources can produce the binding. Undefined
// is no binding (false); any other value that is none is an error.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_is_valid(_binding, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     if (_binding == undefined) return false;
//  5     if (!input_value_is_binding(_binding)) __input_error("Value provided is not a binding");
//  6     with (global.__input_players[_player_index]) return __sources_validate_binding(_binding);
//  7 }
TWL_SCRIPT(input_binding_is_valid)
{
    const Value binding = frame.Arg(0);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(1));
    frame.Line(4);
    if (binding.IsUndefined()) return Bool(false);
    frame.Line(5);
    if (!Call(twl_Script_input_value_is_binding, self, other, binding)) {
        ReportError(self, other, kValueNotABinding);
        return Undefined();
    }
    frame.Line(6);
    return CallMember(player, n___sources_validate_binding, self, binding);
}
