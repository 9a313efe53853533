// The player's settings record: its export (a struct of fresh structs, compact JSON text through
// json_stringify, pretty text through the library's writer) and its import. Saved settings come
// back from disk, so the import checks the whole record, every profile record and binding record
// in it and every value the tick will read, before it writes anything: a record bad at its last
// member used to leave the members before it written, and values copied unchecked (a threshold
// that is no number, a gyro axis that names no component, an infinite strength) reached the tick.

#include "inputlib/players/PlayerRecords.h"

using namespace twl;
using namespace inputlib;

namespace {

// An absent member reads as undefined, as variable_struct_get reads it.
Value RecordMember(PTObjectBase* self, PTObjectBase* other, const Value& record, const Name& name)
{
    return Call(f_variable_struct_get, self, other, record, String(name.Text()));
}
bool Has(const Value& record, const Name& name)
{
    return ExistsByName(record, String(name.Text()));
}

// Every member of the struct through check, in the runtime's order; false at the first refused.
template <class Check>
bool EachMember(PTObjectBase* self, PTObjectBase* other, const Value& structure, Check&& check)
{
    const Value names = Call(f_variable_struct_get_names, self, other, structure);
    const int32_t count = Call(f_array_length, self, other, names).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        const Value name = names.At(i);
        if (!check(name, Call(f_variable_struct_get, self, other, structure, name))) return false;
    }
    return true;
}

bool IsThreshold(PTObjectBase* self, PTObjectBase* other, const Value& entry)
{
    return Call(f_is_struct, self, other, entry) &&
           IsFiniteNumber(self, other, RecordMember(self, other, entry, n_mini)) &&
           IsFiniteNumber(self, other, RecordMember(self, other, entry, n_maxi));
}

bool IsGyro(PTObjectBase* self, PTObjectBase* other, const Value& gyro)
{
    return Call(f_is_struct, self, other, gyro) &&
           IsWholeNumberUpTo(self, other, RecordMember(self, other, gyro, n_axis_x), 2) &&
           IsWholeNumberUpTo(self, other, RecordMember(self, other, gyro, n_axis_y), 2) &&
           IsFiniteNumber(self, other, RecordMember(self, other, gyro, n_sensitivity_x)) &&
           IsFiniteNumber(self, other, RecordMember(self, other, gyro, n_sensitivity_y));
}

// A strength present in the record must be a finite number; an absent one passes (and defaults).
bool StrengthPasses(PTObjectBase* self, PTObjectBase* other, const Value& data, const Name& name)
{
    return !Has(data, name) || IsFiniteNumber(self, other, RecordMember(self, other, data, name));
}

} // namespace

//  1 static __export = function(_string, _prettify) {
//  2     var _profiles = {};
//  3     var _axis_thresholds = {};
//  4     var _gyro = {};
//  5     var _root = {
//  6         profiles: _profiles,
//  7         axis_thresholds: _axis_thresholds,
//  8         gyro: _gyro,
//  9         vibration_strength: __vibration_strength,
// 10         trigger_effect_strength: __trigger_effect_strength,
// 11     };
// 12     var _names = variable_struct_get_names(__profiles_dict);
// 13     var _i = 0; repeat(array_length(_names)) { _profiles[$ _names[_i]] = __profile_export(_names[_i], false, false); ++_i; }
// 14     _names = variable_struct_get_names(__axis_thresholds_dict);
// 15     _i = 0; repeat(array_length(_names)) {
// 16         var _entry = __axis_thresholds_dict[$ _names[_i]];
// 17         _axis_thresholds[$ _names[_i]] = { mini: _entry.mini, maxi: _entry.maxi };
// 18         ++_i;
// 19     }
// 20     _gyro.axis_x = __gyro_axis_x;
// 21     _gyro.axis_y = __gyro_axis_y;
// 22     _gyro.sensitivity_x = __gyro_sensitivity_x;
// 23     _gyro.sensitivity_y = __gyro_sensitivity_y;
// 24     if (_string) return _prettify ? __input_snap_to_json(_root, true, true) : json_stringify(_root);
// 25     return _root;
// 26 };
TWL_SCRIPT(__input_class_player___export)
{
    frame.Line(2);
    const Value profiles = Struct({});
    frame.Line(3);
    const Value thresholds = Struct({});
    frame.Line(4);
    const Value gyro = Struct({});
    frame.Line(5);
    const Value record = Struct({{n_profiles, profiles},
                                 {n_axis_thresholds, thresholds},
                                 {n_gyro, gyro},
                                 {n_vibration_strength, Get(self, n___vibration_strength)},
                                 {n_trigger_effect_strength, Get(self, n___trigger_effect_strength)}});
    frame.Line(12);
    Value names = Call(f_variable_struct_get_names, self, other, Get(self, n___profiles_dict));
    int32_t count = Call(f_array_length, self, other, names).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(13);
        const Value name = names.At(i);
        SetByName(profiles, name, CallOwn(self, n___profile_export, name, Bool(false), Bool(false)));
    }
    frame.Line(14);
    const Value dict = Get(self, n___axis_thresholds_dict);
    names = Call(f_variable_struct_get_names, self, other, dict);
    count = Call(f_array_length, self, other, names).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(16);
        const Value entry = GetByName(dict, names.At(i));
        frame.Line(17);
        SetByName(thresholds, names.At(i), Struct({{n_mini, Get(entry, n_mini)}, {n_maxi, Get(entry, n_maxi)}}));
    }
    frame.Line(20);
    Set(gyro, n_axis_x, Get(self, n___gyro_axis_x));
    frame.Line(21);
    Set(gyro, n_axis_y, Get(self, n___gyro_axis_y));
    frame.Line(22);
    Set(gyro, n_sensitivity_x, Get(self, n___gyro_sensitivity_x));
    frame.Line(23);
    Set(gyro, n_sensitivity_y, Get(self, n___gyro_sensitivity_y));
    frame.Line(24);
    if (frame.Arg(0)) {
        if (frame.Arg(1)) return Call(twl_Script___input_snap_to_json, self, other, record, Bool(true), Bool(true));
        return Call(f_json_stringify, self, other, record);
    }
    frame.Line(25);
    return record;
}

