// input_source_share: one source becomes the only source of each player in a list, so that they
// all listen to it at once; every other player loses it.
//
// The list is checked whole before anything moves: a list that is no array, or an index in it
// that fails the player check, is reported with every player's sources as they were.

#include "inputlib/InputInternal.h"
#include "inputlib/sources/InputSourceClaim.h"

using namespace twl;
using namespace inputlib;

//  1 function input_source_share(_source, _player_array, _auto_profile = true) {
//  2     __input_initialize();
//  3     <the source check: a source, and one a default profile binds something of>
//  4     if (!is_array(_player_array)) __input_error("Invalid player list provided (typeof=", typeof(_player_array), ")");
//  5     var _count = array_length(_player_array);
//  6     var _i = 0; repeat(_count) { __input_verify_player_index(_player_array[_i]); ++_i; }
//  7     __input_source_relinquish(_source);
//  8     _i = 0;
//  9     repeat(_count) {
// 10         with (global.__input_players[_player_array[_i]]) {
// 11             __sources_clear();
// 12             __source_add(_source);
// 13             if (_auto_profile) __profile_set_auto();
// 14         }
// 15         ++_i;
// 16     }
// 17 }
TWL_SCRIPT(input_source_share)
{
    const Value source = frame.Arg(0);
    const Value list = frame.Arg(1);
    const bool autoProfile = frame.Arg(2).IsUndefined() || bool(frame.Arg(2));
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!InputSourceClaimable(self, other, source)) return Undefined();
    frame.Line(4);
    if (!Call(f_is_array, self, other, list)) {
        ReportError(self, other, kInvalidPlayerList, Call(f_typeof, self, other, list), kCloseBracket);
        return Undefined();
    }
    frame.Line(5);
    const int32_t count = Call(f_array_length, self, other, list).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(6);
        Call(twl_Script___input_verify_player_index, self, other, list.At(i));
    }
    frame.Line(7);
    Call(twl_Script___input_source_relinquish, self, other, source);
    const Value players = GetGlobal(n___input_players);
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(10);
        const Value player = players.At(list.At(i));
        frame.Line(11);
        CallMember(player, n___sources_clear, self);
        frame.Line(12);
        CallMember(player, n___source_add, self, source);
        frame.Line(13);
        if (autoProfile) CallMember(player, n___profile_set_auto, self);
    }
    return Undefined();
}
