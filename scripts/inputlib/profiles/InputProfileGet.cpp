// input_profile_get: the name of the player's current profile, or undefined when it has none (not
// tested for still existing).

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_profile_get(_player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return global.__input_players[_player_index].__profile_get();
//  5 }
TWL_SCRIPT(input_profile_get)
{
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(0));
    frame.Line(4);
    return CallMember(player, n___profile_get, self);
}
