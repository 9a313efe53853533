// A player's combo state (__input_class_combo_state): where that player is in the combo's phases,
// evaluated once a library tick against the verb states the player has just ticked. A completed
// phase captures the basic verbs pressed on its frame: those of a hold must stay held, those of a
// press may; any other basic verb held before the next phase ends the attempt, as do a phase's
// time limit and a held verb let go. The combo is active while every phase is done and its held
// verbs stay down.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(__success);
TWL_NAME(__held_verbs_array);
TWL_NAME(__held_verbs_struct);
TWL_NAME(__pressed_verbs_array);
TWL_NAME(__pressed_verbs_dict);
TWL_NAME(__phase_start_time);
TWL_NAME(__initialized);
TWL_NAME(__initialize_phase);
TWL_NAME(__capture_all_presses);
TWL_NAME(__capture_all_holds);
TWL_NAME(__evaluate_phase);

inline const Value& kHasNoPhases =
    "\" has no phases\nPlease add phases with either the .press() or .hold_start() method"_s;
inline const Value& kComboPhaseTypeQuote = "Combo phase type \""_s;

bool VerbIs(const Value& verbStates, const Value& verb, const Name& flag)
{
    return bool(Get(GetByName(verbStates, verb), flag));
}

// Whether every name of the array is held in the verb states.
bool AllHeld(const Value& verbStates, const Value& names, PTObjectBase* self, PTObjectBase* other)
{
    const int32_t count = Call(f_array_length, self, other, names).ToInt32();
    for (int32_t i = 0; i < count; ++i)
        if (!VerbIs(verbStates, names.At(i), n_held)) return false;
    return true;
}

// Whether the name is in the held set or in the pressed set.
// Asked for every held basic verb of every combo at every tick: the kit's member test, not the
// built-in's call.
bool Captured(PTObjectBase* self, const Value& verb)
{
    return ExistsByName(Get(self, n___held_verbs_struct), verb) ||
           ExistsByName(Get(self, n___pressed_verbs_dict), verb);
}

// The two captures' one body: each basic verb pressed this frame and in neither set goes into the
// set of the array and struct named.
void CaptureInto(PTObjectBase* self, PTObjectBase* other, const Value& verbStates, const Name& array, const Name& keys)
{
    const Value basic = GetGlobal(n___input_basic_verb_array);
    const int32_t count = Call(f_array_length, self, other, basic).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        const Value verb = basic.At(i);
        if (VerbIs(verbStates, verb, n_press) && !Captured(self, verb)) {
            Call(f_array_push, self, other, Get(self, array), verb);
            SetByName(Get(self, keys), verb, Bool(true));
        }
    }
}

} // namespace

//  1 static __reset = function() {
//  2     if (__phase != 0) {
//  3         array_resize(__held_verbs_array, 0); __held_verbs_struct = {};
//  4         array_resize(__pressed_verbs_array, 0); __pressed_verbs_dict = {};
//  5         __phase = 0;
//  6         __initialize_phase();
//  7     }
//  8     __success = false;
//  9     __phase_start_time = infinity;
// 10 };
TWL_SCRIPT(__input_class_combo_state___reset)
{
    frame.Line(2);
    if (Get(self, n___phase) != Real(0)) {
        frame.Line(3);
        Call(f_array_resize, self, other, Get(self, n___held_verbs_array), Real(0));
        Set(self, n___held_verbs_struct, Struct({}));
        frame.Line(4);
        Call(f_array_resize, self, other, Get(self, n___pressed_verbs_array), Real(0));
        Set(self, n___pressed_verbs_dict, Struct({}));
        frame.Line(5);
        Set(self, n___phase, Real(0));
        frame.Line(6);
        CallOwn(self, n___initialize_phase);
    }
    frame.Line(8);
    Set(self, n___success, Bool(false));
    frame.Line(9);
    Set(self, n___phase_start_time, Real(kInfinity));
    return Undefined();
}

