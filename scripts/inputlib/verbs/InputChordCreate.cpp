// input_chord_create: a chord verb for every player, on while all its verbs (the third argument on)
// are held together, the last of them held no later than the time limit after the first (4 frames
// when none is given). The name must be new; each verb must be a basic verb or a chord made before.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_chord_create(_name, _max_time_between_presses = INPUT_CHORD_DEFAULT_TIME) {
//  2     __input_initialize();
//  3     if ((_max_time_between_presses == undefined) || (_max_time_between_presses == pointer_null)) _max_time_between_presses = INPUT_CHORD_DEFAULT_TIME;
//  4     __input_ensure_unique_verb_name(_name);
//  5     var _verb_array = array_create(argument_count - 2); var _i = 2; repeat(argument_count - 2) { _verb_array[_i - 2] = argument[_i]; ++_i; }
//  6     var _v = 0; repeat(array_length(_verb_array)) { var _verb = _verb_array[_v]; if (!variable_struct_exists(global.__input_basic_verb_dict, _verb) && !variable_struct_exists(global.__input_chord_verb_dict, _verb)) __input_error("Verb \"", _verb, "\" not found either as a basic verb or a chord"); ++_v; }
//  7     var _definition = new __input_class_chord_definition(_name, _max_time_between_presses, _verb_array);
//  8     global.__input_all_verb_dict[$ _name] = true;
//  9     array_push(global.__input_all_verb_array, _name);
// 10     global.__input_chord_verb_dict[$ _name] = _definition;
// 11     array_push(global.__input_chord_verb_array, _name);
// 12     var _p = 0; repeat(INPUT_MAX_PLAYERS) { global.__input_players[_p].__add_chord(_name); ++_p; }
// 13 }
TWL_SCRIPT(input_chord_create)
{
    const Value name = frame.Arg(0);
    Value limit = frame.Arg(1);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (limit.IsUndefined() || (Call(f_typeof, self, other, limit) == "ptr"_s && limit == GetGlobal(n_pointer_null)))
        limit = INPUT_CHORD_DEFAULT_TIME();
    frame.Line(4);
    Call(twl_Script___input_ensure_unique_verb_name, self, other, name);
    frame.Line(5);
    const int32_t count = frame.ArgCount() > 2 ? frame.ArgCount() - 2 : 0;
    Value verbs = Call(f_array_create, self, other, Real(count));
    for (int32_t i = 0; i < count; ++i) verbs.SetAt(i, frame.Arg(i + 2));
    frame.Line(6);
    const Value basic = GetGlobal(n___input_basic_verb_dict);
    const Value chords = GetGlobal(n___input_chord_verb_dict);
    for (int32_t i = 0; i < count; ++i) {
        const Value verb = verbs.At(i);
        if (!Call(f_variable_struct_exists, self, other, basic, verb) &&
            !Call(f_variable_struct_exists, self, other, chords, verb)) {
            ReportError(self, other, kVerbQuote, verb, kNotFoundAsVerbOrChord);
            return Undefined();
        }
    }
    frame.Line(7);
    const Value definition = New(twl_Script___input_class_chord_definition, self, other, name, limit, verbs);
    frame.Line(8);
    SetByName(GetGlobal(n___input_all_verb_dict), name, Bool(true));
    frame.Line(9);
    Call(f_array_push, self, other, GetGlobal(n___input_all_verb_array), name);
    frame.Line(10);
    SetByName(chords, name, definition);
    frame.Line(11);
    Call(f_array_push, self, other, GetGlobal(n___input_chord_verb_array), name);
    frame.Line(12);
    CallEachPlayer(self, n___add_chord, name);
    return Undefined();
}
