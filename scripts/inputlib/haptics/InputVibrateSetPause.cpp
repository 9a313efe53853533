// input_vibrate_set_pause: a player's (player 0 by default; all, -3, for every player in order)
// vibration paused or resumed. The state is stored as given and read for its truth: while it is
// true the player's events that are not forced stand still where they are, add nothing to the
// mix and new ones are refused.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_vibrate_set_pause(_state, _player_index = 0) {
//  2     if (_player_index == all) {
//  3         var _i = 0; repeat(INPUT_MAX_PLAYERS) { input_vibrate_set_pause(_state, _i); ++_i; }
//  4         return;
//  5     }
//  6     __INPUT_VERIFY_PLAYER_INDEX
//  7     global.__input_players[_player_index].__vibration_paused = _state;
//  8 }
TWL_SCRIPT(input_vibrate_set_pause)
{
    const Value state = frame.Arg(0);
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(1));
    frame.Line(2);
    if (playerIndex == Real(kAll)) {
        frame.Line(3);
        const int32_t count = INPUT_MAX_PLAYERS().ToInt32();
        for (int32_t i = 0; i < count; ++i) Call(twl_Script_input_vibrate_set_pause, self, other, state, Real(i));
        return Undefined();
    }
    frame.Line(6);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(7);
    Set(PlayerAt(playerIndex), n___vibration_paused, state);
    return Undefined();
}
