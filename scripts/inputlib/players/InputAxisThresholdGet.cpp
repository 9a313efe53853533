// input_axis_threshold_get: a player's thresholds for one gamepad axis, the defaults stored on
// the first read.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_axis_threshold_get(_axis, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return global.__input_players[_player_index].__axis_threshold_get(_axis);
//  5 }
TWL_SCRIPT(input_axis_threshold_get)
{
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(1));
    frame.Line(4);
    return CallMember(player, n___axis_threshold_get, self, frame.Arg(0));
}
