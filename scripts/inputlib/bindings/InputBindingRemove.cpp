// input_binding_remove: one slot of a player's profile emptied (an empty binding stored in it).

#include "inputlib/bindings/InputBindingChecks.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_remove(_verb, _player_index = 0, _alternate = 0, _profile_name = undefined) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     <the alternate check>
//  5     if (!input_profile_exists(_profile_name, _player_index)) __input_error("Profile name \"", _profile_name, "\" doesn't exist");
//  6     global.__input_players[_player_index].__binding_remove(_profile_name, _verb, _alternate);
//  7 }
TWL_SCRIPT(input_binding_remove)
{
    const Value verb = frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    const Value alternate = frame.Arg(2).IsUndefined() ? Real(0) : frame.Arg(2);
    const Value profileName = frame.Arg(3);
    const Value player = CheckedPlayer(frame, self, other, playerIndex);
    frame.Line(4);
    if (!CheckAlternate(self, other, alternate)) return Undefined();
    frame.Line(5);
    if (!CheckProfile(self, other, profileName, playerIndex)) return Undefined();
    frame.Line(6);
    CallMember(player, n___binding_remove, self, profileName, verb, alternate);
    return Undefined();
}
