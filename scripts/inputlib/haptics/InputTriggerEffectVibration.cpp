// input_trigger_effect_vibration: a player's trigger (player 0 by default) gets a vibration effect
// from a position on at an amplitude and a frequency. The player applies it to its gamepad at once
// and remembers it as that trigger's effect; an index outside the players is reported and changes
// nothing.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_trigger_effect_vibration(_trigger, _position, _amplitude, _frequency, _player_index = 0) {
//  2     __input_initialize();
//  3     __INPUT_VERIFY_PLAYER_INDEX
//  4     var _effect = new __input_class_trigger_effect_vibration(_position, _amplitude, _frequency);
//  5     global.__input_players[_player_index].__trigger_effect_set(_trigger, _effect, true);
//  6 }
TWL_SCRIPT(input_trigger_effect_vibration)
{
    const Value trigger = frame.Arg(0);
    const Value playerIndex = frame.Arg(4).IsUndefined() ? Real(0) : frame.Arg(4);
    frame.Line(2);
    Call(twl_Script___input_initialize, self, other);
    frame.Line(3);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(4);
    const Value effect = New(twl_Script___input_class_trigger_effect_vibration, self, other, frame.Arg(1), frame.Arg(2),
                             frame.Arg(3));
    frame.Line(5);
    CallMember(GetGlobal(n___input_players).At(playerIndex), n___trigger_effect_set, self, trigger, effect, Bool(true));
    return Undefined();
}
