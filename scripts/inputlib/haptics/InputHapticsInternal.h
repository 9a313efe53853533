#pragma once
// What the haptics files share beyond the library's and the gamepads' names: the trigger effects'
// parameters, methods and console calls, and the limiting rule they all use.
//
// Invariants of a trigger effect (__input_class_trigger_effect_*):
// - __mode_name, __mode, __apply_ps5 and __steam_get_state live in the kind's statics, made on its
//   first construction; __params is the value's own and never changes after the constructor.
// - __params holds reals in device steps: positions in tenths of travel, strength and amplitude
//   0..8, frequency 0..255.

#include "inputlib/gamepads/InputGamepadsInternal.h"

namespace inputlib {

TWL_NAME(__steam_get_state);
TWL_NAME(position);
TWL_NAME(start_position);
TWL_NAME(end_position);
TWL_NAME(frequency);

TWL_FUNCTION(min);
TWL_FUNCTION(max);
TWL_FUNCTION(ps5_gamepad_set_trigger_effect_off);
TWL_FUNCTION(ps5_gamepad_set_trigger_effect_feedback);
TWL_FUNCTION(ps5_gamepad_set_trigger_effect_weapon);
TWL_FUNCTION(ps5_gamepad_set_trigger_effect_vibration);

// A vibration event's members beyond the library's protocol (__force, the outputs, __tick).
TWL_NAME(__strength_left);
TWL_NAME(__strength_right);
TWL_NAME(__repeats);
TWL_NAME(__time);
TWL_NAME(__duration);
TWL_NAME(__curve);
TWL_NAME(channels);

TWL_FUNCTION(dsin);
TWL_FUNCTION(animcurve_get_channel);
TWL_FUNCTION(animcurve_channel_evaluate);

inline const twl::Value& kFeedback = "feedback"_s;
inline const twl::Value& kWeapon = "weapon"_s;
inline const twl::Value& kVibration = "vibration"_s;

// min(high, max(low, value)) through the runner's functions, the order the effects limit in: when
// low exceeds high the upper bound wins.
inline twl::Value Limited(PTObjectBase* self, PTObjectBase* other, const twl::Value& value, const twl::Value& low,
                          const twl::Value& high)
{
    return twl::Call(f_min, self, other, high, twl::Call(f_max, self, other, low, value));
}

// The player-index check of the public functions: the library's report of a refused index, and
// whether it was refused (when the report returns, the caller returns and changes nothing).
inline bool PlayerIndexRefused(PTObjectBase* self, PTObjectBase* other, const twl::Value& index)
{
    twl::Call(twl_Script___input_verify_player_index, self, other, index);
    return !twl::Call(f_is_numeric, self, other, index) || twl::Call(f_is_nan, self, other, index) ||
           index < twl::Real(0) || index >= INPUT_MAX_PLAYERS();
}

// strength*clamp(1 - pan, 0, 1) and strength*clamp(1 + pan, 0, 1): a vibration's left and right
// gains.
inline twl::Value LeftGain(PTObjectBase* self, PTObjectBase* other, const twl::Value& strength, const twl::Value& pan)
{
    return strength * twl::Call(f_clamp, self, other, twl::Real(1) - pan, twl::Real(0), twl::Real(1));
}
inline twl::Value RightGain(PTObjectBase* self, PTObjectBase* other, const twl::Value& strength, const twl::Value& pan)
{
    return strength * twl::Call(f_clamp, self, other, twl::Real(1) + pan, twl::Real(0), twl::Real(1));
}

// The trigger's current value, what a Steam effect's state is computed from.
inline twl::Value TriggerValue(PTObjectBase* self, PTObjectBase* other, const twl::Value& gamepad,
                               const twl::Value& trigger)
{
    return twl::Call(twl_Script_input_gamepad_value, self, other, gamepad, trigger);
}

} // namespace inputlib
