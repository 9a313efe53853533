// A player's profiles: named sets of bindings, one alternate array per basic verb, of which one
// is active. Creating, ensuring, destroying and listing them, choosing the active one by name or
// by the player's sources, and putting a profile's bindings back to the defaults.
//
// The automatic choice of a profile the player lacks ("mixed" for two sources, "multidevice" in
// source mode 4: neither is a default profile of this game) is traced and keeps the active
// profile: its callers have already moved the sources, and raising there would leave the player
// with the new sources under the old profile and the caller's work half done.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The profile's alternate array for a verb: INPUT_MAX_ALTERNATE_BINDINGS new empty bindings.
Value EmptyAlternates(PTObjectBase* self, PTObjectBase* other)
{
    Value alternates = Call(f_array_create, self, other, INPUT_MAX_ALTERNATE_BINDINGS(), Undefined());
    const int32_t count = INPUT_MAX_ALTERNATE_BINDINGS().ToInt32();
    for (int32_t i = 0; i < count; ++i) alternates.SetAt(i, Call(twl_Script_input_binding_empty, self, other));
    return alternates;
}

// Sets the automatic profile; a profile the player does not have is traced and changes nothing.
void SetAutomaticProfile(PTObjectBase* self, const Value& profile)
{
    if (!profile.IsUndefined() && !ExistsByName(Get(self, n___profiles_dict), profile)) {
        ReportTrace(self, self, kAutomaticProfileQuote, profile, kDoesntExistForPlayer, Get(self, n___index));
        return;
    }
    CallOwn(self, n___profile_set, profile);
}

} // namespace

//  1 static __profile_create = function(_profile_name) {
//  2     if (variable_struct_exists(__profiles_dict, _profile_name)) __input_error("Profile \"", _profile_name, "\" already exists for player ", __index);
//  3     var _profile = {};
//  4     var _v = 0;
//  5     repeat(array_length(global.__input_basic_verb_array)) {
//  6         var _alternates = array_create(INPUT_MAX_ALTERNATE_BINDINGS, undefined);
//  7         var _a = 0; repeat(INPUT_MAX_ALTERNATE_BINDINGS) { _alternates[_a] = input_binding_empty(); ++_a; }
//  8         _profile[$ global.__input_basic_verb_array[_v]] = _alternates;
//  9         ++_v;
// 10     }
// 11     __profiles_dict[$ _profile_name] = _profile;
// 12 };
TWL_SCRIPT(__input_class_player___profile_create)
{
    const Value profileName = frame.Arg(0);
    frame.Line(2);
    if (ExistsByName(Get(self, n___profiles_dict), profileName)) {
        ReportError(self, other, kProfileQuote, profileName, kAlreadyExistsForPlayer, Get(self, n___index));
        return Undefined();
    }
    frame.Line(3);
    const Value profile = Struct({});
    frame.Line(5);
    const Value verbs = GetGlobal(n___input_basic_verb_array);
    const int32_t count = Call(f_array_length, self, other, verbs).ToInt32();
    for (int32_t v = 0; v < count; ++v) {
        frame.Line(6);
        const Value alternates = EmptyAlternates(self, other);
        frame.Line(8);
        SetByName(profile, verbs.At(v), alternates);
    }
    frame.Line(11);
    SetByName(Get(self, n___profiles_dict), profileName, profile);
    return Undefined();
}

//  1 static __profile_destroy = function(_profile_name) {
//  2     if (variable_struct_exists(global.__input_default_profile_dict, _profile_name)) __input_error("Cannot remove profile \"", _profile_name, "\" as it is a default profile");
//  3     if (__profile_name == _profile_name) __profile_name = undefined;
//  4     variable_struct_remove(__profiles_dict, _profile_name);
//  5     if (__profile_name == undefined) __profile_set(<__profile_get_auto(), or nothing when the player lacks that profile>);
//  6 };
TWL_SCRIPT(__input_class_player___profile_destroy)
{
    const Value profileName = frame.Arg(0);
    frame.Line(2);
    if (ExistsByName(GetGlobal(n___input_default_profile_dict), profileName)) {
        ReportError(self, other, kCannotRemoveProfile, profileName, kIsDefaultProfile);
        return Undefined();
    }
    frame.Line(3);
    if (QuietEqual(Get(self, n___profile_name), profileName)) Set(self, n___profile_name, Undefined());
    frame.Line(4);
    Call(f_variable_struct_remove, self, other, Get(self, n___profiles_dict), profileName);
    frame.Line(5);
    if (Get(self, n___profile_name).IsUndefined()) SetAutomaticProfile(self, CallOwn(self, n___profile_get_auto));
    return Undefined();
}

