// input_profile_export: one profile of a player as its record, pretty or compact JSON text or a
// struct.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_profile_export(_profile_name, _player_index = 0, _output_string = true, _prettify = false) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     return global.__input_players[_player_index].__profile_export(_profile_name, _output_string, _prettify);
//  5 }
TWL_SCRIPT(input_profile_export)
{
    const Value profileName = frame.Arg(0);
    const Value outputString = frame.Arg(2).IsUndefined() ? Bool(true) : frame.Arg(2);
    const Value prettify = frame.Arg(3).IsUndefined() ? Bool(false) : frame.Arg(3);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(1));
    frame.Line(4);
    return CallMember(player, n___profile_export, self, profileName, outputString, prettify);
}