namespace inputlib {

Value CheckedPlayerData(PTObjectBase* self, PTObjectBase* other, const Value& player, const Value& data)
{
    const Value index = Get(player, n___index);
    const Value record = Call(f_is_string, self, other, data) ? Call(f_json_parse, self, other, data) : data;
    const bool isStruct = bool(Call(f_is_struct, self, other, record));
    if (!isStruct && !Call(f_is_array, self, other, record)) {
        ReportError(self, other, kMustBeValidJson, Call(f_typeof, self, other, data), kCloseBracket);
        return Undefined();
    }
    // An array has no members: its profiles are missing, where the member read raised the
    // runtime's argument error.
    const Value profiles = isStruct ? RecordMember(self, other, record, n_profiles) : Undefined();
    if (!Call(f_is_struct, self, other, profiles)) {
        ReportError(self, other, kPlayerCapital, index, kProfilesCorrupted);
        return Undefined();
    }
    const Value checkedProfiles = Struct({});
    const bool profilesPass = EachMember(self, other, profiles, [&](const Value& name, const Value& profile) {
        const Value checked = CheckedProfileData(self, other, player, profile, name);
        SetByName(checkedProfiles, name, checked);
        return !checked.IsUndefined();
    });
    if (!profilesPass) return Undefined();

    const Value thresholds = RecordMember(self, other, record, n_axis_thresholds);
    const Value checkedThresholds = Struct({});
    const bool thresholdsPass = Call(f_is_struct, self, other, thresholds) &&
                                EachMember(self, other, thresholds, [&](const Value& name, const Value& entry) {
                                    if (!IsThreshold(self, other, entry)) return false;
                                    SetByName(checkedThresholds, name,
                                              Struct({{n_mini, RecordMember(self, other, entry, n_mini)},
                                                      {n_maxi, RecordMember(self, other, entry, n_maxi)}}));
                                    return true;
                                });
    if (!thresholdsPass) {
        ReportError(self, other, kPlayerCapital, index, kThresholdsCorrupted);
        return Undefined();
    }

    if (Has(record, n_gyro) && !IsGyro(self, other, RecordMember(self, other, record, n_gyro))) {
        ReportError(self, other, kPlayerCapital, index, kGyroCorrupted);
        return Undefined();
    }
    if (!StrengthPasses(self, other, record, n_vibration_strength)) {
        ReportError(self, other, kPlayerCapital, index, kVibrationStrengthCorrupted);
        return Undefined();
    }
    if (!StrengthPasses(self, other, record, n_trigger_effect_strength)) {
        ReportError(self, other, kPlayerCapital, index, kTriggerStrengthCorrupted);
        return Undefined();
    }

    const Value checked = Struct({{n_profiles, checkedProfiles}, {n_axis_thresholds, checkedThresholds}});
    for (const Name* name : {&n_gyro, &n_vibration_strength, &n_trigger_effect_strength})
        if (Has(record, *name)) Set(checked, *name, RecordMember(self, other, record, *name));
    return checked;
}

void WritePlayerRecord(PTObjectBase* self, PTObjectBase* other, const Value& player, const Value& checked)
{
    const Value index = Get(player, n___index);
    EachMember(self, other, Get(checked, n_profiles), [&](const Value& name, const Value& profile) {
        WriteProfile(self, other, player, name, profile);
        return true;
    });
    const Value dict = Get(player, n___axis_thresholds_dict);
    EachMember(self, other, Get(checked, n_axis_thresholds), [&](const Value& name, const Value& entry) {
        SetByName(dict, name, entry);
        return true;
    });
    if (Has(checked, n_gyro)) {
        const Value gyro = Get(checked, n_gyro);
        // Whole numbers, as reset writes them, so that text (read back as reals) round-trips.
        Set(player, n___gyro_axis_x, Int64(Get(gyro, n_axis_x).ToInt64()));
        Set(player, n___gyro_axis_y, Int64(Get(gyro, n_axis_y).ToInt64()));
        Set(player, n___gyro_sensitivity_x, Get(gyro, n_sensitivity_x));
        Set(player, n___gyro_sensitivity_y, Get(gyro, n_sensitivity_y));
    } else {
        ReportTrace(self, other, kWarningPlayer, index, kGyroNotFound);
        Set(player, n___gyro_axis_x, Int64(1));
        Set(player, n___gyro_axis_y, Int64(0));
        Set(player, n___gyro_sensitivity_x, Real(2.0));
        Set(player, n___gyro_sensitivity_y, Real(-2.0));
    }
    if (Has(checked, n_vibration_strength)) {
        Set(player, n___vibration_strength, Get(checked, n_vibration_strength));
    } else {
        ReportTrace(self, other, kWarningPlayer, index, kVibrationStrengthNotFound, Real(1));
        Set(player, n___vibration_strength, Real(1.0));
    }
    if (Has(checked, n_trigger_effect_strength)) {
        Set(player, n___trigger_effect_strength, Get(checked, n_trigger_effect_strength));
    } else {
        ReportTrace(self, other, kWarningPlayer, index, kTriggerStrengthNotFound, Real(1));
        Set(player, n___trigger_effect_strength, Real(1.0));
    }
}

} // namespace inputlib

