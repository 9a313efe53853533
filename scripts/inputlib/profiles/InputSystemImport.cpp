// input_system_import: a settings document (JSON text or a tree) applied. The document is checked
// whole first, its own members and then every player's record, and the first fault is reported
// before anything changes: the import used to reset every player before its own checks, so a
// document without accessibility, or with 3 players, wiped the players' bindings and left part of
// it applied.

#include "inputlib/profiles/SettingsDocument.h"

using namespace twl;
using namespace inputlib;
using namespace inputlib::document;

namespace {

Value RecordMember(PTObjectBase* self, PTObjectBase* other, const Value& record, const Name& name)
{
    return Call(f_variable_struct_get, self, other, record, String(name.Text()));
}

// A switch the truth test reads: absent, a boolean or a finite number.
bool IsSwitch(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    return value.IsUndefined() || Call(f_is_bool, self, other, value) || IsFiniteNumber(self, other, value);
}

// An array of verb names: the dictionary's members to be.
bool IsNameArray(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    if (!Call(f_is_array, self, other, value)) return false;
    const int32_t count = Call(f_array_length, self, other, value).ToInt32();
    for (int32_t i = 0; i < count; ++i)
        if (!Call(f_is_string, self, other, value.At(i))) return false;
    return true;
}

// A new dictionary holding true under each name of the array.
Value NameSet(PTObjectBase* self, PTObjectBase* other, const Value& names)
{
    const Value set = Struct({});
    const int32_t count = Call(f_array_length, self, other, names).ToInt32();
    for (int32_t i = 0; i < count; ++i) SetByName(set, names.At(i), Bool(true));
    return set;
}

// A checked switch as a boolean, so that text, whose parser reads true as 1, imports to the tree
// it was written from; absent stays absent.
Value Switch(const Value& value)
{
    return value.IsUndefined() ? Undefined() : Bool(bool(value));
}

// A sensitivity of 0 as the one a game never set, the boolean false: the text's parser reads that
// false back as 0, and both scale the captured movement to nothing, so the settings of a game that
// never set one export again as they were written.
Value Sensitivity(const Value& value)
{
    return !value.IsUndefined() && value == Real(0) ? Bool(false) : value;
}

} // namespace

namespace inputlib {

Value CheckedSettingsDocument(PTObjectBase* self, PTObjectBase* other, const Value& json)
{
    const Value data = Call(f_is_string, self, other, json) ? Call(f_json_parse, self, other, json) : json;
    if (!Call(f_is_struct, self, other, data)) {
        ReportError(self, other, kMustBeValidJson, Call(f_typeof, self, other, json), kCloseBracket);
        return Undefined();
    }
    const Value accessibility = RecordMember(self, other, data, n_accessibility);
    if (!Call(f_is_struct, self, other, accessibility)) {
        ReportError(self, other, kAccessibilityMissing);
        return Undefined();
    }
    const Value momentaryState = RecordMember(self, other, accessibility, n_momentary_state);
    const Value momentaryVerbs = RecordMember(self, other, accessibility, n_momentary_verbs);
    const Value cooldownState = RecordMember(self, other, accessibility, n_cooldown_state);
    const Value cooldownVerbs = RecordMember(self, other, accessibility, n_cooldown_verbs);
    if (!IsNameArray(self, other, momentaryVerbs)) {
        ReportError(self, other, kMomentaryVerbsCorrupted);
        return Undefined();
    }
    if (!IsNameArray(self, other, cooldownVerbs)) {
        ReportError(self, other, kCooldownVerbsCorrupted);
        return Undefined();
    }
    if (!IsSwitch(self, other, momentaryState) || !IsSwitch(self, other, cooldownState)) {
        ReportError(self, other, kAccessibilityCorrupted);
        return Undefined();
    }
    const Value mouse = RecordMember(self, other, data, n_mouse);
    if (!Call(f_is_struct, self, other, mouse)) {
        ReportError(self, other, kMouseMissing);
        return Undefined();
    }
    const Value capture = RecordMember(self, other, mouse, n_capture);
    const Value sensitivity = RecordMember(self, other, mouse, n_sensitivity);
    if (!IsSwitch(self, other, capture) || !(sensitivity.IsUndefined() || IsFiniteNumber(self, other, sensitivity))) {
        ReportError(self, other, kMouseCorrupted);
        return Undefined();
    }
    const Value players = RecordMember(self, other, data, n_players);
    if (!Call(f_is_array, self, other, players)) {
        ReportError(self, other, kPlayersMissing);
        return Undefined();
    }
    const Value ownPlayers = GetGlobal(n___input_players);
    const Value length = Call(f_array_length, self, other, players);
    const Value expected = Call(f_array_length, self, other, ownPlayers);
    if (length != expected) {
        ReportError(self, other, kLengthMismatchFound, length, kPlayersInJsonExpecting, expected, kPlayersClose);
        return Undefined();
    }
    const int32_t count = expected.ToInt32();
    Value checkedPlayers = Call(f_array_create, self, other, expected, Undefined());
    for (int32_t p = 0; p < count; ++p) {
        const Value checked = CheckedPlayerData(self, other, ownPlayers.At(p), players.At(p));
        if (checked.IsUndefined()) return Undefined();
        checkedPlayers.SetAt(p, checked);
    }
    return Struct({{n_accessibility, Struct({{n_momentary_state, momentaryState},
                                             {n_momentary_verbs, momentaryVerbs},
                                             {n_cooldown_state, cooldownState},
                                             {n_cooldown_verbs, cooldownVerbs}})},
                   {n_mouse, Struct({{n_capture, capture}, {n_sensitivity, sensitivity}})},
                   {n_players, checkedPlayers}});
}

void WriteSettingsDocument(PTObjectBase* self, PTObjectBase* other, const Value& checked)
{
    Call(twl_Script_input_system_reset, self, other);
    const Value accessibility = Get(checked, n_accessibility);
    SetGlobal(n___input_toggle_momentary_state, Switch(Get(accessibility, n_momentary_state)));
    SetGlobal(n___input_toggle_momentary_dict, NameSet(self, other, Get(accessibility, n_momentary_verbs)));
    SetGlobal(n___input_cooldown_state, Switch(Get(accessibility, n_cooldown_state)));
    SetGlobal(n___input_cooldown_dict, NameSet(self, other, Get(accessibility, n_cooldown_verbs)));
    const Value mouse = Get(checked, n_mouse);
    Call(twl_Script_input_mouse_capture_set, self, other, Switch(Get(mouse, n_capture)),
         Sensitivity(Get(mouse, n_sensitivity)));
    const Value players = Get(checked, n_players);
    const Value ownPlayers = GetGlobal(n___input_players);
    const int32_t count = Call(f_array_length, self, other, players).ToInt32();
    for (int32_t p = 0; p < count; ++p) WritePlayerRecord(self, other, ownPlayers.At(p), players.At(p));
}

} // namespace inputlib