//  1 static __profile_exists = function(_profile_name) {
//  2     if (_profile_name == undefined) return true;
//  3     return variable_struct_exists(__profiles_dict, _profile_name);
//  4 };
TWL_SCRIPT(__input_class_player___profile_exists)
{
    const Value profileName = frame.Arg(0);
    frame.Line(2);
    if (profileName.IsUndefined()) return Bool(true);
    frame.Line(3);
    return Bool(ExistsByName(Get(self, n___profiles_dict), profileName));
}

//  1 static __profile_get_array = function() {
//  2     return variable_struct_get_names(__profiles_dict);
//  3 };
TWL_SCRIPT(__input_class_player___profile_get_array)
{
    frame.Line(2);
    return Call(f_variable_struct_get_names, self, other, Get(self, n___profiles_dict));
}

//  1 static __profile_set = function(_profile_name) {
//  2     if (_profile_name == undefined) {
//  3         __input_trace("Warning! Failed to set profile for player ", __index, " (was ", _profile_name, ")");
//  4         return;
//  5     }
//  6     if (!variable_struct_exists(__profiles_dict, _profile_name)) __input_error("Profile \"", _profile_name, "\" doesn't exist for player ", __index);
//  7     if (__profile_name != _profile_name) __input_trace("Setting player ", __index, " profile to \"", _profile_name, "\"");
//  8     __profile_name = _profile_name;
//  9 };
TWL_SCRIPT(__input_class_player___profile_set)
{
    const Value profileName = frame.Arg(0);
    frame.Line(2);
    if (profileName.IsUndefined()) {
        frame.Line(3);
        ReportTrace(self, other, kFailedToSetProfile, Get(self, n___index), kWas, profileName, kCloseBracket);
        return Undefined();
    }
    frame.Line(6);
    if (!ExistsByName(Get(self, n___profiles_dict), profileName)) {
        ReportError(self, other, kProfileQuote, profileName, kDoesntExistForPlayer, Get(self, n___index));
        return Undefined();
    }
    frame.Line(7);
    if (!QuietEqual(Get(self, n___profile_name), profileName))
        ReportTrace(self, other, kSettingPlayer, Get(self, n___index), kProfileTo, profileName, kQuote);
    frame.Line(8);
    Set(self, n___profile_name, profileName);
    return Undefined();
}

//  1 static __profile_get = function(_profile_name = undefined) {
//  2     if (_profile_name == undefined) return __profile_name;
//  3     if (!variable_struct_exists(__profiles_dict, _profile_name)) __input_error("Profile \"", _profile_name, "\" doesn't exist for player ", __index);
//  4     return _profile_name;
//  5 };
TWL_SCRIPT(__input_class_player___profile_get)
{
    const Value profileName = frame.Arg(0);
    frame.Line(2);
    if (profileName.IsUndefined()) return Get(self, n___profile_name);
    frame.Line(3);
    if (!ExistsByName(Get(self, n___profiles_dict), profileName)) {
        ReportError(self, other, kProfileQuote, profileName, kDoesntExistForPlayer, Get(self, n___index));
        return Undefined();
    }
    frame.Line(4);
    return profileName;
}

