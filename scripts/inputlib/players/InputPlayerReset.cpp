// input_player_reset: the player at the index (0 when left out) back to its defaults.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_player_reset(_player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     global.__input_players[_player_index].__reset();
//  5 }
TWL_SCRIPT(input_player_reset)
{
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(0));
    frame.Line(4);
    CallMember(player, n___reset, self);
    return Undefined();
}
