// input_source_add: one source joins a player's sources, taken from every other player; a source
// the player already had moves to the end of its list.

#include "inputlib/InputInternal.h"
#include "inputlib/sources/InputSourceClaim.h"

using namespace twl;
using namespace inputlib;

//  1 function input_source_add(_source, _player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     <the source check: a source, and one a default profile binds something of>
//  5     __input_source_relinquish(_source);
//  6     global.__input_players[_player_index].__source_add(_source);
//  7 }
TWL_SCRIPT(input_source_add)
{
    const Value source = frame.Arg(0);
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(1));
    frame.Line(4);
    if (!InputSourceClaimable(self, other, source)) return Undefined();
    frame.Line(5);
    Call(twl_Script___input_source_relinquish, self, other, source);
    frame.Line(6);
    CallMember(player, n___source_add, self, source);
    return Undefined();
}
