// input_source_set: one source becomes a player's only source, taken from every other player; or,
// given all, every source goes to the one player.

#include "inputlib/InputInternal.h"
#include "inputlib/sources/InputSourceClaim.h"

using namespace twl;
using namespace inputlib;

//  1 function input_source_set(_source, _player_index = 0, _auto_profile = true) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     if (_source == all) {
//  5         input_source_clear(all);
//  6         with (global.__input_players[_player_index]) {
//  7             __source_add(global.__input_source_keyboard);
//  8             __source_add(global.__input_source_mouse);
//  9             var _g = 0; repeat(array_length(global.__input_source_gamepad)) { __source_add(global.__input_source_gamepad[_g]); ++_g; }
// 10             if (_auto_profile) __profile_set_auto();
// 11         }
// 12     } else {
// 13         <the source check: a source, and one a default profile binds something of>
// 14         __input_source_relinquish(_source);
// 15         with (global.__input_players[_player_index]) {
// 16             __sources_clear();
// 17             __source_add(_source);
// 18             if (_auto_profile) __profile_set_auto();
// 19         }
// 20     }
// 21 }
TWL_SCRIPT(input_source_set)
{
    const Value source = frame.Arg(0);
    const bool autoProfile = frame.Arg(2).IsUndefined() || bool(frame.Arg(2));
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(1));
    frame.Line(4);
    if (QuietEqual(source, Real(kAll))) {
        frame.Line(5);
        Call(twl_Script_input_source_clear, self, other, Real(kAll));
        frame.Line(7);
        CallMember(player, n___source_add, self, GetGlobal(n___input_source_keyboard));
        frame.Line(8);
        CallMember(player, n___source_add, self, GetGlobal(n___input_source_mouse));
        frame.Line(9);
        const Value gamepads = GetGlobal(n___input_source_gamepad);
        const int32_t count = Call(f_array_length, self, other, gamepads).ToInt32();
        for (int32_t g = 0; g < count; ++g) CallMember(player, n___source_add, self, gamepads.At(g));
        frame.Line(10);
        if (autoProfile) CallMember(player, n___profile_set_auto, self);
        return Undefined();
    }
    frame.Line(13);
    if (!InputSourceClaimable(self, other, source)) return Undefined();
    frame.Line(14);
    Call(twl_Script___input_source_relinquish, self, other, source);
    frame.Line(16);
    CallMember(player, n___sources_clear, self);
    frame.Line(17);
    CallMember(player, n___source_add, self, source);
    frame.Line(18);
    if (autoProfile) CallMember(player, n___profile_set_auto, self);
    return Undefined();
}
