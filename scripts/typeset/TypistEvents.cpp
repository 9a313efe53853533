// The typist's event registry and the event record: which markup tags are typist events (the four
// built-in ones from start-up, and those typeset_typists_add_event registers with their callbacks),
// the record a tag places in the text, and the two older functions that only name what replaced
// them. Also the checks typeset_add_macro shares: a callable function, and the warning when one
// replaces another.

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

// script_exists also answers true for a script's asset index (5) and for whatever a number
// truncates to (NaN, 5.5), but a call of such a number reaches the built-in of that id, or none:
// only a script's own id, whole and from the first script id on, is called as that script.
void typeset::Callback_Check(PTObjectBase* self, PTObjectBase* other, const Value& function)
{
    if (Call(f_is_method, self, other, function)) return;
    if (!Call(f_is_real, self, other, function)) {
        ReportError(self, other, kInvalidFunction, Call(f_typeof, self, other, function), kQuoteClose);
        return;
    }
    const double id = function.ToReal();
    const bool scriptId = id >= FUNCTION_ID_FIRST_SCRIPT && id < 2147483648.0 && id == double(int64_t(id));
    if (!scriptId || !Call(f_script_exists, self, other, function))
        ReportError(self, other, kScriptWithIndex, function, kDoesNotExist, Bool(false));
}

// A method is named by its text, a script by its name, and a number below 0 as no script.
void typeset::Callback_TraceOverwrite(PTObjectBase* self, PTObjectBase* other, const Value& name,
                                      const Value& oldFunction)
{
    if (Call(f_is_method, self, other, oldFunction)) {
        Trace(self, other, kOverwritingEvent, name, kTiedTo, Call(f_string, self, other, oldFunction), kQuote);
    } else if (oldFunction < Real(0)) {
        Trace(self, other, kOverwritingEvent, name, kTiedToInvalidScript);
    } else {
        Trace(self, other, kOverwritingEvent, name, kTiedTo, Call(f_script_get_name, self, other, oldFunction), kQuote);
    }
}

// 1 function __typeset_class_event(_name, _data) constructor {
// 2     position = undefined;
// 3     name = _name;
// 4     data = _data;
// 5 }
TWL_CONSTRUCTOR(__typeset_class_event)
{
    const Value name = frame.Arg(0);
    const Value data = frame.Arg(1);
    frame.Line(2);
    Set(self, n_position, Undefined());
    frame.Line(3);
    Set(self, n_name, name);
    frame.Line(4);
    Set(self, n_data, data);
    return Undefined();
}

// 1 function __typeset_get_typewriter_events_map() {
// 2     static _map = ds_map_create();
// 3     return _map;
// 4 }
TWL_SCRIPT(__typeset_get_typewriter_events_map)
{
    return MapSingleton(frame, self, other);
}

// 1 function __typeset_typewrite_events_map_initialize() {
// 2     var _typewriter_events_map = __typeset_get_typewriter_events_map();
// 3     _typewriter_events_map[? "pause" ] = undefined;
// 4     _typewriter_events_map[? "delay" ] = undefined;
// 5     _typewriter_events_map[? "speed" ] = undefined;
// 6     _typewriter_events_map[? "/speed"] = undefined;
// 7 }
TWL_SCRIPT(__typeset_typewrite_events_map_initialize)
{
    frame.Line(2);
    const Value events = Call(twl_Script___typeset_get_typewriter_events_map, self, other);
    int32_t line = 3;
    for (const Value* name : {&kEventPause, &kEventDelay, &kEventSpeed, &kEventSpeedEnd}) {
        frame.Line(line++);
        Call(f_ds_map_set, self, other, events, *name, Undefined());
    }
    return Undefined();
}

