// input_profile_get_array: a new array of the names of the player's profiles, default and created,
// in the order variable_struct_get_names lists them.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_profile_get_array(_player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return global.__input_players[_player_index].__profile_get_array();
//  5 }
TWL_SCRIPT(input_profile_get_array)
{
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(0));
    frame.Line(4);
    return CallMember(player, n___profile_get_array, self);
}
