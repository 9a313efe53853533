// input_gyro_enabled_get: whether gyro aiming is on for a player (player 0 by default), as it was
// stored.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gyro_enabled_get(_player_index = 0) {
//  2     __INPUT_VERIFY_PLAYER_INDEX
//  3     return global.__input_players[_player_index].__gyro_enabled;
//  4 }
TWL_SCRIPT(input_gyro_enabled_get)
{
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(0));
    frame.Line(2);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(3);
    return Get(PlayerAt(playerIndex), n___gyro_enabled);
}
