// input_gamepad_get_map: the constants a slot's gamepad provides, in a new array: one per entry of
// the library's mapping, in the order they were made, or the runner's twenty controls.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The runner's own mapping's controls, d-pad down before up.
constexpr double kRunnerControls[] = {32769, 32770, 32771, 32772, 32782, 32781, 32783, 32784, 32773, 32774,
                                      32775, 32776, 32785, 32786, 32787, 32788, 32778, 32777, 32779, 32780};

} // namespace

//  1 function input_gamepad_get_map(_index) {
//  2     if ((_index == undefined) || (_index < 0) || (_index >= array_length(global.__input_gamepads))) return [];
//  3     var _gamepad = global.__input_gamepads[_index];
//  4     if (!is_struct(_gamepad)) return [];
//  5     if (_gamepad.custom_mapping) {
//  6         var _mapping = _gamepad.mapping_array;
//  7         var _array = array_create(array_length(_mapping), undefined);
//  8         for (var _i = 0; _i < array_length(_mapping); _i++) _array[_i] = _mapping[_i].tw;
//  9         return _array;
// 10     }
// 11     return [gp_face1, gp_face2, gp_face3, gp_face4, gp_padd, gp_padu, gp_padl, gp_padr, gp_shoulderl, gp_shoulderr, gp_shoulderlb, gp_shoulderrb, gp_axislh, gp_axislv, gp_axisrh, gp_axisrv, gp_start, gp_select, gp_stickl, gp_stickr];
// 12 }
TWL_SCRIPT(input_gamepad_get_map)
{
    const Value index = frame.Arg(0);
    frame.Line(2);
    if (GamepadIndexFails(self, other, index)) return Call(f_array_create, self, other, Real(0));
    frame.Line(3);
    const Value gamepad = GetGlobal(n___input_gamepads).At(index);
    frame.Line(4);
    if (!Call(f_is_struct, self, other, gamepad)) return Call(f_array_create, self, other, Real(0));
    frame.Line(5);
    if (Get(gamepad, n_custom_mapping)) {
        frame.Line(6);
        const Value mapping = Get(gamepad, n_mapping_array);
        frame.Line(7);
        const Value count = Call(f_array_length, self, other, mapping);
        Value array = Call(f_array_create, self, other, count, Undefined());
        frame.Line(8);
        for (int32_t i = 0; Real(i) < count; ++i) array.SetAt(i, Get(mapping.At(i), n_tw));
        frame.Line(9);
        return array;
    }
    frame.Line(11);
    Value array = Call(f_array_create, self, other, Real(std::size(kRunnerControls)), Undefined());
    for (size_t i = 0; i < std::size(kRunnerControls); ++i) array.SetAt(int32_t(i), Real(kRunnerControls[i]));
    return array;
}
