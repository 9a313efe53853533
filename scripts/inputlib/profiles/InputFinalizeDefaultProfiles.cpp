// The default profiles' finalisation (__input_finalize_default_profiles), which works only in its
// own phase of the library's start-up: the game's table checked; the profile names and basic verbs
// taken from it; the template player given every default binding (refused strictly when a profile
// does not take its kind); every player made to know every profile and verb; the device kinds the
// bindings use and the cursor verbs recorded; and every player reset to the defaults.
//
// With the A/B swap on, each gamepad-button binding of the face buttons is swapped once, however
// many slots hold that struct, and its label follows its new button.

#include "inputlib/InputInternal.h"
#include "inputlib/bindings/InputFaceButtonSwap.h"

using namespace twl;
using namespace inputlib;

namespace {

// The automatic profiles whose absence is warned of, in order, with the device each is for.
struct AutoProfile {
    Value (*name)(PTObjectBase*, PTObjectBase*);
    const Value& device;
};
const AutoProfile kAutoProfiles[] = {
    {INPUT_AUTO_PROFILE_FOR_KEYBOARD, "keyboard"_s},       {INPUT_AUTO_PROFILE_FOR_MOUSE, "mouse"_s},
    {INPUT_AUTO_PROFILE_FOR_GAMEPAD, "gamepad"_s},         {INPUT_AUTO_PROFILE_FOR_MIXED, "mixed"_s},
    {INPUT_AUTO_PROFILE_FOR_MULTIDEVICE, "multidevice"_s},
};

// The cursor verbs, in order, with their direction.
const AutoProfile kCursorVerbs[] = {
    {INPUT_CURSOR_VERB_UP, "up"_s},
    {INPUT_CURSOR_VERB_DOWN, "down"_s},
    {INPUT_CURSOR_VERB_LEFT, "left"_s},
    {INPUT_CURSOR_VERB_RIGHT, "right"_s},
};

// The device flag a binding's source kind sets.
const Name* FlagOf(const Value& kind)
{
    if (QuietEqual(kind, Int64(kSourceKeyboard))) return &n___input_any_keyboard_binding_defined;
    if (QuietEqual(kind, Int64(kSourceMouse))) return &n___input_any_mouse_binding_defined;
    if (QuietEqual(kind, Int64(kSourceGamepad))) return &n___input_any_gamepad_binding_defined;
    return nullptr;
}

void AddBasicVerb(PTObjectBase* self, PTObjectBase* other, const Value& verb)
{
    Call(f_array_push, self, other, GetGlobal(n___input_basic_verb_array), verb);
    SetByName(GetGlobal(n___input_basic_verb_dict), verb, Bool(true));
    Call(f_array_push, self, other, GetGlobal(n___input_all_verb_array), verb);
    SetByName(GetGlobal(n___input_all_verb_dict), verb, Bool(true));
}

} // namespace

