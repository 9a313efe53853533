// The bindings of a player's profile that its gamepads cannot produce: one pass per gamepad
// source of the player, against the map of that source's gamepad (a binding missing from two
// pads is listed once per pad); keyboard and mouse sources make no pass.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

inline const Value& kCannotGetInvalidBindings = "Warning! Cannot get invaliid bindings, profile was <undefined>"_s;

// Whether the value equals an element of the array, by the runtime's equality.
bool InArray(PTObjectBase* self, PTObjectBase* other, const Value& array, const Value& value)
{
    const int32_t count = Call(f_array_length, self, other, array).ToInt32();
    for (int32_t i = 0; i < count; ++i)
        if (QuietEqual(value, array.At(i))) return true;
    return false;
}

} // namespace

//  1 static __get_invalid_gamepad_bindings = function(_profile_name = undefined) {
//  2     var _invalid = [];
//  3     _profile_name = __profile_get(_profile_name);
//  4     if (_profile_name == undefined) {
//  5         __input_trace("Warning! Cannot get invaliid bindings, profile was <undefined>");
//  6         return _invalid;
//  7     }
//  8     var _s = 0;
//  9     repeat(array_length(__source_array)) {
// 10         var _source = __source_array[_s];
// 11         if (_source.__source == __INPUT_SOURCE.GAMEPAD) {
// 12             var _profile = variable_struct_get(__profiles_dict, _profile_name);
// 13             if (is_struct(_profile)) {
// 14                 var _map = input_gamepad_get_map(_source.__gamepad);
// 15                 var _v = 0;
// 16                 repeat(array_length(global.__input_basic_verb_array)) {
// 17                     var _verb = global.__input_basic_verb_array[_v];
// 18                     var _alternates = variable_struct_get(_profile, _verb);
// 19                     var _a = 0;
// 20                     repeat(INPUT_MAX_ALTERNATE_BINDINGS) {
// 21                         var _binding = _alternates[_a];
// 22                         if (is_struct(_binding) && !<_binding.value equals an element of _map>) {
// 23                             array_push(_invalid, { verb: _verb, alternate: _a, tw: _binding.value });
// 24                         }
// 25                         ++_a;
// 26                     }
// 27                     ++_v;
// 28                 }
// 29             }
// 30         }
// 31         ++_s;
// 32     }
// 33     return _invalid;
// 34 };
TWL_SCRIPT(__input_class_player___get_invalid_gamepad_bindings)
{
    frame.Line(2);
    const Value invalid = Array();
    frame.Line(3);
    const Value profileName = CallOwn(self, n___profile_get, frame.Arg(0));
    frame.Line(4);
    if (profileName.IsUndefined()) {
        frame.Line(5);
        ReportTrace(self, other, kCannotGetInvalidBindings);
        return invalid;
    }
    const Value sources = Get(self, n___source_array);
    const Value verbs = GetGlobal(n___input_basic_verb_array);
    const int32_t sourceCount = Call(f_array_length, self, other, sources).ToInt32();
    const int32_t verbCount = Call(f_array_length, self, other, verbs).ToInt32();
    const int32_t alternates = INPUT_MAX_ALTERNATE_BINDINGS().ToInt32();
    for (int32_t s = 0; s < sourceCount; ++s) {
        frame.Line(10);
        const Value source = sources.At(s);
        frame.Line(11);
        if (!QuietEqual(Get(source, n___source), Int64(kSourceGamepad))) continue;
        frame.Line(12);
        const Value profile = Call(f_variable_struct_get, self, other, Get(self, n___profiles_dict), profileName);
        frame.Line(13);
        if (!Call(f_is_struct, self, other, profile)) continue;
        frame.Line(14);
        const Value map = Call(twl_Script_input_gamepad_get_map, self, other, Get(source, n___gamepad));
        for (int32_t v = 0; v < verbCount; ++v) {
            frame.Line(17);
            const Value verb = verbs.At(v);
            frame.Line(18);
            const Value bindings = Call(f_variable_struct_get, self, other, profile, verb);
            for (int32_t a = 0; a < alternates; ++a) {
                frame.Line(21);
                const Value binding = bindings.At(a);
                frame.Line(22);
                if (!Call(f_is_struct, self, other, binding)) continue;
                const Value value = Get(binding, n_value);
                if (InArray(self, other, map, value)) continue;
                frame.Line(23);
                Call(f_array_push, self, other, invalid,
                     Struct({{n_verb, verb}, {n_alternate, Real(a)}, {n_tw, value}}));
            }
        }
    }
    frame.Line(33);
    return invalid;
}
