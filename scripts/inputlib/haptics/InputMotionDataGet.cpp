// input_motion_data_get: a player's (player 0 by default) motion data, the struct the library
// reuses for every reading (copy it to keep it), or undefined when the player's gamepad has no
// motion reader.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_motion_data_get(_player_index = 0) {
//  2     __INPUT_VERIFY_PLAYER_INDEX
//  3     return global.__input_players[_player_index].__motion_data_get();
//  4 }
TWL_SCRIPT(input_motion_data_get)
{
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(0));
    frame.Line(2);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(3);
    return CallMember(PlayerAt(playerIndex), n___motion_data_get, self);
}