//  1 function __input_finalize_default_profiles() {
//  2     if (global.__input_initialization_phase != "__input_finalize_default_profiles") return;
//  3     var _table = global.__input_default_profile_dict;
//  4     if (!is_struct(_table)) __input_error("INPUT_DEFAULT_PROFILES must contain a struct (was ", typeof(_table), ")\nDocumentation on INPUT_DEFAULT_PROFILES can be found offline in __input_config_profiles_and_default_bindings()\nOnline documentation can be found at ", <the library's documentation address>);
//  5     if (variable_struct_names_count(_table) <= 0) __input_error("INPUT_DEFAULT_PROFILES must contain at least one profile");
//  6     global.__input_strict_binding_check = true;
//  7     global.__input_profile_array = variable_struct_get_names(_table);
//  8     global.__input_profile_dict = {};
//  9     var _swapped = [];
// 10     var _p = 0;
// 11     repeat(array_length(global.__input_profile_array)) {
// 12         var _profile_name = global.__input_profile_array[_p];
// 13         var _definition = _table[$ _profile_name];
// 14         if (!is_struct(_definition)) __input_error("Profile \"", _profile_name, "\" definition must be a struct (was ", typeof(_definition), ")");
// 15         global.__input_profile_dict[$ _profile_name] = _definition;
// 16         global.__input_default_player.__profile_ensure(_profile_name);
// 17         var _verb_names = variable_struct_get_names(_definition);
// 18         var _v = 0;
// 19         repeat(array_length(_verb_names)) {
// 20             var _verb = _verb_names[_v];
// 21             if (!variable_struct_exists(global.__input_basic_verb_dict, _verb)) <the verb added to the basic and all-verb arrays and dictionaries>;
// 22             var _alternates = _definition[$ _verb];
// 23             if (!is_array(_alternates)) _alternates = [_alternates];
// 24             if (array_length(_alternates) > INPUT_MAX_ALTERNATE_BINDINGS) __input_error("Verb \"", _verb, "\" for default profile \"", _profile_name, "\" has too many alternate bindings (", array_length(_alternates), " versus max ", INPUT_MAX_ALTERNATE_BINDINGS, ")\nPlease increase INPUT_MAX_ALTERNATE_BINDINGS if you'd like to use more alternate bindings");
// 25             global.__input_default_player.__verb_ensure(_profile_name, _verb);
// 26             var _a = 0;
// 27             repeat(array_length(_alternates)) {
// 28                 var _binding = _alternates[_a];
// 29                 if (_binding == undefined) _binding = input_binding_empty();
// 30                 else if (!input_value_is_binding(_binding)) __input_error("Binding for profile \"", _profile_name, "\", verb \"", _verb, "\", alternate ", _a, " is not a binding\nPlease use one of the input_binding_*() functions to create bindings");
//                 else switch (_binding.__get_source_type()) { case 0: global.__input_any_keyboard_binding_defined = true; break; case 1: <mouse>; break; case 2: <gamepad>; break; }
// 31                 if (global.__input_swap_ab && (_binding.type == "gamepad button") && !<_swapped holds it>) { <gp_face1 and gp_face2 exchanged, with the trace; _binding.__set_label(); array_push(_swapped, _binding)> }
// 32                 global.__input_default_player.__binding_set(_profile_name, _verb, _a, _binding);
// 33                 ++_a;
// 34             }
// 35             ++_v;
// 36         }
// 37         ++_p;
// 38     }
// 39     <for the keyboard, mouse, gamepad, mixed and multidevice automatic profiles in order: when global.__input_profile_dict lacks it, __input_trace("Warning! Default profile for <device> \"", <name>, "\" has not been defined in INPUT_DEFAULT_PROFILES")>
// 40     global.__input_cursor_verbs_valid = true;
// 41     <for the up, down, left and right cursor verbs in order: when no basic verb, __input_trace("Warning! Default cursor <direction> verb \"", <verb>, "\" has not been defined for any profile"); global.__input_cursor_verbs_valid = false>
// 42     _p = 0;
// 43     repeat(array_length(global.__input_profile_array)) {
// 44         var _profile_name = global.__input_profile_array[_p];
// 45         var _definition = _table[$ _profile_name];
// 46         var _i = 0; repeat(INPUT_MAX_PLAYERS) { global.__input_players[_i].__profile_ensure(_profile_name); ++_i; }
// 47         var _v = 0;
// 48         repeat(array_length(global.__input_basic_verb_array)) {
// 49             var _verb = global.__input_basic_verb_array[_v];
// 50             if (!variable_struct_exists(_definition, _verb)) {
// 51                 __input_trace("Warning! Default profile \"", _profile_name, "\" does not include a definition for basic verb \"", _verb, "\"");
// 52                 global.__input_default_player.__verb_ensure(_profile_name, _verb);
// 53             }
// 54             _i = 0; repeat(INPUT_MAX_PLAYERS) { global.__input_players[_i].__verb_ensure(_profile_name, _verb); ++_i; }
// 55             ++_v;
// 56         }
// 57         ++_p;
// 58     }
// 59     input_system_reset();
// 60     global.__input_strict_binding_check = false;
// 61 }
// An undefined automatic profile or cursor verb (the constants allow it) is unavailable: no
// warning; an undefined cursor verb leaves the cursor verbs invalid.
TWL_SCRIPT(__input_finalize_default_profiles)
{
    frame.Line(2);
    if (!QuietEqual(GetGlobal(n___input_initialization_phase), kPhaseFinalizeDefaultProfiles)) return Undefined();
    frame.Line(3);
    const Value table = GetGlobal(n___input_default_profile_dict);
    frame.Line(4);
    if (!Call(f_is_struct, self, other, table)) {
        ReportError(self, other, kDefaultProfilesNotAStruct, Call(f_typeof, self, other, table),
                    kDefaultProfilesDocumentation, kDocumentationAddress);
        return Undefined();
    }
    frame.Line(5);
    if (Call(f_variable_struct_names_count, self, other, table) <= Real(0)) {
        ReportError(self, other, kNoDefaultProfile);
        return Undefined();
    }
    frame.Line(6);
    SetGlobal(n___input_strict_binding_check, Bool(true));
    frame.Line(7);
    const Value profiles = Call(f_variable_struct_get_names, self, other, table);
    SetGlobal(n___input_profile_array, profiles);
    frame.Line(8);
    const Value profileDict = Struct({});
    SetGlobal(n___input_profile_dict, profileDict);
    frame.Line(9);
    const Value swapped = Array();
    const Value defaultPlayer = GetGlobal(n___input_default_player);
    const Value maxAlternates = INPUT_MAX_ALTERNATE_BINDINGS();
    frame.Line(11);
    const int32_t profileCount = Call(f_array_length, self, other, profiles).ToInt32();
    for (int32_t p = 0; p < profileCount; ++p) {
        frame.Line(12);
        const Value profile = profiles.At(p);
        frame.Line(13);
        const Value definition = GetByName(table, profile);
        frame.Line(14);
        if (!Call(f_is_struct, self, other, definition)) {
            ReportError(self, other, kProfileQuote, profile, kDefinitionNotAStruct,
                        Call(f_typeof, self, other, definition), kCloseBracket);
            return Undefined();
        }
        frame.Line(15);
        SetByName(profileDict, profile, definition);
        frame.Line(16);
        CallMember(defaultPlayer, n___profile_ensure, self, profile);
        frame.Line(17);
        const Value verbs = Call(f_variable_struct_get_names, self, other, definition);
        frame.Line(19);
        const int32_t verbCount = Call(f_array_length, self, other, verbs).ToInt32();
        for (int32_t v = 0; v < verbCount; ++v) {
            frame.Line(20);
            const Value verb = verbs.At(v);
            frame.Line(21);
            if (!ExistsByName(GetGlobal(n___input_basic_verb_dict), verb)) AddBasicVerb(self, other, verb);
            frame.Line(22);
            Value alternates = GetByName(definition, verb);
            frame.Line(23);
            if (!Call(f_is_array, self, other, alternates)) alternates = Array(alternates);
            frame.Line(24);
            const Value alternateCount = Call(f_array_length, self, other, alternates);
            if (alternateCount > maxAlternates) {
                ReportError(self, other, kVerbQuote, verb, kForDefaultProfile, profile, kTooManyAlternates,
                            alternateCount, kVersusMax, maxAlternates, kIncreaseMaxAlternates);
                return Undefined();
            }
            frame.Line(25);
            CallMember(defaultPlayer, n___verb_ensure, self, profile, verb);
            frame.Line(27);
            const int32_t count = alternateCount.ToInt32();
            for (int32_t a = 0; a < count; ++a) {
                frame.Line(28);
                Value binding = alternates.At(a);
                frame.Line(29);
                if (binding.IsUndefined()) {
                    binding = Call(twl_Script_input_binding_empty, self, other);
                } else if (frame.Line(30), !Call(twl_Script_input_value_is_binding, self, other, binding)) {
                    ReportError(self, other, kBindingForProfile, profile, kCommaVerbPart, verb, kCommaAlternatePart,
                                Real(a), kNotABinding);
                    return Undefined();
                } else if (const Name* flag = FlagOf(CallMember(binding, n___get_source_type, self))) {
                    SetGlobal(*flag, Bool(true));
                }
                frame.Line(31);
                if (GetGlobal(n___input_swap_ab))
                    InputFaceButtonSwap(self, other, binding, swapped, profile, verb, Real(a));
                frame.Line(32);
                CallMember(defaultPlayer, n___binding_set, self, profile, verb, Real(a), binding);
            }
        }
    }
    frame.Line(39);
    for (const AutoProfile& automatic : kAutoProfiles) {
        const Value name = automatic.name(self, other);
        if (!name.IsUndefined() && !ExistsByName(profileDict, name))
            ReportTrace(self, other, kDefaultProfileFor, automatic.device, kSpaceQuote, name, kNotDefinedInProfiles);
    }
    frame.Line(40);
    SetGlobal(n___input_cursor_verbs_valid, Bool(true));
    frame.Line(41);
    for (const AutoProfile& cursor : kCursorVerbs) {
        const Value verb = cursor.name(self, other);
        if (!verb.IsUndefined() && ExistsByName(GetGlobal(n___input_basic_verb_dict), verb)) continue;
        if (!verb.IsUndefined())
            ReportTrace(self, other, kDefaultCursor, cursor.device, kVerbSpaceQuote, verb, kNotDefinedForAnyProfile);
        SetGlobal(n___input_cursor_verbs_valid, Bool(false));
    }
    const Value basicVerbs = GetGlobal(n___input_basic_verb_array);
    for (int32_t p = 0; p < profileCount; ++p) {
        frame.Line(44);
        const Value profile = profiles.At(p);
        frame.Line(45);
        const Value definition = GetByName(table, profile);
        frame.Line(46);
        CallEachPlayer(self, n___profile_ensure, profile);
        frame.Line(48);
        const int32_t verbCount = Call(f_array_length, self, other, basicVerbs).ToInt32();
        for (int32_t v = 0; v < verbCount; ++v) {
            frame.Line(49);
            const Value verb = basicVerbs.At(v);
            frame.Line(50);
            if (!ExistsByName(definition, verb)) {
                frame.Line(51);
                ReportTrace(self, other, kDefaultProfileQuote, profile, kLacksBasicVerb, verb, kQuote);
                frame.Line(52);
                CallMember(defaultPlayer, n___verb_ensure, self, profile, verb);
            }
            frame.Line(54);
            CallEachPlayer(self, n___verb_ensure, profile, verb);
        }
    }
    frame.Line(59);
    Call(twl_Script_input_system_reset, self, other);
    frame.Line(60);
    SetGlobal(n___input_strict_binding_check, Bool(false));
    return Undefined();
}

// 1 (the function bound to the global of its name)
TWL_GLOBAL_SCRIPT(__input_finalize_default_profiles)
{
    frame.Line(1);
    SetGlobal(n___input_finalize_default_profiles, Method(twl_Script___input_finalize_default_profiles, self));
    return Undefined();
}