//  1 static __import = function(_json) {
//  2     var _data = is_string(_json) ? json_parse(_json) : _json;
//  3     if (!is_struct(_data) && !is_array(_data)) __input_error("Input must be valid JSON (typeof=", typeof(_json), ")");
//  4     var _profiles = variable_struct_get(_data, "profiles");
//  5     if (!is_struct(_profiles)) __input_error("Player ", __index, " profiles are corrupted");
//  6     <__profile_import of each member of _profiles>
//  7     var _thresholds = variable_struct_get(_data, "axis_thresholds");
//  8     if (!is_struct(_thresholds)) __input_error("Player ", __index, " gamepad axis thresholds are corrupted");
//  9     <each member: a struct, else the same error; a new { mini, maxi } in __axis_thresholds_dict>
// 10     if (variable_struct_exists(_data, "gyro")) {
// 11         if (!is_struct(_data.gyro)) __input_error("Player ", __index, " gyro parameters are corrupted");
// 12         <the four gyro members from axis_x, axis_y, sensitivity_x, sensitivity_y>
// 13     } else {
// 14         __input_trace("Warning! Player ", __index, " gyro parameters not found, using defaults");
// 15         <the four gyro members to 1, 0, 2.0, -2.0>
// 16     }
// 17     <vibration_strength: numeric, else " vibration strength is corrupted"; absent, the trace and 1.0>
// 18     <trigger_effect_strength: the same>
// 19 };
// Lines 2 to 18 check first and write after (the two passes of PlayerRecords.h): every check,
// those of each profile record and binding record included, runs before anything is written. A
// threshold's mini and maxi must be finite numbers, the gyro axes whole numbers from 0 to 2, its
// sensitivities and the two strengths finite numbers, each refused with its member's message.
TWL_SCRIPT(__input_class_player___import)
{
    frame.Line(2);
    const Value checked = CheckedPlayerData(self, other, Object(self), frame.Arg(0));
    if (checked.IsUndefined()) return Undefined();
    frame.Line(6);
    WritePlayerRecord(self, other, Object(self), checked);
    return Undefined();
}
