// A player's verbs and verb groups: the verb state and the profile's binding slots of a basic
// verb, a value forced for the next tick, and the groups that switch their verbs off and on.
//
// A group's flag holds exactly the value last stored (1 stays 1), and comparisons of flags are the
// runtime's, so true and 1 are one state.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 static __verb_ensure = function(_profile_name, _verb_name) {
//  2     if (_verb_name == "") __input_error("Verb name cannot be an empty string");
//  3     var _profile = variable_struct_get(__profiles_dict, _profile_name);
//  4     if (!is_struct(_profile)) __input_error("Profile \"", _profile_name, "\" does not exist for player ", __index);
//  5     if (!is_struct(variable_struct_get(__verb_state_dict, _verb_name))) {
//  6         var _verb_state = new __input_class_verb_state();
//  7         _verb_state.__player = self;
//  8         _verb_state.name = _verb_name;
//  9         _verb_state.type = 0;   (an int64)
// 10         __verb_state_dict[$ _verb_name] = _verb_state;
// 11     }
// 12     if (!is_array(variable_struct_get(_profile, _verb_name))) {
// 13         var _alternates = array_create(INPUT_MAX_ALTERNATE_BINDINGS, undefined);
// 14         var _a = 0; repeat(INPUT_MAX_ALTERNATE_BINDINGS) { _alternates[_a] = input_binding_empty(); ++_a; }
// 15         _profile[$ _verb_name] = _alternates;
// 16     }
// 17 };
TWL_SCRIPT(__input_class_player___verb_ensure)
{
    const Value profileName = frame.Arg(0);
    const Value verbName = frame.Arg(1);
    frame.Line(2);
    if (QuietEqual(verbName, ""_s)) {
        ReportError(self, other, kEmptyVerbName);
        return Undefined();
    }
    frame.Line(3);
    const Value profile = GetByName(Get(self, n___profiles_dict), profileName);
    frame.Line(4);
    if (!Call(f_is_struct, self, other, profile)) {
        ReportError(self, other, kProfileQuote, profileName, kDoesNotExistForPlayer, Get(self, n___index));
        return Undefined();
    }
    frame.Line(5);
    const Value states = Get(self, n___verb_state_dict);
    if (!Call(f_is_struct, self, other, GetByName(states, verbName))) {
        frame.Line(6);
        const Value state = New(twl_Script___input_class_verb_state, self, other);
        frame.Line(7);
        Set(state, n___player, Object(self));
        frame.Line(8);
        Set(state, n_name, verbName);
        frame.Line(9);
        Set(state, n_type, Int64(0));
        frame.Line(10);
        SetByName(states, verbName, state);
    }
    frame.Line(12);
    if (!Call(f_is_array, self, other, GetByName(profile, verbName))) {
        frame.Line(13);
        Value alternates = Call(f_array_create, self, other, INPUT_MAX_ALTERNATE_BINDINGS(), Undefined());
        frame.Line(14);
        const int32_t count = INPUT_MAX_ALTERNATE_BINDINGS().ToInt32();
        for (int32_t a = 0; a < count; ++a) alternates.SetAt(a, Call(twl_Script_input_binding_empty, self, other));
        frame.Line(15);
        SetByName(profile, verbName, alternates);
    }
    return Undefined();
}

//  1 static __verb_set = function(_verb_name, _value, _analogue) {
//  2     var _verb_state = variable_struct_get(__verb_state_dict, _verb_name);
//  3     if (is_struct(_verb_state)) {
//  4         _verb_state.force_value = _value;
//  5         _verb_state.force_analogue = _analogue;
//  6     }
//  7 };
TWL_SCRIPT(__input_class_player___verb_set)
{
    frame.Line(2);
    const Value state = GetByName(Get(self, n___verb_state_dict), frame.Arg(0));
    frame.Line(3);
    if (Call(f_is_struct, self, other, state)) {
        frame.Line(4);
        Set(state, n_force_value, frame.Arg(1));
        frame.Line(5);
        Set(state, n_force_analogue, frame.Arg(2));
    }
    return Undefined();
}

