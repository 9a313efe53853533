// input_gyro_enabled_set: gyro aiming switched on or off for a player (player 0 by default); the
// state is stored as given, and a true one measures the extent the gyro moves the cursor over.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gyro_enabled_set(_state, _player_index = 0) {
//  2     __INPUT_VERIFY_PLAYER_INDEX
//  3     global.__input_players[_player_index].__gyro_enabled_set(_state);
//  4 }
TWL_SCRIPT(input_gyro_enabled_set)
{
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(1));
    frame.Line(2);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(3);
    CallMember(PlayerAt(playerIndex), n___gyro_enabled_set, self, frame.Arg(0));
    return Undefined();
}
