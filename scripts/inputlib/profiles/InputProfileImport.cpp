// input_profile_import: a profile record (JSON text or a struct) loaded into a player's profile of
// that name, created when the player lacks it; the record is checked whole before anything changes.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_profile_import(_json, _profile_name, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     global.__input_players[_player_index].__profile_import(_json, _profile_name);
//  5 }
TWL_SCRIPT(input_profile_import)
{
    const Value data = frame.Arg(0);
    const Value profileName = frame.Arg(1);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(2));
    frame.Line(4);
    CallMember(player, n___profile_import, self, data, profileName);
    return Undefined();
}