//  1 static __verb_group_ensure = function(_group) {
//  2     if (!variable_struct_exists(__verb_group_state_dict, _group)) __verb_group_state_dict[$ _group] = true;
//  3 };
TWL_SCRIPT(__input_class_player___verb_group_ensure)
{
    const Value group = frame.Arg(0);
    frame.Line(2);
    const Value groups = Get(self, n___verb_group_state_dict);
    if (!ExistsByName(groups, group)) SetByName(groups, group, Bool(true));
    return Undefined();
}

//  1 static __verb_group_active = function(_group, _state, _exclusive) {
//  2     if (variable_struct_get(__verb_group_state_dict, _group) != _state) {
//  3         __verb_group_state_dict[$ _group] = _state;
//  4         var _verbs = global.__input_group_to_verbs_dict[$ _group];
//  5         var _i = 0;
//  6         repeat(array_length(_verbs)) {
//  7             var _verb_state = variable_struct_get(__verb_state_dict, _verbs[_i]);
//  8             if (!is_struct(_verb_state)) { ++_i; continue; }
//  9             if (_state) {
// 10                 _verb_state.__group_inactive = false;
// 11             } else {
// 12                 _verb_state.__group_inactive = true;
// 13                 _verb_state.previous_held = true;
// 14                 _verb_state.__inactive = true;
// 15                 _verb_state.__toggle_state = false;
// 16             }
// 17             ++_i;
// 18         }
// 19     }
// 20     if (_state && _exclusive) {
// 21         var _i = 0;
// 22         repeat(array_length(global.__input_verb_group_array)) {
// 23             var _other = global.__input_verb_group_array[_i];
// 24             if (_other != _group) __verb_group_active(_other, false, false);
// 25             ++_i;
// 26         }
// 27     }
// 28 };
TWL_SCRIPT(__input_class_player___verb_group_active)
{
    const Value group = frame.Arg(0);
    const Value state = frame.Arg(1);
    const Value exclusive = frame.Arg(2);
    frame.Line(2);
    const Value groups = Get(self, n___verb_group_state_dict);
    if (!QuietEqual(GetByName(groups, group), state)) {
        frame.Line(3);
        SetByName(groups, group, state);
        frame.Line(4);
        const Value verbs = GetByName(GetGlobal(n___input_group_to_verbs_dict), group);
        frame.Line(6);
        const Value states = Get(self, n___verb_state_dict);
        const int32_t count = Call(f_array_length, self, other, verbs).ToInt32();
        const bool on = bool(state);
        for (int32_t i = 0; i < count; ++i) {
            frame.Line(7);
            const Value verbState = GetByName(states, verbs.At(i));
            frame.Line(8);
            if (!Call(f_is_struct, self, other, verbState)) continue;
            frame.Line(9);
            if (on) {
                frame.Line(10);
                Set(verbState, n___group_inactive, Bool(false));
            } else {
                frame.Line(12);
                Set(verbState, n___group_inactive, Bool(true));
                frame.Line(13);
                Set(verbState, n_previous_held, Bool(true));
                frame.Line(14);
                Set(verbState, n___inactive, Bool(true));
                frame.Line(15);
                Set(verbState, n___toggle_state, Bool(false));
            }
        }
    }
    frame.Line(20);
    if (state && exclusive) {
        frame.Line(22);
        const Value all = GetGlobal(n___input_verb_group_array);
        const int32_t count = Call(f_array_length, self, other, all).ToInt32();
        for (int32_t i = 0; i < count; ++i) {
            frame.Line(23);
            const Value otherGroup = all.At(i);
            frame.Line(24);
            if (!QuietEqual(otherGroup, group))
                CallOwn(self, n___verb_group_active, otherGroup, Bool(false), Bool(false));
        }
    }
    return Undefined();
}

//  1 static __verb_group_is_active = function(_group) {
//  2     return variable_struct_get(__verb_group_state_dict, _group);
//  3 };
TWL_SCRIPT(__input_class_player___verb_group_is_active)
{
    frame.Line(2);
    return GetByName(Get(self, n___verb_group_state_dict), frame.Arg(0));
}
