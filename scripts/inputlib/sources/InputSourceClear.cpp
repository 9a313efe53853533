// input_source_clear: a player, or every player given all, listens to no source.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_source_clear(_player_index = 0) {
//  2     __input_initialize();
//  3     if (_player_index == all) {
//  4         var _p = 0; repeat(INPUT_MAX_PLAYERS) { global.__input_players[_p].__sources_clear(); ++_p; }
//  5         return;
//  6     }
//  7     __input_verify_player_index(_player_index);
//  8     global.__input_players[_player_index].__sources_clear();
//  9 }
TWL_SCRIPT(input_source_clear)
{
    const Value playerIndex = frame.Arg(0).IsUndefined() ? Real(0) : frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (QuietEqual(playerIndex, Real(kAll))) {
        frame.Line(4);
        CallEachPlayer(self, n___sources_clear);
        frame.Line(5);
        return Undefined();
    }
    frame.Line(7);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(8);
    CallMember(GetGlobal(n___input_players).At(playerIndex), n___sources_clear, self);
    return Undefined();
}
