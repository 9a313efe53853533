// input_trigger_effect_get_state: the state of the effect on one trigger of a player's (player 0
// by default) gamepad: undefined without a gamepad, else a 64-bit integer: -1 while the player's
// effects are paused or when the gamepad refused the trigger's effect, 0 without an effect, else
// what the effect reads from the trigger's travel. Anything but the two triggers is reported.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

const Value& kValue = "Value "_s;
const Value& kNotATrigger = " not a gamepad trigger"_s;

} // namespace

//  1 function input_trigger_effect_get_state(_trigger, _player_index = 0) {
//  2     __INPUT_VERIFY_PLAYER_INDEX
//  3     if ((_trigger != gp_shoulderlb) && (_trigger != gp_shoulderrb)) {
//  4         __input_error("Value ", _trigger, " not a gamepad trigger");
//  5         return undefined;
//  6     }
//  7     var _player = global.__input_players[_player_index];
//  8     var _gamepad = input_player_get_gamepad(_player_index);
//  9     if (_gamepad < 0) return undefined;
// 10     if (_player.__trigger_effect_paused) return -1;
// 11     var _effect;
// 12     if (_trigger == gp_shoulderlb) {
// 13         if (_player.__trigger_intercepted_left) return -1;
// 14         _effect = _player.__trigger_effect_left;
// 15     } else {
// 16         if (_player.__trigger_intercepted_right) return -1;
// 17         _effect = _player.__trigger_effect_right;
// 18     }
// 19     if (!is_struct(_effect)) return 0;
// 20     return _effect.__steam_get_state(_gamepad, _trigger);
// 21 }
TWL_SCRIPT(input_trigger_effect_get_state)
{
    const Value trigger = frame.Arg(0);
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(1));
    frame.Line(2);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(3);
    const bool left = trigger == Real(gp_shoulderlb);
    if (!left && trigger != Real(gp_shoulderrb)) {
        frame.Line(4);
        ReportError(self, other, kValue, trigger, kNotATrigger);
        return Undefined();
    }
    frame.Line(7);
    const Value player = PlayerAt(playerIndex);
    frame.Line(8);
    const Value gamepad = Call(twl_Script_input_player_get_gamepad, self, other, playerIndex);
    frame.Line(9);
    if (gamepad < Real(0)) return Undefined();
    frame.Line(10);
    if (Get(player, n___trigger_effect_paused)) return Int64(-1);
    frame.Line(12);
    frame.Line(left ? 13 : 16);
    if (Get(player, left ? n___trigger_intercepted_left : n___trigger_intercepted_right)) return Int64(-1);
    frame.Line(left ? 14 : 17);
    const Value effect = Get(player, left ? n___trigger_effect_left : n___trigger_effect_right);
    frame.Line(19);
    if (!Call(f_is_struct, self, other, effect)) return Int64(0);
    frame.Line(20);
    return CallMember(effect, n___steam_get_state, self, gamepad, trigger);
}