//  1 static __tick = function(_verb_state_dict) {
//  2     var _phase_count = array_length(__phase_array);
//  3     if (_phase_count <= 0) __input_error("Combo \"", __definition_struct.__name, "\" has no phases\nPlease add phases with either the .press() or .hold_start() method");
//  4     if (!__initialized) __initialize_phase();
//  5     if (__success) {
//  6         if (array_length(__held_verbs_array) <= 0) { __reset(); return -1; }
//  7         var _i = 0; repeat(array_length(__held_verbs_array)) { if (!_verb_state_dict[$ __held_verbs_array[_i]].held) { __reset(); return -1; } ++_i; }
//  8         return 1;
//  9     }
// 10     var _result = __evaluate_phase(_verb_state_dict);
// 11     if (_result == -1) { __reset(); return -1; }
// 12     if (_result == 1) {
// 13         ++__phase;
// 14         __phase_start_time = __input_get_time();
// 15         if (__phase < _phase_count) { __initialize_phase(); return 0; }
// 16         __success = true;
// 17         __phase = _phase_count;
// 18         return 1;
// 19     }
// 20     return 0;
// 21 };
TWL_SCRIPT(__input_class_combo_state___tick)
{
    const Value verbStates = frame.Arg(0);
    frame.Line(2);
    const Value phaseCount = Call(f_array_length, self, other, Get(self, n___phase_array));
    frame.Line(3);
    if (phaseCount <= Real(0)) {
        ReportError(self, other, kComboQuote, Get(Get(self, n___definition_struct), n___name), kHasNoPhases);
        return Undefined();
    }
    frame.Line(4);
    if (!Get(self, n___initialized)) CallOwn(self, n___initialize_phase);
    frame.Line(5);
    if (Get(self, n___success)) {
        frame.Line(6);
        const Value held = Get(self, n___held_verbs_array);
        if (Call(f_array_length, self, other, held) <= Real(0)) {
            CallOwn(self, n___reset);
            return Real(-1);
        }
        frame.Line(7);
        if (!AllHeld(verbStates, held, self, other)) {
            CallOwn(self, n___reset);
            return Real(-1);
        }
        frame.Line(8);
        return Real(1);
    }
    frame.Line(10);
    const Value result = CallOwn(self, n___evaluate_phase, verbStates);
    frame.Line(11);
    if (result == Real(-1)) {
        CallOwn(self, n___reset);
        return Real(-1);
    }
    frame.Line(12);
    if (result == Real(1)) {
        frame.Line(13);
        Set(self, n___phase, Get(self, n___phase) + Real(1));
        frame.Line(14);
        Set(self, n___phase_start_time, Call(twl_Script___input_get_time, self, other));
        frame.Line(15);
        if (Get(self, n___phase) < phaseCount) {
            CallOwn(self, n___initialize_phase);
            return Real(0);
        }
        frame.Line(16);
        Set(self, n___success, Bool(true));
        frame.Line(17);
        Set(self, n___phase, phaseCount);
        frame.Line(18);
        return Real(1);
    }
    frame.Line(20);
    return Real(0);
}

//  1 static __initialize_phase = function() {
//  2     __initialized = true;
//  3     var _phase = __phase_array[__phase];
//  4     if ((_phase.__type == 1) || (_phase.__type == 2)) {
//  5         var _i = 0;
//  6         repeat(array_length(__held_verbs_array)) {
//  7             if (__held_verbs_array[_i] == _phase.__verb) { variable_struct_remove(__held_verbs_struct, _phase.__verb); array_delete(__held_verbs_array, _i, 1); }
//  8             else ++_i;
//  9         }
// 10     }
// 11 };
TWL_SCRIPT(__input_class_combo_state___initialize_phase)
{
    frame.Line(2);
    Set(self, n___initialized, Bool(true));
    frame.Line(3);
    const Value phases = Get(self, n___phase_array);
    const Value phase = phases.At(Get(self, n___phase));
    frame.Line(4);
    const Value type = Get(phase, n___type);
    if (type == Real(kPhaseRelease) || type == Real(kPhasePressOrRelease)) {
        frame.Line(5);
        const Value verb = Get(phase, n___verb);
        const Value held = Get(self, n___held_verbs_array);
        int32_t i = 0;
        frame.Line(6);
        const int32_t count = Call(f_array_length, self, other, held).ToInt32();
        for (int32_t step = 0; step < count; ++step) {
            frame.Line(7);
            if (held.At(i) == verb) {
                Call(f_variable_struct_remove, self, other, Get(self, n___held_verbs_struct), verb);
                Call(f_array_delete, self, other, held, Real(i), Real(1));
            } else {
                frame.Line(8);
                ++i;
            }
        }
    }
    return Undefined();
}

