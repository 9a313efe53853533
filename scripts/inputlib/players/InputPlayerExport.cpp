// input_player_export: a player's settings record, as compact or pretty JSON text or as a struct.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_player_export(_player_index = 0, _output_string = true, _prettify = false) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return global.__input_players[_player_index].__export(_output_string, _prettify);
//  5 }
TWL_SCRIPT(input_player_export)
{
    const Value outputString = frame.Arg(1).IsUndefined() ? Bool(true) : frame.Arg(1);
    const Value prettify = frame.Arg(2).IsUndefined() ? Bool(false) : frame.Arg(2);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(0));
    frame.Line(4);
    return CallMember(player, n___export, self, outputString, prettify);
}
