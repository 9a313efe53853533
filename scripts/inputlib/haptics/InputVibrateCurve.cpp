// input_vibrate_curve: a player's gamepad (player 0 by default) vibrates in the shape of an
// animation curve (an asset index or a curve struct) over a duration in library frames. A curve
// that does not exist is reported and starts nothing; the strength is limited to 0..1, the pan to
// -1..1 and the duration to at least 0.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

const Value& kCurveMissing = "Animation curve doesn't exist ("_s;

} // namespace

//  1 function input_vibrate_curve(_strength, _curve, _pan, _duration, _player_index = 0, _force = false) {
//  2     __INPUT_VERIFY_PLAYER_INDEX
//  3     _strength = clamp(_strength, 0, 1);
//  4     if (!animcurve_exists(_curve)) {
//  5         __input_error("Animation curve doesn't exist (", _curve, ")");
//  6         return;
//  7     }
//  8     _pan = clamp(_pan, -1, 1);
//  9     _duration = max(_duration, 0);
// 10     global.__input_players[_player_index].__vibration_add_event(new __input_class_vibration_curve(_strength, animcurve_get(_curve), _pan, _duration, _force));
// 11 }
TWL_SCRIPT(input_vibrate_curve)
{
    const Value curve = frame.Arg(1);
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(4));
    const Value force = ForceOrNot(frame.Arg(5));
    frame.Line(2);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(3);
    const Value strength = Call(f_clamp, self, other, frame.Arg(0), Real(0), Real(1));
    frame.Line(4);
    if (!Call(f_animcurve_exists, self, other, curve)) {
        frame.Line(5);
        ReportError(self, other, kCurveMissing, curve, kCloseBracket);
        return Undefined();
    }
    frame.Line(8);
    const Value pan = Call(f_clamp, self, other, frame.Arg(2), Real(-1), Real(1));
    frame.Line(9);
    const Value duration = Call(f_max, self, other, frame.Arg(3), Real(0));
    frame.Line(10);
    const Value event = New(twl_Script___input_class_vibration_curve, self, other, strength,
                            Call(f_animcurve_get, self, other, curve), pan, duration, force);
    CallMember(PlayerAt(playerIndex), n___vibration_add_event, self, event);
    return Undefined();
}
