// input_axis_threshold_set: a player's thresholds for one gamepad axis, stored unchanged.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_axis_threshold_set(_axis, _min, _max, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return global.__input_players[_player_index].__axis_threshold_set(_axis, _min, _max);
//  5 }
TWL_SCRIPT(input_axis_threshold_set)
{
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(3));
    frame.Line(4);
    return CallMember(player, n___axis_threshold_set, self, frame.Arg(0), frame.Arg(1), frame.Arg(2));
}
