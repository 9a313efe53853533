// input_vibrate_get_pause: a player's (player 0 by default) vibration pause, as it was stored.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_vibrate_get_pause(_player_index = 0) {
//  2     __INPUT_VERIFY_PLAYER_INDEX
//  3     return global.__input_players[_player_index].__vibration_paused;
//  4 }
TWL_SCRIPT(input_vibrate_get_pause)
{
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(0));
    frame.Line(2);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(3);
    return Get(PlayerAt(playerIndex), n___vibration_paused);
}
