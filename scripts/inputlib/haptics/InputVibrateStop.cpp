// input_vibrate_stop: every vibration event of a player (player 0 by default) ends at once,
// forced and paused ones too; the player's next mix sends 0 to both motors. There is no form for
// every player.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_vibrate_stop(_player_index = 0) {
//  2     __INPUT_VERIFY_PLAYER_INDEX
//  3     array_resize(global.__input_players[_player_index].__vibration_event_array, 0);
//  4 }
TWL_SCRIPT(input_vibrate_stop)
{
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(0));
    frame.Line(2);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(3);
    Call(f_array_resize, self, other, Get(PlayerAt(playerIndex), n___vibration_event_array), Real(0));
    return Undefined();
}
