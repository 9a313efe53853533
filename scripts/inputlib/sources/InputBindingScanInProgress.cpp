// input_binding_scan_in_progress: 1 while a player's scan waits or scans, else 0, as a real.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_scan_in_progress(_player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return (global.__input_players[_player_index].__rebind_state > 0) ? 1 : 0;
//  5 }
TWL_SCRIPT(input_binding_scan_in_progress)
{
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(0));
    frame.Line(4);
    return Real(Get(player, n___rebind_state) > Real(0) ? 1 : 0);
}
