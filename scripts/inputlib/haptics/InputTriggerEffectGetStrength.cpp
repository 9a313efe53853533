// input_trigger_effect_get_strength: the factor a player's (player 0 by default) trigger effects
// are sent with, as it was stored.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_trigger_effect_get_strength(_player_index = 0) {
//  2     __INPUT_VERIFY_PLAYER_INDEX
//  3     return global.__input_players[_player_index].__trigger_effect_strength;
//  4 }
TWL_SCRIPT(input_trigger_effect_get_strength)
{
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(0));
    frame.Line(2);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(3);
    return Get(PlayerAt(playerIndex), n___trigger_effect_strength);
}
