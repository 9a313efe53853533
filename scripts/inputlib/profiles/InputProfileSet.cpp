// input_profile_set: the player's profile of that name made current (an undefined name is traced and
// changes nothing; a name the player lacks is reported).

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_profile_set(_profile_name, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     global.__input_players[_player_index].__profile_set(_profile_name);
//  5 }
TWL_SCRIPT(input_profile_set)
{
    const Value profileName = frame.Arg(0);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(1));
    frame.Line(4);
    CallMember(player, n___profile_set, self, profileName);
    return Undefined();
}
