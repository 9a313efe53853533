// Stand-in of __input_player_apply_trigger_effects: a player's remembered left and right trigger
// effects (of every player for all) go to its gamepad again, remembering nothing, unless its
// trigger effects are paused.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_player_apply_trigger_effects(_player_index) {
//  2     if (_player_index == all) {
//  3         var _p = 0; repeat(INPUT_MAX_PLAYERS) { __input_player_apply_trigger_effects(_p); ++_p; }
//  4         return;
//  5     }
//  6     __input_verify_player_index(_player_index);
//  7     with (global.__input_players[_player_index]) {
//  8         if (__trigger_effect_paused) return;
//  9         __trigger_effect_set(gp_shoulderlb, __trigger_effect_left, false);
// 10         __trigger_effect_set(gp_shoulderrb, __trigger_effect_right, false);
// 11     }
// 12 }
TWL_SCRIPT(__input_player_apply_trigger_effects)
{
    const Value index = frame.Arg(0);
    frame.Line(2);
    if (QuietEqual(index, Real(kAll))) {
        frame.Line(3);
        const int32_t players = INPUT_MAX_PLAYERS().ToInt32();
        for (int32_t p = 0; p < players; ++p)
            Call(twl_Script___input_player_apply_trigger_effects, self, other, Real(p));
        return Undefined();
    }
    frame.Line(6);
    Call(twl_Script___input_verify_player_index, self, other, index);
    frame.Line(7);
    const Value player = GetGlobal(n___input_players).At(index);
    frame.Line(8);
    if (Get(player, n___trigger_effect_paused)) return Undefined();
    frame.Line(9);
    CallMember(player, n___trigger_effect_set, self, Real(gp_shoulderlb), Get(player, n___trigger_effect_left),
               Bool(false));
    frame.Line(10);
    CallMember(player, n___trigger_effect_set, self, Real(gp_shoulderrb), Get(player, n___trigger_effect_right),
               Bool(false));
    return Undefined();
}
