// The library's system script file (__input_system): its traces, loud traces and errors, the
// rule that verb names are unique, its clock in frames and the test for directional gamepad
// controls; and the file's global script, which hands each of them out as a global.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The pieces a report was given, each in its text form, joined with nothing between them.
Value JoinedArguments(const Frame& frame, PTObjectBase* self, PTObjectBase* other)
{
    Value text = ""_s;
    for (int i = 0; i < frame.ArgCount(); ++i) text += Call(f_string, self, other, frame.Arg(i));
    return text;
}

// The directional controls, in the order they are compared.
constexpr double kDirectional[] = {gp_padu, gp_padd, gp_padl, gp_padr, gp_axislh, gp_axislv, gp_axisrh, gp_axisrv};

} // namespace

//  1 function __input_trace() {
//  2     var _string = "";
//  3     var _i = 0; repeat(argument_count) { _string += string(argument[_i]); ++_i; }
//  4     show_debug_message("Input: " + _string);
//  5 }
TWL_SCRIPT(__input_trace)
{
    frame.Line(2);
    frame.Line(3);
    const Value text = JoinedArguments(frame, self, other);
    frame.Line(4);
    ShowDebugMessage_Fast(kTracePrefix + text);
    return Undefined();
}

//  1 function __input_trace_loud() {
//  2     var _string = "";
//  3     var _i = 0; repeat(argument_count) { _string += string(argument[_i]); ++_i; }
//  4     show_debug_message("Input: LOUD " + _string);
//  5     show_message(_string);
//  6 }
TWL_SCRIPT(__input_trace_loud)
{
    frame.Line(2);
    frame.Line(3);
    const Value text = JoinedArguments(frame, self, other);
    frame.Line(4);
    ShowDebugMessage_Fast(kLoudTracePrefix + text);
    frame.Line(5);
    Call(f_show_message, self, other, text);
    return Undefined();
}

//  1 function __input_error() {
//  2     var _string = "";
//  3     var _i = 0; repeat(argument_count) { _string += string(argument[_i]); ++_i; }
//  4     show_error("Input " + __INPUT_VERSION + ":\n" + _string + "\n ", false);
//  5 }
TWL_SCRIPT(__input_error)
{
    frame.Line(2);
    frame.Line(3);
    const Value text = JoinedArguments(frame, self, other);
    frame.Line(4);
    Call(f_show_error, self, other, kErrorHead + text + kErrorTail, Bool(false));
    return Undefined();
}

//  1 function __input_ensure_unique_verb_name(_name) {
//  2     if (variable_struct_exists(global.__input_basic_verb_dict, _name)) {
//  3         __input_error("A basic verb named \"", _name, "\" already exists");
//  4     } else if (variable_struct_exists(global.__input_chord_verb_dict, _name)) {
//  5         __input_error("A chord named \"", _name, "\" already exists");
//  6     } else if (variable_struct_exists(global.__input_combo_verb_dict, _name)) {
//  7         __input_error("A combo named \"", _name, "\" already exists");
//  8     }
//  9 }
TWL_SCRIPT(__input_ensure_unique_verb_name)
{
    const Value name = frame.Arg(0);
    frame.Line(2);
    if (ExistsByName(GetGlobal(n___input_basic_verb_dict), name)) {
        frame.Line(3);
        ReportError(self, other, kBasicVerbNamed, name, kAlreadyExists);
    } else if (frame.Line(4), ExistsByName(GetGlobal(n___input_chord_verb_dict), name)) {
        frame.Line(5);
        ReportError(self, other, kChordNamed, name, kAlreadyExists);
    } else if (frame.Line(6), ExistsByName(GetGlobal(n___input_combo_verb_dict), name)) {
        frame.Line(7);
        ReportError(self, other, kComboNamed, name, kAlreadyExists);
    }
    return Undefined();
}

//  1 function __input_get_previous_time() {
//  2     return global.__input_frame - 1;
//  3 }
TWL_SCRIPT(__input_get_previous_time)
{
    frame.Line(2);
    return GetGlobal(n___input_frame) - Real(1);
}

//  1 function __input_get_time() {
//  2     return global.__input_frame;
//  3 }
TWL_SCRIPT(__input_get_time)
{
    frame.Line(2);
    return GetGlobal(n___input_frame);
}

//  1 function __input_axis_is_directional(_value) {
//  2     switch (_value) {
//  3         case gp_padu: case gp_padd: case gp_padl: case gp_padr:
//  4         case gp_axislh: case gp_axislv: case gp_axisrh: case gp_axisrv:
//  5             return true;
//  6     }
//  7     return false;
//  8 }
// The value may be of any kind (a string, undefined): it matches no case and raises nothing.
TWL_SCRIPT(__input_axis_is_directional)
{
    const Value value = frame.Arg(0);
    frame.Line(2);
    for (double control : kDirectional) {
        if (QuietEqual(value, Real(control))) {
            frame.Line(5);
            return Real(1);
        }
    }
    frame.Line(7);
    return Real(0);
}

// The file's global script: each function becomes the global of its name, a method bound to the
// global object, in the order the file declares them.
TWL_GLOBAL_SCRIPT(__input_system)
{
    frame.Line(1);
    SetGlobal(n___input_axis_is_directional, Method(twl_Script___input_axis_is_directional, self));
    frame.Line(2);
    SetGlobal(n___input_trace, Method(twl_Script___input_trace, self));
    frame.Line(3);
    SetGlobal(n___input_trace_loud, Method(twl_Script___input_trace_loud, self));
    frame.Line(4);
    SetGlobal(n___input_error, Method(twl_Script___input_error, self));
    frame.Line(5);
    SetGlobal(n___input_ensure_unique_verb_name, Method(twl_Script___input_ensure_unique_verb_name, self));
    frame.Line(6);
    SetGlobal(n___input_get_previous_time, Method(twl_Script___input_get_previous_time, self));
    frame.Line(7);
    SetGlobal(n___input_get_time, Method(twl_Script___input_get_time, self));
    return Undefined();
}
