// input_color_reset: a player's gamepads take back their own light, and the player has no colour.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_color_reset(_player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     global.__input_players[_player_index].__color_set(undefined);
//  5 }
TWL_SCRIPT(input_color_reset)
{
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(0));
    frame.Line(4);
    CallMember(player, n___color_set, self, Undefined());
    return Undefined();
}
