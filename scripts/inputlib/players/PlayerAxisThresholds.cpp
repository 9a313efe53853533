// A player's axis thresholds: per gamepad axis the reading at which it starts to count (mini) and
// the one at which it is fully deflected (maxi). A pair missing when read is stored with the
// defaults (d-pad and sticks, or every other axis) and stays. The struct handed out is the
// player's own entry.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 static __axis_threshold_set = function(_axis, _min, _max) {
//  2     var _struct = variable_struct_get(__axis_thresholds_dict, _axis);
//  3     if (!is_struct(_struct)) { _struct = {}; __axis_thresholds_dict[$ _axis] = _struct; }
//  4     _struct.mini = _min;
//  5     _struct.maxi = _max;
//  6     return _struct;
//  7 };
TWL_SCRIPT(__input_class_player___axis_threshold_set)
{
    const Value axis = Call(f_string, self, other, frame.Arg(0));
    frame.Line(2);
    const Value dict = Get(self, n___axis_thresholds_dict);
    Value entry = GetByName(dict, axis);
    frame.Line(3);
    if (!Call(f_is_struct, self, other, entry)) {
        entry = Struct({});
        SetByName(dict, axis, entry);
    }
    frame.Line(4);
    Set(entry, n_mini, frame.Arg(1));
    frame.Line(5);
    Set(entry, n_maxi, frame.Arg(2));
    frame.Line(6);
    return entry;
}

//  1 static __axis_threshold_get = function(_axis) {
//  2     var _struct = variable_struct_get(__axis_thresholds_dict, _axis);
//  3     if (is_struct(_struct)) return _struct;
//  4     if (__input_axis_is_directional(_axis)) return __axis_threshold_set(_axis, INPUT_DEFAULT_AXIS_MIN_THRESHOLD, INPUT_DEFAULT_AXIS_MAX_THRESHOLD);
//  5     return __axis_threshold_set(_axis, INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD, INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD);
//  6 };
TWL_SCRIPT(__input_class_player___axis_threshold_get)
{
    const Value axis = frame.Arg(0);
    frame.Line(2);
    const Value entry = GetByName(Get(self, n___axis_thresholds_dict), Call(f_string, self, other, axis));
    frame.Line(3);
    if (Call(f_is_struct, self, other, entry)) return entry;
    frame.Line(4);
    if (Call(twl_Script___input_axis_is_directional, self, other, axis))
        return CallOwn(self, n___axis_threshold_set, axis, INPUT_DEFAULT_AXIS_MIN_THRESHOLD(),
                       INPUT_DEFAULT_AXIS_MAX_THRESHOLD());
    frame.Line(5);
    return CallOwn(self, n___axis_threshold_set, axis, INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD(),
                   INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD());
}
