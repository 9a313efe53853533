// input_player_connected: whether the player counted as connected at its latest tick.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_player_connected(_player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return global.__input_players[_player_index].__connected;
//  5 }
TWL_SCRIPT(input_player_connected)
{
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(0));
    frame.Line(4);
    return Get(player, n___connected);
}
