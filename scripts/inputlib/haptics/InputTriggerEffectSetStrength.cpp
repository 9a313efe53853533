// input_trigger_effect_set_strength: the factor a player's (player 0 by default; all, -3, for
// every player in order) trigger effects are sent with, limited to 0..1 (NaN is stored as 0). A
// new strength re-sends the player's effects at once unless it is paused; a strength equal to the
// one held, within the epsilon, sends nothing.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_trigger_effect_set_strength(_strength, _player_index = 0) {
//  2     if (_player_index == all) {
//  3         var _i = 0; repeat(INPUT_MAX_PLAYERS) { input_trigger_effect_set_strength(_strength, _i); ++_i; }
//  4         return;
//  5     }
//  6     __INPUT_VERIFY_PLAYER_INDEX
//  7     _strength = clamp(_strength, 0, 1);
//  8     if (is_nan(_strength)) _strength = 0;
//  9     with (global.__input_players[_player_index]) {
// 10         if (__trigger_effect_strength != _strength) {
// 11             __trigger_effect_strength = _strength;
// 12             __input_player_apply_trigger_effects(_player_index);
// 13         }
// 14     }
// 15 }
TWL_SCRIPT(input_trigger_effect_set_strength)
{
    const Value strength = frame.Arg(0);
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(1));
    frame.Line(2);
    if (playerIndex == Real(kAll)) {
        frame.Line(3);
        const int32_t count = INPUT_MAX_PLAYERS().ToInt32();
        for (int32_t i = 0; i < count; ++i)
            Call(twl_Script_input_trigger_effect_set_strength, self, other, strength, Real(i));
        return Undefined();
    }
    frame.Line(6);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(7);
    const Value limited = UnitStrength(self, other, strength);
    frame.Line(9);
    const Value player = PlayerAt(playerIndex);
    frame.Line(10);
    if (Get(player, n___trigger_effect_strength) != limited) {
        frame.Line(11);
        Set(player, n___trigger_effect_strength, limited);
        frame.Line(12);
        Call(twl_Script___input_player_apply_trigger_effects, self, other, playerIndex);
    }
    return Undefined();
}
