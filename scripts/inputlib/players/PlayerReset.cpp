// The player's reset to its defaults: every default profile gets its default bindings back, every
// other profile goes, and the thresholds, vibration strength and gyro take the constructor's
// values; sources, the active profile (unless it went), the trigger-effect strength, states and
// flags stay.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 static __reset = function() {
//  2     var _names = variable_struct_get_names(__profiles_dict);
//  3     var _i = 0;
//  4     repeat(array_length(_names)) {
//  5         var _name = _names[_i];
//  6         if (variable_struct_exists(global.__input_default_profile_dict, _name)) __profile_reset_bindings(_name);
//  7         else __profile_destroy(_name);
//  8         ++_i;
//  9     }
// 10     __axis_thresholds_dict = {};
// 11     __vibration_strength = 1.0;
// 12     __gyro_axis_x = 1; __gyro_axis_y = 0;   (int64s)
// 13     __gyro_sensitivity_x = 2.0; __gyro_sensitivity_y = -2.0;
// 14 };
TWL_SCRIPT(__input_class_player___reset)
{
    frame.Line(2);
    const Value names = Call(f_variable_struct_get_names, self, other, Get(self, n___profiles_dict));
    frame.Line(4);
    const int32_t count = Call(f_array_length, self, other, names).ToInt32();
    const Value defaults = GetGlobal(n___input_default_profile_dict);
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(5);
        const Value name = names.At(i);
        frame.Line(6);
        if (ExistsByName(defaults, name)) {
            CallOwn(self, n___profile_reset_bindings, name);
        } else {
            frame.Line(7);
            CallOwn(self, n___profile_destroy, name);
        }
    }
    frame.Line(10);
    Set(self, n___axis_thresholds_dict, Struct({}));
    frame.Line(11);
    Set(self, n___vibration_strength, Real(1.0));
    frame.Line(12);
    Set(self, n___gyro_axis_x, Int64(1));
    Set(self, n___gyro_axis_y, Int64(0));
    frame.Line(13);
    Set(self, n___gyro_sensitivity_x, Real(2.0));
    Set(self, n___gyro_sensitivity_y, Real(-2.0));
    return Undefined();
}