//  1 static __capture_all_presses = function(_verb_state_dict) {
//  2     var _i = 0; repeat(array_length(global.__input_basic_verb_array)) {
//  3         var _verb = global.__input_basic_verb_array[_i];
//  4         if (_verb_state_dict[$ _verb].press && !variable_struct_exists(__held_verbs_struct, _verb) && !variable_struct_exists(__pressed_verbs_dict, _verb)) { array_push(__pressed_verbs_array, _verb); __pressed_verbs_dict[$ _verb] = true; }
//  5         ++_i;
//  6     }
//  7 };
TWL_SCRIPT(__input_class_combo_state___capture_all_presses)
{
    frame.Line(2);
    CaptureInto(self, other, frame.Arg(0), n___pressed_verbs_array, n___pressed_verbs_dict);
    return Undefined();
}

//  1 static __capture_all_holds = function(_verb_state_dict) {
//  2     var _i = 0; repeat(array_length(global.__input_basic_verb_array)) {
//  3         var _verb = global.__input_basic_verb_array[_i];
//  4         if (_verb_state_dict[$ _verb].press && !variable_struct_exists(__held_verbs_struct, _verb) && !variable_struct_exists(__pressed_verbs_dict, _verb)) { array_push(__held_verbs_array, _verb); __held_verbs_struct[$ _verb] = true; }
//  5         ++_i;
//  6     }
//  7 };
TWL_SCRIPT(__input_class_combo_state___capture_all_holds)
{
    frame.Line(2);
    CaptureInto(self, other, frame.Arg(0), n___held_verbs_array, n___held_verbs_struct);
    return Undefined();
}

//  1 static __evaluate_phase = function(_verb_state_dict) {
//  2     var _phase = __phase_array[__phase];
//  3     var _type = _phase.__type; var _verb = _phase.__verb;
//  4     if ((__input_get_time() - __phase_start_time) > _phase.__timeout) return -1;
//  5     var _i = 0; repeat(array_length(__pressed_verbs_array)) {
//  6         var _pressed = __pressed_verbs_array[_i];
//  7         if (!_verb_state_dict[$ _pressed].held) { array_delete(__pressed_verbs_array, _i, 1); variable_struct_remove(__pressed_verbs_dict, _pressed); } else ++_i;
//  8     }
//  9     var _verb_state = _verb_state_dict[$ _verb];
// 10     switch(_type) {
// 11         case 0: if (_verb_state.press) { __capture_all_presses(_verb_state_dict); return 1; } break;
// 12         case 1: if (_verb_state.release || !_verb_state.held) return 1; break;
// 13         case 2: if (_verb_state.press) { __capture_all_presses(_verb_state_dict); return 1; } else if (_verb_state.release) return 1; break;
// 14         case 3: if (_verb_state.press) { __capture_all_holds(_verb_state_dict); return 1; } break;
// 15         default: __input_error("Combo phase type \"", _type, "\" not recognised"); break;
// 16     }
// 17     var _i = 0; repeat(array_length(__held_verbs_array)) { if (!_verb_state_dict[$ __held_verbs_array[_i]].held) return -1; ++_i; }
// 18     var _i = 0; repeat(array_length(global.__input_basic_verb_array)) {
// 19         var _basic = global.__input_basic_verb_array[_i];
// 20         if (_verb_state_dict[$ _basic].held && !variable_struct_exists(__held_verbs_struct, _basic) && !variable_struct_exists(__pressed_verbs_dict, _basic) && (_basic != _verb)) return -1;
// 21         ++_i;
// 22     }
// 23     return 0;
// 24 };
TWL_SCRIPT(__input_class_combo_state___evaluate_phase)
{
    const Value verbStates = frame.Arg(0);
    frame.Line(2);
    const Value phase = Get(self, n___phase_array).At(Get(self, n___phase));
    frame.Line(3);
    const Value type = Get(phase, n___type);
    const Value verb = Get(phase, n___verb);
    frame.Line(4);
    if (Call(twl_Script___input_get_time, self, other) - Get(self, n___phase_start_time) > Get(phase, n___timeout))
        return Real(-1);
    frame.Line(5);
    const Value pressed = Get(self, n___pressed_verbs_array);
    const int32_t pressedCount = Call(f_array_length, self, other, pressed).ToInt32();
    int32_t i = 0;
    for (int32_t step = 0; step < pressedCount; ++step) {
        frame.Line(6);
        const Value name = pressed.At(i);
        frame.Line(7);
        if (!VerbIs(verbStates, name, n_held)) {
            Call(f_array_delete, self, other, pressed, Real(i), Real(1));
            Call(f_variable_struct_remove, self, other, Get(self, n___pressed_verbs_dict), name);
        } else {
            ++i;
        }
    }
    frame.Line(9);
    const Value state = GetByName(verbStates, verb);
    frame.Line(10);
    if (type == Real(kPhasePress)) {
        frame.Line(11);
        if (Get(state, n_press)) {
            CallOwn(self, n___capture_all_presses, verbStates);
            return Real(1);
        }
    } else if (type == Real(kPhaseRelease)) {
        frame.Line(12);
        if (Get(state, n_release) || !Get(state, n_held)) return Real(1);
    } else if (type == Real(kPhasePressOrRelease)) {
        frame.Line(13);
        if (Get(state, n_press)) {
            CallOwn(self, n___capture_all_presses, verbStates);
            return Real(1);
        }
        if (Get(state, n_release)) return Real(1);
    } else if (type == Real(kPhaseHold)) {
        frame.Line(14);
        if (Get(state, n_press)) {
            CallOwn(self, n___capture_all_holds, verbStates);
            return Real(1);
        }
    } else {
        frame.Line(15);
        ReportError(self, other, kComboPhaseTypeQuote, type, kNotRecognised);
        return Undefined();
    }
    frame.Line(17);
    if (!AllHeld(verbStates, Get(self, n___held_verbs_array), self, other)) return Real(-1);
    frame.Line(18);
    const Value basic = GetGlobal(n___input_basic_verb_array);
    const int32_t basicCount = Call(f_array_length, self, other, basic).ToInt32();
    for (int32_t b = 0; b < basicCount; ++b) {
        frame.Line(19);
        const Value name = basic.At(b);
        frame.Line(20);
        if (VerbIs(verbStates, name, n_held) && name != verb && !Captured(self, name)) return Real(-1);
    }
    frame.Line(23);
    return Real(0);
}