//  1 function input_system_import(_json) {
//  2     var _data = is_string(_json) ? json_parse(_json) : _json;
//  3     if (!is_struct(_data)) __input_error("Input must be valid JSON (typeof=", typeof(_json), ")");
//  4     input_system_reset();
//  5     var _accessibility = variable_struct_get(_data, "accessibility");
//  6     if (!is_struct(_accessibility)) __input_error("Accessibility settings are missing from JSON");
//  7     global.__input_toggle_momentary_state = _accessibility.momentary_state;
//  8     global.__input_toggle_momentary_dict = {};
//  9     if (!is_array(_accessibility.momentary_verbs)) __input_error("Momentary toggle verbs are corrupted");
// 10     <each entry of momentary_verbs a member of the dictionary, true>
// 11     global.__input_cooldown_state = _accessibility.cooldown_state;
// 12     global.__input_cooldown_dict = {};
// 13     if (!is_array(_accessibility.cooldown_verbs)) __input_error("Cooldown verbs are corrupted");
// 14     <each entry of cooldown_verbs a member of the dictionary, true>
// 15     var _mouse = variable_struct_get(_data, "mouse");
// 16     if (!is_struct(_mouse)) __input_error("Mouse settings are missing from JSON");
// 17     input_mouse_capture_set(_mouse.capture, _mouse.sensitivity);
// 18     var _players = variable_struct_get(_data, "players");
// 19     if (!is_array(_players)) __input_error("Player settings are missing from JSON");
// 20     if (array_length(_players) != array_length(global.__input_players)) __input_error("Player settings length mismatch\nFound ", array_length(_players), " players in JSON but we are expecting ", array_length(global.__input_players), " players");
// 21     var _p = 0; repeat(array_length(_players)) { global.__input_players[_p].__import(_players[_p]); ++_p; }
// 22 }
// Lines 2 to 21 check first and write after (SettingsDocument.h): every check, every player
// record's included, runs in this order before the reset. The verb lists must hold strings and the
// switches and the sensitivity values the tick reads (absent, a boolean or a finite number); a
// switch is stored as a boolean, as the export wrote it.
TWL_SCRIPT(input_system_import)
{
    frame.Line(2);
    const Value checked = CheckedSettingsDocument(self, other, frame.Arg(0));
    if (checked.IsUndefined()) return Undefined();
    frame.Line(4);
    WriteSettingsDocument(self, other, checked);
    return Undefined();
}
