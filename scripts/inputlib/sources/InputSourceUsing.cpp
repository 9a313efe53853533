// input_source_using: whether a player listens to a source (one of the same kind and slot counts),
// or, given the gamepad sources' array, to any gamepad.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_source_using(_source, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return global.__input_players[_player_index].__source_contains(_source);
//  5 }
TWL_SCRIPT(input_source_using)
{
    const Value source = frame.Arg(0);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(1));
    frame.Line(4);
    return CallMember(player, n___source_contains, self, source);
}
