// input_player_import: a player's settings record (JSON text or a struct) imported whole, or not
// at all.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_player_import(_data, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return global.__input_players[_player_index].__import(_data);
//  5 }
TWL_SCRIPT(input_player_import)
{
    const Value data = frame.Arg(0);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(1));
    frame.Line(4);
    return CallMember(player, n___import, self, data);
}
