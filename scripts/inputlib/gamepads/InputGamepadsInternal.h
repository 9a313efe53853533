#pragma once
// What the gamepad device files share beyond the library's and the databases' names: the
// members of the gamepad struct and of a mapping entry, the built-ins they call, the traces, and
// the lookup of a control's entry.
//
// Invariants of a gamepad struct (__input_class_gamepad):
// - mapping_tw_to_raw, mapping_raw_to_tw and mapping_array hold the same entries, keyed by the
//   decimal text of the control's constant and of its raw index; custom_mapping is true exactly
//   while they hold the library's mapping, which then answers every read.
// - __scan_start_time is set once, at construction; a later discovery keeps it.
//
// Invariants of a mapping entry (__input_class_gamepad_mapping):
// - Its members keep the constructor's order; the builder sets the flags and masks after the
//   constructor, and a type's raws and masks are set before its first tick (the tick does not
//   check them).
// - After a ready, focused tick value lies in [-1, 1] and held is the number 1 or 0.

#include "inputlib/databases/InputDatabasesInternal.h"

namespace inputlib {

// The mapping types, as an entry's type holds them.
constexpr double kMappingButton = 0;
constexpr double kMappingAxis = 1;
constexpr double kMappingHat = 2;
constexpr double kMappingHatPair = 3;
constexpr double kMappingButtonPair = 4;
constexpr double kMappingAxisPair = 5;

// A mapping entry's members beyond the library's, in the order its constructor sets them.
TWL_NAME(tw);
TWL_NAME(sdl_name);
TWL_NAME(invert);
TWL_NAME(clamp_negative);
TWL_NAME(clamp_positive);
TWL_NAME(reverse);
TWL_NAME(limited_range);
TWL_NAME(extended_range);
TWL_NAME(scale);
TWL_NAME(raw_positive);
TWL_NAME(hat_mask_positive);
TWL_NAME(positive_clamp_negative);
TWL_NAME(positive_clamp_positive);
TWL_NAME(negative_clamp_negative);
TWL_NAME(negative_clamp_positive);
TWL_NAME(held_previous);
TWL_NAME(__value_previous);
TWL_NAME(__value_delta);

// The gamepad struct's members beyond the library's, in the order its constructor sets them,
// and its methods beyond the library's.
TWL_NAME(scale_trigger);
TWL_NAME(custom_mapping);
TWL_NAME(mac_cleared_mapping);
TWL_NAME(__steam_handle_index);
TWL_NAME(__steam_handle);
TWL_NAME(__vibration_support);
TWL_NAME(__motion);
TWL_NAME(mapping_raw_to_tw);
TWL_NAME(mapping_array);
TWL_NAME(__scan_start_time);
TWL_NAME(get_released);
TWL_NAME(set_mapping);

TWL_FUNCTION(gamepad_hat_value);
TWL_FUNCTION(gamepad_set_axis_deadzone);
TWL_FUNCTION(gamepad_button_check_released);
TWL_FUNCTION(gamepad_get_mapping);
TWL_FUNCTION(gamepad_test_mapping);
TWL_FUNCTION(gamepad_remove_mapping);
TWL_FUNCTION(ps5_gamepad_set_vibration_mode);
TWL_FUNCTION(switch_controller_vibrate_hd);

// The time after a gamepad's construction before its entries read anything, in milliseconds.
constexpr double kScanDelay = 250;

inline const twl::Value& kResettingMapping = "Warning! Resetting Input's mapping for gamepad "_s;
inline const twl::Value& kDiscoveredType = " discovered, type = \""_s;
inline const twl::Value& kQuoteOpen = "\" ("_s;
inline const twl::Value& kGuessed = ", guessed="_s;
inline const twl::Value& kDescriptionIs = "), description = \""_s;
inline const twl::Value& kQuoteVendor = "\" (vendor="_s;
inline const twl::Value& kRecalibrated = "Recalibrated XInput trigger scale for gamepad "_s;
inline const twl::Value& kClearingNativeMapping = " has a custom mapping, clearing Tarnwick's native mapping string"_s;
inline const twl::Value& kCannotRemoveNativeMapping =
    " cannot remove Tarnwick's native mapping string, this feature is not supported by Input on this platform"_s;
inline const twl::Value& kNoMapping = "no mapping"_s;
inline const twl::Value& kCellSeparator = ","_s;

// The entry of the gamepad's library mapping stored under the control, or undefined.
inline twl::Value MappingEntry(PTObjectBase* self, PTObjectBase* other, const twl::Value& gp)
{
    return twl::GetByName(twl::Get(self, n_mapping_tw_to_raw), twl::Call(f_string, self, other, gp));
}

} // namespace inputlib
