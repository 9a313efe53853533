// input_vibrate_adsr: a player's gamepad (player 0 by default) vibrates along an attack, decay,
// sustain and release envelope, the four lengths in library frames. The strength and the sustain
// level are limited to 0..1, the pan to -1..1 and each length to at least 0.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_vibrate_adsr(_strength, _sustain_level, _pan, _attack, _decay, _sustain, _release, _player_index = 0, _force = false) {
//  2     __INPUT_VERIFY_PLAYER_INDEX
//  3     _strength = clamp(_strength, 0, 1);
//  4     _sustain_level = clamp(_sustain_level, 0, 1);
//  5     _pan = clamp(_pan, -1, 1);
//  6     _attack = max(_attack, 0);
//  7     _decay = max(_decay, 0);
//  8     _sustain = max(_sustain, 0);
//  9     _release = max(_release, 0);
// 10     global.__input_players[_player_index].__vibration_add_event(new __input_class_vibration_adsr(_strength, _sustain_level, _pan, _attack, _decay, _sustain, _release, _force));
// 11 }
TWL_SCRIPT(input_vibrate_adsr)
{
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(7));
    const Value force = ForceOrNot(frame.Arg(8));
    frame.Line(2);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(3);
    const Value strength = Call(f_clamp, self, other, frame.Arg(0), Real(0), Real(1));
    frame.Line(4);
    const Value sustainLevel = Call(f_clamp, self, other, frame.Arg(1), Real(0), Real(1));
    frame.Line(5);
    const Value pan = Call(f_clamp, self, other, frame.Arg(2), Real(-1), Real(1));
    Value lengths[4];
    for (int i = 0; i < 4; ++i) {
        frame.Line(6 + i);
        lengths[i] = Call(f_max, self, other, frame.Arg(3 + i), Real(0));
    }
    frame.Line(10);
    const Value event = New(twl_Script___input_class_vibration_adsr, self, other, strength, sustainLevel, pan,
                            lengths[0], lengths[1], lengths[2], lengths[3], force);
    CallMember(PlayerAt(playerIndex), n___vibration_add_event, self, event);
    return Undefined();
}
