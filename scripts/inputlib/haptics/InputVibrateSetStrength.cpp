// input_vibrate_set_strength: the factor of a player's (player 0 by default) mixed motor levels,
// limited to 0..1, from the player's next mix on; NaN is stored as 0.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_vibrate_set_strength(_strength, _player_index = 0) {
//  2     __INPUT_VERIFY_PLAYER_INDEX
//  3     _strength = clamp(_strength, 0, 1);
//  4     if (is_nan(_strength)) _strength = 0;
//  5     global.__input_players[_player_index].__vibration_strength = _strength;
//  6 }
TWL_SCRIPT(input_vibrate_set_strength)
{
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(1));
    frame.Line(2);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(3);
    const Value strength = UnitStrength(self, other, frame.Arg(0));
    frame.Line(5);
    Set(PlayerAt(playerIndex), n___vibration_strength, strength);
    return Undefined();
}
