// A player's bindings: one alternate of one verb in one profile, read, set, emptied or reset
// from the template player's defaults. An undefined profile name is the active profile. Bindings
// are held by reference: get answers the stored struct, set stores the struct it is given.
//
// The messages name a binding by its label, which is what input_binding_get_name answers for a
// binding; the callers hand these methods bindings only.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The alternate array of a verb in a profile of the player (or of the template player).
Value Alternates(const Value& player, const Value& profileName, const Value& verb)
{
    return GetByName(GetByName(Get(player, n___profiles_dict), profileName), verb);
}

// Stores the binding at the alternate of the verb's array in the player's profile, in that array
// itself: every holder of the array sees the new binding.
void Store(PTObjectBase* self, const Value& profileName, const Value& verb, const Value& alternate,
           const Value& binding)
{
    Call(f_array_set, self, self, Alternates(Object(self), profileName, verb), alternate, binding);
}

// The first pieces of the refusal of a binding whose source kind the automatic profile does not
// take (error and warning), or null when the profile takes it.
struct Refusal {
    const Value* error;
    const Value* warning;
};
Refusal RefusalOf(const Value& sourceType, const Value& profileName)
{
    const bool keyboardProfile = QuietEqual(profileName, INPUT_AUTO_PROFILE_FOR_KEYBOARD());
    if (QuietEqual(sourceType, Int64(kSourceKeyboard)) && !keyboardProfile)
        return {&kKeyboardBindingQuote, &kWarningKeyboardBindingQuote};
    if (QuietEqual(sourceType, Int64(kSourceMouse)) && !keyboardProfile)
        return {&kMouseBindingQuote, &kWarningMouseBindingQuote};
    if (QuietEqual(sourceType, Int64(kSourceGamepad)) && !QuietEqual(profileName, INPUT_AUTO_PROFILE_FOR_GAMEPAD()))
        return {&kGamepadBindingQuote, &kWarningGamepadBindingQuote};
    return {nullptr, nullptr};
}

// Whether set checks the binding's kind against the profile: only the automatic keyboard and
// gamepad profiles take one kind.
bool ProfileChecked(const Value& profileName)
{
    return (QuietEqual(profileName, INPUT_AUTO_PROFILE_FOR_KEYBOARD()) ||
            QuietEqual(profileName, INPUT_AUTO_PROFILE_FOR_GAMEPAD())) &&
           !QuietEqual(profileName, INPUT_AUTO_PROFILE_FOR_MIXED()) &&
           !QuietEqual(profileName, INPUT_AUTO_PROFILE_FOR_MULTIDEVICE());
}

// Lines 2 and 3 of set, remove and reset: the profile name resolved, or undefined after the
// method's warning when no profile resolves.
Value ResolvedProfile(Frame& frame, PTObjectBase* self, PTObjectBase* other, const Value& unresolved)
{
    frame.Line(2);
    const Value profileName = CallOwn(self, n___profile_get, frame.Arg(0));
    frame.Line(3);
    if (profileName.IsUndefined()) ReportTrace(self, other, unresolved);
    return profileName;
}

} // namespace

//  1 static __binding_get = function(_profile_name, _verb, _alternate) {
//  2     _profile_name = __profile_get(_profile_name);
//  3     if (_profile_name == undefined) return global.__input_null_binding;
//  4     var _alternates = variable_struct_get(__profiles_dict[$ _profile_name], _verb);
//  5     if (_alternates == undefined) return undefined;
//  6     return _alternates[_alternate];
//  7 };
TWL_SCRIPT(__input_class_player___binding_get)
{
    const Value verb = frame.Arg(1);
    const Value alternate = frame.Arg(2);
    frame.Line(2);
    const Value profileName = CallOwn(self, n___profile_get, frame.Arg(0));
    frame.Line(3);
    if (profileName.IsUndefined()) return GetGlobal(n___input_null_binding);
    frame.Line(4);
    const Value alternates = Alternates(Object(self), profileName, verb);
    frame.Line(5);
    if (alternates.IsUndefined()) return Undefined();
    frame.Line(6);
    return alternates.At(alternate);
}

