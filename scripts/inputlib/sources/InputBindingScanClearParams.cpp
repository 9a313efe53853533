// input_binding_scan_clear_params: a player's binding scans take every input again.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_scan_clear_params(_player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     with (global.__input_players[_player_index]) {
//  5         __rebind_ignore_struct = undefined;
//  6         __rebind_allow_struct = undefined;
//  7     }
//  8 }
TWL_SCRIPT(input_binding_scan_clear_params)
{
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(0));
    frame.Line(5);
    Set(player, n___rebind_ignore_struct, Undefined());
    frame.Line(6);
    Set(player, n___rebind_allow_struct, Undefined());
    return Undefined();
}
