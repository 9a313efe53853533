// input_color_get: the light colour last chosen for a player (undefined when none is); no device
// is asked.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_color_get(_player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return global.__input_players[_player_index].__color;
//  5 }
TWL_SCRIPT(input_color_get)
{
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(0));
    frame.Line(4);
    return Get(player, n___color);
}
