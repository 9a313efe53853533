// input_profile_create: a new profile of the player only, each basic verb with empty bindings; the
// current profile is kept.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_profile_create(_profile_name, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     global.__input_players[_player_index].__profile_create(_profile_name);
//  5 }
TWL_SCRIPT(input_profile_create)
{
    const Value profileName = frame.Arg(0);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(1));
    frame.Line(4);
    CallMember(player, n___profile_create, self, profileName);
    return Undefined();
}
