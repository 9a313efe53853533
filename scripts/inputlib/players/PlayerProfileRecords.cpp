// A profile's record: its export (a struct, compact JSON text through json_stringify, or pretty
// text through the library's writer) and its import, which checks the whole record before it
// writes a binding: a record bad at its last verb used to leave the verbs before it imported and
// the profile created.

#include "inputlib/players/PlayerRecords.h"

using namespace twl;
using namespace inputlib;

//  1 static __profile_export = function(_profile_name, _string, _prettify) {
//  2     if (!variable_struct_exists(__profiles_dict, _profile_name)) __input_error("Profile \"", _profile_name, "\" doesn't exist for player ", __index);
//  3     var _export = {};
//  4     var _profile = variable_struct_get(__profiles_dict, _profile_name);
//  5     var _v = 0;
//  6     repeat(array_length(global.__input_basic_verb_array)) {
//  7         var _verb = global.__input_basic_verb_array[_v];
//  8         var _array = [];
//  9         variable_struct_set(_export, _verb, _array);
// 10         var _alternates = variable_struct_get(_profile, _verb);
// 11         var _a = 0;
// 12         repeat(INPUT_MAX_ALTERNATE_BINDINGS) { array_push(_array, _alternates[_a].__export()); ++_a; }
// 13         ++_v;
// 14     }
// 15     if (_string) return _prettify ? __input_snap_to_json(_export, true, true) : json_stringify(_export);
// 16     return _export;
// 17 };
TWL_SCRIPT(__input_class_player___profile_export)
{
    const Value profileName = frame.Arg(0);
    frame.Line(2);
    const Value profiles = Get(self, n___profiles_dict);
    if (!ExistsByName(profiles, profileName)) {
        ReportError(self, other, kProfileQuote, profileName, kDoesntExistForPlayer, Get(self, n___index));
        return Undefined();
    }
    frame.Line(3);
    const Value record = Struct({});
    frame.Line(4);
    const Value profile = Call(f_variable_struct_get, self, other, profiles, profileName);
    frame.Line(6);
    const Value verbs = GetGlobal(n___input_basic_verb_array);
    const int32_t count = Call(f_array_length, self, other, verbs).ToInt32();
    const int32_t alternates = INPUT_MAX_ALTERNATE_BINDINGS().ToInt32();
    for (int32_t v = 0; v < count; ++v) {
        frame.Line(7);
        const Value verb = verbs.At(v);
        frame.Line(8);
        const Value array = Array();
        frame.Line(9);
        SetByName(record, verb, array);
        frame.Line(10);
        const Value bindings = Call(f_variable_struct_get, self, other, profile, verb);
        for (int32_t a = 0; a < alternates; ++a) {
            frame.Line(12);
            Call(f_array_push, self, other, array, CallMember(bindings.At(a), n___export, self));
        }
    }
    frame.Line(15);
    if (frame.Arg(1)) {
        if (frame.Arg(2)) return Call(twl_Script___input_snap_to_json, self, other, record, Bool(true), Bool(true));
        return Call(f_json_stringify, self, other, record);
    }
    frame.Line(16);
    return record;
}

