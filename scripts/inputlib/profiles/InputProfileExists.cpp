// input_profile_exists: whether the player (or the default player, for exactly "default") has a
// profile of that name; an undefined name always exists. The binding functions check their profile
// names through it.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_profile_exists(_profile_name, _player_index = 0) {
//  2     __input_initialize();
//  3     if (_player_index == "default") return global.__input_default_player.__profile_exists(_profile_name);
//  4     __input_verify_player_index(_player_index);
//  5     return global.__input_players[_player_index].__profile_exists(_profile_name);
//  6 }
TWL_SCRIPT(input_profile_exists)
{
    const Value profileName = frame.Arg(0);
    Value playerIndex = frame.Arg(1);
    if (playerIndex.IsUndefined()) playerIndex = Real(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (QuietEqual(playerIndex, kDefaultPlayerName))
        return CallMember(GetGlobal(n___input_default_player), n___profile_exists, self, profileName);
    frame.Line(4);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(5);
    return CallMember(GetGlobal(n___input_players).At(playerIndex), n___profile_exists, self, profileName);
}