//  1 function typeset_typists_add_event(_name, _function) {
//  2     __typeset_initialize();
//  3     if (!is_string(_name)) __typeset_error("Event names should be strings.\n(Input to script was \"", _name, "\")");
//  4     if (!is_method(_function)) {
//  5         if (is_real(_function)) { if (!<_function a script's id> || !script_exists(_function)) __typeset_error("Script with asset index ", _function, " doesn't exist\n ", false); }
//  6         else __typeset_error("Invalid function provided\n(Input datatype was \"", typeof(_function), "\")");
//  7     }
//  8     if (variable_struct_exists(__typeset_config_colours(), _name)) { __typeset_trace("Warning! Event name \"" + _name + "\" has already been defined as a colour"); return; }
//  9     if (ds_map_exists(__typeset_get_effects_map(), _name)) { __typeset_trace("Warning! Event name \"" + _name + "\" has already been defined as an effect"); return; }
// 10     if (ds_map_exists(__typeset_get_macros_map(), _name)) { __typeset_trace("Warning! Macro name \"" + _name + "\" has already been defined as a macro"); return; }
// 11     var _typewriter_events_map = __typeset_get_typewriter_events_map();
// 12     var _old_function = _typewriter_events_map[? _name];
// 13     if (_old_function != undefined) {
// 14         if (is_numeric(_old_function) && (_old_function < 0)) __typeset_trace("Warning! Overwriting event [" + _name + "] tied to <invalid script>");
// 15         else __typeset_trace("Warning! Overwriting event [" + _name + "] tied to \"" + (is_method(_old_function)? string(_old_function) : script_get_name(_old_function)) + "\"");
// 16     }
// 17     _typewriter_events_map[? _name] = _function;
// 18 }
TWL_SCRIPT(typeset_typists_add_event)
{
    const Value name = frame.Arg(0);
    const Value function = frame.Arg(1);
    frame.Line(2);
    Call(twl_Script___typeset_initialize, self, other);
    frame.Line(3);
    if (!Call(f_is_string, self, other, name)) ReportError(self, other, kEventNameNotAString, name, kQuoteClose);
    frame.Line(4);
    Callback_Check(self, other, function);
    frame.Line(8);
    if (Call(f_variable_struct_exists, self, other, Call(twl_Script___typeset_config_colours, self, other), name)) {
        Trace(self, other, kEventName, name, kDefinedAsColour);
        return Undefined();
    }
    frame.Line(9);
    if (Call(f_ds_map_exists, self, other, Call(twl_Script___typeset_get_effects_map, self, other), name)) {
        Trace(self, other, kEventName, name, kDefinedAsEffect);
        return Undefined();
    }
    frame.Line(10);
    if (Call(f_ds_map_exists, self, other, Call(twl_Script___typeset_get_macros_map, self, other), name)) {
        Trace(self, other, kMacroName, name, kDefinedAsMacro);
        return Undefined();
    }
    frame.Line(11);
    const Value events = Call(twl_Script___typeset_get_typewriter_events_map, self, other);
    frame.Line(12);
    const Value oldFunction = Call(f_ds_map_find_value, self, other, events, name);
    frame.Line(13);
    if (oldFunction != Undefined()) {
        frame.Line(14);
        Callback_TraceOverwrite(self, other, name, oldFunction);
    }
    frame.Line(17);
    Call(f_ds_map_set, self, other, events, name, function);
    return Undefined();
}

// 1 function typeset_typewriter_add_character_delay() {
// 2     __typeset_error("typeset_typewriter_add_character_delay() has been moved to a typist method\n...");
// 3 }
TWL_SCRIPT(typeset_typewriter_add_character_delay)
{
    frame.Line(2);
    ReportError(self, other, kCharacterDelayMoved);
    return Undefined();
}

// 1 function typeset_typewriter_add_event() {
// 2     __typeset_error("typeset_typewriter_add_event() has been replaced by typeset_typists_add_event()");
// 3 }
TWL_SCRIPT(typeset_typewriter_add_event)
{
    frame.Line(2);
    ReportError(self, other, kAddEventReplaced);
    return Undefined();
}

// 1 (the functions above, as global method values)
TWL_GLOBAL_SCRIPT(__typeset_typist_events)
{
    frame.Line(1);
    BindGlobals(self,
                {{n___typeset_class_event, twl_Script___typeset_class_event},
                 {n___typeset_get_typewriter_events_map, twl_Script___typeset_get_typewriter_events_map},
                 {n___typeset_typewrite_events_map_initialize, twl_Script___typeset_typewrite_events_map_initialize},
                 {n_typeset_typists_add_event, twl_Script_typeset_typists_add_event},
                 {n_typeset_typewriter_add_character_delay, twl_Script_typeset_typewriter_add_character_delay},
                 {n_typeset_typewriter_add_event, twl_Script_typeset_typewriter_add_event}});
    return Undefined();
}
