// __input_player_apply_trigger_effects: a player's remembered left and right trigger effects (of
// every player for all) go to its gamepad again, remembering nothing, unless its trigger effects
// are paused. An index outside the players is reported and nothing is sent.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_player_apply_trigger_effects(_player_index) {
//  2     if (_player_index == all) {
//  3         var _p = 0; repeat(INPUT_MAX_PLAYERS) { __input_player_apply_trigger_effects(_p); ++_p; }
//  4         return;
//  5     }
//  6     if (_player_index < 0) {
//  7         __input_error("Invalid player index provided (", _player_index, ")");
//  8         return;
//  9     }
// 10     if (_player_index >= INPUT_MAX_PLAYERS) {
// 11         __input_error("Player index too large (", _player_index, " must be less than ", INPUT_MAX_PLAYERS, ")\nIncrease INPUT_MAX_PLAYERS to support more players");
// 12         return;
// 13     }
// 14     with (global.__input_players[_player_index]) {
// 15         if (__trigger_effect_paused) return;
// 16         __trigger_effect_set(gp_shoulderlb, __trigger_effect_left, false);
// 17         __trigger_effect_set(gp_shoulderrb, __trigger_effect_right, false);
// 18     }
// 19 }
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
    if (index < Real(0)) {
        frame.Line(7);
        ReportError(self, other, kInvalidPlayerIndex, index, kCloseBracket);
        return Undefined();
    }
    frame.Line(10);
    if (index >= INPUT_MAX_PLAYERS()) {
        frame.Line(11);
        ReportError(self, other, kPlayerIndexTooLarge, index, kMustBeLessThan, INPUT_MAX_PLAYERS(),
                    kIncreaseMaxPlayers);
        return Undefined();
    }
    frame.Line(14);
    const Value player = GetGlobal(n___input_players).At(index);
    frame.Line(15);
    if (Get(player, n___trigger_effect_paused)) return Undefined();
    frame.Line(16);
    CallMember(player, n___trigger_effect_set, self, Real(gp_shoulderlb), Get(player, n___trigger_effect_left),
               Bool(false));
    frame.Line(17);
    CallMember(player, n___trigger_effect_set, self, Real(gp_shoulderrb), Get(player, n___trigger_effect_right),
               Bool(false));
    return Undefined();
}