namespace {

const MethodMember kMethods[] = {
    {n___reset, twl_Script___input_class_combo_state___reset},
    {n___tick, twl_Script___input_class_combo_state___tick},
    {n___initialize_phase, twl_Script___input_class_combo_state___initialize_phase},
    {n___capture_all_presses, twl_Script___input_class_combo_state___capture_all_presses},
    {n___capture_all_holds, twl_Script___input_class_combo_state___capture_all_holds},
    {n___evaluate_phase, twl_Script___input_class_combo_state___evaluate_phase},
};

} // namespace

//  1 function __input_class_combo_state(_name, _definition_struct) constructor {
//  2     static __reset = function() { ... }; static __tick = ...; static __initialize_phase = ...;
//  3     static __capture_all_presses = ...; static __capture_all_holds = ...; static __evaluate_phase = ...;
//  4     __name = _name;
//  5     __definition_struct = _definition_struct;
//  6     __phase_array = __definition_struct.__phase_array;
//  7     __success = false;
//  8     __held_verbs_array = [];
//  9     __held_verbs_struct = {};
// 10     __pressed_verbs_array = [];
// 11     __pressed_verbs_dict = {};
// 12     __phase = 0;
// 13     __phase_start_time = infinity;
// 14     __initialized = false;
// 15 }
TWL_CONSTRUCTOR(__input_class_combo_state)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    frame.Line(4);
    Set(self, n___name, frame.Arg(0));
    frame.Line(5);
    Set(self, n___definition_struct, frame.Arg(1));
    frame.Line(6);
    Set(self, n___phase_array, Get(frame.Arg(1), n___phase_array));
    frame.Line(7);
    Set(self, n___success, Bool(false));
    frame.Line(8);
    Set(self, n___held_verbs_array, Array());
    frame.Line(9);
    Set(self, n___held_verbs_struct, Struct({}));
    frame.Line(10);
    Set(self, n___pressed_verbs_array, Array());
    frame.Line(11);
    Set(self, n___pressed_verbs_dict, Struct({}));
    frame.Line(12);
    Set(self, n___phase, Real(0));
    frame.Line(13);
    Set(self, n___phase_start_time, Real(kInfinity));
    frame.Line(14);
    Set(self, n___initialized, Bool(false));
    return Undefined();
}
