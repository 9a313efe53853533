// input_player_ghost_set: a player made a ghost (connected whatever its sources, which it gives
// up) or back; setting the state it has changes nothing.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_player_ghost_set(_state, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     with (global.__input_players[_player_index]) {
//  5         if (__ghost == _state) return;
//  6         __ghost = _state;
//  7         if (_state) input_source_clear(_player_index);
//  8     }
//  9 }
TWL_SCRIPT(input_player_ghost_set)
{
    const Value state = frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    const Value player = CheckedPlayer(frame, self, other, playerIndex);
    frame.Line(5);
    if (QuietEqual(Get(player, n___ghost), state)) return Undefined();
    frame.Line(6);
    Set(player, n___ghost, state);
    frame.Line(7);
    if (state) Call(twl_Script_input_source_clear, self, other, playerIndex);
    return Undefined();
}