//  1 static __profile_get_auto = function() {
//  2     if (__ghost) return undefined;
//  3     if ((global.__input_source_mode == 4) && (__index == 0)) return INPUT_AUTO_PROFILE_FOR_MULTIDEVICE;
//  4     var _count = array_length(__source_array);
//  5     if (_count == 0) return undefined;
//  6     if (_count != 1) return INPUT_AUTO_PROFILE_FOR_MIXED;
//  7     var _kind = __source_array[0].__source;
//  8     if ((_kind == 0) || (_kind == 1)) return INPUT_AUTO_PROFILE_FOR_KEYBOARD;
//  9     if (_kind == 2) return INPUT_AUTO_PROFILE_FOR_GAMEPAD;
// 10     __input_error("Invalid source (", _kind, ")");
// 11 };
TWL_SCRIPT(__input_class_player___profile_get_auto)
{
    frame.Line(2);
    if (Get(self, n___ghost)) return Undefined();
    frame.Line(3);
    if (QuietEqual(GetGlobal(n___input_source_mode), Real(4)) && QuietEqual(Get(self, n___index), Real(0)))
        return INPUT_AUTO_PROFILE_FOR_MULTIDEVICE();
    frame.Line(4);
    const Value sources = Get(self, n___source_array);
    const Value count = Call(f_array_length, self, other, sources);
    frame.Line(5);
    if (count == Real(0)) return Undefined();
    frame.Line(6);
    if (count != Real(1)) return INPUT_AUTO_PROFILE_FOR_MIXED();
    frame.Line(7);
    const Value kind = Get(sources.At(0), n___source);
    frame.Line(8);
    if (QuietEqual(kind, Int64(kSourceKeyboard)) || QuietEqual(kind, Int64(kSourceMouse)))
        return INPUT_AUTO_PROFILE_FOR_KEYBOARD();
    frame.Line(9);
    if (QuietEqual(kind, Int64(kSourceGamepad))) return INPUT_AUTO_PROFILE_FOR_GAMEPAD();
    frame.Line(10);
    ReportError(self, other, kInvalidSource, kind, kCloseBracket);
    return Undefined();
}

//  1 static __profile_set_auto = function() {
//  2     var _profile = __profile_get_auto();
//  3     if (_profile == undefined) return;
//  4     if (!variable_struct_exists(__profiles_dict, _profile)) {
//  5         __input_trace("Warning! Automatic profile \"", _profile, "\" doesn't exist for player ", __index);
//  6         return;
//  7     }
//  8     __profile_set(_profile);
//  9 };
TWL_SCRIPT(__input_class_player___profile_set_auto)
{
    frame.Line(2);
    const Value profile = CallOwn(self, n___profile_get_auto);
    frame.Line(3);
    if (profile.IsUndefined()) return Undefined();
    frame.Line(4);
    SetAutomaticProfile(self, profile);
    return Undefined();
}

//  1 static __profile_ensure = function(_profile_name) {
//  2     if (_profile_name == "") __input_error("Profile name cannot be an empty string");
//  3     if (is_struct(variable_struct_get(__profiles_dict, _profile_name))) return;
//  4     __profiles_dict[$ _profile_name] = {};
//  5     var _v = 0;
//  6     repeat(array_length(global.__input_basic_verb_array)) {
//  7         __verb_ensure(_profile_name, global.__input_basic_verb_array[_v]);
//  8         ++_v;
//  9     }
// 10 };
TWL_SCRIPT(__input_class_player___profile_ensure)
{
    const Value profileName = frame.Arg(0);
    frame.Line(2);
    if (QuietEqual(profileName, ""_s)) {
        ReportError(self, other, kEmptyProfileName);
        return Undefined();
    }
    frame.Line(3);
    const Value profiles = Get(self, n___profiles_dict);
    if (Call(f_is_struct, self, other, GetByName(profiles, profileName))) return Undefined();
    frame.Line(4);
    SetByName(profiles, profileName, Struct({}));
    frame.Line(6);
    const Value verbs = GetGlobal(n___input_basic_verb_array);
    const int32_t count = Call(f_array_length, self, other, verbs).ToInt32();
    for (int32_t v = 0; v < count; ++v) {
        frame.Line(7);
        CallOwn(self, n___verb_ensure, profileName, verbs.At(v));
    }
    return Undefined();
}

//  1 static __profile_reset_bindings = function(_profile_name) {
//  2     var _v = 0;
//  3     repeat(array_length(global.__input_basic_verb_array)) {
//  4         var _a = 0;
//  5         repeat(INPUT_MAX_ALTERNATE_BINDINGS) {
//  6             __binding_reset(_profile_name, global.__input_basic_verb_array[_v], _a);
//  7             ++_a;
//  8         }
//  9         ++_v;
// 10     }
// 11 };
TWL_SCRIPT(__input_class_player___profile_reset_bindings)
{
    const Value profileName = frame.Arg(0);
    frame.Line(3);
    const Value verbs = GetGlobal(n___input_basic_verb_array);
    const int32_t count = Call(f_array_length, self, other, verbs).ToInt32();
    const int32_t alternates = INPUT_MAX_ALTERNATE_BINDINGS().ToInt32();
    for (int32_t v = 0; v < count; ++v) {
        for (int32_t a = 0; a < alternates; ++a) {
            frame.Line(6);
            CallOwn(self, n___binding_reset, profileName, verbs.At(v), Real(a));
        }
    }
    return Undefined();
}
