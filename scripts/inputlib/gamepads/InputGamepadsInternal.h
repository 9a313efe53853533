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
TWL_FUNCTION(string_delete);
TWL_FUNCTION(string_char_at);
TWL_FUNCTION(gamepad_set_color);
TWL_FUNCTION(ps4_gamepad_reset_color);
TWL_FUNCTION(ps5_gamepad_reset_color);

// The outputs: a trigger effect's console call, Steam Input's trigger command and its parameters.
TWL_NAME(__apply_ps5);
TWL_NAME(mode);
TWL_NAME(command_data);
TWL_NAME(command);
TWL_NAME(trigger_mask);
TWL_NAME(amplitude);
inline const twl::Value& kStrengthName = "strength"_s;
inline const twl::Value& kAmplitudeName = "amplitude"_s;
inline const twl::Value& kParamSuffix = "_param"_s;

// The Steam platform's functions and constants the gamepad reaches, looked up by name on self
// (no part of the program: a game without Steam Input never reaches them).
TWL_NAME(steam_input_led_flag_set_color);
TWL_NAME(steam_input_led_flag_restore_user_default);
TWL_NAME(steam_input_set_led_color);
TWL_NAME(steam_input_sce_pad_trigger_effect_trigger_mask_l2);
TWL_NAME(steam_input_sce_pad_trigger_effect_trigger_mask_r2);
TWL_NAME(steam_input_set_dualsense_trigger_effect);
TWL_NAME(steam_input_get_controller_for_gamepad_index);
TWL_NAME(steam_input_get_gamepad_index_for_controller);
TWL_NAME(steam_input_get_input_type_for_handle);
TWL_NAME(steam_input_get_connected_controllers);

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

// The mapping builder's parse of a definition cell and its traces.
inline const twl::Value& kColon = ":"_s;
inline const twl::Value& kMinus = "-"_s;
inline const twl::Value& kPlus = "+"_s;
inline const twl::Value& kTilde = "~"_s;
inline const twl::Value& kPoint = "."_s;
inline const twl::Value& kNoSdl2Remapping = "No SDL2 remapping available, falling back to Tarnwick's mapping ("_s;
inline const twl::Value& kEntryNameQuote = "Warning! Entry name \""_s;
inline const twl::Value& kNotRecognisedFullString = "\" not recognised (full string was \""_s;
inline const twl::Value& kEntryNotParsed = "Warning! Mapping entry could not be parsed (full string was \""_s;
inline const twl::Value& kMappingForQuote = "Warning! Mapping for \""_s;
inline const twl::Value& kRedefinitionOf = "\" is a redefinition of entry name \""_s;

// The fixed mappings' traces and the raw types they name.
inline const twl::Value& kXboxOneAlternate =
    "Setting Xbox One Wireless controller to alternate mapping. Trigger data unavailable."_s;
inline const twl::Value& kSettingMfi = "Setting MFi controller mapping"_s;
inline const twl::Value& kOverridingNoMappingOnMac = "Overriding from \"no mapping\" on Mac"_s;
inline const twl::Value& kProToJoyCon = "Overriding mapping from Switch Pro to Joy-Con"_s;
inline const twl::Value& kSettingOuya = "Setting Ouya controller mapping"_s;
inline const twl::Value& kOverridingToN64 = "Overriding mapping to N64"_s;
inline const twl::Value& kOverridingToNeoGeoMini = "Overriding mapping to NeoGeo Mini"_s;
inline const twl::Value& kOverridingToMegaDrive3 = "Overriding mapping to Mega Drive 3b"_s;
inline const twl::Value& kOverridingToMegaDrive6 = "Overriding mapping to Mega Drive 6b"_s;
inline const twl::Value& kOverridingToJoyConLeft = "Overriding mapping to Joy-Con Left"_s;
inline const twl::Value& kOverridingToJoyConRight = "Overriding mapping to Joy-Con Right"_s;
inline const twl::Value& kOverridingToAtariVcs = "Overriding mapping to Atari VCS Classic"_s;
inline const twl::Value& kOverridingToWiiRemote = "Overriding mapping to Wii Remote"_s;
inline const twl::Value& kOverridingToWiiClassic = "Overriding mapping to Wii Classic"_s;
inline const twl::Value& kRawOuya = "CommunityOuya"_s;

// The fixed mappings of the mapping builder (GamepadFixedMappings.cpp), each run with the gamepad
// as self: the Switch's, the consoles', platform 24's; the device overrides, tried in order,
// which answer whether one held and built its mapping; the Switch family's on iOS and platform
// 20; the corrections of a parsed definition.
void MapSwitch(PTObjectBase* self, PTObjectBase* other);
void MapConsole(PTObjectBase* self, PTObjectBase* other);
void MapPlatform24(PTObjectBase* self, PTObjectBase* other);
bool MapDeviceOverride(PTObjectBase* self, PTObjectBase* other);
void MapSwitchFamily(PTObjectBase* self, PTObjectBase* other);
void CorrectParsedMapping(PTObjectBase* self, PTObjectBase* other);

// Whether a gamepad index fails the index stage of the public functions' check: undefined,
// negative, or not below the length of the library's gamepad array (tested in that order).
inline bool GamepadIndexFails(PTObjectBase* self, PTObjectBase* other, const twl::Value& index)
{
    return index.IsUndefined() || index < twl::Real(0) ||
           index >= twl::Call(f_array_length, self, other, twl::GetGlobal(n___input_gamepads));
}

// The entry of the gamepad's library mapping stored under the control, or undefined.
inline twl::Value MappingEntry(PTObjectBase* self, PTObjectBase* other, const twl::Value& gp)
{
    return twl::GetByName(twl::Get(self, n_mapping_tw_to_raw), twl::Call(f_string, self, other, gp));
}

} // namespace inputlib
