// Macros: markup commands of the game's own making. The macro map holds each registered name with
// its function; typeset_add_macro registers one after checking that the name is a string, that the
// function can be called, and that the name means no colour, effect or typist event already.

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

// 1 function __typeset_get_macros_map() {
// 2     static _map = ds_map_create();
// 3     return _map;
// 4 }
TWL_SCRIPT(__typeset_get_macros_map)
{
    return MapSingleton(frame, self, other);
}

//  1 function typeset_add_macro(_name, _function) {
//  2     __typeset_initialize();
//  3     static _macros_map = __typeset_get_macros_map();
//  4     if (!is_string(_name)) __typeset_error("Macro names should be strings.\n(Input to script was \"", _name, "\")");
//  5     if (!is_method(_function)) {
//  6         if (!is_real(_function)) __typeset_error("Invalid function provided\n(Input datatype was \"", typeof(_function), "\")");
//  7         else if (!<_function a script's id> || !script_exists(_function)) __typeset_error("Script with asset index ", _function, " doesn't exist\n ", false);
//  8     }
//  9     if (variable_struct_exists(__typeset_config_colours(), _name)) {
// 10         __typeset_trace("Warning! Macro name \"", _name, "\" has already been defined as a colour");
// 11         return;
// 12     }
// 13     if (ds_map_exists(__typeset_get_effects_map(), _name)) {
// 14         __typeset_trace("Warning! Macro name \"", _name, "\" has already been defined as an effect");
// 15         return;
// 16     }
// 17     if (ds_map_exists(__typeset_get_typewriter_events_map(), _name)) {
// 18         __typeset_trace("Warning! Macro name \"", _name, "\" has already been defined as a typist event");
// 19         return;
// 20     }
// 21     var _old_function = _macros_map[? _name];
// 22     if (_old_function != undefined) {
// 23         if (is_method(_old_function)) __typeset_trace("Warning! Overwriting event [", _name, "] tied to \"", string(_old_function), "\"");
// 24         else if (_old_function < 0) __typeset_trace("Warning! Overwriting event [", _name, "] tied to <invalid script>");
// 25         else __typeset_trace("Warning! Overwriting event [", _name, "] tied to \"", script_get_name(_old_function), "\"");
// 26     }
// 27     _macros_map[? _name] = _function;
// 28 }
//
// Line 23 asks for a method first: only a stored number is compared with 0.
TWL_SCRIPT(typeset_add_macro)
{
    const Value name = frame.Arg(0);
    const Value function = frame.Arg(1);
    frame.Line(2);
    Call(twl_Script___typeset_initialize, self, other);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(3);
        Set(statics, n__macros_map, Call(twl_Script___typeset_get_macros_map, self, other));
    }
    frame.Line(4);
    if (!Call(f_is_string, self, other, name)) ReportError(self, other, kMacroNameNotAString, name, kQuoteClose);
    frame.Line(5);
    Callback_Check(self, other, function);
    frame.Line(9);
    if (Call(f_variable_struct_exists, self, other, Call(twl_Script___typeset_config_colours, self, other), name)) {
        frame.Line(10);
        Trace(self, other, kMacroName, name, kDefinedAsColour);
        return Undefined();
    }
    frame.Line(13);
    if (Call(f_ds_map_exists, self, other, Call(twl_Script___typeset_get_effects_map, self, other), name)) {
        frame.Line(14);
        Trace(self, other, kMacroName, name, kDefinedAsEffect);
        return Undefined();
    }
    frame.Line(17);
    if (Call(f_ds_map_exists, self, other, Call(twl_Script___typeset_get_typewriter_events_map, self, other), name)) {
        frame.Line(18);
        Trace(self, other, kMacroName, name, kDefinedAsTypistEvent);
        return Undefined();
    }
    frame.Line(21);
    const Value macros = Get(statics, n__macros_map);
    const Value oldFunction = Call(f_ds_map_find_value, self, other, macros, name);
    frame.Line(22);
    if (oldFunction != Undefined()) {
        frame.Line(23);
        Callback_TraceOverwrite(self, other, name, oldFunction);
    }
    frame.Line(27);
    Call(f_ds_map_set, self, other, macros, name, function);
    return Undefined();
}

// 1 __typeset_get_macros_map, typeset_add_macro (the functions above, as global method values)
TWL_GLOBAL_SCRIPT(__typeset_macros)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_get_macros_map, twl_Script___typeset_get_macros_map},
                       {n_typeset_add_macro, twl_Script_typeset_add_macro}});
    return Undefined();
}