namespace inputlib {

Value CheckedProfileData(PTObjectBase* self, PTObjectBase* other, const Value& player, const Value& data,
                         const Value& profileName)
{
    const Value index = Get(player, n___index);
    const Value record = Call(f_is_string, self, other, data) ? Call(f_json_parse, self, other, data) : data;
    if (!Call(f_is_struct, self, other, record) && !Call(f_is_array, self, other, record)) {
        ReportError(self, other, kMustBeValidJson, Call(f_typeof, self, other, data), kCloseBracket);
        return Undefined();
    }
    // The ensure of the write would refuse it after other profiles were written.
    if (QuietEqual(profileName, ""_s)) {
        ReportError(self, other, kEmptyProfileName);
        return Undefined();
    }
    const bool isStruct = bool(Call(f_is_struct, self, other, record));
    const Value verbs = GetGlobal(n___input_basic_verb_array);
    const int32_t count = Call(f_array_length, self, other, verbs).ToInt32();
    const Value alternates = INPUT_MAX_ALTERNATE_BINDINGS();
    const Value checked = Array();
    for (int32_t v = 0; v < count; ++v) {
        const Value verb = verbs.At(v);
        // An array as the record has no verbs.
        const Value entries = isStruct ? Call(f_variable_struct_get, self, other, record, verb) : Undefined();
        if (!Call(f_is_array, self, other, entries)) {
            ReportError(self, other, kPlayerCapital, index, kDataIsMissingVerb, verb, kQuote);
            return Undefined();
        }
        const Value length = Call(f_array_length, self, other, entries);
        if (length != alternates) {
            ReportError(self, other, kJsonMalformedPlayer, index, kVerbSpaceQuote, verb, kShouldHave, alternates,
                        kAlternateBindingsButItHad, length);
            return Undefined();
        }
        const Value bindings = Array();
        for (int32_t a = 0; a < alternates.ToInt32(); ++a) {
            const Value scratch = New(twl_Script___input_class_binding, self, other);
            CallMember(scratch, n___import, self, entries.At(a));
            Call(f_array_push, self, other, bindings, CallMember(scratch, n___export, self));
        }
        Call(f_array_push, self, other, checked, bindings);
    }
    return checked;
}

void WriteProfile(PTObjectBase* self, PTObjectBase* other, const Value& player, const Value& profileName,
                  const Value& checked)
{
    CallMember(player, n___profile_ensure, self, profileName);
    const Value profile = Call(f_variable_struct_get, self, other, Get(player, n___profiles_dict), profileName);
    const Value verbs = GetGlobal(n___input_basic_verb_array);
    const int32_t count = Call(f_array_length, self, other, verbs).ToInt32();
    const int32_t alternates = INPUT_MAX_ALTERNATE_BINDINGS().ToInt32();
    for (int32_t v = 0; v < count; ++v) {
        const Value verb = verbs.At(v);
        Value bindings = Call(f_variable_struct_get, self, other, profile, verb);
        if (!Call(f_is_array, self, other, bindings)) {
            bindings = Call(f_array_create, self, other, Real(alternates));
            for (int32_t a = 0; a < alternates; ++a)
                bindings.SetAt(a, Call(twl_Script_input_binding_empty, self, other));
            SetByName(profile, verb, bindings);
        }
        const Value records = checked.At(v);
        for (int32_t a = 0; a < alternates; ++a) CallMember(bindings.At(a), n___import, self, records.At(a));
    }
}

} // namespace inputlib

//  1 static __profile_import = function(_json, _profile_name) {
//  2     var _data = is_string(_json) ? json_parse(_json) : _json;
//  3     if (!is_struct(_data) && !is_array(_data)) __input_error("Input must be valid JSON (typeof=", typeof(_json), ")");
//  4     __profile_ensure(_profile_name);
//  5     var _profile = variable_struct_get(__profiles_dict, _profile_name);
//  6     var _v = 0;
//  7     repeat(array_length(global.__input_basic_verb_array)) {
//  8         var _verb = global.__input_basic_verb_array[_v];
//  9         var _alternates = variable_struct_get(_profile, _verb);
// 10         if (!is_array(_alternates)) { <a new array of empty bindings stored under _verb> }
// 11         var _import = variable_struct_get(_data, _verb);
// 12         if (!is_array(_import)) __input_error("Player ", __index, " data is missing verb \"", _verb, "\"");
// 13         if (array_length(_import) != INPUT_MAX_ALTERNATE_BINDINGS) __input_error("JSON malformed, player ", __index, " verb \"", _verb, "\" should have ", INPUT_MAX_ALTERNATE_BINDINGS, " alternate bindings, but it had ", array_length(_import));
// 14         var _a = 0;
// 15         repeat(INPUT_MAX_ALTERNATE_BINDINGS) { _alternates[_a].__import(_import[_a]); ++_a; }
// 16         ++_v;
// 17     }
// 18 };
// Lines 3 and 11 to 13, and each binding's own checks, run over the whole record before line 4:
// a refused record creates no profile and changes no binding. An array as the record lacks every
// verb, where the member read raised the runtime's argument error.
TWL_SCRIPT(__input_class_player___profile_import)
{
    const Value data = frame.Arg(0);
    const Value profileName = frame.Arg(1);
    frame.Line(2);
    const Value checked = CheckedProfileData(self, other, Object(self), data, profileName);
    if (checked.IsUndefined()) return Undefined();
    frame.Line(4);
    WriteProfile(self, other, Object(self), profileName, checked);
    return Undefined();
}
