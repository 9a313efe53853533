// input_player_get_invalid_gamepad_bindings: the bindings of a player's profile (the active one
// when none is named) that the player's gamepads cannot produce.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_player_get_invalid_gamepad_bindings(_player_index = 0, _profile_name = undefined) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     if (!input_profile_exists(_profile_name, _player_index)) __input_error("Profile name \"", _profile_name, "\" doesn't exist");
//  5     return global.__input_players[_player_index].__get_invalid_gamepad_bindings(_profile_name);
//  6 }
TWL_SCRIPT(input_player_get_invalid_gamepad_bindings)
{
    const Value playerIndex = frame.Arg(0).IsUndefined() ? Real(0) : frame.Arg(0);
    const Value profileName = frame.Arg(1);
    const Value player = CheckedPlayer(frame, self, other, playerIndex);
    frame.Line(4);
    if (!Call(twl_Script_input_profile_exists, self, other, profileName, playerIndex)) {
        ReportError(self, other, kProfileNameQuote, profileName, kDoesntExist);
        return Undefined();
    }
    frame.Line(5);
    return CallMember(player, n___get_invalid_gamepad_bindings, self, profileName);
}
