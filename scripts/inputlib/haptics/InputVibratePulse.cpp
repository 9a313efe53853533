// input_vibrate_pulse: a player's gamepad (player 0 by default) vibrates in a number of pulses
// over a duration in library frames. The strength is limited to 0..1, the pan to -1..1, the
// repeats and the duration to at least 0; a forced event plays while the player's vibration is
// paused.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_vibrate_pulse(_strength, _pan, _repeats, _duration, _player_index = 0, _force = false) {
//  2     __INPUT_VERIFY_PLAYER_INDEX
//  3     _strength = clamp(_strength, 0, 1);
//  4     _pan = clamp(_pan, -1, 1);
//  5     _repeats = max(_repeats, 0);
//  6     _duration = max(_duration, 0);
//  7     global.__input_players[_player_index].__vibration_add_event(new __input_class_vibration_pulse(_strength, _pan, _repeats, _duration, _force));
//  8 }
TWL_SCRIPT(input_vibrate_pulse)
{
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(4));
    const Value force = ForceOrNot(frame.Arg(5));
    frame.Line(2);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(3);
    const Value strength = Call(f_clamp, self, other, frame.Arg(0), Real(0), Real(1));
    frame.Line(4);
    const Value pan = Call(f_clamp, self, other, frame.Arg(1), Real(-1), Real(1));
    frame.Line(5);
    const Value repeats = Call(f_max, self, other, frame.Arg(2), Real(0));
    frame.Line(6);
    const Value duration = Call(f_max, self, other, frame.Arg(3), Real(0));
    frame.Line(7);
    const Value event = New(twl_Script___input_class_vibration_pulse, self, other, strength, pan, repeats, duration,
                            force);
    CallMember(PlayerAt(playerIndex), n___vibration_add_event, self, event);
    return Undefined();
}