//  1 static __binding_set = function(_profile_name, _verb, _alternate, _binding) {
//  2     _profile_name = __profile_get(_profile_name);
//  3     if (_profile_name == undefined) { __input_trace("Warning! Cannot set binding, profile was <undefined>"); return; }
//  4     if (((_profile_name == INPUT_AUTO_PROFILE_FOR_KEYBOARD) || (_profile_name == INPUT_AUTO_PROFILE_FOR_GAMEPAD))
//  5     &&  (_profile_name != INPUT_AUTO_PROFILE_FOR_MIXED) && (_profile_name != INPUT_AUTO_PROFILE_FOR_MULTIDEVICE)) {
//  6         var _refusal = <the first piece for _binding.__get_source_type() against _profile_name, or undefined>;
//  7         if (_refusal != undefined) {
//  8             if (global.__input_strict_binding_check) {
//  9                 __input_error(_refusal, input_binding_get_name(_binding), "\" not supported for profile \"", _profile_name, "\"");
// 10             } else {
// 11                 __input_trace("Warning! " + _refusal, input_binding_get_name(_binding), "\" not supported for profile \"", _profile_name, "\"");
// 12             }
// 13             return;
// 14         }
// 15     }
// 16     __profiles_dict[$ _profile_name][$ _verb][_alternate] = _binding;
// 17     __input_trace("Binding for profile \"", _profile_name, "\" verb \"", _verb, "\" alternate ", _alternate, " set to \"", input_binding_get_name(_binding), "\"");
// 18 };
TWL_SCRIPT(__input_class_player___binding_set)
{
    const Value verb = frame.Arg(1);
    const Value alternate = frame.Arg(2);
    const Value binding = frame.Arg(3);
    const Value profileName = ResolvedProfile(frame, self, other, kCannotSetBinding);
    if (profileName.IsUndefined()) return Undefined();
    frame.Line(4);
    if (ProfileChecked(profileName)) {
        frame.Line(6);
        const Refusal refusal = RefusalOf(CallMember(binding, n___get_source_type, self), profileName);
        frame.Line(7);
        if (refusal.error) {
            frame.Line(8);
            const Value label = Get(binding, n___label);
            if (GetGlobal(n___input_strict_binding_check)) {
                frame.Line(9);
                ReportError(self, other, *refusal.error, label, kNotSupportedForProfile, profileName, kQuote);
            } else {
                frame.Line(11);
                ReportTrace(self, other, *refusal.warning, label, kNotSupportedForProfile, profileName, kQuote);
            }
            frame.Line(13);
            return Undefined();
        }
    }
    frame.Line(16);
    Store(self, profileName, verb, alternate, binding);
    frame.Line(17);
    ReportTrace(self, other, kBindingForProfile, profileName, kVerbPart, verb, kAlternatePart, alternate, kSetTo,
                Get(binding, n___label), kQuote);
    return Undefined();
}

//  1 static __binding_remove = function(_profile_name, _verb, _alternate) {
//  2     _profile_name = __profile_get(_profile_name);
//  3     if (_profile_name == undefined) { __input_trace("Warning! Cannot remove binding, profile was <undefined>"); return; }
//  4     __profiles_dict[$ _profile_name][$ _verb][_alternate] = input_binding_empty();
//  5 };
TWL_SCRIPT(__input_class_player___binding_remove)
{
    const Value verb = frame.Arg(1);
    const Value alternate = frame.Arg(2);
    const Value profileName = ResolvedProfile(frame, self, other, kCannotRemoveBinding);
    if (profileName.IsUndefined()) return Undefined();
    frame.Line(4);
    Store(self, profileName, verb, alternate, Call(twl_Script_input_binding_empty, self, other));
    return Undefined();
}

//  1 static __binding_reset = function(_profile_name, _verb, _alternate) {
//  2     _profile_name = __profile_get(_profile_name);
//  3     if (_profile_name == undefined) { __input_trace("Warning! Cannot reset binding, profile was <undefined>"); return; }
//  4     var _default_profile = variable_struct_get(global.__input_default_player.__profiles_dict, _profile_name);
//  5     if (!is_struct(_default_profile)) __input_error("Profile \"", _profile_name, "\" doesn't exist as a default profile");
//  6     var _binding = _default_profile[$ _verb][_alternate];
//  7     if (is_struct(_binding)) _binding = _binding.__duplicate();
//  8     __profiles_dict[$ _profile_name][$ _verb][_alternate] = _binding;
//  9 };
TWL_SCRIPT(__input_class_player___binding_reset)
{
    const Value verb = frame.Arg(1);
    const Value alternate = frame.Arg(2);
    const Value profileName = ResolvedProfile(frame, self, other, kCannotResetBinding);
    if (profileName.IsUndefined()) return Undefined();
    frame.Line(4);
    const Value defaultProfile = GetByName(Get(GetGlobal(n___input_default_player), n___profiles_dict), profileName);
    frame.Line(5);
    if (!Call(f_is_struct, self, other, defaultProfile)) {
        ReportError(self, other, kProfileQuote, profileName, kDoesntExistAsDefault);
        return Undefined();
    }
    frame.Line(6);
    Value binding = GetByName(defaultProfile, verb).At(alternate);
    frame.Line(7);
    if (Call(f_is_struct, self, other, binding)) binding = CallMember(binding, n___duplicate, self);
    frame.Line(8);
    Store(self, profileName, verb, alternate, binding);
    return Undefined();
}
