// input_profile_auto: the automatic profile of the player's sources made current; a ghost or a
// player without sources keeps its profile.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_profile_auto(_player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     global.__input_players[_player_index].__profile_set_auto();
//  5 }
TWL_SCRIPT(input_profile_auto)
{
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(0));
    frame.Line(4);
    CallMember(player, n___profile_set_auto, self);
    return Undefined();
}
