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
TWL_NAME(__sustain_level);
TWL_NAME(__attack);
TWL_NAME(__decay);
TWL_NAME(__sustain);
TWL_NAME(__release);
TWL_NAME(__time_in_phase);

// A motion reader's members, statics and Steam's motion reading.
TWL_NAME(__motion_frame);
TWL_NAME(__accel_x);
TWL_NAME(__accel_y);
TWL_NAME(__accel_z);
TWL_NAME(__gyro_x);
TWL_NAME(__gyro_y);
TWL_NAME(__gyro_z);
TWL_NAME(__motion_data);
TWL_NAME(__get_data);
TWL_NAME(steam_input_get_motion_data);
TWL_NAME(pos_accel_x);
TWL_NAME(pos_accel_y);
TWL_NAME(pos_accel_z);
TWL_NAME(rot_vel_x);
TWL_NAME(rot_vel_y);
TWL_NAME(rot_vel_z);

// The gyro parameters' record: its member beyond the player record's and its static.
TWL_NAME(gamepad);
TWL_NAME(_params);

TWL_FUNCTION(dsin);
TWL_FUNCTION(animcurve_get_channel);
TWL_FUNCTION(animcurve_channel_evaluate);
TWL_FUNCTION(animcurve_exists);
TWL_FUNCTION(animcurve_get);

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

// A player index or a force left out or undefined: 0 and false.
inline twl::Value PlayerIndexOrFirst(const twl::Value& index)
{
    return index.IsUndefined() ? twl::Real(0) : index;
}
inline twl::Value ForceOrNot(const twl::Value& force)
{
    return force.IsUndefined() ? twl::Bool(false) : force;
}

// The player at a checked index.
inline twl::Value PlayerAt(const twl::Value& index)
{
    return twl::GetGlobal(n___input_players).At(index);
}

// A strength limited to 0..1 for a player to store. NaN, which clamp passes through, is stored as
// 0: it would reach every motor level or trigger effect the player sends from then on.
inline twl::Value UnitStrength(PTObjectBase* self, PTObjectBase* other, const twl::Value& strength)
{
    const twl::Value limited = twl::Call(f_clamp, self, other, strength, twl::Real(0), twl::Real(1));
    return twl::Call(f_is_nan, self, other, limited) ? twl::Real(0) : limited;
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
